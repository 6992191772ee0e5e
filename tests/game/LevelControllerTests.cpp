// The level contract every level kind inherits: the finish runs the game
// manager's win sequence once, is refused once the level is over and while
// paused (unless the kind finishes while paused), plays the ending's sound and
// pulse first; the interaction gate shuts touches out once the level is over;
// the probes find the component on the hit object itself, top-most first.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/TapFixture.h"
#include "game/levels/LevelController.h"
#include "game/mechanics/Touchable.h"

namespace contracttest {

// The smallest kind: finishes when told to, and counts the frames in which it
// reads a first touch through the gate.
class Kind : public pp::LevelController {
    ENG_CLASS(Kind, pp::LevelController)
public:
    using Ending = pp::LevelEnding;
    bool whilePaused = false;
    int touchFrames = 0;
    eng::Vec3 lastPoint;

    bool End(const Ending& e = {}) { return Finish(e); }
    bool Open() const { return TouchesOpen(); }
    using pp::LevelController::ProbeAll;
    using pp::LevelController::ProbeFor;
    using pp::LevelController::ProbeSingle;

    void Update() override {
        if (!TouchesOpen()) return;
        if (const auto t = FirstTouch()) {
            ++touchFrames;
            lastPoint = WorldPoint(*t);
        }
    }

protected:
    bool FinishesWhilePaused() const override { return whilePaused; }
};

}  // namespace contracttest

ENG_REFLECT(contracttest::Kind) {}

using namespace taptest;
using contracttest::Kind;

namespace {

class LevelContractTest : public TapFixture {
protected:
    void SetUp() override {
        TapFixture::SetUp();
        gm->audioClipWin = ToneClip("win", 0.2);
        // A level below the highest unlocked one: the win unlocks nothing.
        eng::Prefs::SetInt("CurrentLevel", 2);
    }
    void TearDown() override {
        eng::Time::setTimeScale(1);
        TapFixture::TearDown();
    }
    Kind* Make(const std::string& name = "Level") { return world.CreateGameObject(name)->AddComponent<Kind>(); }
    void Seconds(float s) { Frame(static_cast<int>(s * 60 + 0.5f)); }
    // The win sequence's own marks: its pulse comes at once, its sound 0.75 s later.
    int WinSounds() const { return voices->Started("win"); }
};

TEST_F(LevelContractTest, FinishRunsTheWinSequenceOnceAndClosesTheLevel) {
    Kind* k = Make();
    Kind* other = Make("Other");
    EXPECT_FALSE(gm->isCompleted);
    EXPECT_TRUE(k->End());
    EXPECT_TRUE(k->isCompleted);
    EXPECT_TRUE(gm->isCompleted) << "the base sets the manager's flag";
    EXPECT_EQ(eng::Haptics::playCount(), 1) << "no ending: the sequence starts within the finish";

    EXPECT_FALSE(k->End()) << "a second finish";
    EXPECT_FALSE(other->End()) << "another controller of the won level";
    EXPECT_FALSE(other->isCompleted);
    Seconds(1.5f);
    EXPECT_EQ(WinSounds(), 1);
    EXPECT_EQ(eng::Haptics::playCount(), 1);
}

TEST_F(LevelContractTest, FinishIsRefusedOnceTheLevelIsOverAndWhilePaused) {
    struct Case {
        const char* name;
        bool managerCompleted;
        float timeScale;
        bool whilePaused;
        bool accepted;
    };
    for (const Case c : {Case{"level skipped (manager completed)", true, 1, false, false},
                         Case{"paused", false, 0, false, false},
                         Case{"paused, a kind without a pause gate", false, 0, true, true},
                         Case{"playing", false, 1, false, true}}) {
        SCOPED_TRACE(c.name);
        voices->voices.clear();
        gm->isCompleted = c.managerCompleted;
        Kind* k = Make();
        k->whilePaused = c.whilePaused;
        eng::Time::setTimeScale(c.timeScale);
        EXPECT_EQ(k->End(), c.accepted);
        EXPECT_EQ(k->isCompleted, c.accepted);
        EXPECT_EQ(gm->isCompleted, c.managerCompleted || c.accepted);
        Seconds(0.5f);
        eng::Time::setTimeScale(1);  // a paused win shows once the game resumes
        Seconds(1);
        EXPECT_EQ(WinSounds(), c.accepted ? 1 : 0);
        k->gameObject().SetActive(false);
        gm->isCompleted = false;
    }
}

TEST_F(LevelContractTest, TheEndingsSoundAndPulseComeBeforeTheWin) {
    Kind* k = Make();
    // Flag at once, pulse at once, the sound 0.5 s later, the win 1 s after the sound.
    ASSERT_TRUE(k->End({ToneClip("done", 0.2), 0.5f, 1.f, true}));
    EXPECT_TRUE(gm->isCompleted);
    EXPECT_EQ(eng::Haptics::playCount(), 1) << "the ending's pulse";
    Seconds(0.45f);
    EXPECT_EQ(voices->Started("done"), 0);
    Seconds(0.1f);
    EXPECT_EQ(voices->Started("done"), 1);
    Seconds(0.9f);
    EXPECT_EQ(eng::Haptics::playCount(), 1) << "the win sequence has not started";
    Seconds(0.1f);
    EXPECT_EQ(eng::Haptics::playCount(), 2) << "the win sequence's pulse";
    Seconds(0.8f);
    EXPECT_EQ(WinSounds(), 1);

    // Without a pulse asked for, and with the player's vibration off, none comes.
    gm->isCompleted = false;
    vibrate->isCanVibrate = false;
    eng::Haptics::ResetCount();
    Kind* quiet = Make("Quiet");
    ASSERT_TRUE(quiet->End({nullptr, 0, 0.5f, true}));
    Seconds(1);
    EXPECT_EQ(eng::Haptics::playCount(), 0);
    EXPECT_EQ(WinSounds(), 1) << "a win sequence starts after the 0.5 s";
}

// A skip while the ending waits (its sound, its delay) starts the win
// sequence on the game manager; the level's own start after the delays is
// then left out, so the win is reported and sounded once.
TEST_F(LevelContractTest, ASkipDuringTheEndingsDelaysWinsOnce) {
    Kind* k = Make();
    ASSERT_TRUE(k->End({ToneClip("done", 0.2), 0.3f, 0.5f, false}));
    Seconds(0.2f);
    gm->StartCoroutine(gm->ActiveWinState());  // what a rewarded skip does
    EXPECT_EQ(gm->winSequencesStarted(), 1);
    Seconds(2);
    EXPECT_EQ(gm->winSequencesStarted(), 1) << "the level's own sequence was not started";
    EXPECT_EQ(WinSounds(), 1);
    EXPECT_EQ(voices->Started("done"), 1) << "the completion sound still plays";
}

TEST_F(LevelContractTest, WithoutAGameManagerTheFinishLogsOneLine) {
    pp::GameManager::Singleton = nullptr;
    eng::LogCapture log;
    Kind* k = Make("Lonely");
    EXPECT_TRUE(k->End());
    EXPECT_FALSE(k->End());
    int lines = 0;
    for (const auto& l : log.lines()) lines += l.text == "Level won on 'Lonely' (no game manager: no win screen)";
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(k->Open()) << "its own finish closes its gate";
}

TEST_F(LevelContractTest, TouchesAreIgnoredOnceTheLevelIsOverOrPaused) {
    Kind* k = Make();
    Down({1.5f, -2});
    Frame();
    EXPECT_EQ(k->touchFrames, 1);
    EXPECT_NEAR(k->lastPoint.x, 1.5f, 1e-4f);
    EXPECT_NEAR(k->lastPoint.y, -2.f, 1e-4f);
    EXPECT_EQ(k->lastPoint.z, 0.f);

    eng::Time::setTimeScale(0);
    Frame();
    eng::Time::setTimeScale(1);
    EXPECT_EQ(k->touchFrames, 1) << "paused";
    ASSERT_TRUE(k->End());
    Frame(3);
    EXPECT_EQ(k->touchFrames, 1) << "level over";
    Up({1.5f, -2});
    Frame();
    EXPECT_FALSE(k->Open());
}

TEST_F(LevelContractTest, ProbesFindTheComponentOnTheHitObjectTopMostFirst) {
    // Two targets over the origin, the later one drawn below the earlier one,
    // and a collider at (3, 0) whose Touchable sits on its parent only.
    auto target = [&](const std::string& name, eng::Vec2 at, int order, eng::Transform* parent = nullptr) {
        eng::GameObject* go = world.CreateGameObject(name, parent);
        go->transform().setPosition(at);
        go->AddComponent<eng::CircleCollider2D>()->setRadius(0.8f);
        go->AddComponent<eng::SpriteRenderer>()->sortingOrder = order;
        return go;
    };
    eng::GameObject* top = target("Top", {0, 0}, 5);
    eng::GameObject* below = target("Below", {0.2f, 0}, 1);
    top->AddComponent<pp::Touchable>();
    below->AddComponent<pp::Touchable>();
    eng::GameObject* parent = world.CreateGameObject("Parent");
    parent->AddComponent<pp::Touchable>();
    target("Child", {3, 0}, 0, &parent->transform());
    Frame();

    std::vector<eng::Collider2D*> hits = {nullptr, nullptr, nullptr};  // stale entries are cleared
    Kind::ProbeAll({0.1f, 0}, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(&hits[0]->gameObject(), top);
    EXPECT_EQ(&hits[1]->gameObject(), below);
    EXPECT_EQ(&Kind::ProbeSingle({0.1f, 0})->gameObject(), top);
    EXPECT_EQ(Kind::ProbeFor<pp::Touchable>({0.1f, 0}), top->GetComponent<pp::Touchable>());
    EXPECT_EQ(Kind::ProbeFor<pp::Touchable>({3, 0}), nullptr) << "not looked up on the parent";
    EXPECT_EQ(Kind::ProbeFor<pp::Touchable>({-3, 0}), nullptr) << "nothing there";
    Kind::ProbeAll({-3, 0}, hits);
    EXPECT_TRUE(hits.empty());
}

}  // namespace
