/*
 * Starts a program with posix_spawn, waits for it to end and returns its exit status with the text
 * it wrote. The pointer arrays handed to the spawn point into local copies of the argument and
 * environment strings. Output goes through files that are read after the wait, so a child that
 * prints a lot cannot block on a full pipe.
 */
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/Files.h"

extern char** environ;

namespace proctest {

namespace {

// The result points into the strings of `store`, which must outlive it unchanged; the null ends
// the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& store) {
    std::vector<char*> out;
    for (auto& s : store) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workDir, const std::vector<std::string>& env) {
    const std::filesystem::path outPath = workDir / "stdout.txt", errPath = workDir / "stderr.txt";
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());

    std::vector<std::string> envStore(env.begin(), env.end());
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool overridden = false;
        // The compared length includes the '=', so PATH=/x replaces PATH=/y but leaves PATHX=/y
        // alone. Each entry needs an '=': without one the length wraps to 0 and matches every
        // variable.
        for (const auto& add : env) overridden |= entry.compare(0, add.find('=') + 1, add, 0, add.find('=') + 1) == 0;
        if (!overridden) envStore.push_back(entry);
    }
    std::vector<char*> argv = Pointers(argStore), envp = Pointers(envStore);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ProcessResult r;
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(rc);
        return r;
    }
    int ws = 0;
    while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status and gives -1.
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    r.out = testkit::ReadFile(outPath);
    r.err = testkit::ReadFile(errPath);
    return r;
}

}  // namespace proctest
