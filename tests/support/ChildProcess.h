// Runs one of our executables as a child process, without a shell, and
// captures what it printed: the tests of the runner and the command-line tools.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace proctest {

struct ProcessResult {
    int status = -1;  // exit status, or -1 when the process did not start or exit normally
    std::string out, err;
};

// Runs `program` with `args`; stdout and stderr go to stdout.txt and
// stderr.txt in `workDir` and are read back into the result. `env` entries
// (NAME=value) are added to this process's environment, replacing variables
// of the same name.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workDir, const std::vector<std::string>& env = {});

}  // namespace proctest
