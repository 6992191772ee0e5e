/*
 * Runs Animators inside a real World, tick by tick, and checks states, poses, events and error
 * texts. A test builds a controller from JSON, Make puts it on a new "Cup" beside an AnimProbe,
 * and Frames advances the world by exact eighths of a second, so expected times can be counted in
 * frames. Clip events arrive at the probe, which appends to one static log that Events reads back.
 * Clips and scenes named by path come from the fixture folder that SetUp makes the asset root. The
 * last tests cover loading from scene data and the messages for broken files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Validator.h"

namespace animtest {

using namespace eng;

// Receives animation events and carries animatable fields of its own.
class AnimProbe : public MonoBehaviour {
    ENG_CLASS(AnimProbe, MonoBehaviour)
public:
    // One list for all probes, in call order, so a test can see which object got an event and in
    // what sequence. It outlives a single test, which is why SetUp empties it.
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    std::shared_ptr<TextAsset> label;
    // Written only while moveInUpdate is set. The x of -1 lies outside the ramp's range of 0 to 1,
    // so a script write that wins over the animation is easy to tell apart.
    Vec3 scriptPosition{-1, -1, -1};
    bool moveInUpdate = false;

    void Hit(int n) { Log().push_back(name() + ":Hit" + std::to_string(n)); }
    void Note(std::string s) { Log().push_back(name() + ":Note " + s); }
    // Disables the object's animator and moves the object, as a "done" handler does.
    void Stop() {
        // Runs as an animation event, while the animator is still working on its frame. The x of 7
        // is a value the clip in that test cannot produce, so it shows whether the pose was
        // written afterwards.
        GetComponent<Animator>()->setEnabled(false);
        transform().setLocalPosition({7, 0, 0});
    }
    void Update() override {
        if (moveInUpdate) transform().setLocalPosition(scriptPosition);
    }

private:
    std::string name() const { return gameObject().name; }
    Color tint_ = Color::white();
};

// Clips and events find members by these names. tint goes through its getter and setter, label is
// written directly, and scriptPosition and moveInUpdate stay out because only test code sets them.
ENG_REFLECT(AnimProbe) {
    r.property("tint", &AnimProbe::tint, &AnimProbe::setTint);
    r.field("label", &AnimProbe::label);
    r.method("Hit", &AnimProbe::Hit);
    r.method("Note", &AnimProbe::Note);
    r.method("Stop", &AnimProbe::Stop);
}

// Eight frames make one second, so on a clip of length 1 at speed 1 the normalized time is the
// frame count divided by 8.
constexpr double kDt = 0.125;  // exact in binary, so state times add up exactly

class AnimatorTest : public ::testing::Test {
protected:
    // The asset root is static and shared with other tests in the process, so the old one is kept
    // here and put back in TearDown.
    void SetUp() override {
        oldRoot_ = Assets::root();
        Assets::setRoot(PP_TEST_FIXTURES "/anim");
        AnimProbe::Log().clear();
    }
    void TearDown() override { Assets::setRoot(oldRoot_); }

    // Bad JSON fails the test with the parser's message but does not stop it, and the null
    // controller is handed on to the caller.
    static std::shared_ptr<AnimatorController> Controller(std::string_view text) {
        std::string err;
        auto c = AnimatorController::FromText(text, "test.controller.json", err);
        EXPECT_TRUE(c) << err;
        return c;
    }
    // "Cup" with an AnimProbe and an Animator playing `c`.
    Animator* Make(std::shared_ptr<AnimatorController> c) {
        // Overwrites cup and probe without destroying the object they pointed to. A test that
        // calls this in a loop therefore destroys cup at the end of each pass, or the old animator
        // would keep running and logging.
        cup = world.CreateGameObject("Cup");
        probe = cup->AddComponent<AnimProbe>();
        Animator* a = cup->AddComponent<Animator>();
        a->controller = std::move(c);
        return a;
    }
    // Ticks the whole world, so scripts' Update and the animators both run, in the engine's own
    // order.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kDt);
    }
    // Needs Make to have run, since cup is null until then.
    float X() const { return cup->transform().localPosition().x; }
    static std::vector<std::string> Events() { return AnimProbe::Log(); }

    World world;
    GameObject* cup = nullptr;
    AnimProbe* probe = nullptr;

private:
    std::string oldRoot_;
};

// Idle (ramp of x from 0 to 1 over 1 s) -> Hold (x = 5) on trigger Go, optionally after an exit time.
std::string TwoStates(const std::string& transition, const std::string& extraStates = "") {
    // The text of transition is pasted inside Idle's transitions array, and extraStates directly
    // after Hold, so extra states must bring their own leading comma. Speed multiplies Idle only;
    // Hold has no speed parameter.
    return R"({ "parameters": [ {"name": "Go", "type": "Trigger"}, {"name": "Speed", "type": "Float", "default": 1},
                               {"name": "Open", "type": "Bool"} ],
               "states": [ { "name": "Idle", "clip": "clips/ramp.clip.json", "speedParameter": "Speed",
                             "transitions": [ )" + transition + R"( ] },
                           { "name": "Hold", "clip": "clips/hold.clip.json" } )" + extraStates + " ] }";
}

// The full path is the layer name, a dot and the state name. The short name hashes to a different
// value, and the tests compare against whichever of the two they need.
const int kIdle = Animator::StringToHash("Base Layer.Idle");
const int kHold = Animator::StringToHash("Base Layer.Hold");

TEST_F(AnimatorTest, HashesAreCrc32OfTheFullPath) {
    // 0xCBF43926 is the published check value of CRC-32 for the text "123456789". Its top bit is
    // set, so the cast makes it a negative int, and hashes must be compared as int.
    EXPECT_EQ(Animator::StringToHash("123456789"), static_cast<int>(0xCBF43926u));
    auto c = Controller(TwoStates(R"({"to": "Hold", "conditions": [{"parameter": "Go"}]})"));
    EXPECT_EQ(c->states[0].fullPathHash, kIdle);
    EXPECT_EQ(c->states[0].shortNameHash, Animator::StringToHash("Idle"));
    // FindState also accepts the hash of the short name and returns an index into states, here 1
    // for Hold.
    EXPECT_EQ(c->FindState(Animator::StringToHash("Hold")), 1);
}

TEST_F(AnimatorTest, TriggersStayLatchedUntilATransitionUsesThem) {
    // The exit time (1) is reached after 8 frames; the trigger waits for it.
    Animator* a = Make(Controller(TwoStates(R"({"to": "Hold", "exitTime": 1, "conditions": [{"parameter": "Go"}]})")));
    // The trigger is set at t = 0.25, and five more frames bring Idle to 0.875, still short of the
    // exit time. The condition holds during that whole wait, so only the exit time can be keeping
    // the transition back.
    Frames(2);
    a->SetTrigger("Go");
    Frames(5);
    EXPECT_TRUE(a->IsTriggerSet("Go"));
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPathHash, kIdle);
    Frames(2);  // time reached 1 in frame 8; the check at the start of frame 9 takes the transition
    EXPECT_FALSE(a->IsTriggerSet("Go"));
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPathHash, kHold);
    EXPECT_FLOAT_EQ(X(), 5);

    // Nothing ticks between the two calls, so this shows that ResetTrigger clears the latch
    // itself, without a transition using it up.
    a->SetTrigger("Go");
    a->ResetTrigger("Go");
    EXPECT_FALSE(a->IsTriggerSet("Go"));
}

// Enabling restarts the state machine, so a trigger set just before it could be lost in the
// restart. Both orders have to end in Hold after a single frame.
TEST_F(AnimatorTest, TriggerSetAroundEnablingInOneFrameIsSeen) {
    for (bool triggerFirst : {true, false}) {
        SCOPED_TRACE(triggerFirst ? "trigger, then enable" : "enable, then trigger");
        Animator* a = Make(Controller(TwoStates(R"({"to": "Hold", "conditions": [{"parameter": "Go"}]})")));
        a->setEnabled(false);
        Frames(1);
        if (triggerFirst) a->SetTrigger("Go");
        a->setEnabled(true);
        if (!triggerFirst) a->SetTrigger("Go");
        // Read before a tick: enabling must already have put the animator in its entry state, with
        // the trigger still unused.
        EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPathHash, kIdle) << "enabling starts the entry state";
        Frames(1);
        EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPathHash, kHold);
        EXPECT_FLOAT_EQ(X(), 5) << "the pose of the new state is written in the same frame";
        world.DestroyImmediate(cup);
    }
}

TEST_F(AnimatorTest, SignedSpeedGivesUnclampedNormalizedTime) {
    struct Case {
        float base;
        float multiplier;
        int frames;
        const char* clip;
        float normalized;
        float x;  // sampled clamped (ramp) or wrapped (loop)
    };
    // The expected time is frames * 0.125 * base * multiplier, as the clips are 1 s long. The
    // fifth row gives 20 * 0.125 * 0.5 * 2 = 2.5, which a looping clip samples at 0.5. The last
    // row gives -0.25, which wraps to 0.75, while a ramp that does not loop clamps -0.5 to its
    // first key.
    const Case cases[] = {
        {1, 1, 12, "ramp", 1.5f, 1.f},
        {1, -1, 4, "ramp", -0.5f, 0.f},
        {2, -1, 4, "ramp", -1.f, 0.f},
        {1, 0, 4, "ramp", 0.f, 0.f},
        {0.5f, 2, 20, "loop_ramp", 2.5f, 0.5f},
        {1, -1, 2, "loop_ramp", -0.25f, 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " speed " + std::to_string(c.base) + " x " + std::to_string(c.multiplier));
        Animator* a = Make(Controller(R"({ "parameters": [ {"name": "Speed", "type": "Float", "default": 1} ],
            "states": [ { "name": "S", "clip": "clips/)" + std::string(c.clip) + R"(.clip.json", "speed": )" +
                                      std::to_string(c.base) + R"(, "speedParameter": "Speed" } ] })"));
        a->SetFloat("Speed", c.multiplier);
        Frames(c.frames);
        const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
        EXPECT_FLOAT_EQ(info.normalizedTime, c.normalized);
        // The state's own speed and the parameter's multiplier are reported separately, not as
        // their product.
        EXPECT_FLOAT_EQ(info.speed, c.base);
        EXPECT_FLOAT_EQ(info.speedMultiplier, c.multiplier);
        EXPECT_FLOAT_EQ(info.length, 1);
        EXPECT_NEAR(X(), c.x, 1e-5f);
        world.DestroyImmediate(cup);
    }
}

TEST_F(AnimatorTest, EventsFireWhenCrossedForwardAndBackward) {
    Animator* a = Make(Controller(TwoStates(R"({"to": "Hold", "conditions": [{"parameter": "Go"}]})")));
    Frames(8);  // 0 -> 1: crosses 0.25 and 0.75
    EXPECT_EQ(Events(), (std::vector<std::string>{"Cup:Hit1", "Cup:Hit2"}));
    AnimProbe::Log().clear();
    Frames(4);  // past the end: no events there
    EXPECT_TRUE(Events().empty());
    // Idle's time runs past the end of the clip to 1.5 and is not clamped, so going backward takes
    // six frames to reach 0.75 again and ten to reach 0.25.
    a->SetFloat("Speed", -1);
    Frames(10);  // 1.5 -> 0.25: 0.75 crossed, and 0.25 reached
    EXPECT_EQ(Events(), (std::vector<std::string>{"Cup:Hit2", "Cup:Hit1"}));
    AnimProbe::Log().clear();
    a->SetFloat("Speed", 1);
    Frames(1);  // leaving 0.25 forward does not fire it again
    EXPECT_TRUE(Events().empty());
    // At speed -4 one frame covers 0.5 s, so the event lies strictly inside the step and not on
    // either end of it.
    a->SetFloat("Speed", -4);
    Frames(1);  // 0.375 -> -0.125 crosses 0.25 backwards in one step
    EXPECT_EQ(Events(), (std::vector<std::string>{"Cup:Hit1"}));
}

TEST_F(AnimatorTest, LoopingEventsFireOncePerPassIncludingTheSeam) {
    struct Case {
        const char* clip;
        int frames;
        std::size_t fired;
    };
    // 16 frames = 2 s: passes start at 0, 1 and 2.
    const Case cases[] = {{"loop_start", 16, 3}, {"loop_end", 16, 2}, {"loop_start", 7, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " over " + std::to_string(c.frames) + " frames");
        AnimProbe::Log().clear();
        Make(Controller(R"({ "states": [ { "name": "S", "clip": "clips/)" + std::string(c.clip) + R"(.clip.json" } ] })"));
        Frames(c.frames);
        EXPECT_EQ(Events().size(), c.fired);
        world.DestroyImmediate(cup);
    }
}

TEST_F(AnimatorTest, EventsGoOnlyToTheAnimatorsOwnObjectWithTheMatchingArgument) {
    Animator* a = Make(Controller(R"({ "states": [ { "name": "S", "clip": "clips/ramp.clip.json" } ] })"));
    GameObject* child = world.CreateGameObject("Child", &cup->transform());
    child->AddComponent<AnimProbe>();
    // Both probes on Cup log under the same object name, so two equal entries mean that both got
    // the event. A call that went down to the child would show up as "Child:Hit1".
    cup->AddComponent<AnimProbe>();  // a second receiver on the same object
    Frames(2);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Cup:Hit1", "Cup:Hit1"}));
    (void)a;
}

TEST_F(AnimatorTest, EventWithoutAReceiverIsReportedOnce) {
    Make(Controller(R"({ "states": [ { "name": "S", "clip": "clips/loop_start.clip.json" } ] })"));
    world.DestroyImmediate(probe);  // nothing on the object has a "Hit" method now
    LogCapture log;
    // Two seconds cross the event at the start of the loop three times, so a report per firing
    // would give 3 and not 1.
    Frames(16);
    int reports = 0;
    // Counts error lines only; a warning that mentions the method does not add to the number.
    for (const auto& l : log.lines()) reports += l.text.find("'Hit'") != std::string::npos && l.level == LogLevel::Error;
    EXPECT_EQ(reports, 1);
}

TEST_F(AnimatorTest, HandlerThatDisablesItsAnimatorKeepsItsOwnWrites) {
    std::string err;
    // Both tangents are 1, so x equals the time. The fourth frame reaches 0.5 and fires Stop, and
    // a pose written after the handler would leave x at 0.5 and not 7.
    auto clip = AnimationClip::FromText(R"({ "length": 1, "curves": [ {"property": "localPosition.x", "keys": [[0, 0, 0, 1], [1, 1, 1, 0]]} ],
                                            "events": [ {"time": 0.5, "method": "Stop"} ] })", "stop.clip.json", err);
    ASSERT_TRUE(clip) << err;
    auto c = Controller(R"({ "states": [ { "name": "S" } ] })");
    // The clip exists only in memory, so the controller is parsed with a state that has no clip
    // and gets it here, before the animator is created.
    c->states[0].clip = clip;
    Animator* a = Make(c);
    Frames(4);
    EXPECT_FALSE(a->enabled());
    EXPECT_FLOAT_EQ(X(), 7) << "the pose of the frame is not written over the handler's move";
    Frames(2);
    EXPECT_FLOAT_EQ(X(), 7);
}

TEST_F(AnimatorTest, ClipsBindDescendantsByPathAndStepValues) {
    Animator* a = Make(Controller(R"({ "states": [ { "name": "Wave", "clip": "clips/child.clip.json" } ] })"));
    // Arm and Hand are added after the animator but before its first frame, and the clip's paths
    // must still find them.
    GameObject* arm = world.CreateGameObject("Arm", &cup->transform());
    GameObject* hand = world.CreateGameObject("Hand", &arm->transform());
    auto* armProbe = arm->AddComponent<AnimProbe>();
    Frames(2);  // t = 0.25
    EXPECT_FLOAT_EQ(hand->transform().localScale().x, 2);
    EXPECT_FLOAT_EQ(hand->transform().localScale().y, 1) << "parts a clip does not name are left alone";
    EXPECT_NEAR(hand->transform().localEulerAngles().z, 22.5f, 1e-4f);
    EXPECT_NEAR(armProbe->tint().a, 0.75f, 1e-5f);
    EXPECT_FLOAT_EQ(armProbe->tint().r, 1);
    ASSERT_TRUE(armProbe->label);
    EXPECT_EQ(armProbe->label->text, "first");
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_FLOAT_EQ(X(), 0) << "the track on a missing path animates nothing";
    Frames(2);  // t = 0.5
    // Step tracks hold a value until their next key: Hand goes inactive and the label changes by t
    // = 0.5, while the probe on Arm stays enabled until t = 0.75.
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_EQ(armProbe->label->text, "second");
    EXPECT_TRUE(armProbe->enabled());
    Frames(2);  // t = 0.75
    EXPECT_FALSE(armProbe->enabled());
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPathHash, Animator::StringToHash("Base Layer.Wave"));
}

TEST_F(AnimatorTest, SpriteRendererColourAndSpriteAreAnimated) {
    Make(Controller(R"({ "states": [ { "name": "S", "clip": "clips/sprite.clip.json" } ] })"));
    auto* sr = cup->AddComponent<SpriteRenderer>();
    // Three different colour parts, none of them 0 or 1, so a write that reset the rest of the
    // colour would be noticed.
    sr->setColor({0.2f, 0.4f, 0.6f, 1});
    Frames(2);  // t = 0.25
    EXPECT_NEAR(sr->color().a, 0.75f, 1e-5f);
    EXPECT_FLOAT_EQ(sr->color().g, 0.4f) << "only the named part changes";
    ASSERT_TRUE(sr->sprite());
    EXPECT_EQ(sr->sprite()->assetName, "art/cup_full.png");
    Frames(2);  // t = 0.5
    EXPECT_EQ(sr->sprite()->assetName, "art/cup_empty.png");
}

TEST_F(AnimatorTest, ExitTimeTransitionsBlendOverTheirDuration) {
    Animator* a = Make(Controller(TwoStates(R"({"to": "Hold", "exitTime": 0.5, "duration": 0.25})")));
    Frames(4);  // t = 0.5: exit time reached at the end of this frame
    // Reaching the exit time at the end of a frame does not start the transition; the check comes
    // at the start of the next one.
    EXPECT_FALSE(a->IsInTransition(0));
    Frames(1);  // starts: Idle at 0.625 weighs 0.5, Hold (5) weighs 0.5
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPathHash, kIdle);
    EXPECT_EQ(a->GetNextAnimatorStateInfo(0).fullPathHash, kHold);
    // Half of the 0.25 s blend has passed, so x is 0.5 * 0.625 + 0.5 * 5 = 2.8125. Idle keeps
    // advancing while it fades out.
    EXPECT_NEAR(X(), 0.5f * 0.625f + 0.5f * 5, 1e-5f);
    Frames(1);  // 0.25 s elapsed: done
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPathHash, kHold);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f) << "Hold ran during the transition";
    // A hash of 0 means that there is no next state.
    EXPECT_EQ(a->GetNextAnimatorStateInfo(0).fullPathHash, 0);
    EXPECT_FLOAT_EQ(X(), 5);
}

TEST_F(AnimatorTest, LoopingExitTimeBelowOneWaitsForTheNextPass) {
    Animator* a = Make(Controller(R"({ "parameters": [ {"name": "Go", "type": "Trigger"} ],
        "states": [ { "name": "Spin", "clip": "clips/loop_ramp.clip.json",
                      "transitions": [ {"to": "Hold", "exitTime": 0.5, "conditions": [{"parameter": "Go"}]} ] },
                    { "name": "Hold", "clip": "clips/hold.clip.json" } ] })"));
    // For a looping clip the exit time 0.5 comes round again at 1.5. With the trigger set at 0.75,
    // a plain "time is at least 0.5" check would leave Spin in the very next frame.
    Frames(6);  // t = 0.75: the exit point of the first pass is behind
    a->SetTrigger("Go");
    Frames(5);  // t = 1.375
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).shortNameHash, Animator::StringToHash("Spin"));
    Frames(2);  // crossing 1.5 happens in frame 12; frame 13 takes it
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).shortNameHash, Animator::StringToHash("Hold"));
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndMayExcludeTheirTarget) {
    Animator* a = Make(Controller(R"({
        "parameters": [ {"name": "Go", "type": "Trigger"}, {"name": "Open", "type": "Bool"} ],
        "states": [ { "name": "Idle", "clip": "clips/ramp.clip.json",
                      "transitions": [ {"to": "Hold", "conditions": [{"parameter": "Go"}]} ] },
                    { "name": "Hold", "clip": "clips/hold.clip.json" },
                    { "name": "Alarm", "clip": "clips/hold.clip.json" } ],
        "anyState": [ {"to": "Alarm", "conditions": [{"parameter": "Open", "mode": "true"}], "canTransitionToSelf": false} ] })"));
    // Both transitions are ready in the same frame, so the result depends only on which list is
    // checked first.
    a->SetTrigger("Go");
    a->SetBool("Open", true);
    Frames(1);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).shortNameHash, Animator::StringToHash("Alarm"));
    EXPECT_TRUE(a->IsTriggerSet("Go")) << "the state's own transition was not taken";
    // Open is a Bool and stays true, so without canTransitionToSelf set to false Alarm would be
    // entered again. Four frames in total, counting the one that entered it, give the 0.5 below.
    Frames(3);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).shortNameHash, Animator::StringToHash("Alarm"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f) << "no re-entry into itself";
}

TEST_F(AnimatorTest, PlayJumpsAtOnce) {
    Animator* a = Make(Controller(TwoStates(R"({"to": "Hold", "conditions": [{"parameter": "Go"}]})")));
    Frames(2);
    // Play takes effect inside the call: the state and time are read back before another tick. It
    // accepts a short name, a full path or a hash.
    a->Play("Idle", 0, 0.5f);
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.fullPathHash, kIdle);
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
    a->Play(kHold, 0, 0);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPathHash, kHold);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(X(), 5);
    {
        LogCapture log;
        // A state that does not exist and a layer that does not exist are both logged and
        // otherwise ignored, so Hold keeps playing.
        a->Play("Nowhere", 0, 0);
        a->Play("Idle", 1, 0);
        EXPECT_TRUE(log.Contains("no state with hash"));
        EXPECT_TRUE(log.ContainsError("layer 1 does not exist"));
    }
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPathHash, kHold);
    a->Play("Base Layer.Idle");
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPathHash, kIdle);
}

TEST_F(AnimatorTest, DisablingFreezesThePoseAndEnablingRestartsTheEntryState) {
    Animator* a = Make(Controller(TwoStates(R"({"to": "Hold", "conditions": [{"parameter": "Go"}]})")));
    Frames(4);
    EXPECT_FLOAT_EQ(X(), 0.5f);
    a->setEnabled(false);
    Frames(4);
    EXPECT_FLOAT_EQ(X(), 0.5f);
    // The state info stays readable while the animator is disabled and shows the time at which it
    // stopped.
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    cup->transform().setLocalPosition({3, 0, 0});
    Frames(1);
    EXPECT_FLOAT_EQ(X(), 3) << "a disabled animator writes nothing";
    // Of what is done while disabled, only the trigger outlives the restart. Enabling goes back to
    // Idle at time 0, so the state chosen by Play is dropped, while parameter values are kept.
    a->SetTrigger("Go");  // latched while disabled
    a->Play("Hold");
    a->setEnabled(true);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPathHash, kIdle);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    EXPECT_TRUE(a->IsTriggerSet("Go"));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1);
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesTimeButAnimatedValuesStillWin) {
    Animator* a = Make(Controller(TwoStates(R"({"to": "Hold", "conditions": [{"parameter": "Go"}]})")));
    Frames(1);
    AnimProbe::Log().clear();
    // The time scale is static and would leak into later tests. The checks up to the reset use
    // EXPECT and not ASSERT, so that a failing one cannot skip it.
    Time::setTimeScale(0);
    // From here the probe moves Cup to x = -1 in Update. The pose has to be written after that,
    // even though no animation time passes.
    probe->moveInUpdate = true;
    a->SetTrigger("Go");
    Frames(8);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.125f);
    // A frozen frame does not take transitions either, so the trigger waits until time runs again.
    EXPECT_TRUE(a->IsTriggerSet("Go"));
    EXPECT_TRUE(Events().empty());
    EXPECT_FLOAT_EQ(X(), 0.125f) << "the script's write in Update is overwritten";
    Time::setTimeScale(1);
    Frames(1);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPathHash, kHold);
}

TEST_F(AnimatorTest, SystemIsInstalledWithTheFirstAnimatorAndRemovedWithTheLast) {
    EXPECT_EQ(AnimatorSystem::Of(world), nullptr);
    Animator* a = Make(Controller(TwoStates(R"({"to": "Hold", "conditions": [{"parameter": "Go"}]})")));
    ASSERT_NE(AnimatorSystem::Of(world), nullptr);
    EXPECT_EQ(AnimatorSystem::Of(world)->activeCount(), 1u);
    // Disabling the last animator takes it off the active list, but the system stays installed as
    // long as the component exists.
    a->setEnabled(false);
    EXPECT_EQ(AnimatorSystem::Of(world)->activeCount(), 0u);
    // Destroy takes effect later, so one more frame runs before the system can be gone.
    Destroy(cup);
    Frames(1);
    EXPECT_EQ(AnimatorSystem::Of(world), nullptr);
}

TEST_F(AnimatorTest, ParametersOfTheWrongNameOrTypeAreWarnings) {
    Animator* a = Make(Controller(TwoStates(R"({"to": "Hold", "conditions": [{"parameter": "Go"}]})")));
    LogCapture log;
    // Speed exists but is a Float, so a setter must match the type as well as the name. The failed
    // call leaves its value at the default of 1.
    a->SetTrigger("Speed");
    a->SetFloat("Nope", 3);
    // Reading a Trigger as a Bool returns false.
    EXPECT_FALSE(a->GetBool("Go"));
    EXPECT_TRUE(log.Contains("SetTrigger: no Trigger parameter 'Speed'"));
    EXPECT_TRUE(log.Contains("SetFloat: no Float parameter 'Nope'"));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1);
    a->SetFloat(Animator::StringToHash("Speed"), -2);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), -2);
}

TEST_F(AnimatorTest, SceneDataLoadsTheControllerAndTheValidatorNamesBadReferences) {
    // The objects come from the scene file and not from Make, so cup and probe are null in this
    // test and X() must not be used.
    auto loaded = SceneLoader::LoadScene("scenes/cup.json", world);
    ASSERT_TRUE(loaded.ok()) << FormatErrors(loaded.errors);
    auto* a = loaded.roots.front()->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    a->SetTrigger("Go");
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "Hold");

    struct Case {
        const char* file;
        std::vector<const char*> expected;
    };
    // The first text in a row is the scene field that holds the controller; the others name the
    // place inside the controller or clip and the cause. They may appear anywhere in the formatted
    // errors, in whatever order.
    const Case cases[] = {
        {"scenes/missing_clip.json", {"field 'controller'", "controllers/missing_clip.controller.json: states[0].clip",
                                      "clip file 'clips/nowhere.clip.json' not found"}},
        {"scenes/bad_parameter.json", {"field 'controller'", "states[0].transitions[0].conditions[0].parameter",
                                       "no parameter named 'Og' (parameters: Go)"}},
        {"scenes/unbound_path.json", {"field 'controller'", "curves[0]: no object 'Arm/Hand' under 'Group'",
                                      "curves[2]: no AnimProbe on 'Arm'", "steps[0]: no object 'Arm/Hand'"}},
    };
    for (const auto& c : cases) {
        const std::string text = FormatErrors(Validator::ValidateFile(c.file, false));
        for (const char* e : c.expected) EXPECT_NE(text.find(e), std::string::npos) << c.file << " gave:\n" << text;
        EXPECT_NE(text.find(c.file), std::string::npos);
    }

    // The whole-folder check also loads clip and controller files no scene names.
    const auto report = Validator::ValidateAssets();
    // Shows that the folder check visits a clip file on its own account, not merely through a
    // scene.
    EXPECT_NE(std::find(report.files.begin(), report.files.end(), "clips/hold.clip.json"), report.files.end());
    const std::string all = FormatErrors(report.errors);
    // Here the error belongs to the controller file itself, without the scene field in front of
    // it.
    EXPECT_NE(all.find("controllers/missing_clip.controller.json: states[0].clip"), std::string::npos) << all;
}

TEST_F(AnimatorTest, BrokenClipAndControllerFilesNameTheField) {
    struct Case {
        bool clip;
        const char* json;
        const char* expected;
    };
    // The flag picks the parser, clip or controller. The expected texts are fragments, mostly the
    // path of the bad member followed by the reason. In the second row the length is 0.5 but a key
    // sits at 1, so the length is rejected and not stretched.
    const Case cases[] = {
        {true, R"({"length": 0})", "x.json: length: must be more than 0"},
        {true, R"({"length": 0.5, "curves": [{"property": "localPosition.x", "keys": [[1, 0]]}]})",
         "x.json: length: 0.5 ends before the last key or event at 1"},
        {true, R"({"curves": [{"property": "localPosition.q", "keys": [[0, 0]]}]})", "curves[0].property: 'localPosition.q'"},
        {true, R"({"curves": [{"type": "Nope", "property": "x", "keys": [[0, 0]]}]})", "curves[0].property: unknown class 'Nope'"},
        {true, R"({"curves": [{"type": "AnimProbe", "property": "tint.q", "keys": [[0, 0]]}]})", ".r, .g, .b or .a"},
        {true, R"({"curves": [{"property": "localScale.y", "keys": [[0, "a"]]}]})", "curves[0]: keys[0].value: expected a number"},
        {true, R"({"steps": [{"type": "GameObject", "property": "active", "keys": [{"time": 0, "value": 1}]}]})",
         "steps[0].keys[0].value: expected true or false, found 1"},
        {true, R"({"steps": [{"type": "AnimProbe", "property": "label", "keys": [{"time": 0, "value": "texts/none.txt"}]}]})",
         "steps[0].keys[0].value: missing asset"},
        {true, R"({"steps": [{"type": "Transform", "property": "enabled", "keys": [{"time": 0, "value": true}]}]})",
         "steps[0].property: transform properties take curves"},
        {true, R"({"events": [{"time": 0.5}]})", "events[0]: an event needs \"time\" and \"method\""},
        {true, R"({"events": [{"time": 0, "method": "Hit", "int": 1.5}]})", "events[0].int: expected a whole number"},
        {true, R"({"loop": "yes"})", "loop: expected true or false"},
        {true, R"({"curve": []})", "unknown member 'curve'"},
        {true, "{ not json", "x.json: not valid JSON"},
        {false, R"({"states": []})", "states: expected an array of at least one state"},
        {false, R"({"states": [{"name": "A"}, {"name": "A"}]})", "states[1].name: a second state named 'A'"},
        {false, R"({"states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]})", "transitions[0].to: no state named 'B'"},
        {false, R"({"states": [{"name": "A", "transitions": [{"to": "A"}]}]})", "needs at least one condition or an exit time"},
        {false, R"({"parameters": [{"name": "F", "type": "Float"}], "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "F"}]}]}]})",
         "conditions[0].mode: float 'F' takes \"greater\" or \"less\""},
        {false, R"({"parameters": [{"name": "T", "type": "Int"}], "states": [{"name": "A"}]})", "parameters[0].type: expected \"Float\", \"Bool\" or \"Trigger\""},
        {false, R"({"states": [{"name": "A", "speedParameter": "S"}]})", "states[0].speedParameter: no parameter named 'S'"},
        {false, R"({"entry": "B", "states": [{"name": "A"}]})", "entry: no state named 'B'"},
        {false, R"({"states": [{"name": "A", "clip": "../outside.clip.json"}]})", "states[0].clip: "},
    };
    for (const auto& c : cases) {
        std::string err;
        // Both parsers return null on failure, which lets one bool cover two different result
        // types.
        const bool ok = c.clip ? AnimationClip::FromText(c.json, "x.json", err) != nullptr
                               : AnimatorController::FromText(c.json, "x.json", err) != nullptr;
        EXPECT_FALSE(ok) << c.json;
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.json << " gave: " << err;
        // Searching backward from position 0 can match only at the very start, so the message must
        // begin with the file name.
        EXPECT_EQ(err.rfind("x.json: ", 0), 0u) << err;
    }
}

}  // namespace animtest
