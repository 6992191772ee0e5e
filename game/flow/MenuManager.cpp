#include "game/flow/MenuManager.h"

#include <cmath>

#include <algorithm>
#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneSingleton.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/ads/AdsManager.h"
#include "game/ads/FirebaseEvent.h"
#include "game/flow/AudioManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/SceneController.h"

namespace pp {

MenuManager* MenuManager::Singleton = nullptr;

namespace {

constexpr const char* kLevelActived = "LevelActived";
constexpr const char* kCurrentLevel = "CurrentLevel";
constexpr const char* kIsTheFirst = "IsTheFirst";

// The thumbnail image of a level button: the Image on its first child.
eng::Image* ThumbnailOf(const eng::Button& button) {
    const eng::Transform& t = button.transform();
    if (t.childCount() == 0) return nullptr;
    return t.GetChild(0)->gameObject().GetComponent<eng::Image>();
}

void RequestInterstitial(AdsManager::PositionAds position) {
    if (AdsManager* ads = AdsManager::instance) ads->ShowInterstial(position);
    else eng::Debug::Log(std::string("Ads: no ad service for '") + AdsManager::PositionName(position) + "'");
}

void ReportLevel(int reportedLevel, GameManager::TypeStatus status) {
    const GameManager* gm = GameManager::Singleton;
    FirebaseEvent::LevelStatus(gm ? gm->platform : std::string("Desktop"), reportedLevel,
                               GameManager::TypeStatusName(status));
}

// True when one of the button's calls is OpenLevel(level) on `menu` (the
// component, or its object, whose first OpenLevel is the menu's).
bool CallsOpenLevel(const eng::Button& button, const MenuManager& menu, int level) {
    for (const eng::PersistentCall& call : button.onClick.persistentCalls) {
        if (call.method != "OpenLevel" || call.argument != eng::CallArgument::Int || call.intArgument != level) continue;
        const eng::Object* target = call.target.get();
        if (target == &menu || target == &menu.gameObject()) return true;
    }
    return false;
}

}  // namespace

ENG_REFLECT(MenuManager) {
    r.field("scalerTransform", &MenuManager::scalerTransform);
    r.field("levelButtons", &MenuManager::levelButtons);
    r.field("levelTemplates", &MenuManager::levelTemplates);
    r.field("spriteThumnailLevel", &MenuManager::spriteThumnailLevel);
    r.field("dataListLevelDefault", &MenuManager::dataListLevelDefault);
    r.field("spriteDeactived", &MenuManager::spriteDeactived);
    r.field("tmpLevelActived", &MenuManager::tmpLevelActived);
    r.field("UIMenuLevels", &MenuManager::uiMenuLevels);
    r.field("uiGamePlay", &MenuManager::uiGamePlay);
    r.field("UISetting", &MenuManager::uiSetting);
    r.field("renderCamera", &MenuManager::renderCamera);
    r.readonly("levelCount", &MenuManager::levelCount);
    r.readonly("_currentLevel", &MenuManager::currentLevel);
    r.readonly("_randomIndexLevel", &MenuManager::randomIndexLevel);
    r.method("ConvertDataLevels", &MenuManager::ConvertDataLevels);
    r.method("SetDataLevels", &MenuManager::SetDataLevels);
    r.method("OpenLevel", &MenuManager::OpenLevel);
    r.method("OpenRandomLevel", &MenuManager::OpenRandomLevel);
    r.method("ReloadLevel", &MenuManager::ReloadLevel);
    r.method("ReloadRandomLevel", &MenuManager::ReloadRandomLevel);
    r.method("OpenSettingUI", &MenuManager::OpenSettingUI);
    r.validator([](const MenuManager& m, const auto& report) {
        const auto templates = static_cast<int>(m.levelTemplates.size());
        const auto thumbnails = static_cast<int>(m.spriteThumnailLevel.size());
        const auto buttons = static_cast<int>(m.levelButtons.size());
        if (thumbnails != templates)
            report("spriteThumnailLevel", eng::Format("{0} thumbnails for {1} level templates: give one per template",
                                                      thumbnails, templates));
        for (int i = 0; i < templates; ++i) {
            const std::string field = eng::Format("levelTemplates[{0}]", i);
            const eng::GameObject* t = m.levelTemplates[static_cast<std::size_t>(i)].get();
            if (!t) report(field, "no level template");
            else if (t->activeSelf()) report(field, "template '" + t->name + "' must be inactive (its copy is activated once placed)");
        }
        for (int i = 0; i < thumbnails; ++i)
            if (!m.spriteThumnailLevel[static_cast<std::size_t>(i)])
                report(eng::Format("spriteThumnailLevel[{0}]", i), "no thumbnail sprite");

        const auto& entries = m.dataListLevelDefault.dataLevels;
        const auto count = static_cast<int>(entries.size());
        if (count > buttons)
            report("dataListLevelDefault", eng::Format("{0} levels but only {1} level buttons", count, buttons));
        std::set<int> slots;
        for (int i = 0; i < count; ++i) {
            const DataLevel& e = entries[static_cast<std::size_t>(i)];
            const std::string field = eng::Format("dataListLevelDefault.dataLevels[{0}]", i);
            if (e.indexLevelInResources < 0 || e.indexLevelInResources >= templates)
                report(field + ".indexLevelInResources",
                       eng::Format("{0} is outside the {1} level templates", e.indexLevelInResources, templates));
            if (e.currentIndexLevel < 0 || e.currentIndexLevel >= count || e.currentIndexLevel >= buttons)
                report(field + ".currentIndexLevel",
                       eng::Format("slot {0} is outside the catalogue's slots 0..{1}", e.currentIndexLevel,
                                   std::min(count, buttons) - 1));
            else if (!slots.insert(e.currentIndexLevel).second)
                report(field + ".currentIndexLevel", eng::Format("slot {0} is given twice", e.currentIndexLevel));
        }

        // Level copies are placed at the menu object's position and kept at their
        // own scale under the play area: both must sit at the origin, unrotated, at scale 1.
        const auto atOrigin = [&](const eng::Transform& t, const char* field, const char* what) {
            const eng::Vec3 p = t.localPosition(), k = t.localScale();
            const eng::Quat q = t.localRotation();
            const bool origin = std::fabs(p.x) < 1e-4f && std::fabs(p.y) < 1e-4f && std::fabs(p.z) < 1e-4f;
            const bool unrotated = std::fabs(std::fabs(q.w) - 1.f) < 1e-5f;
            const bool unit = std::fabs(k.x - 1.f) < 1e-4f && std::fabs(k.y - 1.f) < 1e-4f && std::fabs(k.z - 1.f) < 1e-4f;
            if (!origin || !unrotated || !unit)
                report(field, std::string(what) + " '" + t.gameObject().path() +
                                  "' must sit at the origin, unrotated, at scale 1 (level copies are placed by it)");
        };
        if (!m.scalerTransform) report("scalerTransform", "the play area that level copies go under is not set");
        else atOrigin(*m.scalerTransform, "scalerTransform", "the play area");
        if (m.attached()) atOrigin(m.transform(), "scalerTransform", "the menu object");

        for (int j = 0; j < buttons; ++j) {
            const std::string field = eng::Format("levelButtons[{0}]", j);
            const eng::Button* b = m.levelButtons[static_cast<std::size_t>(j)].get();
            if (!b) {
                report(field, "no button");
                continue;
            }
            if (!CallsOpenLevel(*b, m, j + 1))
                report(field, eng::Format("button '{0}' must call OpenLevel({1}) on this menu", b->gameObject().path(), j + 1));
            if (!ThumbnailOf(*b))
                report(field, "button '" + b->gameObject().path() + "' needs an Image on its first child (the thumbnail)");
        }
    });
}

void MenuManager::Awake() {
    eng::SceneSingleton<MenuManager>::Claim(Singleton, *this);
    // The buttons' own frames, restored when a slot is unlocked (locking swaps
    // them for the padlock frame).
    initialFrameButtons_.clear();
    for (const auto& b : levelButtons) {
        const eng::Image* frame = b ? b->GetComponent<eng::Image>() : nullptr;
        initialFrameButtons_.push_back(frame ? frame->sprite() : nullptr);
    }
}

void MenuManager::OnEnable() { SetDataLevels(); }

void MenuManager::OnDestroy() {
    eng::SceneSingleton<MenuManager>::Release(Singleton, *this);
}

std::optional<DataListLevel> MenuManager::ParseStoredList() {
    std::string text;
    std::string source;
    if (eng::Prefs::HasKey(nameDataLevel_)) {
        text = eng::Prefs::GetString(nameDataLevel_);
        source = "the list stored under '" + nameDataLevel_ + "'";
    } else {
        text = defaultDataLevel_;
        source = "the first-run list";
    }
    if (text.empty()) return std::nullopt;
    std::string error;
    std::optional<DataListLevel> list = DataListLevel::Parse(text, &error);
    if (!list && !error.empty()) eng::Debug::LogError("ConvertDataLevels: " + source + " is not a level list: " + error);
    return list;
}

std::string MenuManager::OutOfRange(const DataListLevel& list) const {
    const int count = static_cast<int>(list.dataLevels.size());
    for (int i = 0; i < count; ++i) {
        const int res = list.dataLevels[static_cast<std::size_t>(i)].indexLevelInResources;
        const int slot = list.dataLevels[static_cast<std::size_t>(i)].currentIndexLevel;
        const std::string at = eng::Format("entry {0} (template {1}, slot {2}): ", i, res, slot);
        if (res < 0 || res >= static_cast<int>(levelTemplates.size()))
            return at + eng::Format("there are {0} level templates", levelTemplates.size());
        if (res >= static_cast<int>(spriteThumnailLevel.size()))
            return at + eng::Format("there are {0} thumbnails", spriteThumnailLevel.size());
        if (slot < 0 || slot >= count) return at + eng::Format("the catalogue has slots 0..{0}", count - 1);
        if (slot >= static_cast<int>(levelButtons.size())) return at + eng::Format("there is no level button {0}", slot);
    }
    return {};
}

void MenuManager::ConvertDataLevels(std::string data) {
    if (!eng::Prefs::HasKey(kIsTheFirst)) {
        defaultDataLevel_ = dataListLevelDefault.ToText();
        eng::Prefs::SetInt(kIsTheFirst, 1);
    }

    std::optional<DataListLevel> list;
    if (!data.empty()) {
        std::string error;
        list = DataListLevel::Parse(data, &error);
        // A list naming templates, thumbnails or slots the catalogue does not
        // have is as unusable as one that does not parse: it is never stored.
        if (list && list->HasValue()) error = OutOfRange(*list);
        if (!error.empty()) list.reset();
        if (list && list->HasValue()) {
            eng::Prefs::SetString(nameDataLevel_, data);  // verbatim: the next run reads it back as served
        } else {
            // Empty, "null" or unparsable: never replaces what is stored.
            if (!list && !error.empty()) eng::Debug::LogError("ConvertDataLevels: the served level list is not usable: " + error);
            list.reset();
        }
    }
    if (!list || !list->HasValue()) {
        list = ParseStoredList();
        if (list && list->HasValue()) {
            if (const std::string problem = OutOfRange(*list); !problem.empty()) {
                eng::Debug::LogError("ConvertDataLevels: the stored level list is not usable: " + problem);
                list.reset();
            }
        }
    }
    if (!list || !list->HasValue()) {
        // Nothing served, nothing stored (every run after the first): the
        // built-in list keeps the catalogue playable.
        if (!loggedFallback_) {
            eng::Debug::Log("ConvertDataLevels: no stored list; using the built-in list");
            loggedFallback_ = true;
        }
        list = dataListLevelDefault;
    }

    dataListLevel_ = *list;
    const std::vector<DataLevel>& entries = dataListLevel_.dataLevels;
    levels.assign(entries.size(), nullptr);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int res = entries[i].indexLevelInResources;
        const int slot = entries[i].currentIndexLevel;
        const std::string at = eng::Format("ConvertDataLevels: entry {0} (template {1}, slot {2}): ", i, res, slot);
        if (res < 0 || res >= static_cast<int>(levelTemplates.size())) {
            eng::Debug::LogError(at + eng::Format("there are {0} level templates", levelTemplates.size()));
            return;
        }
        if (slot < 0 || slot >= static_cast<int>(levels.size())) {
            eng::Debug::LogError(at + eng::Format("the catalogue has slots 0..{0}", static_cast<int>(levels.size()) - 1));
            return;
        }
        levels[static_cast<std::size_t>(slot)] = levelTemplates[static_cast<std::size_t>(res)];
        if (slot >= static_cast<int>(levelButtons.size()) || !levelButtons[static_cast<std::size_t>(slot)]) {
            eng::Debug::LogError(at + eng::Format("there is no level button {0}", slot));
            return;
        }
        if (res >= static_cast<int>(spriteThumnailLevel.size())) {
            eng::Debug::LogError(at + eng::Format("there are {0} thumbnails", spriteThumnailLevel.size()));
            return;
        }
        eng::Image* thumb = ThumbnailOf(*levelButtons[static_cast<std::size_t>(slot)]);
        if (!thumb) {
            eng::Debug::LogError(at + "the level button has no thumbnail Image on its first child");
            return;
        }
        thumb->setSprite(spriteThumnailLevel[static_cast<std::size_t>(res)]);
    }
}

void MenuManager::SetDataLevels() {
    initialSpriteButtons_.clear();
    for (const auto& b : levelButtons) {
        const eng::Image* thumb = b ? ThumbnailOf(*b) : nullptr;
        initialSpriteButtons_.push_back(thumb ? thumb->sprite() : nullptr);
    }
    if (uiGamePlay) uiGamePlay->SetActive(false);
    if (!eng::Prefs::HasKey(kLevelActived)) eng::Prefs::SetInt(kLevelActived, 1);
    levelActived_ = eng::Prefs::GetInt(kLevelActived);
    if (tmpLevelActived) tmpLevelActived->setText(eng::Format("{0}/{1}", levelActived_, levelCount()));

    for (std::size_t j = 0; j < levelButtons.size(); ++j) {
        eng::Button* b = levelButtons[j].get();
        if (!b) continue;
        eng::Transform& t = b->transform();
        eng::Image* frame = b->GetComponent<eng::Image>();
        const bool unlocked = static_cast<int>(j) < levelActived_;
        if (unlocked) {
            if (eng::Image* thumb = ThumbnailOf(*b)) thumb->setSprite(initialSpriteButtons_[j]);
            if (frame && j < initialFrameButtons_.size() && initialFrameButtons_[j]) frame->setSprite(initialFrameButtons_[j]);
        } else if (frame) {
            frame->setSprite(spriteDeactived);
        }
        for (int c = 0; c < t.childCount(); ++c) t.GetChild(c)->gameObject().SetActive(unlocked);
    }
}

eng::GameObject* MenuManager::PlaceCopy(const eng::GameObject& original, bool keepScale) {
    eng::World& world = gameObject().world();
    eng::GameObject* copy = world.Instantiate(original, transform().position(), eng::Quat::identity());
    if (GameManager* gm = GameManager::Singleton) gm->currentLevelObject = copy;
    if (keepScale) {
        if (auto* canvas = copy->GetComponentInChildren<eng::Canvas>(true)) canvas->worldCamera = renderCamera;
        const eng::Vec3 scale = copy->transform().localScale();
        copy->transform().SetParent(scalerTransform.get(), true);
        copy->transform().setLocalScale(scale);
    } else {
        copy->transform().SetParent(scalerTransform.get(), true);
        copy->transform().setLocalScale({1, 1, 1});
    }
    copy->SetActive(true);
    return copy;
}

void MenuManager::OpenLevel(int n) {
    if (AudioManager* audio = AudioManager::Singleton) {
        if (audio->musicSource) audio->musicSource->Stop();
        audio->pauseMusic = true;
    }
    if (GameManager* gm = GameManager::Singleton) gm->typeEvent = "";
    levelActived_ = eng::Prefs::GetInt(kLevelActived);

    if (levelActived_ >= n) {
        const eng::GameObject* level =
            n >= 1 && n <= levelCount() ? levels[static_cast<std::size_t>(n - 1)].get() : nullptr;
        if (!level) {
            eng::Debug::LogError(eng::Format("OpenLevel: level {0} is not in the catalogue", n));
        } else {
            if (SceneController* scenes = SceneController::Singleton) scenes->UnLoadScene("MenuScene");
            ReportLevel(n + 1, GameManager::TypeStatus::Start);
            if (uiGamePlay) uiGamePlay->SetActive(true);
            gameObject().SetActive(false);
            if (uiMenuLevels) uiMenuLevels->SetActive(false);
            PlaceCopy(*level, true);
            currentLevel_ = n;
            // A fresh install stores 1 whatever level was opened.
            eng::Prefs::SetInt(kCurrentLevel, eng::Prefs::HasKey(kCurrentLevel) ? n : 1);
        }
    }
    if (n > levelCount() && levelActived_ == levelCount()) OpenRandomLevel();
    RequestInterstitial(AdsManager::PositionAds::uimenu_thumail);
}

void MenuManager::OpenRandomLevel() {
    const int count = levelCount();
    if (count == 0) {
        eng::Debug::LogError("OpenRandomLevel: the catalogue is empty");
        return;
    }
    if (SceneController* scenes = SceneController::Singleton) scenes->UnLoadScene("MenuScene");
    gameObject().SetActive(false);
    if (uiGamePlay) uiGamePlay->SetActive(true);
    // The top of the range is excluded: the last slot is never drawn (one level: slot 0).
    randomIndexLevel_ = eng::Random::Range(0, count - 1);
    OpenRandomCopy();
}

void MenuManager::OpenRandomCopy() {
    const int count = levelCount();
    const eng::GameObject* level =
        randomIndexLevel_ >= 0 && randomIndexLevel_ < count ? levels[static_cast<std::size_t>(randomIndexLevel_)].get() : nullptr;
    if (!level) {
        eng::Debug::LogError(eng::Format("OpenRandomLevel: slot {0} of the catalogue is empty", randomIndexLevel_));
        return;
    }
    PlaceCopy(*level, false);
    eng::Prefs::SetInt(kCurrentLevel, count + 1);
}

void MenuManager::ReloadLevel(int n) {
    ReportLevel(n + 1, GameManager::TypeStatus::Replay);
    if (n > levelCount()) ReloadRandomLevel();
    else OpenLevel(n);
}

void MenuManager::ReloadRandomLevel() {
    gameObject().SetActive(false);
    if (uiGamePlay) uiGamePlay->SetActive(true);
    if (GameManager* gm = GameManager::Singleton) {
        gm->CancelPendingWin();
        gm->DestroyCurrentLevel();
    }
    OpenRandomCopy();
}

void MenuManager::OpenSettingUI() {
    if (uiSetting) uiSetting->SetActive(true);
    RequestInterstitial(AdsManager::PositionAds::uimenu_setting);
}

}  // namespace pp
