// Scripted touches: validation at load, and the exact frames and positions a
// running script produces through the InputSystem.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/TouchScript.h"
#include "support/Files.h"
#include "support/SceneTestTypes.h"
#include "support/ScopedGlobals.h"

namespace eng {
namespace {

// Frame length used unless a test passes its own. The expected frame counts follow from it: 0.05 s
// is 3 frames, 0.1 s is 6 and 10 s is 600, so changing it means recounting the tables.
constexpr double kDt = 1.0 / 60.0;

// Parses a script that a test needs to be valid. A parse error is recorded as a non-fatal failure
// with its message, and the caller still gets a script it can run.
TouchScript MustParse(const std::string& text) {
    std::string err;
    auto s = TouchScript::Parse(text, "script.json", err);
    EXPECT_TRUE(s.has_value()) << err;
    // The script is moved out of the optional. The fallback dereferences its own parse without a
    // check, so it relies on an empty "steps" array being a valid document.
    return s ? std::move(*s) : *TouchScript::Parse(R"({"steps": []})", "empty", err);
}

// --- validation ----------------------------------------------------------------

TEST(TouchScriptParse, RejectsBadDocumentsWithStepAndProblem) {
    // A valid step to put in front of a broken one. It shows that the number in the message is the
    // position counted from 1: one of these before the bad step gives "step 2", two give "step 3".
    const std::string ok = R"({"do": "wait", "seconds": 1})";
    const struct {
        std::string json, error;
    } cases[] = {
        {R"([])", R"(script.json: the script must be a JSON object with "steps")"},
        {R"({})", R"(script.json: "steps" must be an array of steps)"},
        {R"({"steps": {}})", R"(script.json: "steps" must be an array of steps)"},
        {R"({"steps": [], "speed": 2})", R"(script.json: unknown key "speed" (expected "steps"))"},
        {R"({"steps": [5]})", R"(script.json: step 1: must be an object with "do")"},
        {R"({"steps": [{"seconds": 1}]})", R"(script.json: step 1: missing "do" (one of wait, waitFor, tap, hold, drag, path, back))"},
        {R"({"steps": [)" + ok + R"(, {"do": "jump"}]})",
         R"(script.json: step 2: unknown "do": "jump" (expected wait, waitFor, tap, hold, drag, path or back))"},
        {R"({"steps": [{"do": "wait"}]})", R"(script.json: step 1 (wait): missing "seconds")"},
        {R"({"steps": [{"do": "wait", "seconds": -0.5}]})", R"(script.json: step 1 (wait): "seconds" must be a number >= 0)"},
        {R"({"steps": [{"do": "wait", "seconds": "1"}]})", R"(script.json: step 1 (wait): "seconds" must be a number >= 0)"},
        {R"({"steps": [{"do": "wait", "seconds": 1, "finger": 0}]})", R"(script.json: step 1 (wait): unknown key "finger")"},
        {R"({"steps": [{"do": "tap", "at": [0, 0], "sec": 1}]})", R"(script.json: step 1 (tap): unknown key "sec")"},
        {R"({"steps": [{"do": "back", "seconds": 1}]})", R"(script.json: step 1 (back): unknown key "seconds")"},
        {R"({"steps": [{"do": "back", "finger": 1}]})", R"(script.json: step 1 (back): unknown key "finger")"},
        {R"({"steps": [{"do": "tap", "at": [0, 0], "seconds": 1}]})",
         R"(script.json: step 1 (tap): unknown key "seconds" (a tap is a short press; use hold for a longer one))"},
        {R"({"steps": [{"do": "tap"}]})",
         R"(script.json: step 1 (tap): needs exactly one of "at": [x, y] and "object": "Path/To/Object")"},
        {R"({"steps": [{"do": "tap", "at": [0, 0], "object": "A"}]})",
         R"(script.json: step 1 (tap): needs exactly one of "at": [x, y] and "object": "Path/To/Object")"},
        {R"({"steps": [{"do": "tap", "at": [1]}]})",
         R"(script.json: step 1 (tap): "at" must be [x, y] or {"object": "Path/To/Object"})"},
        {R"({"steps": [{"do": "tap", "at": [1, "2"]}]})",
         R"(script.json: step 1 (tap): "at" must be [x, y] or {"object": "Path/To/Object"})"},
        {R"({"steps": [{"do": "tap", "at": [1e7, 0]}]})",
         R"(script.json: step 1 (tap): "at" is out of range (at most 1000000 from the origin on each axis))"},
        {R"({"steps": [{"do": "hold", "object": "", "seconds": 1}]})",
         R"(script.json: step 1 (hold): "object" must be a path such as "Root/Child")"},
        {R"({"steps": [{"do": "hold", "at": [0, 0]}]})", R"(script.json: step 1 (hold): missing "seconds")"},
        {R"({"steps": [)" + ok + "," + ok + R"(, {"do": "drag", "from": [0, 0], "to": 3, "seconds": 1}]})",
         R"(script.json: step 3 (drag): "to" must be [x, y] or {"object": "Path/To/Object"})"},
        {R"({"steps": [{"do": "drag", "to": [0, 0], "seconds": 1}]})", R"(script.json: step 1 (drag): missing "from")"},
        {R"({"steps": [{"do": "drag", "from": {"object": "A", "x": 1}, "to": [0, 0], "seconds": 1}]})",
         R"(script.json: step 1 (drag): "from" must be [x, y] or {"object": "Path/To/Object"})"},
        {R"({"steps": [{"do": "drag", "object": "A", "from": [0, 0], "to": [0, 0], "seconds": 1}]})",
         R"(script.json: step 1 (drag): unknown key "object" (here a point takes the form {"object": "Path/To/Object"}))"},
        {R"({"steps": [{"do": "path", "points": [[0, 0]], "seconds": 1}]})",
         R"(script.json: step 1 (path): "points" must be an array of at least 2 points)"},
        {R"({"steps": [{"do": "path", "points": [[0, 0], [1, 2, 3]], "seconds": 1}]})",
         R"(script.json: step 1 (path): "points" item 2 must be [x, y] or {"object": "Path/To/Object"})"},
        {R"({"steps": [{"do": "tap", "at": [0, 0], "finger": -1}]})",
         R"(script.json: step 1 (tap): "finger" must be an integer from 0 to 9)"},
        {R"({"steps": [{"do": "tap", "at": [0, 0], "finger": 1.5}]})",
         R"(script.json: step 1 (tap): "finger" must be an integer from 0 to 9)"},
        {R"({"steps": [{"do": "tap", "at": [0, 0], "finger": 18446744073709551615}]})",
         R"(script.json: step 1 (tap): "finger" must be an integer from 0 to 9)"},
        {R"({"steps": [{"do": "tap", "at": [0, 0], "screen": "yes"}]})",
         R"(script.json: step 1 (tap): "screen" must be true or false)"},
    };
    // The whole message is compared, so a change of wording in the parser has to be made here as
    // well. The trace prints the JSON, which is what tells the rows apart when one fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::string err;
        EXPECT_FALSE(TouchScript::Parse(c.json, "script.json", err).has_value());
        EXPECT_EQ(err, c.error);
    }
}

// Covers the failures that come before any step is looked at, text that is not JSON and a file
// that cannot be opened, and then a file that loads.
TEST(TouchScriptParse, BrokenJsonAndFiles) {
    std::string err;
    EXPECT_FALSE(TouchScript::Parse(R"({"steps": [)", "script.json", err));
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // message comes from the JSON parser and is left open.
    EXPECT_EQ(err.rfind("script.json: not valid JSON: ", 0), 0u) << err;
    // The JSON library begins its exception texts with this tag. The message for the script's
    // author has to come without it.
    EXPECT_EQ(err.find("[json.exception"), std::string::npos) << err;

    // dir is a reference obtained from tmp, so tmp has to stay alive for as long as the paths are
    // in use.
    const testkit::TempDir tmp("pp-touchscript");
    const std::filesystem::path& dir = tmp.path();
    const std::string missing = (dir / "missing.json").string();
    EXPECT_FALSE(TouchScript::Load(missing, err));
    EXPECT_EQ(err.rfind(missing + ": cannot open the script", 0), 0u) << err;

    const std::string good = (dir / "good.json").string();
    // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
    // closes the file before Load reads it. The "comment" keys, one on the document and one on a
    // step, must be accepted although other unknown keys are errors.
    std::ofstream(good) << R"({"comment": "two taps", "steps": [{"do": "tap", "at": [0, 0]},
                               {"do": "tap", "object": "Menu/Play", "finger": 1, "comment": "the play button"}]})";
    auto s = TouchScript::Load(good, err);
    ASSERT_TRUE(s) << err;
    EXPECT_EQ(s->stepCount(), 2u);
    // A loaded script is named after the path it was given, the same text that stands at the front
    // of the error for the missing file.
    EXPECT_EQ(s->name(), good);
}

// --- running without a world ----------------------------------------------------

struct Seen {
    // When this is 0 the remaining fields are not compared.
    int count;  // touches this frame
    TouchPhase phase = TouchPhase::Began;
    Vec2 pos;
    // Rows that leave this out expect finger 0, the finger a step uses when it names none.
    int finger = 0;
};
const Seen kNone{0, TouchPhase::Began, {}, 0};  // no touch this frame

// Base of the running tests. The input system is one shared instance, so it is reset on both sides
// of each test; a finger left down by one script would otherwise show up in the frames of the
// next.
class TouchScriptRun : public ::testing::Test {
protected:
    void SetUp() override { InputSystem::instance().Reset(); }
    void TearDown() override { InputSystem::instance().Reset(); }
    // The script's own default mapping for the test; the camera's comes back after.
    testkit::ScopedWorldToScreen mapping_{nullptr};

    // Runs frames the way the runner does (script, then the world's input
    // sampling) and compares touch 0 of every frame.
    void Expect(TouchScript& script, const std::vector<Seen>& frames, double dt = kDt,
                const TouchScript::ObjectLocator& locate = {}) {
        // One row is one frame, and the row index is the frame number in the trace. A script still
        // running after the last row goes unnoticed here, which is why several tests also check
        // finished() or end with kNone.
        for (std::size_t f = 0; f < frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            // Update has to come before Sample: the touches the script puts in are picked up by
            // the sample of the same frame. The other way round, everything would appear one frame
            // late.
            script.Update(locate, dt);
            InputSystem::instance().Sample(float(dt));
            const Seen& w = frames[f];
            // A fatal failure returns from this helper but not from the test that called it, so
            // the lines after the call still run.
            ASSERT_EQ(Input::touchCount(), w.count);
            if (w.count == 0) continue;
            const Touch t = Input::GetTouch(0);
            EXPECT_EQ(t.phase, w.phase);
            EXPECT_NEAR(t.position.x, w.pos.x, 1e-3);
            EXPECT_NEAR(t.position.y, w.pos.y, 1e-3);
            EXPECT_EQ(t.fingerId, w.finger);
        }
    }
};

using P = TouchPhase;

// A press is held for its time rounded up to whole frames, and the lift takes a frame of its own
// after that. The shortest press is therefore one frame down and one frame up.
TEST_F(TouchScriptRun, TapLastsItsHoldTimeAndAtLeastTwoFrames) {
    // World (0, 0) is the screen centre; 0.05 s at 60 frames a second is 3 frames.
    auto tap = MustParse(R"({"steps": [{"do": "tap", "at": [0, 0]}]})");
    // Frames 0 to 2 are the 0.05 s of the press and frame 3 is the lift. The last row checks that
    // the finger is really gone afterwards.
    Expect(tap, {{1, P::Began, {540, 960}}, {1, P::Stationary, {540, 960}}, {1, P::Stationary, {540, 960}},
                 {1, P::Ended, {540, 960}}, kNone});
    EXPECT_TRUE(tap.finished());

    InputSystem::instance().Reset();
    // With "screen" the point is in pixels and y is counted from the top, while touches count it
    // from the bottom. The centre is at y 960, so the height is 1920 and 200 becomes 1920 - 200 =
    // 1720.
    auto slow = MustParse(R"({"steps": [{"do": "tap", "at": [100, 200], "screen": true, "finger": 3}]})");
    // A frame of 0.5 s is ten times the length of the tap, and still the game gets to see a Began
    // and an Ended in separate frames.
    Expect(slow, {{1, P::Began, {100, 1720}, 3}, {1, P::Ended, {100, 1720}, 3}, kNone}, 0.5);

    InputSystem::instance().Reset();
    // A hold of zero seconds is valid and gives the same two frames as the shortest tap.
    auto instant = MustParse(R"({"steps": [{"do": "hold", "at": [0, 0], "seconds": 0}]})");
    Expect(instant, {{1, P::Began, {540, 960}}, {1, P::Ended, {540, 960}}, kNone});
}

TEST_F(TouchScriptRun, WaitThenHoldThenTapWithTheSameFinger) {
    auto s = MustParse(R"({"steps": [{"do": "wait", "seconds": 0.05}, {"do": "hold", "at": [1, 1], "seconds": 0.02},
                                      {"do": "tap", "at": [-1, 0]}]})");
    // The default mapping puts 100 pixels to a world unit around the centre (540, 960): (1, 1)
    // becomes (640, 1060) and (-1, 0) becomes (440, 960).
    const Vec2 a{640, 1060}, b{440, 960};
    // The wait fills three frames without a touch. The hold's Ended and the tap's Began are in
    // neighbouring frames: both steps use finger 0, which cannot be lifted and put down again in
    // one frame.
    Expect(s, {kNone, kNone, kNone,
               {1, P::Began, a}, {1, P::Stationary, a}, {1, P::Ended, a},  // 0.02 s rounds up to 2 frames
               {1, P::Began, b}, {1, P::Stationary, b}, {1, P::Stationary, b}, {1, P::Ended, b}, kNone});
    EXPECT_TRUE(s.finished());
}

// A back step presses back once; the game sees it in that frame's sample. Two
// in a row are two presses in two frames.
TEST_F(TouchScriptRun, BackPressesOncePerStepAndFrame) {
    auto s = MustParse(R"({"steps": [{"do": "back"}, {"do": "back"}, {"do": "tap", "at": [0, 0]}]})");
    std::vector<bool> back;
    std::vector<int> touches;
    // Four frames are enough to see both presses and the tap going down; the tap is still held
    // when the loop ends.
    for (int f = 0; f < 4; ++f) {
        // The empty locator selects the Update that runs without a world. That is enough here,
        // since none of the steps names an object.
        s.Update(TouchScript::ObjectLocator{}, kDt);
        InputSystem::instance().Sample(float(kDt));
        back.push_back(Input::backPressed());
        touches.push_back(Input::touchCount());
    }
    // The third entry matters as much as the first two: a press lasts for a single sample and has
    // to be gone in the next one.
    EXPECT_EQ(back, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(touches, (std::vector<int>{0, 0, 1, 1}));  // the tap starts in the frame after the second press
    EXPECT_EQ(s.error(), "");
}

TEST_F(TouchScriptRun, PathMovesAtConstantSpeed) {
    // 100 px right, then 100 px up, in 0.2 s: 50 px per 0.05 s frame.
    auto s = MustParse(R"({"steps": [{"do": "path", "points": [[0, 0], [1, 0], [1, 1]], "seconds": 0.2}]})");
    // The finger goes down on the first point in frame 0, so the four 0.05 s frames of the path
    // give four moves, in frames 1 to 4. The lift follows in frame 5 at the last point, without a
    // further move.
    Expect(s, {{1, P::Began, {540, 960}}, {1, P::Moved, {590, 960}}, {1, P::Moved, {640, 960}},
               {1, P::Moved, {640, 1010}}, {1, P::Moved, {640, 1060}}, {1, P::Ended, {640, 1060}}, kNone},
           0.05);
}

TEST_F(TouchScriptRun, WorldToScreenAndObjectLocator) {
    // Different factors for x and y make a swapped axis visible: (3, 4) has to become (30, 80).
    // The fixture's mapping_ member puts the earlier mapping back.
    TouchScript::SetWorldToScreen([](Vec3 w) { return Vec2{w.x * 10, w.y * 20}; });
    // std::less<> lets find() take the string_view directly, without building a std::string for
    // each lookup.
    const std::map<std::string, Vec2, std::less<>> objects = {{"Board/Slot", {300, 400}}};
    // The locator answers in screen pixels and its result is not mapped again. Board/Slot has to
    // arrive as (300, 400); going through the mapping above it would be (3000, 8000).
    auto locate = [&](std::string_view path) -> std::optional<Vec2> {
        auto it = objects.find(path);
        if (it == objects.end()) return std::nullopt;
        return it->second;
    };
    // A drag of zero seconds still makes one move, so the game sees the finger at both ends before
    // it is lifted.
    auto s = MustParse(R"({"steps": [{"do": "drag", "from": [3, 4], "to": {"object": "Board/Slot"}, "seconds": 0}]})");
    Expect(s, {{1, P::Began, {30, 80}}, {1, P::Moved, {300, 400}}, {1, P::Ended, {300, 400}}, kNone}, kDt, locate);

    // Object names are looked up when their step runs, so this script parses without complaint.
    // The zero wait takes no frame, and the failure of step 2 falls into the first one.
    auto bad = MustParse(R"({"steps": [{"do": "wait", "seconds": 0}, {"do": "tap", "object": "Board/Nope"}]})");
    Expect(bad, {kNone}, kDt, locate);
    // An error ends the script, so a caller that loops until finished() has to look at error() to
    // tell failure from success.
    EXPECT_TRUE(bad.finished());
    EXPECT_EQ(bad.error(), R"(script.json: step 2 (tap): no object "Board/Nope" in the scene)");
}

// --- running in a world -----------------------------------------------------------

class TouchScriptWorld : public TouchScriptRun {};

// Scripts run on the frame time passed to Update, not on game time. A world at time scale 0 must
// therefore give exactly the same touches as one at scale 1, or a script could not press anything
// in a pause menu.
TEST_F(TouchScriptWorld, DragFramesAlsoWhilePaused) {
    for (float timeScale : {1.f, 0.f}) {
        SCOPED_TRACE("time scale " + std::to_string(timeScale));
        InputSystem::instance().Reset();
        World world;
        world.clock().timeScale = timeScale;
        auto s = MustParse(R"({"steps": [{"do": "drag", "from": [0, 0], "to": [1, -2], "seconds": 0.05}]})");
        // From (540, 960) to (640, 760): one move per frame, then up at "to" a frame later.
        const std::vector<Touch> want = {
            {0, {540, 960}, {0, 0}, {540, 960}, P::Began},
            {0, {573.333f, 893.333f}, {33.333f, -66.667f}, {540, 960}, P::Moved},
            {0, {606.667f, 826.667f}, {33.333f, -66.667f}, {540, 960}, P::Moved},
            {0, {640, 760}, {33.333f, -66.667f}, {540, 960}, P::Moved},
            {0, {640, 760}, {0, 0}, {540, 960}, P::Ended},
        };
        for (std::size_t f = 0; f < want.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            // The script must still be running before each of these frames, the one with the lift
            // included, and be finished right after it.
            EXPECT_FALSE(s.finished());
            s.Update(world, kDt);
            world.Tick(kDt);
            ASSERT_EQ(Input::touchCount(), 1);
            const Touch t = Input::GetTouch(0);
            EXPECT_EQ(t.phase, want[f].phase);
            EXPECT_NEAR(t.position.x, want[f].position.x, 1e-3);
            EXPECT_NEAR(t.position.y, want[f].position.y, 1e-3);
            EXPECT_NEAR(t.deltaPosition.x, want[f].deltaPosition.x, 1e-3);
            EXPECT_NEAR(t.deltaPosition.y, want[f].deltaPosition.y, 1e-3);
            // The raw position stays where the finger went down while the position moves on.
            EXPECT_NEAR(t.rawPosition.x, 540, 1e-3);
            // Touch 0 also acts as the left mouse button, whose down edge belongs to the first
            // frame alone.
            EXPECT_EQ(Input::GetMouseButtonDown(0), f == 0);
        }
        EXPECT_TRUE(s.finished());
        EXPECT_TRUE(s.error().empty());
        // Updating a finished script is allowed and adds no touch.
        s.Update(world, kDt);
        world.Tick(kDt);
        EXPECT_EQ(Input::touchCount(), 0);
    }
}

// An object target is offered to the registered resolvers from the highest priority down. The
// first one that answers decides the point; if all decline, the world position of the object's
// transform is used.
TEST_F(TouchScriptWorld, ObjectTargetsGoThroughTheResolverChain) {
    World world;
    GameObject* board = world.CreateGameObject("Board");
    GameObject* slot = world.CreateGameObject("Slot", &board->transform());
    board->transform().setPosition({1, 0, 0});
    // The local position is added to the parent's (1, 0), which gives (2, 2) and on screen 540 +
    // 200 and 960 + 200. Leaving out the parent would give x 640.
    slot->transform().setLocalPosition({1, 2, 0});

    // Plays one frame of a fresh script and returns where its finger went down. The tap is still
    // held at that point, so the next run has to begin with a reset.
    auto run = [&](const char* text) {
        InputSystem::instance().Reset();
        auto s = MustParse(text);
        s.Update(world, kDt);
        world.Tick(kDt);
        EXPECT_TRUE(s.error().empty()) << s.error();
        // Without a touch the result is (-1, -1), which none of the expected positions matches.
        return Input::touchCount() ? Input::GetTouch(0).position : Vec2{-1, -1};
    };
    const char* tapSlot = R"({"steps": [{"do": "tap", "object": "Board/Slot"}]})";

    Vec2 p = run(tapSlot);  // default: the transform's world position (2, 2)
    EXPECT_NEAR(p.x, 740, 1e-3);
    EXPECT_NEAR(p.y, 1160, 1e-3);

    // A low-priority resolver that knows the slot, and a higher one that declines.
    const int low = TouchScript::AddTargetResolver([&](const GameObject& go) -> std::optional<TouchScript::Target> {
        if (&go != slot) return std::nullopt;
        // The true marks the point as screen pixels, so it arrives as (10, 20) unchanged. Taken as
        // a world position it would land at (1540, 2960).
        return TouchScript::Target{{10, 20, 0}, true};
    }, 0);
    int asked = 0;
    const int high = TouchScript::AddTargetResolver([&](const GameObject&) -> std::optional<TouchScript::Target> {
        ++asked;
        return std::nullopt;
    }, 5);
    p = run(tapSlot);
    EXPECT_NEAR(p.x, 10, 1e-3);
    EXPECT_NEAR(p.y, 20, 1e-3);
    // The count proves the order: had the resolver with priority 0 been asked first, its answer
    // would have settled the matter and this one would have stayed at 0.
    EXPECT_EQ(asked, 1);

    p = run(R"({"steps": [{"do": "tap", "object": "Board"}]})");  // declined by both: the transform
    EXPECT_NEAR(p.x, 640, 1e-3);
    // Resolvers are registered for the whole program and these two refer to local variables of
    // this test. They have to be removed before it returns, or a later script would call into dead
    // locals.
    TouchScript::RemoveTargetResolver(low);
    TouchScript::RemoveTargetResolver(high);

    InputSystem::instance().Reset();
    auto missing = MustParse(R"({"steps": [{"do": "hold", "object": "Board/Lid", "seconds": 1}]})");
    missing.Update(world, kDt);
    world.Tick(kDt);
    // The error ends the step at once; the one second of the hold is not waited out, and no finger
    // goes down.
    EXPECT_TRUE(missing.finished());
    EXPECT_EQ(missing.error(), R"(script.json: step 1 (hold): no object "Board/Lid" in the scene)");
    EXPECT_EQ(Input::touchCount(), 0);
}

// --- waiting for the game ---------------------------------------------------------

TEST(TouchScriptParse, WaitForChecksItsObjectComponentFieldAndValue) {
    const struct {
        std::string step, error;
    } cases[] = {
        {R"({"do": "waitFor", "seconds": 1})", R"(needs "object": a path such as "Root/Child")"},
        {R"({"do": "waitFor", "object": ""})", R"(needs "object": a path such as "Root/Child")"},
        {R"({"do": "waitFor", "object": "A", "finger": 1})", R"(unknown key "finger")"},
        {R"({"do": "waitFor", "object": "A", "seconds": -1})", R"("seconds" must be a number >= 0)"},
        {R"({"do": "waitFor", "object": "A", "component": "scenetest::Spinner", "field": "turns"})",
         R"(a field wait needs all of "component", "field" and "equals")"},
        {R"({"do": "waitFor", "object": "A", "component": "Spinnerr", "field": "turns", "equals": 1})",
         R"(unknown component "Spinnerr")"},
        {R"({"do": "waitFor", "object": "A", "component": "scenetest::Tuning", "field": "count", "equals": 1})",
         R"(unknown component "scenetest::Tuning")"},
        {R"({"do": "waitFor", "object": "A", "component": "scenetest::Spinner", "field": "turn", "equals": 1})",
         R"(component "scenetest::Spinner" has no field "turn")"},
        {R"({"do": "waitFor", "object": "A", "component": "scenetest::Spinner", "field": "clockwise", "equals": "yes"})",
         R"("equals" must be true or false for scenetest::Spinner.clockwise (is "yes"))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        std::string err;
        // No world exists here: component, field and the type of "equals" are checked against the
        // reflection data while parsing. A misspelt name is thus reported at load and not as a
        // timeout in the middle of a run.
        EXPECT_FALSE(TouchScript::Parse(R"({"steps": [)" + c.step + "]}", "script.json", err).has_value());
        EXPECT_EQ(err, "script.json: step 1 (waitFor): " + c.error);
    }
}

// Runs scripts against a real world whose objects change while the script waits. Each test gets a
// new fixture and with it an empty world.
class TouchScriptWaitFor : public TouchScriptRun {
protected:
    // Runs frames (script, then tick) until the script finishes or `frames` ran;
    // `each(f)` runs before frame f. Returns the frame in which touch 0 began (-1: none).
    int RunFrames(TouchScript& s, int frames, const std::function<void(int)>& each = {}) {
        int began = -1;
        // The loop ends with the script, so afterwards frame tells in which frame it finished or
        // failed. The frame limit must be larger than the expected end for that to hold.
        for (int f = 0; f < frames && !s.finished(); ++f) {
            // The change is made before the script's update, so a condition that becomes true in
            // frame f can be noticed in frame f and not one later.
            if (each) each(f);
            s.Update(world, kDt);
            world.Tick(kDt);
            if (began < 0 && Input::touchCount() && Input::GetTouch(0).phase == TouchPhase::Began) began = f;
            frame = f;
        }
        return began;
    }
    World world;
    int frame = -1;  // the last frame run
};

TEST_F(TouchScriptWaitFor, ActiveObjectsLetTheScriptGoOnInTheSameFrame) {
    GameObject* board = world.CreateGameObject("Board");
    GameObject* lid = world.CreateGameObject("Lid", &board->transform());
    const char* text = R"({"steps": [{"do": "waitFor", "object": "Board/Lid", "seconds": 1},
                                      {"do": "tap", "object": "Board/Lid"}]})";

    // Already active: the tap goes down in the first frame.
    auto now = MustParse(text);
    // A wait that is already satisfied costs no frame: the script goes on to the tap within the
    // same update.
    EXPECT_EQ(RunFrames(now, 10), 0);

    // Inactive in the hierarchy (the parent is off) until frame 20, then on.
    InputSystem::instance().Reset();
    // Lid itself stays switched on. The wait has to look at the state that includes the parents,
    // otherwise it would pass in frame 0.
    board->SetActive(false);
    auto later = MustParse(text);
    // The change comes at frame 20, well before the timeout of 1 s, which is 60 frames.
    EXPECT_EQ(RunFrames(later, 40, [&](int f) { if (f == 20) board->SetActive(true); }), 20);
    EXPECT_TRUE(later.error().empty()) << later.error();

    // An object made later by the game.
    InputSystem::instance().Reset();
    auto made = MustParse(R"({"steps": [{"do": "waitFor", "object": "Board/Lid/Knob"}, {"do": "tap", "at": [0, 0]}]})");
    // The path is looked up again in each frame, so an object that did not exist when the wait
    // began is found. This relies on Board having been switched back on above; under an inactive
    // parent Knob would not count as active.
    EXPECT_EQ(RunFrames(made, 40, [&](int f) { if (f == 7) world.CreateGameObject("Knob", &lid->transform()); }), 7);
    EXPECT_TRUE(made.error().empty()) << made.error();
}

TEST_F(TouchScriptWaitFor, TimeoutIsAnErrorNamingTheStepAndObject) {
    GameObject* board = world.CreateGameObject("Board");
    board->SetActive(false);
    // The zero wait in front makes the failing step number 2 without using up a frame, so the
    // timeout still counts from frame 0.
    auto s = MustParse(R"({"steps": [{"do": "wait", "seconds": 0}, {"do": "waitFor", "object": "Board", "seconds": 0.1},
                                      {"do": "tap", "at": [0, 0]}]})");
    // The tap behind the failed wait must not be played.
    EXPECT_EQ(RunFrames(s, 60), -1);
    EXPECT_TRUE(s.finished());
    EXPECT_EQ(frame, 6);  // 0.1 s at 60 frames a second
    EXPECT_EQ(s.error(), R"(script.json: step 2 (waitFor): "Board" not active after 0.1 s)");

    // The default timeout is 10 s.
    auto missing = MustParse(R"({"steps": [{"do": "waitFor", "object": "Nowhere"}]})");
    // A missing object is waited for just like an inactive one and gives the same message. The
    // limit of 1000 frames leaves room for the 600 that make up 10 s.
    RunFrames(missing, 1000);
    EXPECT_EQ(frame, 600);
    EXPECT_EQ(missing.error(), R"(script.json: step 1 (waitFor): "Nowhere" not active after 10 s)");
}

TEST_F(TouchScriptWaitFor, FieldFormComparesTheReflectedValue) {
    GameObject* cup = world.CreateGameObject("Cup");
    auto* spinner = cup->AddComponent<scenetest::Spinner>();
    // The starting values have to differ from the awaited ones, or the wait would pass in frame 0
    // instead of frame 5.
    spinner->clockwise = false;
    spinner->speed = 1;
    const struct {
        const char* field;
        const char* equals;
        std::function<void()> set;
    } cases[] = {
        {"clockwise", "true", [&] { spinner->clockwise = true; }},
        {"turns", "3", [&] { spinner->turns = 3; }},
        {"speed", "0.1", [&] { spinner->speed = 0.1f; }},  // the float field's 0.1f matches 0.1
        {"mode", R"("Bounce")", [&] { spinner->mode = scenetest::Mode::Bounce; }},
        {"offset", "[1, 2]", [&] { spinner->offset = {1, 2}; }},
        {"target", R"("Cup")", [&] { spinner->target = cup; }},
        {"spun", "7", [] {}},  // read-only state, already equal
    };
    // All rows share one spinner and their changes stay in place. The timeout check after the loop
    // depends on that: it expects turns to be 3 still.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        InputSystem::instance().Reset();
        // The value is pasted in as raw JSON, which is why the text rows carry their own quotes
        // while numbers, booleans and arrays do not.
        auto s = MustParse(std::string(R"({"steps": [{"do": "waitFor", "object": "Cup", "component": "scenetest::Spinner",
                                                      "field": ")") + c.field + R"(", "equals": )" + c.equals +
                           R"(}, {"do": "tap", "at": [0, 0]}]})");
        const int expected = std::string(c.field) == "spun" ? 0 : 5;
        // The setter runs ahead of the update in frame 5 and the tap follows a satisfied wait
        // directly, so the touch begins in that same frame.
        EXPECT_EQ(RunFrames(s, 30, [&](int f) { if (f == 5) c.set(); }), expected);
        EXPECT_TRUE(s.error().empty()) << s.error();
    }

    // Timeout shows the value it had; an object without the component fails at once.
    auto slow = MustParse(R"({"steps": [{"do": "waitFor", "object": "Cup", "component": "scenetest::Spinner",
                                         "field": "turns", "equals": 4, "seconds": 0.5}]})");
    RunFrames(slow, 60);
    EXPECT_EQ(slow.error(), R"(script.json: step 1 (waitFor): "Cup" scenetest::Spinner.turns is not 4 after 0.5 s (it is 3))");

    world.CreateGameObject("Plate");
    auto wrong = MustParse(R"({"steps": [{"do": "waitFor", "object": "Plate", "component": "scenetest::Spinner",
                                          "field": "turns", "equals": 4}]})");
    RunFrames(wrong, 60);
    // A missing component is not waited for, unlike a missing object: the script fails in the
    // first frame.
    EXPECT_EQ(frame, 0);
    EXPECT_EQ(wrong.error(), R"(script.json: step 1 (waitFor): "Plate" has no scenetest::Spinner)");

    // Without a world there is nothing to wait for.
    auto blind = MustParse(R"({"steps": [{"do": "waitFor", "object": "Cup"}]})");
    // The same step is fine for the parser, because whether there is a world is known only when
    // the script runs.
    blind.Update(TouchScript::ObjectLocator{}, kDt);
    EXPECT_EQ(blind.error(), R"(script.json: step 1 (waitFor): needs the scene (this script runs without a world))");
}

// --- covers -----------------------------------------------------------------------

// A script that closes covers, run frame by frame with a cover up in the
// frames [from, to] (its close control named from `closeFrom` on); touch 0
// is compared as in TouchScriptRun.
class TouchScriptCover : public TouchScriptRun {
protected:
    // The probe is registered for the whole program and calls back into this fixture, so it has to
    // be removed before the fixture is destroyed.
    void TearDown() override {
        TouchScript::RemoveCoverProbe(probe_);
        TouchScriptRun::TearDown();
    }
    // Registers the probe. It reads frame_ each time it is called, so this can be done before the
    // frames are run, and the same cover appears again when Expect starts over.
    void Covered(int from, int to, int closeFrom) {
        probe_ = TouchScript::AddCoverProbe([this, from, to, closeFrom]() -> std::optional<TouchScript::Cover> {
            if (frame_ < from || frame_ > to) return std::nullopt;
            // An empty name means a cover that offers no close control yet; the script then holds
            // still and waits.
            return TouchScript::Cover{"a test cover", frame_ >= closeFrom ? "Ad/Close" : ""};
        });
    }
    // Replaces the base version because the probe needs to know the current frame. Finger ids are
    // not compared here.
    void Expect(TouchScript& script, const std::vector<Seen>& frames, double dt) {
        auto locate = [](std::string_view path) -> std::optional<Vec2> {
            if (path == "Ad/Close") return Vec2{100, 100};
            return std::nullopt;
        };
        // The counter is a member and not a local because the probe reads it during Update to
        // decide whether the cover is up.
        for (frame_ = 0; frame_ < int(frames.size()); ++frame_) {
            SCOPED_TRACE("frame " + std::to_string(frame_));
            script.Update(locate, dt);
            InputSystem::instance().Sample(float(dt));
            const Seen& w = frames[std::size_t(frame_)];
            ASSERT_EQ(Input::touchCount(), w.count);
            if (w.count == 0) continue;
            const Touch t = Input::GetTouch(0);
            EXPECT_EQ(t.phase, w.phase);
            EXPECT_NEAR(t.position.x, w.pos.x, 1e-3);
            EXPECT_NEAR(t.position.y, w.pos.y, 1e-3);
        }
    }
    int frame_ = 0;
    int probe_ = 0;
};

// A drag cut by a cover: its finger is cancelled, the close control is tapped
// once it works (from the frame after the cover was seen), and the drag is
// played again from its start once the cover is gone.
TEST_F(TouchScriptCover, ADragCutByACoverIsPlayedAgainAfterTheCloseTap) {
    // The cover is up in frames 2 to 4 and names its close control from frame 3 on, so frame 2
    // shows what the script does before there is anything to tap.
    Covered(2, 4, 3);
    auto s = MustParse(R"({"steps": [{"do": "drag", "from": [0, 0], "to": [1, 0], "seconds": 0.2}]})");
    s.SetClosesCovers(true);
    const Vec2 x{100, 100};
    // One move is 100 pixels / 4 = 25. The cancel is reported at the last position, 565, and the
    // second attempt begins at 540 again with its full four moves instead of going on from there.
    Expect(s, {{1, P::Began, {540, 960}}, {1, P::Moved, {565, 960}},
               {1, P::Canceled, {565, 960}},                      // the cover is seen: the drag is broken off
               {1, P::Began, x}, {1, P::Ended, x},                // the close tap (0.05 s: one frame here); the cover goes
               {1, P::Began, {540, 960}}, {1, P::Moved, {565, 960}}, {1, P::Moved, {590, 960}},
               {1, P::Moved, {615, 960}}, {1, P::Moved, {640, 960}}, {1, P::Ended, {640, 960}}, kNone},
           0.05);
    EXPECT_TRUE(s.finished());
    EXPECT_EQ(s.error(), "");
    // Counts the taps made on close controls; the script's own drag is not among them.
    EXPECT_EQ(s.coverTaps(), 1);
}

// While covered the script's own time stands still: a wait resumes where it
// was. A script that does not close covers ignores them (here its tap goes
// to whatever is under the cover).
TEST_F(TouchScriptCover, AWaitStandsStillWhileCoveredAndOnlyOptedInScriptsCare) {
    // Frame 99 lies beyond the end of the run, so the name stays empty throughout.
    Covered(1, 3, 99);  // no close control: the cover goes by itself
    auto s = MustParse(R"({"steps": [{"do": "wait", "seconds": 0.1}, {"do": "tap", "at": [0, 0]}]})");
    s.SetClosesCovers(true);
    const Vec2 c{540, 960};
    // 0.05 s frames: 1 frame of the wait, 3 held, 1 more of the wait, then the tap.
    Expect(s, {kNone, kNone, kNone, kNone, kNone, {1, P::Began, c}, {1, P::Ended, c}, kNone}, 0.05);
    EXPECT_EQ(s.coverTaps(), 0);

    InputSystem::instance().Reset();
    auto blind = MustParse(R"({"steps": [{"do": "wait", "seconds": 0.1}, {"do": "tap", "at": [0, 0]}]})");
    // The probe is still registered and the frame count starts again at 0, so the cover is up in
    // frames 1 to 3 here too. The tap goes down in frame 2 regardless, right after the two frames
    // of the wait.
    Expect(blind, {kNone, kNone, {1, P::Began, c}, {1, P::Ended, c}, kNone}, 0.05);
}

// A cover whose close control names nothing in the scene stops the script.
TEST_F(TouchScriptCover, ACloseControlThatIsNotThereIsAnError) {
    // This cover is up in every frame and names its control from the start. The id goes into
    // probe_ so that TearDown removes the probe.
    probe_ = TouchScript::AddCoverProbe([] { return std::optional<TouchScript::Cover>({"a test cover", "Ad/Gone"}); });
    auto s = MustParse(R"({"steps": [{"do": "wait", "seconds": 1}]})");
    s.SetClosesCovers(true);
    Expect(s, {kNone, kNone}, 0.05);
    // The message has no step number, since the failure belongs to the cover and not to the step
    // that happened to be running.
    EXPECT_EQ(s.error(), R"(script.json: no object "Ad/Gone" to close a test cover with)");
}

}  // namespace
}  // namespace eng
