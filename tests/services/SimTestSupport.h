// Shared pieces of the stand-in tests: a scenario from text, a world ticked
// at the headless step, a scratch folder and a time-zone guard.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/World.h"
#include "services/sim/Scenario.h"

namespace simtest {

// Supplies what the service tests need around a SimHub: a parsed scenario, ticks at 60 per second,
// and two guards that change the disk or the process environment and undo it in their destructors.
// Declare the guards before the world and hub that rely on them, so that they are destroyed last.
inline const std::string kFixtures = std::string(PP_TEST_FIXTURES) + "/services";
constexpr double kStep = 1.0 / 60.0;

inline svc::sim::Scenario MakeScenario(const std::string& text, const std::string& baseDir = kFixtures) {
    std::string error;
    auto s = svc::sim::Scenario::Parse(text, baseDir, error);
    // A bad scenario fails the test with the parser's message, but the caller still gets a default
    // one and runs on.
    EXPECT_TRUE(s) << error;
    return s ? *s : svc::sim::Scenario{};
}

inline void Advance(eng::World& world, double seconds) {
    // Rounds to the nearest frame: 0.25 s gives 15 ticks, 0.005 s gives none.
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) world.Tick(kStep);
}

// A fresh folder under the temp directory, removed afterwards.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("pp-sim-" + name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        // The error_code overload does not throw when removal fails; an exception leaving a
        // destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }
    // A missing file reads as an empty string.
    std::string Read(const std::string& file) const {
        std::ifstream in(path_ / file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path path_;
};

class ZoneGuard {
public:
    explicit ZoneGuard(const char* tz) {
        // Copied, since setenv may invalidate the pointer. An empty old_ means TZ was unset and
        // has to be unset again.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneGuard() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

}  // namespace simtest
