// Pointer events from touches: down/up/click, the drag threshold, a drag
// cancelling the click of the button it starts on, end-drag positions, hit
// testing order, and the world still seeing every raw touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/TouchScript.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/ScriptSteps.h"

using namespace eng;

namespace uitest {

// Records every pointer event it gets, with positions.
class PointerLog : public MonoBehaviour, public IPointerDownHandler, public IPointerUpHandler,
                   public IPointerClickHandler, public IBeginDragHandler, public IDragHandler,
                   public IEndDragHandler {
    ENG_CLASS(PointerLog, MonoBehaviour)
public:
    struct Event {
        std::string kind;
        Vec2 position, pressPosition;
    };
    std::vector<Event> events;
    bool dragHandler = true;

    std::string Kinds() const {
        std::string s;
        for (const auto& e : events) s += (s.empty() ? "" : " ") + e.kind;
        return s;
    }
    const Event* Find(const std::string& kind) const {
        for (const auto& e : events)
            if (e.kind == kind) return &e;
        return nullptr;
    }
    void OnPointerDown(PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(PointerEventData& e) override { Add("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Add("begin", e); }
    void OnDrag(PointerEventData& e) override { Add("drag", e); }
    void OnEndDrag(PointerEventData& e) override { Add("end", e); }

private:
    void Add(const char* k, const PointerEventData& e) { events.push_back({k, e.position, e.pressPosition}); }
};

// Only drag events: the panel behind the buttons (a swipe strip).
class Swipe : public MonoBehaviour, public IBeginDragHandler, public IEndDragHandler {
    ENG_CLASS(Swipe, MonoBehaviour)
public:
    int begins = 0, ends = 0;
    Vec2 endPosition, endPress;
    void OnBeginDrag(PointerEventData&) override { ++begins; }
    void OnEndDrag(PointerEventData& e) override {
        ++ends;
        endPosition = e.position;
        endPress = e.pressPosition;
    }
};

// A world component reading raw touches, as the game's mechanics do.
class TouchReader : public MonoBehaviour {
    ENG_CLASS(TouchReader, MonoBehaviour)
public:
    std::string phases;
    void Update() override {
        if (Input::touchCount() == 0) return;
        static const char* names[] = {"B", "M", "S", "E", "C"};
        phases += names[static_cast<int>(Input::GetTouch(0).phase)];
    }
};

}  // namespace uitest

ENG_REFLECT(uitest::PointerLog) {}
ENG_REFLECT(uitest::Swipe) {}
ENG_REFLECT(uitest::TouchReader) {}

namespace {

using uitest::PointerLog;
using uitest::Swipe;

class UIEventTest : public ::testing::Test {
protected:
    void SetUp() override { InputSystem::instance().Reset(); }
    void TearDown() override { InputSystem::instance().Reset(); }

    World w;
    InputSystem& in = InputSystem::instance();

    GameObject* MakeCanvas(const char* name, int sortingOrder = 0) {
        GameObject* go = w.CreateGameObject(name, nullptr, &RectTransform::StaticType());
        go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return go;
    }
    // An image of `size` at `centre` in screen pixels (the canvas is 1080 x 1920, unscaled).
    GameObject* Box(const char* name, GameObject* parent, Vec2 centre, Vec2 size) {
        GameObject* go = w.CreateGameObject(name, &parent->transform(), &RectTransform::StaticType());
        auto& rt = static_cast<RectTransform&>(go->transform());
        rt.setSizeDelta(size);
        rt.setPosition(Vec3(centre));
        go->AddComponent<Image>();
        return go;
    }
    void Frame() { w.Tick(1.0 / 60); }
    void Down(Vec2 p) { in.FingerDown(1, p), Frame(); }
    void Move(Vec2 p) { in.FingerMove(1, p), Frame(); }
    void Up(Vec2 p) { in.FingerUp(1, p), Frame(); }
};

}  // namespace

TEST_F(UIEventTest, TapClicksTheButtonAndTheWorldStillSeesTheTouch) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* panel = Box("Panel", canvas, {540, 960}, {1080, 1920});
    auto* swipe = panel->AddComponent<Swipe>();
    GameObject* play = Box("Play", panel, {540, 500}, {300, 120});
    auto* button = play->AddComponent<Button>();
    auto* log = play->AddComponent<PointerLog>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    auto* reader = w.CreateGameObject("World")->AddComponent<uitest::TouchReader>();

    Down({500, 510});
    EXPECT_EQ(button->state(), Button::State::Pressed);
    Move({505, 505});  // under the threshold
    Up({505, 505});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log->Kinds(), "down up click");
    EXPECT_EQ(log->Find("click")->position, (Vec2{505, 505}));
    EXPECT_EQ(log->Find("click")->pressPosition, (Vec2{500, 510}));
    EXPECT_EQ(button->state(), Button::State::Normal);
    EXPECT_EQ(swipe->begins + swipe->ends, 0);
    // The world read the same touch through every phase.
    EXPECT_EQ(reader->phases, "BME");
}

TEST_F(UIEventTest, ADragStartingOnAButtonCancelsItsClickAndEndsWithBothPositions) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* strip = Box("Strip", canvas, {540, 960}, {1080, 600});
    auto* swipe = strip->AddComponent<Swipe>();
    GameObject* level = Box("Level", strip, {300, 960}, {200, 200});
    auto* button = level->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    Down({300, 960});
    Move({280, 962});
    EXPECT_EQ(swipe->begins, 1);
    // The button is released by the drag: no pressed look left behind.
    EXPECT_EQ(button->state(), Button::State::Normal);
    Move({150, 970});
    Move({120, 971});
    Up({100, 975});  // the release position counts, not the last move
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(swipe->ends, 1);
    EXPECT_EQ(swipe->endPosition, (Vec2{100, 975}));
    EXPECT_EQ(swipe->endPress, (Vec2{300, 960}));

    // Back and forth past the threshold still counts as a drag, even when
    // released on the button: a swipe never opens a level.
    Down({300, 960});
    Move({330, 960});
    Up({300, 960});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(swipe->begins, 2);
    EXPECT_EQ(swipe->ends, 2);
}

TEST_F(UIEventTest, DragThresholdDecidesBetweenClickAndDrag) {
    struct Case {
        const char* what;
        std::vector<Vec2> moves;  // frames between press (at 540, 960) and release
        Vec2 release;
        const char* events;       // on an object with every handler
    };
    const Case cases[] = {
        {"still", {}, {540, 960}, "down up click"},
        {"wobble under the threshold", {{546, 966}, {533, 955}}, {540, 951}, "down up click"},
        {"exactly the threshold", {{550, 960}}, {550, 960}, "down begin drag up end"},
        {"drag then hold still", {{600, 960}, {600, 960}}, {600, 960}, "down begin drag up end"},
        {"drag frames only while moving", {{560, 960}, {560, 960}, {580, 960}}, {580, 960}, "down begin drag drag up end"},
        // A flick whose whole movement shows in the release frame.
        {"flick in one frame", {}, {700, 960}, "down begin drag up end"},
    };
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* target = Box("Target", canvas, {540, 960}, {600, 600});
    auto* log = target->AddComponent<PointerLog>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log->events.clear();
        Down({540, 960});
        for (Vec2 m : c.moves) Move(m);
        Up(c.release);
        EXPECT_EQ(log->Kinds(), c.events);
        if (const auto* end = log->Find("end")) {
            EXPECT_EQ(end->position, c.release);
            EXPECT_EQ(end->pressPosition, (Vec2{540, 960}));
        }
    }
}

TEST_F(UIEventTest, TheTopmostRaycastTargetIsHit) {
    // Created first but sorted above: the canvas order decides, not creation.
    GameObject* top = MakeCanvas("Top", 5);
    GameObject* bottom = MakeCanvas("Bottom", -1);
    GameObject* low = Box("Low", bottom, {540, 960}, {400, 400});
    GameObject* high = Box("High", top, {540, 960}, {100, 100});
    GameObject* first = Box("First", bottom, {800, 960}, {100, 100});
    GameObject* second = Box("Second", bottom, {800, 960}, {100, 100});  // later sibling: drawn on top
    GameObject* child = Box("Child", first, {200, 300}, {50, 50});
    EventSystem* es = EventSystem::For(w);
    ASSERT_NE(es, nullptr);

    auto hit = [&](Vec2 p) -> std::string {
        Graphic* g = es->Raycast(p);
        return g ? g->gameObject().name : "none";
    };
    EXPECT_EQ(hit({540, 960}), "High");
    EXPECT_EQ(hit({620, 960}), "Low");
    EXPECT_EQ(hit({800, 960}), "Second");
    EXPECT_EQ(hit({200, 300}), "Child");  // outside its parent's rect, still hit
    EXPECT_EQ(hit({10, 10}), "none");

    // Graphics that let events through.
    high->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(hit({540, 960}), "Low");
    second->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(hit({800, 960}), "First");
    first->SetActive(false);
    EXPECT_EQ(hit({800, 960}), "none");
    EXPECT_EQ(hit({200, 300}), "none");
    low->GetComponent<Image>()->setEnabled(false);
    EXPECT_EQ(hit({620, 960}), "none");
    (void)child;

    // The canvas order also picks who gets the events.
    auto* lowLog = low->AddComponent<PointerLog>();
    low->GetComponent<Image>()->setEnabled(true);
    Down({620, 960});
    Up({620, 960});
    EXPECT_EQ(lowLog->Kinds(), "down up click");
}

TEST_F(UIEventTest, HandlersAreFoundUpTheHierarchyAndSurviveBeingDestroyed) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* card = Box("Card", canvas, {540, 960}, {400, 400});
    auto* log = card->AddComponent<PointerLog>();
    GameObject* icon = Box("Icon", card, {540, 960}, {100, 100});  // an image without handlers

    Down({540, 960});
    Up({540, 960});
    EXPECT_EQ(log->Kinds(), "down up click");

    // The pressed object goes away mid-press: nothing is sent to it, nothing crashes.
    log->events.clear();
    Down({540, 960});
    w.Destroy(card);
    Frame();
    Up({540, 960});
    EXPECT_EQ(w.FindByPath("Canvas/Card"), nullptr);
    (void)icon;

    // A disabled canvas takes its event system with it when it is the last one;
    // touches then reach nothing and nothing breaks.
    canvas->GetComponent<Canvas>()->setEnabled(false);
    EXPECT_EQ(EventSystem::For(w), nullptr);
    Down({540, 960});
    Up({540, 960});
}

TEST_F(UIEventTest, ScriptedTapsCanNameUIObjects) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* ok = Box("Ok", canvas, {900, 200}, {120, 80});
    auto* button = ok->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    TouchScript::Target t = TouchScript::ResolveTarget(*ok);
    EXPECT_TRUE(t.screen);
    EXPECT_EQ(Vec2(t.position.x, t.position.y), (Vec2{900, 200}));

    auto script = testkit::steps::Parse(testkit::steps::Script({testkit::steps::Tap("Canvas/Ok")}));
    ASSERT_TRUE(script);
    for (int i = 0; i < 30 && !script->finished(); ++i) {
        script->Update(w, 1.0 / 60);
        Frame();
    }
    Frame();
    EXPECT_TRUE(script->error().empty()) << script->error();
    EXPECT_EQ(clicks, 1);
}
