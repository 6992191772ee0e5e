/*
 * Carries work from other threads to the main thread through one mutex-guarded queue, and keeps
 * the quit request as an atomic flag. Posting appends under the lock, and draining empties the
 * queue under the lock before running anything. The flag only records the request, so the loop has
 * to poll quitRequested.
 */
#include "engine/core/Application.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

namespace {

struct MainQueue {
    std::mutex mutex;
    std::vector<std::function<void()>> work;
};

MainQueue& Queue() {
    static MainQueue q;
    return q;
}

std::atomic<bool> g_quit{false};

}  // namespace

Application::Platform Application::platform() { return Platform::Desktop; }
std::string Application::productName() { return "Pocket Puzzles"; }
std::string Application::identifier() { return "com.pocketpuzzles.game"; }

void Application::PostToMainThread(std::function<void()> work) {
    // An empty function would throw when the drain called it, so it is never queued.
    if (!work) return;
    MainQueue& q = Queue();
    std::lock_guard lock(q.mutex);
    q.work.push_back(std::move(work));
}

void Application::DrainMainThreadQueue() {
    MainQueue& q = Queue();
    std::vector<std::function<void()>> batch;
    {
        // Take the whole batch so the work runs without the lock held and
        // anything it posts lands in the fresh queue for the next drain.
        std::lock_guard lock(q.mutex);
        batch.swap(q.work);
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (...) {
            // The batch has already left the queue, so an exception escaping here would lose the
            // items behind this one.
            Debug::LogError("Main-thread work failed: " + CurrentExceptionText());
        }
    }
}

size_t Application::PendingMainThreadWork() {
    MainQueue& q = Queue();
    std::lock_guard lock(q.mutex);
    return q.work.size();
}

void Application::Quit() { g_quit.store(true); }
bool Application::quitRequested() { return g_quit.load(); }
void Application::ClearQuitRequest() { g_quit.store(false); }

}  // namespace eng
