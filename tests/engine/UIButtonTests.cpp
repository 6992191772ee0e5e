// Buttons: persistent calls bound in scene files with int, float, string and
// object arguments, listeners from code, validation of bad bindings, the
// pressed and disabled looks, and copies calling their own targets.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/TemplateCache.h"
#include "engine/scene/Validator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ClickArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRenderer.h"

using namespace eng;

namespace uitest {

class LevelMenu : public MonoBehaviour {
    ENG_CLASS(LevelMenu, MonoBehaviour)
public:
    std::vector<std::string> calls;
    void OpenLevel(int n) { calls.push_back("OpenLevel " + std::to_string(n)); }
    void LoadEventScene(std::string name) { calls.push_back("LoadEventScene " + name); }
    void SwapSprite(Button* b) { calls.push_back("SwapSprite " + (b ? b->gameObject().name : std::string("null"))); }
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f).substr(0, 4)); }
};

}  // namespace uitest

ENG_REFLECT(uitest::LevelMenu) {
    r.method("OpenLevel", &uitest::LevelMenu::OpenLevel);
    r.method("LoadEventScene", &uitest::LevelMenu::LoadEventScene);
    r.method("SwapSprite", &uitest::LevelMenu::SwapSprite);
    r.method("Scale", &uitest::LevelMenu::Scale);
}

namespace {

using uitest::LevelMenu;

class UIButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputSystem::instance().Reset();
        oldRoot_ = Assets::root();
        Assets::setRoot(PP_TEST_FIXTURES "/ui");
    }
    void TearDown() override {
        InputSystem::instance().Reset();
        Assets::setRoot(oldRoot_);
        TemplateCache::Clear();
    }
    void Tap(Vec2 p) {
        InputSystem::instance().FingerDown(0, p);
        w.Tick(1.0 / 60);
        InputSystem::instance().FingerUp(0, p);
        w.Tick(1.0 / 60);
    }
    // A canvas with one 200 x 200 button image at the screen centre.
    Button* MakeButton() {
        GameObject* canvas = w.CreateGameObject("Canvas", nullptr, &RectTransform::StaticType());
        canvas->AddComponent<Canvas>();
        GameObject* go = w.CreateGameObject("Button", &canvas->transform(), &RectTransform::StaticType());
        static_cast<RectTransform&>(go->transform()).setSizeDelta({200, 200});
        go->AddComponent<Image>()->setColor({1, 0.5f, 0, 1});
        return go->AddComponent<Button>();
    }
    // The colour the canvas draws at the first vertex.
    Color32 DrawnColor(const Canvas& c) {
        DrawList list;
        UIRenderer::DrawCanvas(c, list);
        return list.vertices().empty() ? Color32{} : list.vertices()[0].color;
    }
    World w;

private:
    std::string oldRoot_;
};

}  // namespace

TEST_F(UIButtonTest, SceneBindingsCallTheirMethodsWithTheirArguments) {
    SceneLoadResult r = SceneLoader::LoadScene("scenes/menu.json", w);
    ASSERT_TRUE(r.ok()) << FormatErrors(r.errors);
    auto* menu = w.FindByPath("Menu")->GetComponent<LevelMenu>();
    auto* sound = w.FindByPath("Canvas/Sound")->GetComponent<Button>();
    std::vector<std::string> order;
    sound->onClick.AddListener([&] { order = menu->calls; });

    Tap({240, 960});  // Level3: int
    Tap({540, 960});  // Halloween: string, bound to the component by its id
    Tap({840, 960});  // Sound: object (the object id gives its Button), then a float
    Tap({540, 300});  // nothing there
    EXPECT_EQ(menu->calls, (std::vector<std::string>{"OpenLevel 3", "LoadEventScene halloween", "SwapSprite Sound",
                                                     "Scale 0.50"}));
    // Listeners from code run after the persistent calls.
    EXPECT_EQ(order, menu->calls);
}

TEST_F(UIButtonTest, TheValidatorNamesFileObjectAndFieldOfEveryBadBinding) {
    std::vector<SceneError> errors = Validator::ValidateFile("broken/bindings.json", false);
    std::map<std::string, std::string> byObject;
    for (const SceneError& e : errors) byObject[e.objectPath] += e.what() + "\n";
    const std::pair<const char*, const char*> expected[] = {
        {"Canvas/Typo", "broken/bindings.json: object 'Canvas/Typo': component 'Button': field 'onClick[0].method': "
                        "no component of object 'Menu' has a method 'OpenLevle'"},
        {"Canvas/WrongKind", "field 'onClick[1].argument': method 'OpenLevel' of uitest::LevelMenu takes an int "
                             "argument, but the call gives a string argument"},
        {"Canvas/NoArgument", "field 'onClick[0].argument': method 'LoadEventScene' of uitest::LevelMenu takes a "
                              "string argument, but the call gives no argument"},
        {"Canvas/WrongObject", "field 'onClick[0].object': method 'SwapSprite' takes a Button, but the argument is "
                               "object 'Plain' without one"},
        {"Canvas/NoTarget", "field 'onClick[0].target': the call has no target"},
        {"Canvas/PlainTransform", "component 'Image': field 'transform': a UI graphic needs a RectTransform"},
    };
    for (const auto& [object, text] : expected)
        EXPECT_NE(byObject[object].find(text), std::string::npos) << "want: " << text << "\ngot:\n" << byObject[object];
    // The first call of WrongKind is fine; only the second is reported.
    EXPECT_EQ(byObject["Canvas/WrongKind"].find("onClick[0]"), std::string::npos);
    EXPECT_EQ(errors.size(), std::size(expected));

    // Loaded without the checks, the game still runs: the bad click is logged, nothing crashes.
    SceneLoadResult r = SceneLoader::LoadScene("broken/bindings.json", w);
    ASSERT_TRUE(r.ok()) << FormatErrors(r.errors);
    LogCapture log;
    EXPECT_TRUE(w.FindByPath("Canvas/Typo")->GetComponent<Button>()->Click());
    EXPECT_TRUE(log.ContainsError("Button 'Canvas/Typo': cannot call 'OpenLevle'"));
}

TEST_F(UIButtonTest, PressedAndDisabledLooksAndInteractable) {
    Button* b = MakeButton();
    Canvas& canvas = *w.FindByPath("Canvas")->GetComponent<Canvas>();
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    b->pressedColor = {0.5f, 0.5f, 0.5f, 1};
    b->disabledColor = {1, 1, 1, 0.5f};
    InputSystem& in = InputSystem::instance();

    EXPECT_EQ(DrawnColor(canvas), (Color32{255, 128, 0, 255}));
    in.FingerDown(0, {540, 960});
    w.Tick(1.0 / 60);
    // The tint multiplies the image colour; the image's own colour is unchanged.
    EXPECT_EQ(DrawnColor(canvas), (Color32{128, 64, 0, 255}));
    EXPECT_EQ(b->graphic()->color(), (Color{1, 0.5f, 0, 1}));
    in.FingerUp(0, {540, 960});
    w.Tick(1.0 / 60);
    EXPECT_EQ(DrawnColor(canvas), (Color32{255, 128, 0, 255}));
    EXPECT_EQ(clicks, 1);

    b->setInteractable(false);
    EXPECT_EQ(DrawnColor(canvas), (Color32{255, 128, 0, 128}));
    Tap({540, 960});
    EXPECT_FALSE(b->Click());
    EXPECT_EQ(clicks, 1);
    b->setInteractable(true);

    // A canvas group that is not interactable disables every button below it;
    // its alpha multiplies what is drawn.
    auto* group = w.FindByPath("Canvas")->AddComponent<CanvasGroup>();
    group->interactable = false;
    group->alpha = 0.5f;
    w.Tick(1.0 / 60);  // buttons notice group changes once a frame
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(DrawnColor(canvas), (Color32{255, 128, 0, 64}));
    group->interactable = true;
    Tap({540, 960});
    EXPECT_EQ(clicks, 2);

    // Sprite swap: the pressed sprite shows while pressed, then the image's own again.
    auto tex = std::make_shared<Texture2D>(4, 4, false);
    auto normal = Sprite::Create(tex, {0, 0, 2, 4});
    auto pressed = Sprite::Create(tex, {2, 0, 2, 4});
    auto* image = static_cast<Image*>(b->graphic());
    image->setSprite(normal);
    b->transition = Button::Transition::SpriteSwap;
    b->pressedSprite = pressed;
    in.FingerDown(0, {540, 960});
    w.Tick(1.0 / 60);
    EXPECT_EQ(image->activeSprite(), pressed);
    EXPECT_EQ(image->sprite(), normal);
    in.FingerUp(0, {540, 960});
    w.Tick(1.0 / 60);
    EXPECT_EQ(image->activeSprite(), normal);
}

TEST_F(UIButtonTest, ACopiedButtonCallsItsOwnCopy) {
    Button* b = MakeButton();
    auto* menu = b->gameObject().AddComponent<LevelMenu>();
    PersistentCall call;
    call.target = &b->gameObject();
    call.method = "OpenLevel";
    call.argument = CallArgument::Int;
    call.intArgument = 7;
    b->onClick.persistentCalls.push_back(call);
    int listenerRuns = 0;
    b->onClick.AddListener([&] { ++listenerRuns; });

    GameObject* copy = w.Instantiate(b->gameObject(), std::nullopt, std::nullopt, b->transform().parent());
    auto* copyButton = copy->GetComponent<Button>();
    ASSERT_EQ(copyButton->onClick.persistentCalls.size(), 1u);
    EXPECT_EQ(copyButton->onClick.persistentCalls[0].target.get(), copy);
    copyButton->Click();
    EXPECT_TRUE(menu->calls.empty());
    EXPECT_EQ(copy->GetComponent<LevelMenu>()->calls, (std::vector<std::string>{"OpenLevel 7"}));
    // Listeners belong to the code that added them, not to scene data: not copied.
    EXPECT_EQ(listenerRuns, 0);
}

TEST_F(UIButtonTest, ClickAreasCatchTapsWhileEnabledAndReportTheirScreenRect) {
    Button* b = MakeButton();  // 200 x 200 at the screen centre
    int buttonClicks = 0, areaClicks = 0;
    b->onClick.AddListener([&] { ++buttonClicks; });
    GameObject* box = w.CreateGameObject("AdBox", &b->transform(), &RectTransform::StaticType());
    auto& rt = static_cast<RectTransform&>(box->transform());
    rt.SetAnchors({0, 0}, {1, 0.5f});  // the lower half of the button
    rt.setSizeDelta({0, 0});
    auto* area = box->AddComponent<ClickArea>();
    area->onClick.AddListener([&] { ++areaClicks; });

    EXPECT_EQ(area->screenRect(), (Rect{440, 860, 200, 100}));
    EXPECT_TRUE(area->Contains({500, 900}));
    EXPECT_FALSE(area->Contains({500, 1000}));
    Tap({500, 900});
    Tap({500, 1000});
    EXPECT_EQ(areaClicks, 1);
    EXPECT_EQ(buttonClicks, 1);
    // Turned off, taps reach the button beneath.
    area->setEnabled(false);
    EXPECT_FALSE(area->Contains({500, 900}));
    Tap({500, 900});
    EXPECT_EQ(areaClicks, 1);
    EXPECT_EQ(buttonClicks, 2);
}
