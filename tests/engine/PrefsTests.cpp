// The preferences store: values and types, persistence, damaged files left
// untouched, and a writer killed at random moments.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "support/Files.h"

// Drives the Prefs calls over both of their backings: memory while no store is open, and an SQLite
// file once PrefsStore::Open has succeeded. The store is shared by the whole process, so the
// fixture closes it around each test, and persistence is checked by closing, opening again and
// reading back. The crash test runs this same program as a child that writes a counter without
// end, kills it, and compares the file with the values the child reported through a pipe. The
// environ variable declared here, which POSIX leaves to the program to declare, supplies the
// environment copied for that child.
extern char** environ;

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Directory iteration has no defined order, so the names are sorted to make two listings
// comparable with ==. Subfolders are listed but not entered.
std::vector<std::string> DirEntries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The first row of `PRAGMA integrity_check`, read with a connection of our own.
std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    // Without SQLITE_OPEN_CREATE a missing file is an error and not a new empty database. Write
    // access lets SQLite roll back a journal that a killed writer left behind.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else
            result = sqlite3_errmsg(db);
        // The column text belongs to the statement and dies with it, so it has to be copied into
        // result before this call.
        sqlite3_finalize(st);
    }
    // SQLite usually hands out a handle even when opening fails, so the close stands outside the
    // if. Closing a null handle does nothing.
    sqlite3_close(db);
    return result;
}

class PrefsTest : public testing::Test {
protected:
    void SetUp() override {
        PrefsStore::Close();
    }
    // TearDown runs before the fixture's members are destroyed, so the store has let go of its
    // file by the time dir_ goes away.
    void TearDown() override {
        PrefsStore::Close();
    }
    fs::path file() const { return dir_ / "prefs.sqlite"; }

    testkit::TempDir dir_{"pp-prefs"};
};

}  // namespace

TEST_F(PrefsTest, ValuesAndDefaultsInMemory) {
    EXPECT_FALSE(Prefs::HasKey("level"));
    EXPECT_EQ(Prefs::GetInt("level"), 0);
    EXPECT_EQ(Prefs::GetInt("level", 7), 7);
    EXPECT_EQ(Prefs::GetString("name", "guest"), "guest");
    EXPECT_EQ(Prefs::GetFloat("volume", 0.8f), 0.8f);

    Prefs::SetInt("level", 12);
    Prefs::SetString("name", "Ana");
    Prefs::SetFloat("volume", 0.25f);
    EXPECT_TRUE(Prefs::HasKey("level"));
    EXPECT_EQ(Prefs::GetInt("level", 7), 12);
    EXPECT_EQ(Prefs::GetString("name"), "Ana");
    EXPECT_EQ(Prefs::GetFloat("volume"), 0.25f);

    Prefs::DeleteKey("level");
    EXPECT_FALSE(Prefs::HasKey("level"));
    EXPECT_EQ(Prefs::GetInt("level", 3), 3);
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("name"));
    EXPECT_TRUE(Prefs::All().empty());
}

TEST_F(PrefsTest, AKeyHasOneTypeAndReadingAnotherGivesTheDefault) {
    // The same checks run on both backings, which must agree on types. The Close at the end of the
    // loop body also empties the memory store before the file round begins.
    for (bool onFile : {false, true}) {
        SCOPED_TRACE(onFile ? "file store" : "memory");
        if (onFile) {
            ASSERT_TRUE(PrefsStore::Open(dir_.string()));
        }
        Prefs::SetInt("k", 5);
        EXPECT_EQ(Prefs::GetString("k", "d"), "d");
        EXPECT_EQ(Prefs::GetFloat("k", 1.5f), 1.5f);
        Prefs::SetString("k", "12");  // replaces the int, type and all
        // The text "12" is not parsed into a number: the stored type decides, and the caller gets
        // its default.
        EXPECT_EQ(Prefs::GetInt("k", -1), -1);
        EXPECT_EQ(Prefs::GetString("k"), "12");
        Prefs::SetFloat("k", 2.5f);
        EXPECT_EQ(Prefs::GetInt("k", -1), -1);
        EXPECT_EQ(Prefs::GetString("k", "d"), "d");
        EXPECT_EQ(Prefs::GetFloat("k"), 2.5f);
        PrefsStore::Close();
    }
}

TEST_F(PrefsTest, ValuesSurviveCloseAndReopen) {
    // The text serves as both key and value. Pasted into an SQL statement, its quotes would end
    // the literal early, so it comes back intact only if it is passed as data.
    const std::string tricky = "it's \"quoted\"'); DROP TABLE prefs; -- ✓";
    // The length is given because construction from the literal alone would stop at the NUL and
    // yield "a".
    const std::string withNul("a\0b", 3);
    ASSERT_TRUE(PrefsStore::Open(dir_.string()));
    EXPECT_EQ(PrefsStore::path(), file().string());
    Prefs::SetInt("max", INT_MAX);
    Prefs::SetInt("min", INT_MIN);
    Prefs::SetFloat("tenth", 0.1f);
    Prefs::SetString(tricky, tricky);
    Prefs::SetString("nul", withNul);
    Prefs::SetString("empty", "");
    Prefs::SetInt("gone", 1);
    Prefs::DeleteKey("gone");
    Prefs::SetInt("level", 1);
    Prefs::SetInt("level", 2);
    PrefsStore::Close();
    EXPECT_FALSE(Prefs::HasKey("level"));  // closed: back to an empty memory store

    ASSERT_TRUE(PrefsStore::Open(dir_.string()));
    EXPECT_FALSE(PrefsStore::isDegraded());
    EXPECT_EQ(Prefs::GetInt("max"), INT_MAX);
    EXPECT_EQ(Prefs::GetInt("min"), INT_MIN);
    EXPECT_EQ(Prefs::GetFloat("tenth"), 0.1f);
    EXPECT_EQ(Prefs::GetString(tricky), tricky);
    EXPECT_EQ(Prefs::GetString("nul"), withNul);
    EXPECT_TRUE(Prefs::HasKey("empty"));
    EXPECT_FALSE(Prefs::HasKey("gone"));
    EXPECT_EQ(Prefs::GetInt("level"), 2);

    auto all = Prefs::All();
    // The seven are max, min, tenth, the tricky key, nul, empty and level. The deleted key is not
    // listed, and level counts once although it was set twice.
    ASSERT_EQ(all.size(), 7u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](auto& a, auto& b) { return a.first < b.first; }));
    Json dump(Json::object());
    for (auto& [k, v] : all) dump[k] = v;
    EXPECT_TRUE(dump["level"].is_number_integer());
    EXPECT_EQ(dump["level"], 2);
    // The float must reach JSON in its short form. Widened to double first, 0.1f would print as
    // 0.10000000149011612.
    EXPECT_EQ(dump["tenth"].dump(), "0.1");
    EXPECT_EQ(dump["empty"], "");

    Prefs::DeleteAll();
    PrefsStore::Close();
    ASSERT_TRUE(PrefsStore::Open(dir_.string()));
    EXPECT_TRUE(Prefs::All().empty());
}

TEST_F(PrefsTest, OpenCreatesMissingFolders) {
    fs::path nested = dir_ / "a" / "b";
    ASSERT_TRUE(PrefsStore::Open(nested.string()));
    Prefs::SetInt("x", 1);
    EXPECT_TRUE(fs::exists(nested / "prefs.sqlite"));
}

// Each case leaves something unusable where the store would be.
TEST_F(PrefsTest, UnusableStoreIsReportedServesDefaultsAndIsLeftUntouched) {
    struct Case {
        const char* name;
        // The function receives the case's own folder. What it returns differs from that folder
        // just in the last case, where the path to open is itself a file.
        std::function<fs::path(const fs::path& dir)> make;  // returns the folder to open
    };
    auto goodStore = [](const fs::path& dir) {
        // Enough rows for a multi-page table; then closed, so only the main file remains.
        EXPECT_TRUE(PrefsStore::Open(dir.string()));
        // 400 values of 200 characters make 80,000 bytes, far more than one database page, so the
        // damage done later can hit table pages and leave the start of the file alone.
        for (int i = 0; i < 400; ++i) Prefs::SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
        PrefsStore::Close();
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const fs::path& dir) {
             std::string junk;
             for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919) % 251);
             testkit::WriteFile(dir / "prefs.sqlite", junk);
             return dir;
         }},
        {"a text file",
         [](const fs::path& dir) {
             testkit::WriteFile(dir / "prefs.sqlite", "level=12\nname=Ana\n");
             return dir;
         }},
        {"damaged table pages",
         [&](const fs::path& dir) {
             goodStore(dir);
             std::string bytes = testkit::ReadFile(dir / "prefs.sqlite");
             // Bytes 8192 to 24575 are overwritten and the header at the start stays valid, so the
             // damage shows only when the pages behind it are examined.
             for (size_t i = 4096 * 2; i < 4096 * 6 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
             testkit::WriteFile(dir / "prefs.sqlite", bytes);
             return dir;
         }},
        {"truncated file",
         [&](const fs::path& dir) {
             goodStore(dir);
             std::string bytes = testkit::ReadFile(dir / "prefs.sqlite");
             // The header survives in the first half but describes a database larger than the file
             // now is.
             testkit::WriteFile(dir / "prefs.sqlite", bytes.substr(0, bytes.size() / 2));
             return dir;
         }},
        {"a folder in its place",
         [](const fs::path& dir) {
             fs::create_directory(dir / "prefs.sqlite");
             return dir;
         }},
        {"a file in place of the folder",
         [](const fs::path& dir) {
             testkit::WriteFile(dir / "data", "not a folder");
             return dir / "data";
         }},
    };
    LogSystem::SetConsoleEnabled(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path caseDir = dir_ / c.name;
        fs::create_directories(caseDir);
        fs::path openDir = c.make(caseDir);
        fs::path target = openDir / "prefs.sqlite";
        // In the last two cases the target is no regular file, so before stays empty and the byte
        // comparison is skipped. The folder listing still covers them.
        std::string before = fs::is_regular_file(target) ? testkit::ReadFile(target) : "";
        // Taken after the damage is done and before Open, so a journal or other side file left by
        // the attempt shows up as a difference.
        auto entriesBefore = DirEntries(caseDir);

        LogCapture capture;
        EXPECT_FALSE(PrefsStore::Open(openDir.string()));
        EXPECT_TRUE(PrefsStore::isDegraded());
        EXPECT_TRUE(capture.ContainsError(target.string())) << "the error names the file";
        EXPECT_EQ(Prefs::GetInt("key1", -5), -5);
        // This is the stronger check: goodStore wrote key1 as a string, so GetInt would return its
        // default even if the damaged store were being served.
        EXPECT_FALSE(Prefs::HasKey("key1"));
        Prefs::SetInt("level", 4);  // the game carries on in memory
        EXPECT_EQ(Prefs::GetInt("level"), 4);
        // Deleting and saving must act on the memory store alone. The comparison after Close would
        // reveal either of them reaching the file.
        Prefs::DeleteAll();
        Prefs::Save();
        PrefsStore::Close();

        if (!before.empty()) {
            EXPECT_TRUE(testkit::ReadFile(target) == before) << "the damaged file was changed";
        }
        EXPECT_EQ(DirEntries(caseDir), entriesBefore) << "files were added or removed";
    }
    LogSystem::SetConsoleEnabled(true);
}

// ---- A writer killed at random moments -------------------------------------

namespace {

constexpr const char* kWriterDirEnv = "PP_PREFS_WRITER_DIR";
// The child is a fresh program image and inherits no variables, so both sides agree on a fixed
// descriptor number.
constexpr int kAckFd = 100;
// This must match the suite and test name below. After a rename the filter would select nothing
// and the child would end without writing.
const char* const kCrashTest = "PrefsCrash.KilledWriterLosesAtMostTheWriteInFlight";

// The child side: counts up from the stored value and acknowledges each
// value on the pipe once SetInt has returned.
[[noreturn]] void RunWriter(const char* dir) {
    LogSystem::SetConsoleEnabled(false);
    if (!PrefsStore::Open(dir)) _exit(3);
    int v = Prefs::GetInt("counter", 0);
    for (;;) {
        ++v;
        Prefs::SetInt("counter", v);
        // Reporting after SetInt returns means the pipe never runs ahead of the store. An int is
        // far below PIPE_BUF, so the write is atomic and a kill cannot leave half a value.
        if (write(kAckFd, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) _exit(4);
    }
}

}  // namespace

TEST(PrefsCrash, KilledWriterLosesAtMostTheWriteInFlight) {
    // In the child the variable is set, and RunWriter does not return, so nothing below this line
    // runs there.
    if (const char* dir = std::getenv(kWriterDirEnv)) RunWriter(dir);

    const testkit::TempDir tmp("pp-prefs-crash");
    const fs::path dir = tmp.path();
    const fs::path file = dir / "prefs.sqlite";

    // Everything the child needs is prepared before fork; after it the child
    // only duplicates descriptors and replaces itself with this same program.
    // The running file itself, even when a rebuild has replaced it on disk meanwhile.
    const std::string self = "/proc/self/exe";
    const std::string filter = std::string("--gtest_filter=") + kCrashTest;
    // The array holds bare pointers into self and filter, so both strings must live until execve.
    std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    const std::string dirEnv = std::string(kWriterDirEnv) + "=" + dir.string();
    std::vector<char*> envp;
    // The child runs this one test whatever the parent was asked to run:
    // GoogleTest's own variables (shards, filter, repeat, output) stay behind.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "GTEST_", 6) != 0) envp.push_back(*e);
    envp.push_back(const_cast<char*>(dirEnv.c_str()));
    envp.push_back(nullptr);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(devNull, 0);

    // The fixed seed repeats the same delays on every run, though scheduling still shifts the
    // exact moment of each kill.
    std::mt19937 gen(20240611);
    constexpr int kRounds = 60;
    int stored = 0, killedWhileWriting = 0, inFlightKept = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        // Close-on-exec shuts both original pipe ends in the new program. The copies made by dup2
        // do not carry the flag, so kAckFd and stdout stay open.
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (dup2(fds[1], kAckFd) < 0 || dup2(devNull, STDOUT_FILENO) < 0) _exit(126);
            execve(argv[0], argv.data(), envp.data());
            // Reached only if execve fails. _exit skips the exit handlers and stream buffers that
            // the fork copied from the parent.
            _exit(127);
        }
        // While the parent held a write end, the read loop below would never see end of file and
        // would block after the child's death.
        close(fds[1]);

        // Even rounds kill at any moment from the start (often while the
        // child is still opening the store); odd rounds kill mid-stream.
        if (round % 2 == 1) {
            pollfd p{fds[0], POLLIN, 0};
            ASSERT_EQ(poll(&p, 1, 20000), 1) << "the writer never acknowledged a value";
            std::this_thread::sleep_for(std::chrono::microseconds(gen() % 8000));
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(gen() % 40000));
        }
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // kill also succeeds on a child that has exited but was not yet waited for, so the wait
        // status is what shows that it was still running.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended on its own (exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";

        // Bytes already in the pipe outlive the writer, so the acknowledgements can be read after
        // the kill. They must continue from stored: after 41 comes 42.
        int lastAck = stored, value = 0, acks = 0;
        ssize_t n;
        while ((n = read(fds[0], &value, sizeof value)) == static_cast<ssize_t>(sizeof value)) {
            ASSERT_EQ(value, lastAck + 1) << "the writer did not continue from the stored value";
            lastAck = value;
            ++acks;
        }
        ASSERT_EQ(n, 0);
        close(fds[0]);
        if (acks > 0) ++killedWhileWriting;

        // A kill in the first moments can come before the child has created the file.
        if (fs::exists(file)) {
            ASSERT_EQ(IntegrityCheck(file), "ok");
        }
        LogCapture capture;
        ASSERT_TRUE(PrefsStore::Open(dir.string()));
        int now = Prefs::GetInt("counter", 0);
        PrefsStore::Close();
        EXPECT_FALSE(capture.ContainsError(""));
        // With 41 acknowledged, the file may hold 41, or 42 if the kill fell between the commit
        // and the report. A 40 would mean a lost write.
        ASSERT_TRUE(now == lastAck || now == lastAck + 1) << "stored " << now << ", last acknowledged " << lastAck;
        if (now == lastAck + 1) ++inFlightKept;
        // The next child resumes from what the file holds, including a value that was kept but
        // never acknowledged.
        stored = now;
    }
    close(devNull);
    fs::remove_all(dir);
    RecordProperty("killed_while_writing", killedWhileWriting);
    RecordProperty("in_flight_write_kept", inFlightKept);
    RecordProperty("final_counter", stored);
    // Half of the 60 rounds wait for an acknowledgement before killing, so at least 30 count here.
    // The counter gains at least one in each of those and must end above 30.
    EXPECT_GE(killedWhileWriting, kRounds / 2);  // at least every odd round
    EXPECT_GT(stored, kRounds / 2);
}
