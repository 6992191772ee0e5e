// Log lines: console streams and prefixes, the log file, captures, threads,
// and positional formatting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "support/Files.h"

using namespace eng;

namespace {

}  // namespace

// Checks the engine's log by writing through Debug::Log, LogWarning and LogError and reading the
// lines back from the redirected standard streams, from a file in a temporary folder or from
// LogCapture objects. The console switch and the open file belong to LogSystem as a whole, not to
// one test, so a test that changes them also sets them back. The Format tests need no log at all
// and compare patterns with expected text.
TEST(Log, InfoGoesToStdoutWarningsAndErrorsToStderrWithPrefixes) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Debug::Log("level 3 loaded");
    Debug::LogWarning("slow frame");
    Debug::LogError("missing sprite 'star'");
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "[info] level 3 loaded\n");
    EXPECT_EQ(err, "[warn] slow frame\n[error] missing sprite 'star'\n");
}

TEST(Log, FileReceivesEveryLineAndIsAppendedTo) {
    const testkit::TempDir dir("pp-log");
    auto file = dir / "log.txt";
    LogSystem::SetConsoleEnabled(false);
    LogSystem::OpenFile(file.string());
    Debug::Log("first run");
    LogSystem::CloseFile();
    Debug::Log("not in the file");
    // Opening the same path again must append: if it truncated, "first run" would be missing from
    // the final comparison.
    LogSystem::OpenFile(file.string());
    Debug::LogError("second run");
    LogSystem::CloseFile();
    LogSystem::SetConsoleEnabled(true);
    EXPECT_EQ(testkit::ReadFile(file), "[info] first run\n[error] second run\n");
}

TEST(Log, UnopenableFileIsReportedAndConsoleKeepsWorking) {
    const testkit::TempDir dir("pp-log");
    LogCapture capture;
    // The failure to open is itself logged as an error, so the capture has to exist before
    // OpenFile; it receives lines even with the console off.
    LogSystem::SetConsoleEnabled(false);
    LogSystem::OpenFile((dir / "no-such-folder" / "log.txt").string());
    Debug::Log("still logged");
    LogSystem::SetConsoleEnabled(true);
    EXPECT_TRUE(capture.ContainsError("no-such-folder/log.txt"));
    EXPECT_TRUE(capture.Contains("still logged"));
}

TEST(LogCapture, NestedCapturesEachSeeTheLinesWrittenWhileTheyLive) {
    LogSystem::SetConsoleEnabled(false);
    LogCapture outer;
    Debug::Log("before inner");
    {
        LogCapture inner;
        Debug::LogError("during inner");
        ASSERT_EQ(inner.lines().size(), 1u);
        EXPECT_EQ(inner.lines()[0].level, LogLevel::Error);
        EXPECT_FALSE(inner.Contains("before inner"));
    }
    Debug::LogWarning("after inner");
    LogSystem::SetConsoleEnabled(true);

    // The outer capture also got "during inner", so it holds three lines while the inner one held
    // a single line.
    ASSERT_EQ(outer.lines().size(), 3u);
    EXPECT_EQ(outer.lines()[0].text, "before inner");
    EXPECT_EQ(outer.lines()[2].level, LogLevel::Warning);
    EXPECT_TRUE(outer.ContainsError("during"));
    EXPECT_FALSE(outer.ContainsError("after inner"));  // a warning, not an error
    outer.Clear();
    EXPECT_TRUE(outer.lines().empty());
}

TEST(LogCapture, LinesFromManyThreadsArriveWholeAndInOrderPerThread) {
    constexpr int kThreads = 8, kLines = 400;
    LogSystem::SetConsoleEnabled(false);
    LogCapture capture;
    {
        // A jthread joins in its destructor, so leaving this block waits for every writer before
        // the captured lines are read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i) Debug::Log("t" + std::to_string(t) + " line " + std::to_string(i));
            });
    }
    LogSystem::SetConsoleEnabled(true);

    ASSERT_EQ(capture.lines().size(), static_cast<size_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (const auto& line : capture.lines()) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.text.c_str(), "t%d line %d", &t, &i), 2) << line.text;
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, next[t]++) << "thread " << t;
    }
}

TEST(Format, PositionalArguments) {
    struct Case { const char* pattern; std::vector<std::string> args; const char* expected; };
    // Doubled braces give one literal brace, so "{{{0}}}" reads as "{", the argument, "}". The
    // 20-digit index must stay literal and not wrap round to a valid one.
    const Case cases[] = {
        {"{0} and {1}", {"a", "b"}, "a and b"},
        {"{1}/{0}", {"3", "10"}, "10/3"},
        {"{0}{0}", {"x"}, "xx"},
        {"{00} and {01}", {"a", "b"}, "a and b"},
        {"{2} is missing", {"a", "b"}, "{2} is missing"},  // out of range stays literal
        {"{{0}} is escaped", {"a"}, "{0} is escaped"},
        {"{{{0}}}", {"a"}, "{a}"},
        {"lone } and { stay", {}, "lone } and { stay"},
        {"{x} {-1} { 0} {0", {"a"}, "{x} {-1} { 0} {0"},
        {"{99999999999999999999}", {"a"}, "{99999999999999999999}"},
        {"", {"a"}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.pattern, c.args), c.expected) << c.pattern;
}

TEST(Format, ArgumentsOfMixedTypes) {
    EXPECT_EQ(Format("{0} coins, {1} s, {2}, {3}", 42, 99.1f, true, std::string("done")), "42 coins, 99.1 s, True, done");
    EXPECT_EQ(Format("{0}", 0.5), "0.5");
}
