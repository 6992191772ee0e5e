// A small game built in code for the game manager and catalogue tests: the
// managers (audio sources, game manager with its win and pause screens), the
// ad stand-in, a play area, and a menu of 10 buttons over 10 tiny level
// templates (template i has thumbnail i; template 1 is scaled, template 2
// carries its own canvas). The menu object is left inactive: tests convert
// the catalogue and show the menu when they need to.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/text/UIText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsManager.h"
#include "game/ads/FirebaseEvent.h"
#include "game/flow/AudioManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/MenuManager.h"
#include "game/flow/UIPauseGame.h"
#include "game/flow/UIWinState.h"
#include "tests/game/ads/SimAdStack.h"
#include "tools/soundgen/AudioFile.h"

namespace cattest {

// The root component of a level copy: where a level starts its win sequence.
// (Reflected in GameManagerTests.cpp.)
class LevelRoot : public eng::MonoBehaviour {
    ENG_CLASS(LevelRoot, eng::MonoBehaviour)
public:
    // Grows by one per Update, so a count that stands still across ticks shows that this copy is
    // not being updated.
    int updates = 0;
    void Update() override { ++updates; }
    // What a level controller does on its win.
    void Win() {
        // Needs a game manager that is already awake. The flag is set before the routine is
        // started, so every step of the routine sees the level as completed. The manager supplies
        // the routine, but it is started on this level component.
        pp::GameManager::Singleton->isCompleted = true;
        StartCoroutine(pp::GameManager::Singleton->ActiveWinState());
    }
};

constexpr double kFrame = 1.0 / 60.0;
// Templates, thumbnails, tiles and the default list all use this count, which ties their indexes
// together. BuildTemplates also addresses templates 1 and 2 directly, so it cannot drop below 3.
constexpr int kLevels = 10;

// The rate is fixed at 8000 samples per second, so the default lasts 1 s, 400 samples last 0.05 s
// and 80000 last 10 s. A failed load records a test failure and returns null.
inline std::shared_ptr<eng::AudioClip> Tone(const std::string& name, int samples = 8000) {
    std::vector<float> s(static_cast<std::size_t>(samples));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.2f * static_cast<float>(std::sin(0.3 * static_cast<double>(i)));
    std::string error;
    auto clip = eng::AudioClip::FromMemory(soundgen::EncodeWav16(s, 8000), name, error);
    EXPECT_TRUE(clip) << error;
    if (clip) clip->assetName = name;
    return clip;
}

inline std::shared_ptr<eng::Sprite> TinySprite(const std::string& name) {
    // The sprite rect covers the whole 4 x 4 texture. Tests can tell sprites apart by object or by
    // assetName, since the images have no distinct content.
    auto sprite = eng::Sprite::Create(std::make_shared<eng::Texture2D>(4, 4, false), {0, 0, 4, 4});
    sprite->assetName = name;
    return sprite;
}

// The catalogue as template numbers per slot, "-" for an empty slot: "0 1 - 3".
inline std::string Catalogue(const pp::MenuManager& menu, const std::vector<eng::GameObject*>& templates) {
    std::string out;
    for (const auto& slot : menu.levels) {
        // The dash also remains when a slot holds an object that is not in the given list, so it
        // does not strictly prove that the slot is null.
        std::string item = "-";
        for (std::size_t i = 0; i < templates.size(); ++i)
            if (slot.get() == templates[i]) item = std::to_string(i);
        out += (out.empty() ? "" : " ") + item;
    }
    return out;
}

// "Start 2, Win 2": the level reports so far.
inline std::string Reports() {
    // The records are static and keep growing until ClearRecords, which SetUp calls, so the text
    // covers the current test only.
    std::string out;
    for (const auto& r : pp::FirebaseEvent::levelReports())
        out += (out.empty() ? "" : ", ") + r.status + " " + std::to_string(r.level);
    return out;
}

// SetUp builds things before whatever points at them: screens before the game manager, templates
// and buttons before the menu that copies their pointers. Afterwards the managers and the menu are
// still asleep, while the ads object is already awake. A test wakes the managers through
// WakeManagers and activates menuObject itself.
class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Preferences and level reports outlive a test, so both are emptied before any object here
        // can read or add to them.
        eng::PrefsStore::OpenInMemory();
        pp::FirebaseEvent::ClearRecords();
        BuildManagers();
        BuildAds();
        BuildTemplates();
        playArea = w.CreateGameObject("PlayArea");
        // A scale other than 1 makes it visible whether a level copy under the play area keeps its
        // local scale or its world scale.
        playArea->transform().setLocalScale({2, 2, 1});
        cameraGo = w.CreateGameObject("Main Camera");
        camera = cameraGo->AddComponent<eng::Camera>();
        overlay = w.CreateGameObject("GameplayOverlay");
        overlay->SetActive(false);
        settings = w.CreateGameObject("SettingsScreen");
        settings->SetActive(false);
        BuildMenuCanvas();
        // Placed off the origin, so a position taken from the menu object differs from a default
        // one.
        menu = NewMenu("MenuObject", {1, 2, 0});
        menuObject = &menu->gameObject();
    }

    void TearDown() override {
        // Never leave a manager of this world behind for the next test.
        if (pp::AudioManager::Singleton == audio) pp::AudioManager::Singleton = nullptr;
        // Compared first so that a singleton set by some other object is left alone. The world is
        // a member and is destroyed after TearDown, so these managers still exist here.
        if (pp::GameManager::Singleton == gm) pp::GameManager::Singleton = nullptr;
        if (pp::MenuManager::Singleton == menu) pp::MenuManager::Singleton = nullptr;
        eng::PrefsStore::OpenInMemory();
    }

    void BuildManagers() {
        managers = w.CreateGameObject("Managers");
        managers->SetActive(false);  // wake once every field is set
        music = w.CreateGameObject("Music", &managers->transform())->AddComponent<eng::AudioSource>();
        // Leaves starting the music to the managers rather than to the source's own waking.
        music->playOnAwake = false;
        music->loop = true;
        sfx = w.CreateGameObject("SFX", &managers->transform())->AddComponent<eng::AudioSource>();
        sfx->playOnAwake = false;
        audio = managers->AddComponent<pp::AudioManager>();
        audio->musicSource = music;
        audio->SFXSource = sfx;
        audio->clickedAudio = Tone("audio/sfx_click.wav", 400);
        winScreen = w.CreateGameObject("WinScreen");
        // Added while the screen is still active, so unlike the managers this component wakes
        // before its object is hidden.
        winScreen->AddComponent<pp::UIWinState>();
        winScreen->SetActive(false);
        pauseScreen = w.CreateGameObject("PauseScreen");
        pauseScreen->AddComponent<pp::UIPauseGame>();
        pauseScreen->SetActive(false);
        gm = managers->AddComponent<pp::GameManager>();
        gm->music = Tone("audio/mus_main.wav", 80000);
        gm->audioClipWin = Tone("audio/sfx_win.wav");
        gm->uiWinState = winScreen;
        gm->uiPauseGame = pauseScreen;
    }

    // Wakes the managers (the game manager creates "LevelActived" then).
    void WakeManagers() {
        managers->SetActive(true);
        // A singleton left over from an earlier test would make this manager the duplicate and
        // fail here. ASSERT_EQ returns from this helper only, so the calling test carries on after
        // a failure.
        ASSERT_EQ(pp::AudioManager::Singleton, audio);
        ASSERT_EQ(pp::GameManager::Singleton, gm);
    }

    void BuildAds() {
        adsGo = w.CreateGameObject("Ads");
        // Kept inactive until the simulated ad stack has been attached to the same object, so
        // AdsManager wakes with the stack in place.
        adsGo->SetActive(false);
        ads = adsGo->AddComponent<pp::AdsManager>();
        adStack = std::make_unique<pp::adstest::SimAdStack>(w, *adsGo);
        adsGo->SetActive(true);
    }

    // Index i joins a template, its thumbnail and the default list entry {i, i}, so both vectors
    // have to be filled in step.
    void BuildTemplates() {
        for (int i = 0; i < kLevels; ++i) {
            eng::GameObject* t = w.CreateTemplateObject("Level" + std::to_string(i), nullptr);
            // Switched off before LevelRoot is added, so the template itself does not run and its
            // update count stays at 0.
            t->SetActive(false);
            t->AddComponent<LevelRoot>();
            // Gives every template a child, so a correct copy has to include the hierarchy and not
            // just the root.
            w.CreateTemplateObject("Body", &t->transform());
            templates.push_back(t);
            thumbs.push_back(TinySprite("thumbs/level" + std::to_string(i) + ".png"));
        }
        // Under the play area's scale of 2, a copy that keeps this local scale ends up with a
        // world scale of 1 in x and y.
        templates[1]->transform().setLocalScale({0.5f, 0.5f, 1});
        eng::GameObject* canvas = w.CreateTemplateObject("LevelCanvas", &templates[2]->transform(),
                                                         &eng::RectTransform::StaticType());
        canvas->AddComponent<eng::Canvas>();
    }

    void BuildMenuCanvas() {
        frame = TinySprite("ui/tile_frame.png");
        padlock = TinySprite("ui/tile_locked.png");
        blank = TinySprite("ui/tile_blank.png");
        menuCanvas = w.CreateGameObject("MenuCanvas", nullptr, &eng::RectTransform::StaticType());
        menuCanvas->AddComponent<eng::Canvas>();
        label = w.CreateGameObject("Count", &menuCanvas->transform(), &eng::RectTransform::StaticType())
                    ->AddComponent<eng::UIText>();
        for (int j = 0; j < kLevels; ++j) {
            // Tile names count from 1 but the buttons vector from 0, so Tile1 is buttons[0] and
            // belongs to slot 0.
            eng::GameObject* tile =
                w.CreateGameObject("Tile" + std::to_string(j + 1), &menuCanvas->transform(), &eng::RectTransform::StaticType());
            // The tile starts with the frame and its Thumb child with the blank sprite, so a test
            // can see which of them the menu has replaced.
            tile->AddComponent<eng::Image>()->setSprite(frame);
            buttons.push_back(tile->AddComponent<eng::Button>());
            w.CreateGameObject("Thumb", &tile->transform(), &eng::RectTransform::StaticType())
                ->AddComponent<eng::Image>()
                ->setSprite(blank);
            w.CreateGameObject("Num", &tile->transform(), &eng::RectTransform::StaticType());
        }
    }

    // A menu on a new inactive object, wired to the fixture's buttons,
    // templates and screens; the built-in list is the identity list of 10.
    pp::MenuManager* NewMenu(const std::string& name, eng::Vec3 position = {}) {
        eng::GameObject* go = w.CreateGameObject(name);
        // Inactive before the component is added, so the menu does not wake with empty lists.
        go->SetActive(false);
        go->transform().setPosition(position);
        auto* m = go->AddComponent<pp::MenuManager>();
        m->scalerTransform = &playArea->transform();
        // Pointers are copied as they are now, so BuildTemplates and BuildMenuCanvas must have
        // run. A second menu made this way shares the same tiles, screens and play area with the
        // first.
        for (eng::Button* b : buttons) m->levelButtons.push_back(b);
        for (eng::GameObject* t : templates) m->levelTemplates.push_back(t);
        m->spriteThumnailLevel = thumbs;
        for (int i = 0; i < kLevels; ++i) m->dataListLevelDefault.dataLevels.push_back({i, i});
        m->spriteDeactived = padlock;
        m->tmpLevelActived = label;
        m->uiMenuLevels = menuCanvas;
        m->uiGamePlay = overlay;
        m->uiSetting = settings;
        m->renderCamera = camera;
        return m;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) w.Tick(kFrame);
    }
    // Rounded because the quotient may fall just short of a whole number: 0.5 s should be 30
    // frames, and truncating 29.999 would lose one.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

    // The live level copies under the play area.
    std::vector<eng::GameObject*> Copies() const {
        std::vector<eng::GameObject*> out;
        // An object marked for destruction can still be listed as a child, so it is filtered out
        // to keep a replaced level from being counted next to its successor.
        for (eng::Transform* t : playArea->transform().children())
            if (!t->gameObject().destroyRequested()) out.push_back(&t->gameObject());
        return out;
    }

    // Owns the objects behind the raw pointers below. Members are destroyed in reverse order, so
    // being declared first keeps the world alive until the others are gone.
    eng::World w;
    eng::GameObject* managers = nullptr;
    eng::AudioSource* music = nullptr;
    eng::AudioSource* sfx = nullptr;
    pp::AudioManager* audio = nullptr;
    pp::GameManager* gm = nullptr;
    eng::GameObject* winScreen = nullptr;
    eng::GameObject* pauseScreen = nullptr;
    eng::GameObject* adsGo = nullptr;
    pp::AdsManager* ads = nullptr;
    std::vector<eng::GameObject*> templates;
    std::vector<std::shared_ptr<eng::Sprite>> thumbs;
    eng::GameObject* playArea = nullptr;
    eng::GameObject* cameraGo = nullptr;
    eng::Camera* camera = nullptr;
    eng::GameObject* overlay = nullptr;
    eng::GameObject* settings = nullptr;
    std::shared_ptr<eng::Sprite> frame, padlock, blank;
    eng::GameObject* menuCanvas = nullptr;
    eng::UIText* label = nullptr;
    std::vector<eng::Button*> buttons;
    pp::MenuManager* menu = nullptr;
    eng::GameObject* menuObject = nullptr;
    std::unique_ptr<pp::adstest::SimAdStack> adStack;  // the ad stack over the stand-ins; goes before the world
};

}  // namespace cattest
