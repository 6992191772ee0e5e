// The three tap levels as shipped: each template is copied under a play area
// in a world with a main camera, played with its solution file through
// scripted touches, and won; the drawn frame shows the done looks (popped
// bubbles, red rings on both pictures, a full counter bar).
//
// PP_LEVEL_SHOTS=DIR also writes each level's first and last frame there
// (<stem>_start.png, <stem>_end.png) to look at them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/TouchScript.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/TemplateCache.h"
#include "engine/text/TextLabel.h"
#include "game/TapFixture.h"
#include "game/levels/counter/CountTouch.h"
#include "game/levels/tap/TouchController.h"
#include "support/GlTestContext.h"

using namespace taptest;

namespace {

class TapLevelTest : public TapFixture {
protected:
    void SetUp() override {
        TapFixture::SetUp();
        std::string error;
        ASSERT_NE(rendertest::SharedGlWindow(error), nullptr) << error;
        render = eng::RenderSystem::Create(world, error);
        ASSERT_TRUE(render) << error;
        render->SetDrawEveryFrame(false);
        playArea = world.CreateGameObject("PlayArea");
    }
    void TearDown() override {
        render.reset();
        eng::TemplateCache::Clear();
        TapFixture::TearDown();
    }

    // A live copy of levels/<stem>/template.json under the play area, as the menu makes it.
    eng::GameObject* Open(const std::string& stem) {
        std::string error;
        eng::GameObject* tmpl = eng::TemplateCache::Get(world, "levels/" + stem + "/template.json", error);
        EXPECT_NE(tmpl, nullptr) << error;
        if (!tmpl) return nullptr;
        EXPECT_EQ(tmpl->name, stem) << "the root is named after the file";
        EXPECT_FALSE(tmpl->activeSelf()) << "templates are stored inactive";
        eng::GameObject* copy = world.Instantiate(*tmpl, eng::Vec3{0, 0, 0}, eng::Quat::identity(), &playArea->transform());
        copy->SetActive(true);
        Frame();
        return copy;
    }
    // Plays levels/<stem>/solution.json to its end, then `settle` more seconds.
    void PlaySolution(const std::string& stem, double settle) {
        std::string error;
        auto script = eng::TouchScript::Load(std::string(PP_SOURCE_ASSETS_DIR) + "/levels/" + stem + "/solution.json", error);
        ASSERT_TRUE(script) << error;
        for (int guard = 0; !script->finished() && guard < 60 * 60; ++guard) {
            script->Update(world, kFrame);
            world.Tick(kFrame);
        }
        ASSERT_TRUE(script->finished());
        ASSERT_EQ(script->error(), "");
        Frame(static_cast<int>(settle * 60));
    }
    void Draw(const std::string& shot) {
        render->RenderFrame();
        frame = render->ReadFrame();
        if (const char* dir = std::getenv("PP_LEVEL_SHOTS")) {
            std::string error;
            EXPECT_TRUE(render->SaveScreenshot(std::string(dir) + "/" + shot + ".png", error)) << error;
        }
    }
    eng::Color32 At(eng::Vec2 w) const {
        const eng::Vec2 s = Screen(w);
        return frame[std::size_t(s.y) * eng::RenderSystem::kScreenWidth + std::size_t(s.x)];
    }
    static bool Reddish(eng::Color32 c) { return c.r > 200 && c.g < 110 && c.b < 120; }
    static bool Greenish(eng::Color32 c) { return c.g > 150 && c.r < 190 && c.b < 140; }

    std::unique_ptr<eng::RenderSystem> render;
    eng::GameObject* playArea = nullptr;
    std::vector<eng::Color32> frame;
};

TEST_F(TapLevelTest, BubbleWrapIsWonBySlidingAlongBothRows) {
    eng::GameObject* level = Open("bubble_wrap");
    ASSERT_NE(level, nullptr);
    auto* controller = level->GetComponent<pp::TouchController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->touchables.size(), 8u);
    Draw("bubble_wrap_start");
    const eng::Color32 whole = At({-3, 1.5f});

    PlaySolution("bubble_wrap", 1.5);
    EXPECT_TRUE(controller->isCompleted);
    EXPECT_TRUE(gm->isCompleted);
    Draw("bubble_wrap_end");
    EXPECT_NE(At({-3, 1.5f}).b, whole.b) << "the popped sprite is drawn";
}

TEST_F(TapLevelTest, BubbleWrapIsAlsoWonByEightTaps) {
    eng::GameObject* level = Open("bubble_wrap");
    ASSERT_NE(level, nullptr);
    auto* controller = level->GetComponent<pp::TouchController>();
    for (float y : {1.5f, -0.5f})
        for (float x : {-3.f, -1.f, 1.f, 3.f}) {
            EXPECT_FALSE(controller->isCompleted);
            Tap({x, y});
        }
    EXPECT_TRUE(controller->isCompleted);
}

TEST_F(TapLevelTest, TapCounterIsWonOnTheNineteenthTapFromNinety) {
    eng::GameObject* level = Open("tap_counter");
    ASSERT_NE(level, nullptr);
    auto* counter = level->GetComponent<pp::CountTouch>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->value(), 90.f);
    Draw("tap_counter_start");
    EXPECT_FALSE(Greenish(At({3.1f, 3.0f}))) << "the bar is 90 % full";

    PlaySolution("tap_counter", 1.5);
    EXPECT_TRUE(counter->isCompleted);
    EXPECT_TRUE(gm->isCompleted);
    EXPECT_EQ(counter->tmpCount->text(), "100");
    Draw("tap_counter_end");
    EXPECT_TRUE(Greenish(At({3.1f, 3.0f}))) << "the bar is full";
}

TEST_F(TapLevelTest, DifferencesIsWonByTappingTheFourSpotsAndRingsThemOnBothPictures) {
    eng::GameObject* level = Open("differences");
    ASSERT_NE(level, nullptr);
    auto* controller = level->GetComponent<pp::TouchController>();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->touchables.size(), 4u);
    Draw("differences_start");
    // The top of each ring: 0.9 x 72 px above its centre, on both copies.
    auto ringTop = [&](const pp::Touchable* t, float dy) {
        const eng::Vec3 p = t->transform().position();
        return At({p.x, p.y + dy + 0.648f});
    };
    for (const auto& t : controller->touchables) EXPECT_FALSE(Reddish(ringTop(t, 0)) && Reddish(ringTop(t, 6)));

    PlaySolution("differences", 2.0);
    EXPECT_TRUE(controller->isCompleted);
    EXPECT_TRUE(gm->isCompleted);
    // The last touch has ended: rings show only because each target changed
    // its look while the finger was still down.
    Draw("differences_end");
    for (const auto& t : controller->touchables) {
        EXPECT_TRUE(Reddish(ringTop(t, 0))) << t->gameObject().name << " bottom";
        EXPECT_TRUE(Reddish(ringTop(t, 6))) << t->gameObject().name << " top";
    }
}

}  // namespace
