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
#include "support/Files.h"
#include "support/WorldFixture.h"

namespace simtest {

inline const std::string kFixtures = std::string(PP_TEST_FIXTURES) + "/services";
constexpr double kStep = testkit::kFrameSeconds;

inline svc::sim::Scenario MakeScenario(const std::string& text, const std::string& baseDir = kFixtures) {
    std::string error;
    auto s = svc::sim::Scenario::Parse(text, baseDir, error);
    // A bad scenario fails the test with the parser's message, but the caller still gets a default
    // one and runs on.
    EXPECT_TRUE(s) << error;
    return s ? *s : svc::sim::Scenario{};
}

inline void Advance(eng::World& world, double seconds) { testkit::StepSeconds(world, seconds); }

// A fresh folder of its own (unique on the machine), removed afterwards.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name) : dir_("pp-sim-" + name) {}
    std::string str() const { return dir_.string(); }
    std::string Read(const std::string& file) const { return testkit::ReadFile(dir_ / file); }

private:
    testkit::TempDir dir_;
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
