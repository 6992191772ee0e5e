// Touch phases built by InputSystem::Sample, the primary pointer that mirrors
// touch 0, the back key, and the SDL event translation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"

namespace eng {
namespace {

// Feeds scripted finger events to the shared InputSystem, samples it once per frame and compares
// the touches, the primary pointer and the back key with hand-written tables. Events show up only
// after Sample, which gives a finger at most one phase change per frame, so a frame is always
// events, then Sample, then checks. Later tests build SDL events and send them through SdlInput,
// which maps window coordinates to logical ones with y pointing up and drives the same
// InputSystem. The fixtures reset that singleton around their tests.
constexpr float kDt = 1.f / 60.f;

// The switch has no default, so compilers that warn about unhandled enumerators can point out a
// new phase. The question mark is returned for a value none of the cases names.
const char* PhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
}

// Lists the touches for failure messages. gtest evaluates what is streamed into an assertion only
// when it fails, so passing checks don't pay for building this text.
std::string Describe(const std::vector<Touch>& ts) {
    std::string s = "[";
    for (const auto& t : ts)
        s += " {" + std::to_string(t.fingerId) + " " + PhaseName(t.phase) + " (" + std::to_string(t.position.x) + "," +
             std::to_string(t.position.y) + ") d(" + std::to_string(t.deltaPosition.x) + "," +
             std::to_string(t.deltaPosition.y) + ")}";
    return s + " ]";
}

// Also the base of SdlInputTest. The reset in TearDown keeps a finger left down by one test from
// reaching the next user of the singleton.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { InputSystem::instance().Reset(); }
    void TearDown() override { InputSystem::instance().Reset(); }
    InputSystem& in = InputSystem::instance();
};

// --- phase tables --------------------------------------------------------------

// d = down, m = move, u = up, c = cancel, C = cancel all.
struct Ev {
    char kind;
    int finger;
    // Both cancel kinds leave these at 0 because neither call takes a point: a cancelled touch
    // ends at its last known position.
    float x = 0, y = 0;
};
// The delta is measured from the position the previous sample showed, not from the previous event.
// After a sample at (5, 0), moves to (6, 0) and (8, 1) in one frame give a delta of (3, 1).
struct Want {
    int finger;
    TouchPhase phase;
    Vec2 pos, delta;
};
// A frame without events still matters: in it a held finger becomes Stationary, an Ended one
// disappears, and a transition held back from the frame before comes out.
struct Frame {
    std::vector<Ev> events;
    std::vector<Want> touches;  // in index order, after Sample
};
// The frames run in order on the same InputSystem, so what one frame expects depends on all the
// frames before it.
struct PhaseCase {
    const char* name;
    std::vector<Frame> frames;
};

using P = TouchPhase;

// Transitions that don't fit in a frame wait for the next one. Down at (1, 1), up at (2, 2) and
// down at (3, 3) in one frame take three samples: Began at (1, 1), Ended at (2, 2) with delta (1,
// 1), then Began at (3, 3) with delta 0. A move is folded into the transition that follows it, so
// a move to (3, 1) and a cancel give one Canceled touch with delta (2, 0).
const std::vector<PhaseCase> kPhaseCases = {
    {"tap within one frame: Began at the down point, Ended next frame at the up point",
     {{{{'d', 0, 10, 20}, {'u', 0, 30, 40}}, {{0, P::Began, {10, 20}, {0, 0}}}},
      {{}, {{0, P::Ended, {30, 40}, {20, 20}}}},
      {{}, {}}}},
    {"hold: Stationary while still, Ended counted in its last frame, then gone",
     {{{{'d', 0, 5, 5}}, {{0, P::Began, {5, 5}, {0, 0}}}},
      {{}, {{0, P::Stationary, {5, 5}, {0, 0}}}},
      {{}, {{0, P::Stationary, {5, 5}, {0, 0}}}},
      {{{'u', 0, 5, 5}}, {{0, P::Ended, {5, 5}, {0, 0}}}},
      {{}, {}}}},
    {"moves: several per frame collapse, a move back to the sampled point is Stationary",
     {{{{'d', 0, 0, 0}}, {{0, P::Began, {0, 0}, {0, 0}}}},
      {{{'m', 0, 5, 0}}, {{0, P::Moved, {5, 0}, {5, 0}}}},
      {{}, {{0, P::Stationary, {5, 0}, {0, 0}}}},
      {{{'m', 0, 5, 0}}, {{0, P::Stationary, {5, 0}, {0, 0}}}},
      {{{'m', 0, 6, 0}, {'m', 0, 8, 1}}, {{0, P::Moved, {8, 1}, {3, 1}}}},
      {{{'m', 0, 9, 1}, {'m', 0, 8, 1}}, {{0, P::Stationary, {8, 1}, {0, 0}}}},
      {{{'m', 0, 7, 1}, {'u', 0, 6, 2}}, {{0, P::Ended, {6, 2}, {-2, 1}}}}}},
    {"a move in the down frame shows in the next frame",
     {{{{'d', 0, 0, 0}, {'m', 0, 4, 4}}, {{0, P::Began, {0, 0}, {0, 0}}}},
      {{}, {{0, P::Moved, {4, 4}, {4, 4}}}}}},
    {"two fingers: index 0 is the oldest remaining finger",
     {{{{'d', 7, 1, 1}}, {{7, P::Began, {1, 1}, {0, 0}}}},
      {{{'d', 3, 2, 2}}, {{7, P::Stationary, {1, 1}, {0, 0}}, {3, P::Began, {2, 2}, {0, 0}}}},
      {{{'u', 7, 1, 1}, {'m', 3, 4, 2}}, {{7, P::Ended, {1, 1}, {0, 0}}, {3, P::Moved, {4, 2}, {2, 0}}}},
      {{}, {{3, P::Stationary, {4, 2}, {0, 0}}}},
      {{{'d', 7, 9, 9}}, {{3, P::Stationary, {4, 2}, {0, 0}}, {7, P::Began, {9, 9}, {0, 0}}}}}},
    {"two fingers down in the same frame keep their down order",
     {{{{'d', 2, 1, 1}, {'d', 1, 2, 2}}, {{2, P::Began, {1, 1}, {0, 0}}, {1, P::Began, {2, 2}, {0, 0}}}}}},
    {"cancel: Canceled at the last position, counted once",
     {{{{'d', 0, 1, 1}}, {{0, P::Began, {1, 1}, {0, 0}}}},
      {{{'m', 0, 3, 1}, {'c', 0}}, {{0, P::Canceled, {3, 1}, {2, 0}}}},
      {{}, {}}}},
    {"cancel all: a finger that began this frame is cancelled in the next",
     {{{{'d', 0, 1, 1}}, {{0, P::Began, {1, 1}, {0, 0}}}},
      {{{'d', 1, 2, 2}, {'C', 0}}, {{0, P::Canceled, {1, 1}, {0, 0}}, {1, P::Began, {2, 2}, {0, 0}}}},
      {{}, {{1, P::Canceled, {2, 2}, {0, 0}}}},
      {{}, {}}}},
    {"down, up, down of one finger in a frame: one transition per frame",
     {{{{'d', 0, 1, 1}, {'u', 0, 2, 2}, {'d', 0, 3, 3}}, {{0, P::Began, {1, 1}, {0, 0}}}},
      {{}, {{0, P::Ended, {2, 2}, {1, 1}}}},
      {{}, {{0, P::Began, {3, 3}, {0, 0}}}},
      {{}, {{0, P::Stationary, {3, 3}, {0, 0}}}}}},
    {"events for a finger that is not down are ignored; a repeated down is a move",
     {{{{'m', 4, 1, 1}, {'u', 4, 1, 1}, {'c', 5}}, {}},
      {{{'d', 0, 1, 1}}, {{0, P::Began, {1, 1}, {0, 0}}}},
      {{{'d', 0, 6, 1}}, {{0, P::Moved, {6, 1}, {5, 0}}}}}},
};

TEST_F(InputTest, PhaseTable) {
    for (const auto& c : kPhaseCases) {
        // Several cases end with a finger still down. Without this reset the first down of the
        // next case would count as a repeated down and show up as Moved.
        in.Reset();
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            SCOPED_TRACE(std::string(c.name) + ", frame " + std::to_string(f));
            const Frame& fr = c.frames[f];
            for (const Ev& e : fr.events) {
                switch (e.kind) {
                    case 'd': in.FingerDown(e.finger, {e.x, e.y}); break;
                    case 'm': in.FingerMove(e.finger, {e.x, e.y}); break;
                    case 'u': in.FingerUp(e.finger, {e.x, e.y}); break;
                    case 'c': in.FingerCancel(e.finger); break;
                    case 'C': in.CancelAll(); break;
                    // FAIL returns from the test body, so a mistyped kind stops the table instead
                    // of passing as a frame without that event.
                    default: FAIL() << "bad event kind";
                }
            }
            in.Sample(kDt);
            const auto& got = Input::touches();
            // Checked before indexing, because GetTouch answers an index past the end with a
            // default Touch and a missing finger would look like several wrong fields.
            ASSERT_EQ(Input::touchCount(), static_cast<int>(fr.touches.size())) << Describe(got);
            for (std::size_t i = 0; i < fr.touches.size(); ++i) {
                const Want& w = fr.touches[i];
                const Touch t = Input::GetTouch(static_cast<int>(i));
                EXPECT_EQ(t.fingerId, w.finger) << Describe(got);
                EXPECT_EQ(t.phase, w.phase) << Describe(got);
                EXPECT_FLOAT_EQ(t.position.x, w.pos.x) << Describe(got);
                EXPECT_FLOAT_EQ(t.position.y, w.pos.y) << Describe(got);
                EXPECT_FLOAT_EQ(t.deltaPosition.x, w.delta.x) << Describe(got);
                EXPECT_FLOAT_EQ(t.deltaPosition.y, w.delta.y) << Describe(got);
            }
        }
    }
}

// Follows one finger to show that deltaTime counts from the last change, not from the last sample,
// and that rawPosition stays at the down point (2, 3) while the position moves.
TEST_F(InputTest, RawPositionAndDeltaTime) {
    in.FingerDown(0, {2, 3});
    in.Sample(0.01f);
    // Began reports 0 whatever time the sample was given, as there is no earlier change to measure
    // from.
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaTime, 0.f);
    in.Sample(0.02f);  // stationary: time since the last change keeps growing
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaTime, 0.02f);
    in.FingerMove(0, {8, 3});
    in.Sample(0.03f);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    // The stationary 0.02 and this frame's 0.03 add up, because the finger had not changed since
    // it came down.
    EXPECT_FLOAT_EQ(t.deltaTime, 0.05f);
    EXPECT_FLOAT_EQ(t.rawPosition.x, 2.f);
    EXPECT_FLOAT_EQ(t.rawPosition.y, 3.f);
    in.FingerMove(0, {9, 3});
    in.Sample(0.04f);
    // The move in the previous sample restarted the count, so only this frame's 0.04 is left.
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaTime, 0.04f);
}

// Uses finger 5 so that the default Touch returned for index 1 or -1, whose id is 0, can't be
// mistaken for the real one.
TEST_F(InputTest, OutOfRangeTouchIsDefault) {
    in.FingerDown(5, {2, 3});
    in.Sample(kDt);
    const Touch none = Input::GetTouch(1);
    EXPECT_EQ(none.fingerId, 0);
    EXPECT_FLOAT_EQ(none.position.x, 0.f);
    EXPECT_EQ(Input::GetTouch(-1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 5);
}

// --- primary pointer -----------------------------------------------------------

struct PointerFrame {
    std::vector<Ev> events;
    // A press shows down and held together in its first frame; in the release frame held is
    // already false and only up is set.
    bool down, held, up;
    Vec2 pos;
};
struct PointerCase {
    const char* name;
    std::vector<PointerFrame> frames;
};

// Button 0 follows whichever touch sits at index 0. When finger 0 is gone, finger 1 moves to that
// index while Stationary: held becomes true again without down, and the position jumps from (1, 1)
// to (5, 5). With no touches left the last position remains.
TEST_F(InputTest, PrimaryPointerMirrorsTouchZero) {
    const std::vector<PointerCase> cases = {
        {"press, hold, release; the position stays at the last point",
         {{{{'d', 0, 10, 10}}, true, true, false, {10, 10}},
          {{{'m', 0, 20, 15}}, false, true, false, {20, 15}},
          {{{'u', 0, 25, 15}}, false, false, true, {25, 15}},
          {{}, false, false, false, {25, 15}}}},
        {"sub-frame tap: down in one frame, up in the next",
         {{{{'d', 0, 1, 2}, {'u', 0, 3, 4}}, true, true, false, {1, 2}},
          {{}, false, false, true, {3, 4}},
          {{}, false, false, false, {3, 4}}}},
        {"the second finger becomes touch 0 without a new press",
         {{{{'d', 0, 1, 1}}, true, true, false, {1, 1}},
          {{{'d', 1, 5, 5}}, false, true, false, {1, 1}},
          {{{'u', 0, 1, 1}}, false, false, true, {1, 1}},
          {{}, false, true, false, {5, 5}}}},
        {"a cancelled touch releases the pointer",
         {{{{'d', 3, 1, 1}}, true, true, false, {1, 1}},
          {{{'c', 3}}, false, false, true, {1, 1}},
          {{}, false, false, false, {1, 1}}}},
    };
    for (const auto& c : cases) {
        in.Reset();
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            SCOPED_TRACE(std::string(c.name) + ", frame " + std::to_string(f));
            const auto& fr = c.frames[f];
            for (const Ev& e : fr.events) {
                if (e.kind == 'd') in.FingerDown(e.finger, {e.x, e.y});
                else if (e.kind == 'm') in.FingerMove(e.finger, {e.x, e.y});
                else if (e.kind == 'u') in.FingerUp(e.finger, {e.x, e.y});
                else if (e.kind == 'c') in.FingerCancel(e.finger);
            }
            in.Sample(kDt);
            EXPECT_EQ(Input::GetMouseButtonDown(0), fr.down);
            EXPECT_EQ(Input::GetMouseButton(0), fr.held);
            EXPECT_EQ(Input::GetMouseButtonUp(0), fr.up);
            // Touches drive button 0 alone, so button 1 stays silent even while a second finger is
            // down.
            EXPECT_FALSE(Input::GetMouseButtonDown(1) || Input::GetMouseButton(1) || Input::GetMouseButtonUp(1));
            EXPECT_FLOAT_EQ(Input::mousePosition().x, fr.pos.x);
            EXPECT_FLOAT_EQ(Input::mousePosition().y, fr.pos.y);
        }
    }
}

// PressBack is remembered until the next Sample, which makes it visible; the Sample after that
// clears it.
TEST_F(InputTest, BackIsPressedForOneSample) {
    in.Sample(kDt);
    EXPECT_FALSE(Input::backPressed());
    in.PressBack();
    EXPECT_FALSE(Input::backPressed()) << "seen only once sampled";
    in.Sample(kDt);
    EXPECT_TRUE(Input::backPressed());
    in.Sample(kDt);
    EXPECT_FALSE(Input::backPressed());
}

// Before the reset there is a sampled finger, a second finger and a back press still waiting for a
// sample, and a screen size other than the default, so each kind of state has something to lose.
TEST_F(InputTest, ResetDropsFingersQueuedEventsAndScreenSize) {
    in.FingerDown(0, {1, 1});
    in.Sample(kDt);
    in.FingerDown(1, {2, 2});
    in.PressBack();
    in.SetScreenSize(720, 1280);
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);
    in.Reset();
    EXPECT_EQ(Input::touchCount(), 0);
    // This sample would bring out finger 1 and the back press if Reset had cleared only the
    // visible touches.
    in.Sample(kDt);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::backPressed());
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
}

// --- SDL translation -----------------------------------------------------------

SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// SDL reports finger positions as fractions of the window from 0 to 1 with y pointing down, while
// its mouse events carry pixels. The default touch id differs from SDL_MOUSE_TOUCHID, so these
// count as real touches.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float nx, float ny, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return e;
}
// SDL sets repeat to a nonzero value for the extra key-down events of a key that is being held.
SDL_Event Key(SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// The logical picture is scaled by the smaller of the two window ratios and centred, which leaves
// equal bars on the other axis. Mapping back subtracts the bar, divides by the scale and flips y.
TEST(SdlInputLetterbox, MapsWindowPixelsToLogicalPixels) {
    struct Case {
        int winW, winH;
        Vec2 window, screen;
    };
    // At 1920x1080 the scale is 1080 / 1920 = 0.5625 and the picture is 607.5 wide, so each side
    // bar is 656.25 and window x 0 maps to -656.25 / 0.5625 = -1166.67. At 1000x3000 the scale is
    // 1000 / 1080, the picture is 1777.78 high and the top bar is 611.11.
    const Case cases[] = {
        {1080, 1920, {0, 0}, {0, 1920}},            // same size: only y flips
        {1080, 1920, {1080, 1920}, {1080, 0}},
        {540, 960, {270, 240}, {540, 1440}},        // half size
        {1920, 1080, {960, 540}, {540, 960}},       // wide window: bars left and right
        {1920, 1080, {656.25f, 0}, {0, 1920}},      // left edge of the picture
        {1920, 1080, {0, 1080}, {-1166.6666f, 0}},  // inside the bar: off screen, not clamped
        {1000, 3000, {500, 611.1111f}, {540, 1920}},  // tall window: bars top and bottom
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.winW) + "x" + std::to_string(c.winH));
        const Vec2 p = SdlInput::Letterbox(c.window, c.winW, c.winH, 1080, 1920);
        // The tolerance covers table values rounded to four decimals as well as float error.
        EXPECT_NEAR(p.x, c.screen.x, 1e-2);
        EXPECT_NEAR(p.y, c.screen.y, 1e-2);
    }
}

// A 540 x 960 window is exactly half the logical 1080 x 1920, so there are no bars and window (x,
// y) becomes (2x, 1920 - 2y).
class SdlInputTest : public InputTest {
protected:
    SdlInput sdl;
    void SetUp() override {
        // Overriding SetUp replaces the base version, so the reset of InputSystem has to be called
        // explicitly.
        InputTest::SetUp();
        sdl.SetWindowSize(540, 960);
    }
};

TEST_F(SdlInputTest, LeftMouseButtonIsFingerZero) {
    EXPECT_FALSE(sdl.HandleEvent(MouseMotion(10, 10))) << "no motion without the button";
    // Window (270, 480) is the centre, which maps to (540, 1920 - 960) = (540, 960).
    EXPECT_TRUE(sdl.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 270, 480)));
    in.Sample(kDt);
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(t.position.x, 540.f);
    EXPECT_FLOAT_EQ(t.position.y, 960.f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));

    EXPECT_TRUE(sdl.HandleEvent(MouseMotion(270, 0)));
    // The right button is refused even while the left one is held, and the held finger carries on:
    // the next sample shows the earlier motion as Moved.
    EXPECT_FALSE(sdl.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_RIGHT)));
    in.Sample(kDt);
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(t.position.y, 1920.f) << "top of the window is the top of the screen (y up)";

    EXPECT_TRUE(sdl.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 0, 960)));
    in.Sample(kDt);
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_FLOAT_EQ(t.position.x, 0.f);
    EXPECT_FLOAT_EQ(t.position.y, 0.f);
    EXPECT_FALSE(sdl.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 0, 960))) << "no second up";
}

// A single press can arrive as both a finger and a mouse event. Accepting the derived one too
// would put two touches down for it.
TEST_F(SdlInputTest, SyntheticEventsAreIgnored) {
    // Mouse events SDL derives from touches, and touches it derives from the mouse.
    EXPECT_FALSE(sdl.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
    EXPECT_FALSE(sdl.HandleEvent(MouseMotion(20, 20, SDL_TOUCH_MOUSEID)));
    EXPECT_FALSE(sdl.HandleEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)));
    in.Sample(kDt);
    EXPECT_EQ(Input::touchCount(), 0);
}

// SDL finger ids such as 901 can be any number, so SdlInput hands out the lowest free id from 0 up
// and keeps it until the finger lifts.
TEST_F(SdlInputTest, TouchFingersGetSmallFreeIds) {
    sdl.HandleEvent(Finger(SDL_FINGERDOWN, 901, 0.5f, 0.25f));
    sdl.HandleEvent(Finger(SDL_FINGERDOWN, 902, 0.f, 1.f));
    in.Sample(kDt);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // 0.5 * 540 is window x 270, doubled to 540; 0.25 * 960 is window y 240, giving 1920 - 480 =
    // 1440.
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 540.f);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 1440.f);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_FLOAT_EQ(Input::GetTouch(1).position.y, 0.f);

    sdl.HandleEvent(Finger(SDL_FINGERUP, 901, 0.5f, 0.5f));
    sdl.HandleEvent(Finger(SDL_FINGERMOTION, 902, 0.25f, 1.f));
    in.Sample(kDt);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 960.f);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);

    sdl.HandleEvent(Finger(SDL_FINGERDOWN, 903, 0.1f, 0.1f));  // reuses the freed id 0
    in.Sample(kDt);
    ASSERT_EQ(Input::touchCount(), 2);
    // The index follows age and not id. SDL finger 902 has been down longer, so it moves to index
    // 0 with its id 1, and the new finger comes second with the reused id 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_FALSE(sdl.HandleEvent(Finger(SDL_FINGERMOTION, 777, 0.1f, 0.1f))) << "unknown finger";
}

TEST_F(SdlInputTest, TouchesWithSdlVideoRunning) {
    // With video up, SDL is asked what kind of device a finger comes from.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    EXPECT_TRUE(sdl.HandleEvent(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f)));
    // Shut down before the ASSERT below, which returns early on failure and would leave video
    // running for later tests.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    in.Sample(kDt);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 960.f);
}

TEST_F(SdlInputTest, CustomMappingAndFocusLoss) {
    // The factors differ and y is not flipped, so (10, 20) becomes (20, 60). The letterbox default
    // would give (20, 1880), which tells the two mappings apart.
    sdl.SetWindowToScreen([](Vec2 w) { return Vec2{w.x * 2, w.y * 3}; });
    sdl.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    in.FingerDown(5, {1, 1});  // a scripted finger is not ours to cancel
    in.Sample(kDt);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 20.f);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 60.f);

    // Losing focus cancels the fingers SdlInput itself put down rather than all of them, so the
    // mouse press ends while finger 5 stays Stationary. The cancelled touch still counts in this
    // sample.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_TRUE(sdl.HandleEvent(focus));
    in.Sample(kDt);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    EXPECT_FALSE(sdl.HandleEvent(MouseMotion(1, 1))) << "the cancelled press is forgotten";

    sdl.SetWindowToScreen({});  // back to the letterbox default
    EXPECT_FLOAT_EQ(sdl.MapToScreen({0, 0}).y, 1920.f);
}

TEST_F(SdlInputTest, EscapeAndBackKey) {
    const struct {
        SDL_Keycode sym;
        Uint8 repeat;
        bool back;
    } cases[] = {{SDLK_ESCAPE, 0, true}, {SDLK_AC_BACK, 0, true}, {SDLK_ESCAPE, 1, false}, {SDLK_SPACE, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sym));
        EXPECT_EQ(sdl.HandleEvent(Key(c.sym, c.repeat)), c.back);
        // One sample per row both shows this row's press and clears the previous one, so the rows
        // expecting no back press don't inherit it.
        in.Sample(kDt);
        EXPECT_EQ(Input::backPressed(), c.back);
    }
}

}  // namespace
}  // namespace eng
