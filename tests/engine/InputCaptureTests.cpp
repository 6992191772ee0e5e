// Input captures: events a capture takes never reach the touches or the back
// press; the newest capture is asked first; captures may remove themselves
// while they run; CancelAll is never offered, so a capture can end the
// fingers the game holds.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

using namespace eng;

namespace {

class InputCaptureTest : public ::testing::Test {
protected:
    void SetUp() override { InputSystem::instance().Reset(); }
    void TearDown() override { InputSystem::instance().Reset(); }
    InputSystem& in = InputSystem::instance();
    void Sample() { in.Sample(1.f / 60); }
};

std::string Phases() {
    std::string out;
    for (const Touch& t : Input::touches()) {
        if (!out.empty()) out += ' ';
        out += std::to_string(t.fingerId) + ":";
        switch (t.phase) {
            case TouchPhase::Began: out += "began"; break;
            case TouchPhase::Moved: out += "moved"; break;
            case TouchPhase::Stationary: out += "still"; break;
            case TouchPhase::Ended: out += "ended"; break;
            case TouchPhase::Canceled: out += "canceled"; break;
        }
    }
    return out;
}

// A strip at the bottom (y < 150) takes only what lands in it; everything
// else goes on to the game.
TEST_F(InputCaptureTest, EventsTakenByACaptureNeverBecomeTouches) {
    std::vector<RawPointerKind> seen;
    in.AddCapture([&](const RawPointerEvent& e) {
        seen.push_back(e.kind);
        return e.kind == RawPointerKind::Back || e.position.y < 150;
    });
    struct Case {
        const char* name;
        Vec2 at;
        std::string down, up;
    };
    const Case cases[] = {
        {"in the strip", {540, 60}, "", ""},
        {"above the strip", {540, 900}, "0:began", "0:ended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        in.FingerDown(0, c.at);
        Sample();
        EXPECT_EQ(Phases(), c.down);
        EXPECT_EQ(Input::GetMouseButtonDown(0), !c.down.empty());
        in.FingerUp(0, c.at);
        Sample();
        EXPECT_EQ(Phases(), c.up);
        Sample();
    }
    in.PressBack();
    Sample();
    EXPECT_FALSE(Input::backPressed());
    EXPECT_EQ(seen, (std::vector<RawPointerKind>{RawPointerKind::Down, RawPointerKind::Up, RawPointerKind::Down,
                                                 RawPointerKind::Up, RawPointerKind::Back}));
}

TEST_F(InputCaptureTest, NewestCaptureIsAskedFirstAndRemovedOnesAreSkipped) {
    std::vector<std::string> order;
    int second = 0;
    const int first = in.AddCapture([&](const RawPointerEvent&) {
        order.push_back("first");
        return false;
    });
    second = in.AddCapture([&](const RawPointerEvent&) {
        order.push_back("second");
        in.RemoveCapture(second);  // closes itself on the first event it sees
        in.RemoveCapture(first);   // and the older one, before its turn
        return false;
    });
    in.FingerDown(3, {10, 10});
    EXPECT_EQ(order, (std::vector<std::string>{"second"}));
    EXPECT_EQ(in.captureCount(), 0);
    Sample();
    EXPECT_EQ(Phases(), "3:began");  // nobody took it

    in.RemoveCapture(first);  // already gone: nothing happens
    in.RemoveCapture(0);
    EXPECT_EQ(in.AddCapture({}), 0);
    EXPECT_EQ(in.captureCount(), 0);
}

// A capture that comes up over a held finger cancels it; later events of that
// finger are taken; after the capture is gone a new touch is normal.
TEST_F(InputCaptureTest, ComingUpOverAHeldFingerCancelsItForTheGame) {
    in.FingerDown(0, {100, 100});
    Sample();
    const int id = in.AddCapture([](const RawPointerEvent&) { return true; });
    in.CancelAll();
    in.FingerMove(0, {120, 100});
    Sample();
    EXPECT_EQ(Phases(), "0:canceled");
    in.FingerUp(0, {120, 100});
    in.FingerCancel(1);
    Sample();
    EXPECT_EQ(Phases(), "");
    in.RemoveCapture(id);
    in.FingerDown(0, {200, 200});
    Sample();
    EXPECT_EQ(Phases(), "0:began");
}

// A capture that throws is logged and treated as not taking the event.
TEST_F(InputCaptureTest, ACaptureThatThrowsLetsTheEventThrough) {
    LogCapture log;
    in.AddCapture([](const RawPointerEvent&) -> bool { throw std::runtime_error("broken overlay"); });
    in.FingerDown(0, {5, 5});
    Sample();
    EXPECT_EQ(Phases(), "0:began");
    EXPECT_TRUE(log.ContainsError("Exception in an input capture: broken overlay"));
}

}  // namespace
