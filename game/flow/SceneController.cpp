/*
 * Shows one of four screens at a time by closing the remembered one and opening another. Requests
 * by name, by index or through the lobby, menu and event entry points all end in LoadScene(name).
 * Awake has to run first: it gives the screens the enum names that the lookup matches and takes
 * the loading screen as the first one to close. The entry points add what belongs to their screen,
 * such as music, the effect layer, an ad request or a rewarded unlock. A validator checks the
 * scene data against these assumptions, partly by walking the world's buttons.
 */
#include "game/flow/SceneController.h"

#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneSingleton.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/ads/AdsManager.h"
#include "game/flow/AudioManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelProgress.h"
#include "game/flow/ScreenCalls.h"

namespace pp {

SceneController* SceneController::Singleton = nullptr;

namespace {

// Must equal the number of NameScene values (0 to 3). It bounds the index check, the naming in
// Awake and the validator, so a new screen needs the enum, its ENG_ENUM list and this number
// changed together.
constexpr int kScreenCount = 4;

// Reads the name from the reflected enum, so the string used for lookup and the enum value cannot
// drift apart: 2 gives "MenuScene".
const char* ScreenName(int i) {
    return eng::EnumTraits<SceneController::NameScene>::info().NameOf(i);
}


// Null without an audio manager or without a source on it, so callers test the result before
// touching the clip.
eng::AudioSource* MusicSource() {
    auto* audio = AudioManager::Singleton;
    return audio ? audio->musicSource.get() : nullptr;
}

// The object's own flag and every parent's (scene data is not woken yet).
bool ActiveFlags(const eng::GameObject& go) {
    // One inactive ancestor is enough to hide the object, hence the climb to the root.
    for (const eng::Transform* t = &go.transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf()) return false;
    return true;
}

// A null root contains nothing and gives false, so a caller that reports "outside" must first make
// sure the root is set.
bool Inside(const eng::GameObject& go, const eng::GameObject* root) {
    return root && go.transform().IsChildOf(&root->transform());
}

// Calls `fn(button, call)` for every persistent onClick call of every button in the file.
template <class F>
void ForEachButtonCall(const eng::World& world, F&& fn) {
    // Walks the hierarchy itself: the validator sees the file's objects before they wake.
    std::vector<eng::Transform*> stack(world.roots().rbegin(), world.roots().rend());
    // Depth first with an explicit stack. Roots and children are pushed in reverse, so they pop in
    // hierarchy order: for roots A (children B, C) and D the visits are A, B, C, D.
    while (!stack.empty()) {
        eng::Transform* t = stack.back();
        stack.pop_back();
        eng::GameObject& go = t->gameObject();
        for (auto* b : go.GetComponents<eng::Button>())
            for (const auto& call : b->onClick.persistentCalls) fn(go, call);
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
    }
}

void ValidateScreens(const SceneController& s, const std::function<void(std::string_view, std::string_view)>& report) {
    const auto& scenes = s.scenes;
    if (scenes.size() < kScreenCount) {
        report("scenes", "needs " + std::to_string(kScreenCount) +
                             " screens (Loading, LobbyScene, MenuScene, EventScene), found " + std::to_string(scenes.size()));
    }
    // A short list is reported once above; the entries it does have are still checked here.
    for (std::size_t i = 0; i < scenes.size() && i < kScreenCount; ++i) {
        const std::string at = "scenes[" + std::to_string(i) + "]";
        const auto check = [&](const eng::Ref<eng::GameObject>& part, const char* key) {
            if (!part) {
                report(at + "." + key, std::string("the ") + ScreenName(static_cast<int>(i)) + " screen needs its " + key);
                return;
            }
            const bool active = ActiveFlags(*part);
            if (i == 0 && !active) report(at + "." + key, "the loading screen is shown at start: '" + part->path() + "' must be active");
            // LoadScene closes just the remembered screen, so another one left active in the scene
            // data would stay visible beside it.
            if (i != 0 && active) report(at + "." + key, "only the loading screen is shown at start: '" + part->path() + "' must be inactive");
        };
        check(scenes[i].scene, "scene");
        check(scenes[i].canvas, "canvas");
    }

    const eng::GameObject* menuScene = scenes.size() > 2 ? scenes[2].scene.get() : nullptr;
    if (s.effect && menuScene && !Inside(*s.effect, menuScene))
        report("effect", "'" + s.effect->path() + "' must be inside the menu screen's world root '" + menuScene->path() + "'");

    // Without an owning object there is no world to search, so the button checks are skipped.
    if (!s.attached()) return;
    const eng::World& world = s.gameObject().world();
    const eng::GameObject* lobbyCanvas = scenes.size() > 1 ? scenes[1].canvas.get() : nullptr;
    const eng::GameObject* menuCanvas = scenes.size() > 2 ? scenes[2].canvas.get() : nullptr;
    bool halloween = false;
    ForEachButtonCall(world, [&](const eng::GameObject& go, const eng::PersistentCall& call) {
        // Matched by method name and string argument; one such button anywhere under the lobby
        // canvas is enough.
        if (call.method == "LoadEventScene" && call.argument == eng::CallArgument::String &&
            call.stringArgument == "Halloween" && lobbyCanvas && Inside(go, lobbyCanvas))
            halloween = true;
        if (call.method == "OpenSettingUI" && menuCanvas && !Inside(go, menuCanvas))
            report("scenes[2].canvas", "button '" + go.path() + "' opens the settings outside the menu canvas '" +
                                           menuCanvas->path() + "'");
    });
    if (lobbyCanvas && !halloween)
        report("scenes[1].canvas", "the lobby needs an event button calling LoadEventScene(\"Halloween\")");
}

}  // namespace

ENG_REFLECT(SceneController) {
    r.field("scenes", &SceneController::scenes);
    r.field("effect", &SceneController::effect).required();  // the level menu's effect layer
    r.readonly("currentScreen", &SceneController::currentScreen);
    // LoadScene is overloaded, so the cast picks the string form; the index form is bound as
    // LoadSceneAt.
    r.method("LoadScene", static_cast<void (SceneController::*)(std::string)>(&SceneController::LoadScene));
    r.method("LoadSceneAt", &SceneController::LoadSceneAt);
    r.method("UnLoadScene", &SceneController::UnLoadScene);
    r.method("LoadLobbyScene", &SceneController::LoadLobbyScene);
    r.method("LoadHome", &SceneController::LoadHome);
    r.method("LoadMenuLevelsScene", &SceneController::LoadMenuLevelsScene);
    r.method("LoadEventScene", &SceneController::LoadEventScene);
    r.validator(ValidateScreens);
}

void SceneController::Awake() {
    eng::SceneSingleton<SceneController>::Claim(Singleton, *this);
    // A short list is logged but not fatal: the naming loop below stops at the smaller of the two
    // counts.
    if (scenes.size() < kScreenCount)
        eng::Debug::LogError("SceneController: needs " + std::to_string(kScreenCount) +
                             " screens (Loading, LobbyScene, MenuScene, EventScene), found " + std::to_string(scenes.size()));
    // Position i is the screen of NameScene i, whatever the scene data calls it.
    for (int i = 0; i < kScreenCount && i < static_cast<int>(scenes.size()); ++i) scenes[i].name = ScreenName(i);
    // Copied after the naming so that it carries the enum name. The loading screen counts as shown
    // from the start, which makes the first LoadScene close it.
    if (!scenes.empty()) lastScene_ = scenes[0];
}

void SceneController::OnDestroy() {
    eng::SceneSingleton<SceneController>::Release(Singleton, *this);
}

// Finds the screen before closing anything, so an unknown name leaves the current one in place.
// Closing comes before opening: if the requested screen is already the current one, the reverse
// order would end with it closed.
void SceneController::LoadScene(std::string name) {
    for (const DataScene& s : scenes) {
        if (s.name != name) continue;
        lastScene_.CloseScene();
        s.LoadScene();
        lastScene_ = s;
        return;
    }
}

std::optional<SceneController::NameScene> SceneController::GetEnumValueByIndex(int index) {
    if (index < 0 || index >= kScreenCount) return std::nullopt;
    return static_cast<NameScene>(index);
}

// An index outside 0 to 3, such as 4, is logged and changes nothing.
void SceneController::LoadSceneAt(int index) {
    const auto screen = GetEnumValueByIndex(index);
    if (!screen) {
        eng::Debug::LogError("Index Out Of Range Exception.");
        return;
    }
    LoadScene(ScreenName(static_cast<int>(*screen)));
}

// The effect layer is hidden together with the menu. The closed screen is kept as lastScene_, so
// currentScreen gives an empty string while its world root is inactive.
void SceneController::UnLoadScene(std::string name) {
    if (name == ScreenName(static_cast<int>(NameScene::MenuScene)) && effect) effect->SetActive(false);
    for (const DataScene& s : scenes) {
        if (s.name != name) continue;
        s.CloseScene();
        lastScene_ = s;
        return;
    }
}

void SceneController::LoadLobbyScene() {
    LoadSceneAt(static_cast<int>(NameScene::LobbyScene));
    // The event menu may have put its own loop on the music source.
    auto* gm = GameManager::Singleton;
    // Swapped only when the clip differs, so the game's own loop plays on without a restart.
    if (auto* music = MusicSource(); music && gm && music->clip != gm->music) {
        music->clip = gm->music;
        music->Play();
    }
    screens::RequestInterstitial(AdsManager::PositionAds::back_btn);
}

void SceneController::LoadHome() { LoadLobbyScene(); }

void SceneController::LoadMenuLevelsScene() {
    LoadSceneAt(static_cast<int>(NameScene::MenuScene));
    if (effect) effect->SetActive(true);
    // Started only when silent, so a loop already playing is not restarted.
    if (auto* music = MusicSource(); music && !music->isPlaying()) music->Play();
    if (auto* audio = AudioManager::Singleton) audio->pauseMusic = false;
    screens::RequestInterstitial(AdsManager::PositionAds::play_btn);
}

void SceneController::LoadEventScene(std::string eventName) {
    if (LevelProgress::EventMenuUnlocked(eventName)) {
        LoadSceneAt(static_cast<int>(NameScene::EventScene));
        return;
    }
    auto* ads = AdsManager::instance;
    if (!ads) {
        eng::Debug::Log("Ads: no ad manager; the rewarded video for event '" + eventName + "' cannot be shown");
        return;
    }
    // The reward may come after this controller is gone: hold it weakly.
    eng::Ref<SceneController> self(this);
    // The name is captured by copy because the callback can outlive this call. The unlock is
    // stored even if the controller is gone; only opening the screen needs it.
    ads->ShowRewardVideo([self, eventName] {
        LevelProgress::StoreEventMenuUnlocked(eventName);
        eng::Debug::Log("event button ads");
        if (self) self->LoadSceneAt(static_cast<int>(NameScene::EventScene));
    });
}

// lastScene_ alone does not prove that a screen is visible: its world root can be switched off
// without LoadScene, so the name counts only while that root is active.
std::string SceneController::currentScreen() const {
    return lastScene_.scene && lastScene_.scene->activeInHierarchy() ? lastScene_.name : std::string();
}

}  // namespace pp
