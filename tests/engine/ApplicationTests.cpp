// The main-thread work queue and the quit request.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

using namespace eng;

namespace {

// The queue is reached through static calls, so it outlives any single test. Draining on both
// sides keeps leftover work from one test out of the pending count of the next.
struct QueueTest : testing::Test {
    void SetUp() override { Application::DrainMainThreadQueue(); }
    void TearDown() override { Application::DrainMainThreadQueue(); }
};

}  // namespace

// Posting order is checked per thread: ran[t] must read 0, 1, 2 and so on. How the eight threads
// interleave is left open, since that depends on scheduling.
TEST_F(QueueTest, WorkPostedFromManyThreadsRunsOnceEachOnTheMainThreadInPostingOrder) {
    constexpr int kThreads = 8, kPosts = 2000;
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> ran(kThreads);  // touched only on the main thread
    std::atomic<int> offMain{0};
    std::atomic<int> finished{0};
    {
        // jthread joins in its destructor, so at the closing brace of this block all posts have
        // been made.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kPosts; ++i)
                    Application::PostToMainThread([&, t, i] {
                        if (std::this_thread::get_id() != mainThread) ++offMain;
                        ran[t].push_back(i);
                    });
                // Raised after a thread's last post, so the loop below can see 8 while work queued
                // since its latest drain still waits.
                ++finished;
            });
        // Drain while the threads are still posting, as the frame loop would.
        while (finished.load() < kThreads) Application::DrainMainThreadQueue();
    }
    // Runs that remainder. Without it the size checks could fail now and then.
    Application::DrainMainThreadQueue();

    EXPECT_EQ(offMain.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(ran[t].size(), static_cast<size_t>(kPosts)) << "thread " << t;
        for (int i = 0; i < kPosts; ++i) ASSERT_EQ(ran[t][i], i) << "thread " << t;
    }
    EXPECT_EQ(Application::PendingMainThreadWork(), 0u);
}

// A drain runs what was queued when it began. The first one runs a and b and leaves c, which a
// posted, as the single pending item, so work that reposts itself cannot keep one drain going
// forever.
TEST_F(QueueTest, WorkPostedWhileDrainingWaitsForTheNextDrain) {
    std::vector<std::string> log;
    Application::PostToMainThread([&] {
        log.push_back("a");
        Application::PostToMainThread([&] { log.push_back("c"); });
    });
    Application::PostToMainThread([&] { log.push_back("b"); });
    Application::DrainMainThreadQueue();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Application::PendingMainThreadWork(), 1u);
    Application::DrainMainThreadQueue();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(QueueTest, ThrowingWorkIsLoggedAndTheRestStillRuns) {
    LogSystem::SetConsoleEnabled(false);
    LogCapture capture;
    bool after = false;
    // The exception's text is what the captured log is searched for. The second item sits behind
    // the throwing one, so `after` turns true only if the drain carries on.
    Application::PostToMainThread([] { throw std::runtime_error("fetch callback broke"); });
    Application::PostToMainThread([&] { after = true; });
    Application::DrainMainThreadQueue();
    LogSystem::SetConsoleEnabled(true);
    EXPECT_TRUE(after);
    EXPECT_TRUE(capture.ContainsError("fetch callback broke"));
}

TEST(Application, QuitRequestFromAnotherThread) {
    Application::ClearQuitRequest();
    EXPECT_FALSE(Application::quitRequested());
    // The join orders the other thread's request before the read on the next line, so the check
    // needs no waiting.
    std::jthread([] { Application::Quit(); }).join();
    EXPECT_TRUE(Application::quitRequested());
    Application::ClearQuitRequest();
    EXPECT_FALSE(Application::quitRequested());
}
