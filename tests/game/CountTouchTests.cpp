// The tap counter: whole steps up to 99, tenths up to 100, the bar's fill,
// one win, no gate (paused taps count), and a label that is not a number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/TapFixture.h"
#include "game/levels/counter/CountTouch.h"

using namespace taptest;

namespace {

// Builds a small counter level in code, taps it and checks the label, the bar and the win state.
// Make wires the objects together and runs the first frame, so a test gets a counter that has
// already started. The label, fill and panel members point at the latest level built, and a test
// that builds several deactivates each counter before making the next.
class CountTouchTest : public TapFixture {
protected:
    // A counter whose label starts at `start`; wakes and starts it.
    pp::CountTouch* Make(const std::string& start, int count = 100) {
        eng::GameObject* level = world.CreateGameObject("Counter");
        // The level stays inactive while it is put together, so the counter wakes only after its
        // label, bar, panel and count are set.
        level->SetActive(false);
        label = world.CreateGameObject("Count", &level->transform())->AddComponent<eng::TextLabel>();
        label->setText(start);
        eng::GameObject* canvas = world.CreateGameObject("Canvas", &level->transform(), &eng::RectTransform::StaticType());
        panel = world.CreateGameObject("Panel", &canvas->transform(), &eng::RectTransform::StaticType());
        // Hidden on purpose, so that finding it active later proves the counter showed it.
        panel->SetActive(false);
        fill = world.CreateGameObject("Fill", &panel->transform(), &eng::RectTransform::StaticType())
                   ->AddComponent<eng::Image>();
        fill->imageType = eng::Image::Type::Filled;
        auto* c = level->AddComponent<pp::CountTouch>();
        c->tmpCount = label;
        c->barFill = fill;
        c->uiObject = panel;
        c->count = count;
        level->SetActive(true);
        Frame();  // Start
        return c;
    }
    int Wins(const eng::LogCapture& log) const {
        int n = 0;
        // Each comparison adds 1 or 0, so a win logged twice gives 2 rather than passing as one.
        for (const auto& l : log.lines()) n += l.text.find("Level won on 'Counter'") != std::string::npos;
        return n;
    }

    eng::TextLabel* label = nullptr;
    eng::Image* fill = nullptr;
    eng::GameObject* panel = nullptr;
};

TEST_F(CountTouchTest, FromNinetyFiveTenthsFollowTheWholeStepsAndTheFourteenthTapWinsOnce) {
    pp::GameManager::Singleton = nullptr;  // the win is then one log line per start
    eng::LogCapture log;
    pp::CountTouch* c = Make("95");
    EXPECT_TRUE(panel->activeSelf()) << "the display is shown at start";
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.95f);

    // Four whole steps lead from 95 to 99, then ten tenths lead to 100, which makes 14 taps.
    const std::vector<std::string> shown = {"96",   "97",   "98",   "99",   "99.1", "99.2", "99.3",
                                            "99.4", "99.5", "99.6", "99.7", "99.8", "99.9", "100"};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        Tap({0, 0});
        EXPECT_EQ(label->text(), shown[i]) << "tap " << i + 1;
        EXPECT_EQ(c->isCompleted, i + 1 == shown.size()) << "tap " << i + 1;
    }
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.f);
    // An exact comparison: any rounding error left over from the steps of a tenth would fail here.
    EXPECT_EQ(c->value(), 100.f);
    Tap({0, 0});
    Tap({0, 0});
    EXPECT_EQ(label->text(), "100") << "full: taps are ignored";
    EXPECT_EQ(Wins(log), 1);
}

TEST_F(CountTouchTest, TapsToWinAndWhatStopsThem) {
    struct Case {
        const char* name;
        std::string start;
        int count;
        float timeScale;
        int tapsToWin;  // 0: wins in its first frame without a tap
        float fillAtStart;
    };
    // Taps to win are the whole steps up to 99 plus ten tenths: 9 + 10 = 19 from 90, and 1 + 10 =
    // 11 from 98. The count only scales the bar, 90 / 200 = 0.45, and does not move the winning
    // value, so the 200 row also needs 19.
    const std::vector<Case> cases = {
        {"from 90", "90", 100, 1, 19, 0.9f},
        {"from 90 on a 200 bar", "90", 200, 1, 19, 0.45f},
        {"paused: taps on the pause screen count", "98", 100, 0, 11, 0.98f},
        {"label already at 100", "100", 100, 1, 0, 1.f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        eng::Time::setTimeScale(k.timeScale);
        pp::CountTouch* c = Make(k.start, k.count);
        EXPECT_FLOAT_EQ(fill->fillAmount(), k.fillAtStart);
        // With 0 taps the loop is skipped, so the counter must have completed in the frame that
        // Make runs.
        for (int i = 0; i < k.tapsToWin; ++i) {
            EXPECT_FALSE(c->isCompleted) << "before tap " << i + 1;
            Tap({0, 0});
        }
        EXPECT_TRUE(c->isCompleted);
        EXPECT_TRUE(gm->isCompleted);
        EXPECT_EQ(label->text(), "100");
        // The manager and the time scale outlive the row. A flag left set would let the next row
        // pass without a win, and a scale of 0 would carry on into whatever runs next.
        gm->isCompleted = false;
        c->gameObject().SetActive(false);
        eng::Time::setTimeScale(1);
    }
}

TEST_F(CountTouchTest, ALabelThatIsNotAWholeNumberLeavesTheCounterOff) {
    for (const std::string text : {"abc", "12.5", ""}) {
        eng::LogCapture log;
        pp::CountTouch* c = Make(text);
        EXPECT_TRUE(log.ContainsError("CountTouch 'Counter': label text \"" + text + "\" is not a whole number"))
            << text;
        // A counter that had fallen back to some number would rewrite its label on these taps.
        for (int i = 0; i < 3; ++i) Tap({0, 0});
        EXPECT_EQ(label->text(), text) << "inert";
        EXPECT_FALSE(c->isCompleted);
        c->gameObject().SetActive(false);
    }
}

}  // namespace
