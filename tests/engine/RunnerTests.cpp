// The pocket-puzzles executable, run headless as a child process: exit
// statuses, messages, the data directory and the --dump document. Also the
// dump's extension point, in process.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Dump.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kFixtures = fs::path(PP_TEST_FIXTURES) / "runner";

struct RunResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    std::string out, err;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "pp-runner-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dataDir() const { return dir_ / "data"; }
    fs::path dumpPath() const { return dir_ / "dump.json"; }

    // Runs the executable with `args`, stdout and stderr captured in files.
    // `env` entries (NAME=value) are added to this process's environment.
    RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        const fs::path outPath = dir_ / "stdout.txt", errPath = dir_ / "stderr.txt";
        std::vector<std::string> argStore{PP_RUNNER_PATH};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);

        std::vector<std::string> envStore;
        for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
        envStore.insert(envStore.end(), env.begin(), env.end());
        std::vector<char*> envp;
        for (auto& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, PP_RUNNER_PATH, &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        RunResult r;
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << PP_RUNNER_PATH << ": " << std::strerror(rc);
            return r;
        }
        int ws = 0;
        while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
        }
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
        r.out = ReadFile(outPath);
        r.err = ReadFile(errPath);
        return r;
    }

    // A headless run of `frames` frames with a data dir and a dump; returns the dump.
    json RunAndDump(std::vector<std::string> args, int expectedStatus = 0) {
        args.insert(args.begin(), {"--headless", "--data-dir", dataDir().string(), "--dump", dumpPath().string()});
        RunResult r = Run(args);
        EXPECT_EQ(r.status, expectedStatus) << r.err;
        if (!fs::exists(dumpPath())) {
            ADD_FAILURE() << "no dump written; stderr: " << r.err;
            return json();
        }
        return json::parse(ReadFile(dumpPath()));
    }

    fs::path dir_;
};

// The stderr of a failed run: exactly one line, naming the program.
void ExpectOneLineError(const RunResult& r, const std::string& mustContain) {
    EXPECT_EQ(r.err.rfind("pocket-puzzles: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(mustContain), std::string::npos) << "stderr: " << r.err;
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "more than one line: " << r.err;
}

const json* FindObject(const json& dump, const std::string& path) {
    for (const auto& o : dump.at("objects"))
        if (o.at("path") == path) return &o;
    return nullptr;
}

// --- flags -------------------------------------------------------------------

TEST_F(RunnerTest, BadFlagsExitWithStatus2AndOneLineBeforeTouchingTheDataDir) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--headless"}, "--headless needs --frames or --seconds"},
        {{"--headless", "--frames", "-3"}, "--frames"},
        {{"--headless", "--frames", "ten"}, "'ten' is not a whole number"},
        {{"--headless", "--seconds", "1e9"}, "--seconds"},
        {{"--headless", "--frames", "2", "--seconds", "1"}, "excludes"},
        {{"--headless", "--frames", "2", "--seed", "-1"}, "--seed"},
        {{"--headless", "--frames", "2", "--assets", "/no/such/folder"}, "/no/such/folder"},
        {{"--headless", "--frames", "2", "stray"}, "stray"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", dataDir().string()});
        RunResult r = Run(args);
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        EXPECT_EQ(r.status, 2);
        ExpectOneLineError(r, c.message);
        EXPECT_FALSE(fs::exists(dataDir()));
    }
}

TEST_F(RunnerTest, HelpListsTheFlagsAndExitsZero) {
    RunResult r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* flag : {"--headless", "--frames", "--seconds", "--scene", "--data-dir", "--seed", "--script", "--dump"})
        EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
}

}  // namespace
