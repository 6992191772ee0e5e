// The running program: platform identity, frame-rate settings, the quit
// request and the queue that brings work from other threads to the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace eng {

struct Application {
    enum class Platform { Android, IPhone, Desktop };
    static Platform platform();        // Desktop on this build
    static std::string productName();  // "Pocket Puzzles"
    static std::string identifier();   // "com.pocketpuzzles.game"

    // Frames per second the loop aims for; -1 runs as fast as vsync allows.
    static inline int targetFrameRate = -1;
    // Set by the runner: no window, no sound device, simulated clock.
    static inline bool isHeadless = false;
    // True while the game loop runs (there is no editor, so normally always).
    static inline bool isPlaying = true;

    // Queues work to run on the main thread at the next drain. Safe from any thread.
    static void PostToMainThread(std::function<void()> work);
    // Main thread, once a frame: runs the work queued so far, in posting order.
    // Work posted while draining (also by the work itself) waits for the next drain.
    // A work item that throws is logged as an error and the rest still run.
    static void DrainMainThreadQueue();
    // Work items waiting for the next drain.
    static size_t PendingMainThreadWork();

    // Asks the loop to stop after the current frame. Safe from any thread.
    static void Quit();
    static bool quitRequested();
    // Withdraws a quit request (for hosts that run the loop more than once).
    static void ClearQuitRequest();
};

struct QualitySettings {
    // 0: no vertical sync (the loop sleeps to targetFrameRate); 1: every display refresh.
    static inline int vSyncCount = 1;
};

}  // namespace eng
