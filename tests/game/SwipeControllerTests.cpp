// The level menu's page strip: the swipe threshold on a 1080-pixel screen,
// the first and last page bounds (no tween, no ad), the page-dot marker's
// glide, and a real swipe through the event system.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsManager.h"
#include "game/flow/SwipeController.h"
#include "support/WorldFixture.h"

using namespace eng;

namespace {

// Builds a four-page level strip in code and checks where a swipe leaves it, which advert it asks
// for and how the page marker follows. The fixture fills in the controller's fields while its
// panel is inactive, then activates the panel and runs one frame, so each test starts on page 1.
// The table cases hand a finished drag straight to the controller, while the last test sends
// finger events through the input singleton. Outcomes are read from the current page, the strip
// and marker positions, and the requests logged by the ads manager.
constexpr double kFrame = testkit::kFrameSeconds;
constexpr float kPage = 1080;
const float kDotX[] = {-90, -30, 30, 90};

class SwipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The input system is one instance shared by the whole process, so a finger left down by
        // one test would still be down in the next.
        InputSystem::instance().Reset();
        ads = w.CreateGameObject("Ads")->AddComponent<pp::AdsManager>();

        GameObject* canvas = Rect("MenuCanvas", nullptr);
        canvas->AddComponent<Canvas>();
        GameObject* panel = Rect("LevelsPanel", canvas, {1080, 1920});
        // The panel stays inactive until the controller's fields are filled in, so the controller
        // never runs half wired.
        panel->SetActive(false);
        panel->AddComponent<Image>()->setColor({1, 1, 1, 0});
        strip = static_cast<RectTransform*>(&Rect("Strip", panel, {1080, 1920})->transform());
        // Pages sit side by side at x 0, 1080, 2160 and 3240, so moving the strip by pageStep
        // (-1080) brings the next one into view.
        for (int i = 0; i < 4; ++i) Rect("Page" + std::to_string(i + 1), strip, {1080, 1920}, {kPage * i, 0});
        GameObject* dots = Rect("Dots", panel, {300, 40}, {0, -800});
        swipe = panel->AddComponent<pp::SwipeController>();
        for (int i = 0; i < 4; ++i) {
            GameObject* dot = Rect("Dot" + std::to_string(i + 1), dots, {36, 36}, {kDotX[i], 0});
            // Pushed in page order: the index in barImages is the page number minus one.
            swipe->barImages.push_back(dot->AddComponent<Image>());
        }
        marker = static_cast<RectTransform*>(&Rect("Highlight", dots, {60, 36}, {kDotX[0], 0})->transform());
        swipe->maxPage = 4;
        swipe->pageStep = {-kPage, 0, 0};
        swipe->levelPagesRect = strip;
        swipe->barOpen = marker;
        panel->SetActive(true);
        Frames(1);
    }
    void TearDown() override { InputSystem::instance().Reset(); }

    GameObject* Rect(const std::string& name, GameObject* parent, Vec2 size = {100, 100}, Vec2 at = {}) {
        return Rect(name, parent ? &parent->transform() : nullptr, size, at);
    }
    // Takes a Transform so that the strip, held as a RectTransform, can be a parent too. The cast
    // below is valid because the object is created with RectTransform as its transform type.
    GameObject* Rect(const std::string& name, Transform* parent, Vec2 size, Vec2 at) {
        GameObject* go = w.CreateGameObject(name, parent, &RectTransform::StaticType());
        auto& rt = static_cast<RectTransform&>(go->transform());
        rt.setSizeDelta(size);
        rt.setAnchoredPosition(at);
        return go;
    }
    void Frames(int n) {
        testkit::StepFrames(w, n);
    }
    // Only the horizontal distance matters here: both points share y 960, and a negative dx is a
    // swipe to the left. No press or move comes first, so the controller sees just the end of the
    // drag.
    void EndDrag(float dx) {
        PointerEventData e;
        e.pressPosition = {540, 960};
        e.position = {540 + dx, 960};
        swipe->OnEndDrag(e);
    }
    // Joins the placements requested from index `from` on with spaces. A doubled request would
    // read "uimenu_next uimenu_next" and fail the comparison with the single name.
    std::string AdsSince(std::size_t from) const {
        std::string out;
        for (std::size_t i = from; i < ads->requests().size(); ++i)
            out += (out.empty() ? "" : " ") + ads->requests()[i].placement;
        return out;
    }

    World w;
    pp::AdsManager* ads = nullptr;
    pp::SwipeController* swipe = nullptr;
    RectTransform* strip = nullptr;
    RectTransform* marker = nullptr;
};

struct SwipeCase {
    const char* name;
    int startPage;
    float dx;        // finger movement, pixels (threshold 1080 / 15 = 72)
    int wantPage;
    bool tween;      // the strip is moved (false: left exactly where it was)
    const char* ad;  // placement requested, "" for none
};
void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }

class SwipeTableTest : public SwipeTest, public ::testing::WithParamInterface<SwipeCase> {};

}  // namespace

TEST_P(SwipeTableTest, TurnsSnapsOrStays) {
    const SwipeCase& c = GetParam();
    // Reaching page 3 takes two calls. The frames that follow let the last page turn finish before
    // the strip is moved by hand.
    for (int p = 1; p < c.startPage; ++p) swipe->Next();
    Frames(30);
    ASSERT_EQ(swipe->currentPage(), c.startPage);
    // Knock the strip off its page: only a tween brings it back.
    const float rest = -kPage * static_cast<float>(c.startPage - 1);
    // Seven units off tells the two outcomes apart. From page 3 the strip starts at -2153 and a
    // turn back must end at -1080; on page 4 with no tween it must still be at -3233.
    strip->setLocalPosition({rest + 7, 0, 0});
    // Taken after the calls to Next, so requests made on the way to the start page are not
    // counted.
    const std::size_t before = ads->requests().size();

    EndDrag(c.dx);
    Frames(30);  // tweenTime 0.35 s
    EXPECT_EQ(swipe->currentPage(), c.wantPage) << c.name;
    const float want = c.tween ? -kPage * static_cast<float>(c.wantPage - 1) : rest + 7;
    EXPECT_NEAR(strip->localPosition().x, want, 0.01f) << c.name;
    EXPECT_EQ(AdsSince(before), c.ad) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    OnA1080Screen, SwipeTableTest,
    ::testing::Values(SwipeCase{"70 px left snaps back", 1, -70, 1, true, ""},
                      SwipeCase{"72 px is not past the threshold", 2, 72, 2, true, ""},
                      SwipeCase{"80 px left turns forward", 1, -80, 2, true, "uimenu_next"},
                      SwipeCase{"80 px right turns back", 3, 80, 2, true, "uimenu_prev"},
                      SwipeCase{"right on the first page", 1, 300, 1, false, ""},
                      SwipeCase{"left on the last page", 4, -300, 4, false, ""}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "80 px left turns forward"
        // becomes 80_px_left_turns_forward. The cast is needed because isalnum is undefined for
        // negative char values.
        std::string n;
        for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

TEST_F(SwipeTest, MarkerGlidesToTheDotAndStopsWithinATenth) {
    swipe->Next();
    Frames(3);
    const float early = marker->anchoredPosition().x;
    EXPECT_GT(early, kDotX[0]);
    // The glide covers 60 units, from -90 to -30. After three frames the marker must have left -90
    // but still be short of -40.
    EXPECT_LT(early, kDotX[1] - 10) << "an exponential glide, not a jump";
    Frames(120);
    const float settled = marker->anchoredPosition().x;
    EXPECT_LE(kDotX[1] - settled, 0.1f);
    // Together with the line above, this puts the resting place between -30.1 and -30, the dot
    // itself excluded.
    EXPECT_GT(kDotX[1] - settled, 0.f) << "no final snap";
    Frames(10);
    // Exact equality is intended: even a tiny remaining step in ten more frames would show.
    EXPECT_EQ(marker->anchoredPosition().x, settled) << "the glide has ended";
}

TEST_F(SwipeTest, ARealSwipeOnThePanelTurnsThePage) {
    auto& in = InputSystem::instance();
    in.FingerDown(1, {700, 900});
    // Gives the press a frame of its own, so it is not merged with the first move.
    Frames(1);
    for (int i = 1; i <= 5; ++i) {
        // Five moves of 40 pixels take the finger from x 700 to 500. The total of 200 is well past
        // the 72-pixel threshold, although no single move is.
        in.FingerMove(1, {700.f - 40.f * static_cast<float>(i), 900});
        Frames(1);
    }
    in.FingerUp(1, {500, 900});
    Frames(30);
    EXPECT_EQ(swipe->currentPage(), 2);
    EXPECT_NEAR(strip->localPosition().x, -kPage, 0.01f);
}
