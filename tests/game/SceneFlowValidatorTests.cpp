// Scene-data checks of the scene flow, the loading screen, the slide handle,
// the page strip and the reward prompt: a sound layout passes, and each
// broken copy is refused naming the field at fault.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/text/UIText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsManager.h"
#include "game/flow/DragLoading.h"
#include "game/flow/LoadingScene.h"
#include "game/flow/SceneController.h"
#include "game/flow/SwipeController.h"

using namespace eng;

namespace {

// The layout in small, built dormant-like: the components' objects stay
// inactive so nothing wakes; only the checks run.
struct Layout {
    World w;
    // The constructor fills these pointers, and they refer to objects created in this struct's
    // World, so they must not outlive the Layout.
    pp::SceneController* sc = nullptr;
    pp::DragLoading* drag = nullptr;
    pp::SwipeController* swipe = nullptr;
    pp::LoadingScene* loading = nullptr;
    pp::AdsManager* ads = nullptr;
    // The handles from here down let a BrokenCase reach the one object it has to alter.
    Button* eventButton = nullptr;
    Button* settingsButton = nullptr;
    GameObject* adjust = nullptr;
    GameObject* effect = nullptr;
    RectTransform* marker = nullptr;

    GameObject* Ui(const std::string& name, GameObject* parent, Vec2 at = {}, Vec2 size = {100, 100}) {
        // Asking for a RectTransform here is what makes the downcast on the next line valid. A
        // null parent puts the object at the root of the world, as the canvases need.
        GameObject* go = w.CreateGameObject(name, parent ? &parent->transform() : nullptr, &RectTransform::StaticType());
        auto& rt = static_cast<RectTransform&>(go->transform());
        rt.setSizeDelta(size);
        rt.setAnchoredPosition(at);
        return go;
    }
    // Adds a Button with a single stored call. An empty arg leaves the argument kind at its
    // default, so "OpenSettingUI" is stored without a string while "LoadEventScene" carries
    // "Halloween".
    static Button* Bound(GameObject* go, const char* method, std::string arg = {}) {
        auto* b = go->AddComponent<Button>();
        PersistentCall call;
        call.method = method;
        if (!arg.empty()) {
            call.argument = CallArgument::String;
            call.stringArgument = std::move(arg);
        }
        b->onClick.persistentCalls.push_back(call);
        return b;
    }

    // The screens come first because the later parts hang off them by index: 0 loading, 1 lobby, 2
    // menu, 3 event.
    Layout() {
        GameObject* flow = w.CreateGameObject("Managers");
        // Switched off before AddComponent, not after, so the controller has no active moment in
        // which to wake.
        flow->SetActive(false);
        sc = flow->AddComponent<pp::SceneController>();
        const char* names[] = {"Loading", "Lobby", "Menu", "Event"};
        for (int i = 0; i < 4; ++i) {
            pp::DataScene d;
            d.scene = w.CreateGameObject(std::string(names[i]) + "World");
            d.canvas = Ui(std::string(names[i]) + "Canvas", nullptr);
            // Just pair 0 starts shown. The "two screens shown" case breaks this by switching on
            // the canvas of pair 1.
            d.scene->SetActive(i == 0);
            d.canvas->SetActive(i == 0);
            sc->scenes.push_back(d);
        }
        // Lives under the menu's world object. Moving it to the root is enough to get
        // SceneController.effect refused.
        effect = w.CreateGameObject("Sparkles", &sc->scenes[2].scene->transform());
        sc->effect = effect;
        eventButton = Bound(Ui("Halloween", sc->scenes[1].canvas), "LoadEventScene", "Halloween");
        settingsButton = Bound(Ui("Settings", sc->scenes[2].canvas), "OpenSettingUI");

        // Loading bar and slide handle on the loading screen.
        GameObject* bar = Ui("BarFill", sc->scenes[0].canvas);
        auto* fill = bar->AddComponent<Image>();
        fill->setFillAmount(0);
        // The loading canvas is active, so the bar has to be switched off before LoadingScene is
        // added to it.
        bar->SetActive(false);
        loading = bar->AddComponent<pp::LoadingScene>();
        loading->loadingFill = fill;
        GameObject* handle = w.CreateGameObject("Handle", &sc->scenes[0].scene->transform());
        handle->SetActive(false);
        // The start of the track. The checkpoints below keep its y of -5 and z of 0 and lie to its
        // right, at x 2 and 2.5.
        handle->transform().setPosition({-2, -5, 0});
        handle->AddComponent<CircleCollider2D>();
        drag = handle->AddComponent<pp::DragLoading>();
        // The first point is the one the checks call the track end. The cases move it to x -3
        // (left of the handle at -2), to y -4.8 (0.2 off its line) and to z 1.
        for (Vec3 p : {Vec3{2, -5, 0}, Vec3{2.5f, -5, 0}}) {
            GameObject* cp = w.CreateGameObject("Point", &sc->scenes[0].scene->transform());
            cp->transform().setPosition(p);
            drag->checkPoints.push_back(&cp->transform());
        }

        // Menu pages: two pages 1080 apart, two dots and the marker beside them.
        GameObject* panel = Ui("LevelsPanel", sc->scenes[2].canvas);
        panel->SetActive(false);
        swipe = panel->AddComponent<pp::SwipeController>();
        GameObject* strip = Ui("Strip", panel);
        Ui("Page1", strip, {0, 0}, {1080, 1920});
        Ui("Page2", strip, {1080, 0}, {1080, 1920});
        GameObject* dots = Ui("Dots", panel);
        // Two dots for two pages: their number has to match maxPage, and raising maxPage to 3
        // alone is refused.
        for (float x : {-30.f, 30.f}) swipe->barImages.push_back(Ui("Dot", dots, {x, 0})->AddComponent<Image>());
        // A sibling of the dots, so its position is in the same parent space as theirs. The
        // "marker apart from the dots" case moves it up to the panel.
        marker = static_cast<RectTransform*>(&Ui("Highlight", dots)->transform());
        swipe->barOpen = marker;
        swipe->levelPagesRect = static_cast<RectTransform*>(&strip->transform());
        swipe->maxPage = 2;
        // The page spacing with its sign turned: page 2 sits at x 1080, so moving the strip by
        // -1080 brings it to where page 1 was. A step of -1000 would stop 80 short and is refused.
        swipe->pageStep = {-1080, 0, 0};

        // The ad object and its attribution child (inactive until attribution is enabled).
        GameObject* adsGo = w.CreateGameObject("Ads");
        adsGo->SetActive(false);
        ads = adsGo->AddComponent<pp::AdsManager>();
        adjust = w.CreateGameObject("Adjust", &adsGo->transform());
        // Switched off in its own right although the parent is off too. The "attribution child
        // active" case turns on this flag alone and still expects a report, so an inactive parent
        // does not excuse it.
        adjust->SetActive(false);
        ads->adjustObj = adjust;
    }

    // Every report of the five checks, as "Class.field: message".
    std::vector<std::string> Reports() const {
        std::vector<std::string> out;
        // Runs the validate hook found through the object's TypeInfo, with a callback that turns
        // each complaint into one string. A sound object adds nothing to the list.
        const auto run = [&](const Object* o) {
            const TypeInfo& t = o->type();
            t.validate(o, [&](std::string_view field, std::string_view msg) {
                out.push_back(t.name + "." + std::string(field) + ": " + std::string(msg));
            });
        };
        run(sc);
        run(drag);
        run(swipe);
        run(loading);
        run(ads);
        return out;
    }
};

// One way to spoil a fresh Layout, with the text its report must contain. breakIt should upset a
// single rule, since the test accepts exactly one report.
struct BrokenCase {
    const char* name;
    std::function<void(Layout&)> breakIt;
    const char* want;  // start of the one report expected ("Class.field: message" contains it)
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class FlowValidatorTest : public ::testing::TestWithParam<BrokenCase> {};

}  // namespace

TEST(FlowValidator, TheSoundLayoutPasses) {
    Layout l;
    EXPECT_TRUE(l.Reports().empty()) << ::testing::PrintToString(l.Reports());
}

TEST_P(FlowValidatorTest, RefusesTheBrokenCopy) {
    const BrokenCase& c = GetParam();
    Layout l;
    c.breakIt(l);
    const auto reports = l.Reports();
    // Asserted, not just expected, because the next line reads reports[0]. The exact count also
    // catches a break that sets off a second check.
    ASSERT_EQ(reports.size(), 1u) << c.name << ": " << ::testing::PrintToString(reports);
    EXPECT_NE(reports[0].find(c.want), std::string::npos) << c.name << ": " << reports[0];
}

// The lambdas change a Layout built for that one test, so no case sees the damage done by another.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FlowValidatorTest,
    ::testing::Values(
        BrokenCase{"three screens", [](Layout& l) { l.sc->scenes.resize(3); }, "SceneController.scenes: needs 4"},
        BrokenCase{"two screens shown", [](Layout& l) { l.sc->scenes[1].canvas->SetActive(true); },
                   "SceneController.scenes[1].canvas: only the loading screen"},
        BrokenCase{"effect outside the menu", [](Layout& l) { l.effect->transform().SetParent(nullptr, true); },
                   "SceneController.effect:"},
        BrokenCase{"event button for another event", [](Layout& l) {
                       // The method stays right and just the event name differs, so the string
                       // argument must be part of what the lobby check compares.
                       l.eventButton->onClick.persistentCalls[0].stringArgument = "Winter";
                   }, "SceneController.scenes[1].canvas: the lobby needs"},
        BrokenCase{"settings button in the lobby", [](Layout& l) {
                       // The report is filed under the menu's canvas, scenes[2], but names the
                       // path where the button was found, under LobbyCanvas.
                       l.settingsButton->transform().SetParent(&l.sc->scenes[1].canvas->transform(), true);
                   }, "SceneController.scenes[2].canvas: button 'LobbyCanvas/Settings'"},
        BrokenCase{"one checkpoint", [](Layout& l) { l.drag->checkPoints.resize(1); }, "DragLoading.checkPoints: needs exactly 2"},
        BrokenCase{"track end left of the handle", [](Layout& l) { l.drag->checkPoints[0]->setPosition({-3, -5, 0}); },
                   "DragLoading.checkPoints[0]: the track end must lie right"},
        BrokenCase{"track end off the handle's line", [](Layout& l) { l.drag->checkPoints[0]->setPosition({2, -4.8f, 0}); },
                   "DragLoading.checkPoints[0]: the track end must be level"},
        BrokenCase{"track end at z 1", [](Layout& l) { l.drag->checkPoints[0]->setPosition({2, -5, 1}); },
                   "DragLoading.checkPoints[0]: the track end must be at z 0"},
        BrokenCase{"more pages than dots", [](Layout& l) { l.swipe->maxPage = 3; }, "SwipeController.maxPage: must equal"},
        BrokenCase{"marker apart from the dots", [](Layout& l) {
                       // The swipe component's own transform is the panel, which is the parent of
                       // the dots' parent.
                       l.marker->SetParent(&l.swipe->transform(), true);
                   }, "SwipeController.barOpen:"},
        BrokenCase{"page step not one page", [](Layout& l) { l.swipe->pageStep = {-1000, 0, 0}; }, "SwipeController.pageStep:"},
        BrokenCase{"bar starts full", [](Layout& l) { l.loading->loadingFill->setFillAmount(1); },
                   "LoadingScene.loadingFill: must start below 1"},
        BrokenCase{"attribution child active", [](Layout& l) { l.adjust->SetActive(true); },
                   "AdsManager.adjustObj: 'Ads/Adjust' must be inactive"}),
    [](const auto& info) {
        // GoogleTest allows just letters, digits and underscores here, so "three screens" becomes
        // "three_screens". Two case names that differ only in punctuation would collide.
        std::string n;
        // The cast matters because isalnum is undefined for a negative char.
        for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });
