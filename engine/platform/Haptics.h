// The device's haptics facility. On the desktop the two queries answer from
// a setting (the runner's --haptics flag, tests), and a constant pattern is a
// real rumble when SDL finds a haptic device in a windowed run, otherwise a
// log line.
#pragma once

namespace eng {

class Haptics {
public:
    static bool SupportsHaptics();
    static bool MeetsAdvancedRequirements();
    // amplitude and frequency 0..1, duration in seconds.
    static void PlayConstant(float amplitude, float frequency, float seconds);

    static void SetSupport(bool haptics, bool advanced);
    // Constant patterns played since start (or the last ResetCount).
    static int playCount();
    static void ResetCount();
};

}  // namespace eng
