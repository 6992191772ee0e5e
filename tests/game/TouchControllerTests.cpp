// Tap targets and their controller: taps and slides mark the target under
// the first finger, the gate closes on a win or a pause, the touch sound
// restarts on every newly crossed target, the win waits for the completion
// sound, and a done target changes its look only while a finger is down.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Validator.h"
#include "game/levels/tap/TouchController.h"
#include "game/mechanics/Touchable.h"
#include "game/TapFixture.h"

using namespace taptest;

namespace {

class TouchControllerTest : public TapFixture {
protected:
    void SetUp() override {
        TapFixture::SetUp();
        level = world.CreateGameObject("Level");
        for (int i = 0; i < 3; ++i) targets.push_back(AddTarget("T" + std::to_string(i + 1), {-2.f + 2.f * i, 0}));
        controller = level->AddComponent<pp::TouchController>();
        for (pp::Touchable* t : targets) controller->touchables.push_back(t);
        controller->audioClipTouch = ToneClip("touch", 1.0);
        controller->isCanVibrate = true;
    }
    // A round target of radius 0.8 with a playing and a completed page.
    pp::Touchable* AddTarget(const std::string& name, eng::Vec2 at) {
        eng::GameObject* go = world.CreateGameObject(name, &level->transform());
        go->transform().setPosition(at);
        go->AddComponent<eng::CircleCollider2D>()->setRadius(0.8f);
        auto* t = go->AddComponent<pp::Touchable>();
        t->playingPage = world.CreateGameObject("Normal", &go->transform());
        t->completedPage = world.CreateGameObject("Mark", &go->transform());
        t->completedPage->SetActive(false);
        return t;
    }
    int Done() const {
        int n = 0;
        for (const pp::Touchable* t : targets) n += t->isCompleted;
        return n;
    }

    eng::GameObject* level = nullptr;
    std::vector<pp::Touchable*> targets;
    pp::TouchController* controller = nullptr;
};

TEST_F(TouchControllerTest, SlideFromEmptySpaceMarksEveryTargetItCrossesAndWins) {
    Drag({-4, 0}, {4, 0}, 16);
    EXPECT_EQ(Done(), 3);
    EXPECT_TRUE(controller->isCompleted);
    EXPECT_TRUE(gm->isCompleted) << "the manager's flag closes the gates";
}

TEST_F(TouchControllerTest, TapsMarkOneTargetEachAndTheLastOneWins) {
    Tap({-2, 0.5f});
    Tap({0, -0.5f});
    EXPECT_EQ(Done(), 2);
    EXPECT_FALSE(controller->isCompleted);
    EXPECT_FALSE(gm->isCompleted);
    Tap({2, 0});
    EXPECT_TRUE(controller->isCompleted);
}

TEST_F(TouchControllerTest, TouchesThatMarkNothing) {
    // A collider without a Touchable, away from the targets.
    eng::GameObject* plain = world.CreateGameObject("Plain", &level->transform());
    plain->transform().setPosition({0, 3});
    plain->AddComponent<eng::BoxCollider2D>();
    // A target whose collider is on a child: the target must sit on the hit object itself.
    pp::Touchable* parentOnly = AddTarget("Parent", {0, -3});
    parentOnly->gameObject().GetComponent<eng::CircleCollider2D>()->setEnabled(false);
    world.CreateGameObject("Child", &parentOnly->gameObject().transform())
        ->AddComponent<eng::CircleCollider2D>()->setRadius(0.8f);

    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<bool()> marked;
    };
    const std::vector<Case> cases = {
        {"second finger on a target while the first rests on empty space",
         [&] {
             Down({-4, 4}, 0);
             Frame();
             Down({0, 0}, 1);
             Frame(2);
             Up({0, 0}, 1);
             Up({-4, 4}, 0);
             Frame();
         },
         [&] { return targets[1]->isCompleted; }},
        {"game paused (time scale 0)",
         [&] {
             eng::Time::setTimeScale(0);
             Tap({0, 0});
             eng::Time::setTimeScale(1);
         },
         [&] { return targets[1]->isCompleted; }},
        {"level already won",
         [&] {
             gm->isCompleted = true;
             Tap({0, 0});
             gm->isCompleted = false;
         },
         [&] { return targets[1]->isCompleted; }},
        {"collider without a Touchable", [&] { Tap({0, 3}); }, [&] { return Done() > 0; }},
        {"Touchable on the parent of the hit collider", [&] { Tap({0, -3}); },
         [&] { return parentOnly->isCompleted; }},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_FALSE(c.marked()) << c.name;
    }
    EXPECT_FALSE(controller->isCompleted);
}

TEST_F(TouchControllerTest, WithoutTargetsTheFirstMarkedTouchableWins) {
    controller->touchables.clear();
    Frame(5);
    Tap({4.5f, 5});  // nothing there: the completion test never runs
    EXPECT_FALSE(controller->isCompleted);
    Tap({0, 0});
    EXPECT_TRUE(targets[1]->isCompleted);
    EXPECT_TRUE(controller->isCompleted);
    EXPECT_TRUE(gm->isCompleted);
}

TEST_F(TouchControllerTest, CompletionSoundWaitsItsDelayWithTheGateClosed) {
    controller->touchables = {targets[0]};
    controller->audioClipCompleted = ToneClip("done", 0.5);
    controller->timeDelaySoundCompleted = 1;

    Tap({-2, 0});  // down in frame 1, the win starts there
    EXPECT_TRUE(controller->isCompleted);
    EXPECT_TRUE(gm->isCompleted);
    // In the delay no other target can be touched.
    Tap({0, 0});
    EXPECT_FALSE(targets[1]->isCompleted);
    Frame(56);  // 59 frames after the marking frame
    EXPECT_EQ(voices->Started("done"), 0) << "not before 1 s";
    Frame();
    EXPECT_EQ(voices->Started("done"), 1) << "at 1 s of game time";
}

TEST_F(TouchControllerTest, EachNewlyCrossedTargetRestartsTheTouchSound) {
    Drag({-4, 0}, {4, 0}, 16);
    // The 1 s touch sound is still playing at every later target, so each one
    // stops the source and starts it again.
    EXPECT_EQ(voices->Started("touch"), 3);
    EXPECT_EQ(voices->Stopped(), 2);
}

TEST_F(TouchControllerTest, TapsDoNotCutABusySourceAndSlidesBuzzOnlyWithAdvancedHaptics) {
    Tap({-2, 0});
    Tap({0, 0});  // the first touch sound (1 s) still plays: no second one
    EXPECT_EQ(voices->Started("touch"), 1);
    EXPECT_EQ(voices->Stopped(), 0);

    // A slide buzzes through the haptics facility itself, and only when the
    // device meets the advanced requirements and the player allows it. The
    // first target is left open so no win (and its buzz) starts.
    targets[0]->isCompleted = false;
    struct Case {
        bool advanced, playerAllows, controllerAllows;
        int buzzes;
    };
    for (const Case c : {Case{true, true, true, 1}, Case{false, true, true, 0}, Case{true, false, true, 0},
                         Case{true, true, false, 0}}) {
        targets[2]->isCompleted = false;
        eng::Haptics::SetSupport(true, c.advanced);
        vibrate->isCanVibrate = c.playerAllows;
        controller->isCanVibrate = c.controllerAllows;
        eng::Haptics::ResetCount();
        Drag({2, 2}, {2, 0}, 4);
        EXPECT_TRUE(targets[2]->isCompleted);
        EXPECT_EQ(eng::Haptics::playCount(), c.buzzes)
            << "advanced " << c.advanced << " player " << c.playerAllows << " controller " << c.controllerAllows;
    }
}

TEST_F(TouchControllerTest, DoneLookChangesOnlyWhileAFingerIsDown) {
    // The sprite variant next to the page variant.
    auto tex = std::make_shared<eng::Texture2D>(4, 4, false);
    auto normal = eng::Sprite::Create(tex, {0, 0, 4, 4}), popped = eng::Sprite::Create(tex, {0, 0, 2, 2});
    pp::Touchable* bubble = AddTarget("Bubble", {0, 4});
    bubble->playingPage = nullptr;
    bubble->completedPage = nullptr;
    auto* sr = bubble->gameObject().AddComponent<eng::SpriteRenderer>();
    sr->setSprite(normal);
    bubble->completedSprite = popped;

    pp::Touchable* page = targets[0];
    page->isCompleted = true;
    bubble->isCompleted = true;
    Frame(3);
    EXPECT_TRUE(page->playingPage->activeSelf()) << "no finger: no change";
    EXPECT_EQ(sr->sprite(), normal);

    Down({4.5f, 8});  // any finger anywhere
    Frame();
    EXPECT_FALSE(page->playingPage->activeSelf());
    EXPECT_TRUE(page->completedPage->activeSelf());
    EXPECT_EQ(sr->sprite(), popped);
    EXPECT_FALSE(targets[1]->completedPage->activeSelf()) << "targets not done keep their look";
    Up({4.5f, 8});
    Frame(2);

    // Reset by hand while no finger is down: nothing repeats the assignment.
    page->playingPage->SetActive(true);
    page->completedPage->SetActive(false);
    Frame(3);
    EXPECT_TRUE(page->playingPage->activeSelf());
}

}  // namespace

namespace {

TEST(TapLevelValidation, NamesEveryBrokenTargetControllerAndCounter) {
    const std::string file = PP_TEST_FIXTURES "/game/bad_tap_level.json";
    std::string text;
    for (const eng::SceneError& e : eng::Validator::ValidateFile(file, true)) text += e.what() + "\n";
    for (const char* want : {
             "object 'BadTaps': component 'TouchController': field 'touchables': is required: empty",
             "object 'BadTaps': component 'TouchController': field 'timeDelaySoundCompleted': must be at least 0 (is",
             "object 'BadTaps/HalfPages': component 'Touchable': field 'completedPage': the page variant needs both",
             "object 'BadTaps/NoLook': component 'Touchable': field 'completedSprite': a target needs both pages or",
             "object 'BadTaps/Words': component 'CountTouch': field 'count': must be greater than 0 (is",
             "object 'BadTaps/Words': component 'CountTouch': field 'tmpCount': label text \"abc\" is not a whole number",
             "object 'BadTaps/TooHigh': component 'CountTouch': field 'tmpCount': starting value 150 is above 100",
             "object 'BadTaps/NoLabel': component 'CountTouch': field 'tmpCount': is required: not set",
         })
        EXPECT_NE(text.find(want), std::string::npos) << want << "\nin:\n" << text;
}

}  // namespace
