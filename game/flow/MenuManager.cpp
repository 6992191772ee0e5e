/*
 * Runs the level menu: builds its pages and tiles, decides which template stands behind each tile,
 * shows which tiles are locked, and puts a copy of the chosen level into the play area.
 * BuildFromCatalogue fills the templates, thumbnails, buttons and default list; ConvertDataLevels
 * turns a level list into `levels`, the table from slot to template; SetDataLevels applies the
 * stored progress to the tiles. Opening, random and reload calls go through PlaceCopy, which hands
 * the copy to GameManager. `levels` is filled by ConvertDataLevels, so that has to run before a
 * level can be opened.
 */
#include "game/flow/MenuManager.h"

#include <cmath>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneSingleton.h"
#include "engine/core/World.h"
#include "engine/scene/TemplateCache.h"
#include "engine/text/UIText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/ads/AdsManager.h"
#include "game/ads/FirebaseEvent.h"
#include "game/flow/AudioManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelCatalogue.h"
#include "game/flow/LevelProgress.h"
#include "game/flow/SceneController.h"
#include "game/flow/SwipeController.h"
#include "game/flow/ScreenCalls.h"

namespace pp {

// Claimed in Awake and released in OnDestroy, so code that may run before the menu wakes has to
// test it for null, as the runner does.
MenuManager* MenuManager::Singleton = nullptr;

namespace {

// The thumbnail image of a level button: the Image on its first child.
eng::Image* ThumbnailOf(const eng::Button& button) {
    const eng::Transform& t = button.transform();
    if (t.childCount() == 0) return nullptr;
    return t.GetChild(0)->gameObject().GetComponent<eng::Image>();
}


// The number goes out as given. OpenLevel and ReloadLevel pass n + 1, so opening level 3 reports
// 4. Without a GameManager the platform is "Desktop", the value its field starts with.
void ReportLevel(int reportedLevel, GameManager::TypeStatus status) {
    const GameManager* gm = GameManager::Singleton;
    FirebaseEvent::LevelStatus(gm ? gm->platform : std::string("Desktop"), reportedLevel,
                               GameManager::TypeStatusName(status));
}

// True when one of the button's calls is OpenLevel(level) on `menu` (the
// component, or its object, whose first OpenLevel is the menu's).
bool CallsOpenLevel(const eng::Button& button, const MenuManager& menu, int level) {
    for (const eng::PersistentCall& call : button.onClick.persistentCalls) {
        // Method, argument kind and number must all fit before the target is looked at; a call to
        // OpenLevel(4) does not count for level 5.
        if (call.method != "OpenLevel" || call.argument != eng::CallArgument::Int || call.intArgument != level) continue;
        const eng::Object* target = call.target.get();
        if (target == &menu || target == &menu.gameObject()) return true;
    }
    return false;
}

// Null for an object whose transform is not a RectTransform, which is why BuildFromCatalogue tests
// the tile template's result before it lays anything out.
eng::RectTransform* RectOf(eng::Component& c) { return dynamic_cast<eng::RectTransform*>(&c.transform()); }

// The scene's own level fields, which the catalogue fills: reported when a
// scene gives both.
template <class Report>
void ReportCatalogueFields(const MenuManager& m, const Report& report) {
    // BuildFromCatalogue clears these four fields before it fills them, so whatever the scene puts
    // there would be lost.
    const auto filled = [&](bool given, const char* field) {
        if (given) report(field, std::string("filled from the catalogue '") + m.catalogue + "': leave it out of the scene");
    };
    filled(!m.levelButtons.empty(), "levelButtons");
    filled(!m.levelTemplates.empty(), "levelTemplates");
    filled(!m.spriteThumnailLevel.empty(), "spriteThumnailLevel");
    filled(!m.dataListLevelDefault.dataLevels.empty(), "dataListLevelDefault");
    if (!m.levelTile) report("levelTile", "the tile template the menu copies for each level is not set");
    else {
        if (m.levelTile->gameObject().activeSelf())
            report("levelTile", "tile template '" + m.levelTile->gameObject().path() + "' must be inactive (its copies are the tiles)");
        bool opens = false;
        for (const eng::PersistentCall& call : m.levelTile->onClick.persistentCalls) {
            const eng::Object* target = call.target.get();
            // The number is not compared, unlike in CallsOpenLevel, because BuildFromCatalogue
            // writes each tile's own over it. attached() is asked before gameObject() because the
            // menu being checked may not be on an object yet.
            opens |= call.method == "OpenLevel" && call.argument == eng::CallArgument::Int &&
                     (target == &m || (m.attached() && target == &m.gameObject()));
        }
        if (!opens)
            report("levelTile", "tile template '" + m.levelTile->gameObject().path() +
                                    "' must call OpenLevel (any number: each tile gets its own) on this menu");
        if (!ThumbnailOf(*m.levelTile))
            report("levelTile", "tile template '" + m.levelTile->gameObject().path() +
                                    "' needs an Image on its first child (the thumbnail)");
    }
    if (!m.levelPage) report("levelPage", "the first page of the level strip is not set");
    // BuildFromCatalogue divides by tileColumns when it places the tiles, so this rule has to hold
    // before it runs.
    if (m.tileColumns < 1 || m.tileRows < 1)
        report(m.tileColumns < 1 ? "tileColumns" : "tileRows", "a page holds at least one row and one column of tiles");
    if (m.pageSwipe && (m.pageSwipe->barImages.size() != 1 || !m.pageSwipe->barImages[0]))
        report("pageSwipe", "the page swipe must have exactly one page dot in the scene (the menu adds one per page)");

    std::vector<std::string> errors;
    // Load puts the faults of single entries into the same `errors`, so they are reported together
    // with the missing files found here.
    if (const auto cat = LevelCatalogue::Load(m.catalogue, errors)) {
        for (std::size_t i = 0; i < cat->main.size(); ++i) {
            const std::string& name = cat->main[i];
            if (!LevelCatalogue::ValidName(name)) continue;  // reported by the catalogue's own check
            for (const std::string& file : {LevelCatalogue::TemplatePath(name), LevelCatalogue::SolutionPath(name)}) {
                const std::string path = eng::Assets::PathOf(file);
                std::error_code ec;
                // With the error_code overload a failed file query does not throw; it returns
                // false and the file counts as missing.
                if (path.empty() || !std::filesystem::is_regular_file(path, ec))
                    errors.push_back(eng::Format("{0}: main[{1}] '{2}': no file {3}", m.catalogue, i, name, file));
            }
        }
    }
    for (const std::string& e : errors) report("catalogue", e);
}

}  // namespace

ENG_REFLECT(MenuManager) {
    r.field("scalerTransform", &MenuManager::scalerTransform).required();  // the play area that level copies go under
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
    r.field("catalogue", &MenuManager::catalogue);
    r.field("levelTile", &MenuManager::levelTile);
    r.field("levelPage", &MenuManager::levelPage);
    r.field("pageSwipe", &MenuManager::pageSwipe);
    r.field("tileColumns", &MenuManager::tileColumns);
    r.field("tileRows", &MenuManager::tileRows);
    r.field("tileSpacing", &MenuManager::tileSpacing);
    r.field("dotSpacing", &MenuManager::dotSpacing);
    r.field("pageArrows", &MenuManager::pageArrows);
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
        if (!m.catalogue.empty()) ReportCatalogueFields(m, report);
        // With a catalogue these lists are normally still empty at this point, so the counts are 0
        // and the loops below have nothing to check.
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
        // Slots must cover 0..count-1 exactly once. Three entries with slots 0, 1, 1 would leave
        // slot 2 without a template, and the second entry for slot 1 would replace the first.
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
            // A quaternion and its negative are the same rotation, so a w near -1 is as unrotated
            // as one near 1.
            const bool unrotated = std::fabs(std::fabs(q.w) - 1.f) < 1e-5f;
            const bool unit = std::fabs(k.x - 1.f) < 1e-4f && std::fabs(k.y - 1.f) < 1e-4f && std::fabs(k.z - 1.f) < 1e-4f;
            if (!origin || !unrotated || !unit)
                report(field, std::string(what) + " '" + t.gameObject().path() +
                                  "' must sit at the origin, unrotated, at scale 1 (level copies are placed by it)");
        };
        if (m.scalerTransform) atOrigin(*m.scalerTransform, "scalerTransform", "the play area");
        // The menu's own transform is not one of the reflected fields, so its fault is reported
        // under scalerTransform.
        if (m.attached()) atOrigin(m.transform(), "scalerTransform", "the menu object");

        for (int j = 0; j < buttons; ++j) {
            const std::string field = eng::Format("levelButtons[{0}]", j);
            const eng::Button* b = m.levelButtons[static_cast<std::size_t>(j)].get();
            if (!b) {
                report(field, "no button");
                continue;
            }
            // Buttons count from 0 and levels from 1: levelButtons[4] must call OpenLevel(5).
            if (!CallsOpenLevel(*b, m, j + 1))
                report(field, eng::Format("button '{0}' must call OpenLevel({1}) on this menu", b->gameObject().path(), j + 1));
            if (!ThumbnailOf(*b))
                report(field, "button '" + b->gameObject().path() + "' needs an Image on its first child (the thumbnail)");
        }
    });
}

void MenuManager::Awake() {
    eng::SceneSingleton<MenuManager>::Claim(Singleton, *this);
    // Comes before the frames are read, because with a catalogue the tiles made here are the
    // buttons. It does nothing if ConvertDataLevels or the runner has already built them.
    BuildFromCatalogue();
    // The buttons' own frames, restored when a slot is unlocked (locking swaps
    // them for the padlock frame).
    initialFrameButtons_.clear();
    for (const auto& b : levelButtons) {
        const eng::Image* frame = b ? b->GetComponent<eng::Image>() : nullptr;
        // A missing button or frame still adds a null entry, since SetDataLevels looks frames up
        // by the button's index.
        initialFrameButtons_.push_back(frame ? frame->sprite() : nullptr);
    }
}

// OpenLevel hides the menu by making its object inactive, so showing it again comes through here
// and the tiles pick up levels unlocked in the meantime.
void MenuManager::OnEnable() { SetDataLevels(); }

void MenuManager::OnDestroy() {
    eng::SceneSingleton<MenuManager>::Release(Singleton, *this);
}

// Uses one source: the stored list when its key exists, otherwise the first-run text. A stored
// list that is empty or does not parse gives nullopt without trying the first-run text;
// ConvertDataLevels then falls back to the built-in list.
std::optional<DataListLevel> MenuManager::ParseStoredList() {
    std::string text;
    std::string source;
    if (LevelProgress::HasDataLevels()) {
        text = LevelProgress::DataLevels();
        source = std::string("the list stored under '") + LevelProgress::kDataLevels + "'";
    } else {
        text = defaultDataLevel_;
        source = "the first-run list";
    }
    // The usual case on a later run with nothing stored, as defaultDataLevel_ is set on the first
    // run and not saved. It is no error, so nothing is logged.
    if (text.empty()) return std::nullopt;
    std::string error;
    std::optional<DataListLevel> list = DataListLevel::Parse(text, &error);
    if (!list && !error.empty()) eng::Debug::LogError("ConvertDataLevels: " + source + " is not a level list: " + error);
    return list;
}

// Describes the first entry that does not fit, or returns an empty string when all do. Thumbnails
// share the template's index, so `res` is held against both lists. In a list of three entries,
// slot 3 gives "the catalogue has slots 0..2".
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

// Takes the first usable list in this order: the one served in `data`, the stored one or first-run
// text, the built-in one. From it come `levels` and the tiles' thumbnails. It does not touch locks
// or frames; SetDataLevels does that.
void MenuManager::ConvertDataLevels(std::string data) {
    // Called by the remote configuration before the menu first shows.
    BuildFromCatalogue();
    // Must follow BuildFromCatalogue, which fills the default list. TakeFirstRun gives true just
    // once, so text taken too early would lack the catalogue's levels with no second chance.
    if (LevelProgress::TakeFirstRun()) defaultDataLevel_ = dataListLevelDefault.ToText();

    std::optional<DataListLevel> list;
    if (!data.empty()) {
        std::string error;
        list = DataListLevel::Parse(data, &error);
        // A list naming templates, thumbnails or slots the catalogue does not
        // have is as unusable as one that does not parse: it is never stored.
        if (list && list->HasValue()) error = OutOfRange(*list);
        // `error` holds either Parse's message or OutOfRange's by now, so one test drops the list
        // for both kinds of fault.
        if (!error.empty()) list.reset();
        if (list && list->HasValue()) {
            LevelProgress::StoreDataLevels(data);  // verbatim: the next run reads it back as served
        } else {
            // Empty, "null" or unparsable: never replaces what is stored.
            if (!list && !error.empty()) eng::Debug::LogError("ConvertDataLevels: the served level list is not usable: " + error);
            // A list that parsed but has no value is dropped without an error, so that the stored
            // one is tried next.
            list.reset();
        }
    }
    if (!list || !list->HasValue()) {
        list = ParseStoredList();
        if (list && list->HasValue()) {
            // The list fitted when it was stored, but the catalogue may have shrunk since: a list
            // naming template 11 is no use once there are 10 templates.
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
    // Sized by the number of entries but filled by slot, so the order of entries does not matter.
    // An entry with template 4 and slot 0 puts template 4 behind level 1.
    levels.assign(entries.size(), nullptr);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int res = entries[i].indexLevelInResources;
        const int slot = entries[i].currentIndexLevel;
        const std::string at = eng::Format("ConvertDataLevels: entry {0} (template {1}, slot {2}): ", i, res, slot);
        // The built-in list has not been through OutOfRange, so each index is checked again before
        // use. A fault ends the loop: entries before it stay placed, and slots not yet filled stay
        // null.
        if (res < 0 || res >= static_cast<int>(levelTemplates.size())) {
            eng::Debug::LogError(at + eng::Format("there are {0} level templates", levelTemplates.size()));
            return;
        }
        if (slot < 0 || slot >= static_cast<int>(levels.size())) {
            eng::Debug::LogError(at + eng::Format("the catalogue has slots 0..{0}", static_cast<int>(levels.size()) - 1));
            return;
        }
        // Stored before the button and thumbnail are checked, so a fault in those leaves this
        // level in the table. A template that failed to load is stored as null, and OpenLevel logs
        // an error when its number is asked for.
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

// Brings the tiles in line with the stored progress. Besides OnEnable, the runner calls it after
// raising the unlocked level, so the tiles are right before it opens one.
void MenuManager::SetDataLevels() {
    // Read again on each call, because ConvertDataLevels may have put other thumbnails on the
    // tiles since the last one.
    initialSpriteButtons_.clear();
    for (const auto& b : levelButtons) {
        const eng::Image* thumb = b ? ThumbnailOf(*b) : nullptr;
        initialSpriteButtons_.push_back(thumb ? thumb->sprite() : nullptr);
    }
    if (uiGamePlay) uiGamePlay->SetActive(false);
    // Creates the value as 1 when there is none, so on a fresh install the first tile is open.
    // OpenLevel only reads it, and relies on this having run.
    levelActived_ = LevelProgress::EnsureLevelActived();
    if (tmpLevelActived) tmpLevelActived->setText(eng::Format("{0}/{1}", levelActived_, levelCount()));

    for (std::size_t j = 0; j < levelButtons.size(); ++j) {
        eng::Button* b = levelButtons[j].get();
        if (!b) continue;
        eng::Transform& t = b->transform();
        eng::Image* frame = b->GetComponent<eng::Image>();
        // j counts from 0: with 3 levels unlocked, tiles 0, 1 and 2 are open and tile 3 is the
        // first locked one.
        const bool unlocked = static_cast<int>(j) < levelActived_;
        if (unlocked) {
            if (eng::Image* thumb = ThumbnailOf(*b)) thumb->setSprite(initialSpriteButtons_[j]);
            if (frame && j < initialFrameButtons_.size() && initialFrameButtons_[j]) frame->setSprite(initialFrameButtons_[j]);
        } else if (frame) {
            frame->setSprite(spriteDeactived);
        }
        // The thumbnail and the number sit on child objects, so a locked tile shows just its
        // padlock frame. The button itself stays active; OpenLevel does its own check of the lock.
        for (int c = 0; c < t.childCount(); ++c) t.GetChild(c)->gameObject().SetActive(unlocked);
    }
}

// Puts a copy of a level template under the play area and makes it GameManager's current level.
// OpenLevel passes keepScale true to keep the template's scale; random levels pass false and get
// scale 1, and their canvas is not given renderCamera.
eng::GameObject* MenuManager::PlaceCopy(const eng::GameObject& original, bool keepScale) {
    eng::World& world = gameObject().world();
    eng::GameObject* copy = world.Instantiate(original, transform().position(), eng::Quat::identity());
    // Replaces the reference without destroying an earlier copy; ReloadRandomLevel removes the old
    // level before it gets here.
    if (GameManager* gm = GameManager::Singleton) gm->currentLevelObject = copy;
    if (keepScale) {
        if (auto* canvas = copy->GetComponentInChildren<eng::Canvas>(true)) canvas->worldCamera = renderCamera;
        // Read before the copy changes parent and written back afterwards, so the level keeps its
        // template's scale even if SetParent adjusts it.
        const eng::Vec3 scale = copy->transform().localScale();
        copy->transform().SetParent(scalerTransform.get(), true);
        copy->transform().setLocalScale(scale);
    } else {
        copy->transform().SetParent(scalerTransform.get(), true);
        copy->transform().setLocalScale({1, 1, 1});
    }
    // Templates are kept inactive, and so is the copy until here. Activating it last means it
    // first shows with its parent and scale already set.
    copy->SetActive(true);
    return copy;
}

// An unlocked level in the table is opened, an unlocked number without a template logs an error,
// and a locked one opens nothing. The music stops and the interstitial is requested in all of
// these cases.
void MenuManager::OpenLevel(int n) {
    if (AudioManager* audio = AudioManager::Singleton) {
        if (audio->musicSource) audio->musicSource->Stop();
        audio->pauseMusic = true;
    }
    if (GameManager* gm = GameManager::Singleton) gm->typeEvent = "";
    // Read again because a win may have raised it since the tiles were last set. The fallback is
    // 0, so with nothing stored even level 1 counts as locked.
    levelActived_ = LevelProgress::LevelActived("", 0);

    if (levelActived_ >= n) {
        const eng::GameObject* level =
            n >= 1 && n <= levelCount() ? levels[static_cast<std::size_t>(n - 1)].get() : nullptr;
        // Nothing has been hidden yet, so after this error the player still has the menu in front
        // of them.
        if (!level) {
            eng::Debug::LogError(eng::Format("OpenLevel: level {0} is not in the catalogue", n));
        } else {
            if (SceneController* scenes = SceneController::Singleton) scenes->UnLoadScene("MenuScene");
            ReportLevel(n + 1, GameManager::TypeStatus::Start);
            if (uiGamePlay) uiGamePlay->SetActive(true);
            // PlaceCopy still uses this object's transform and world although it is inactive from
            // here on.
            gameObject().SetActive(false);
            if (uiMenuLevels) uiMenuLevels->SetActive(false);
            PlaceCopy(*level, true);
            currentLevel_ = n;
            // Written once the copy is placed, so a level that cannot be opened leaves the last
            // opened number as it was.
            LevelProgress::StoreOpenedLevel(n);
        }
    }
    // With 20 levels, all unlocked, n = 21 fails the lock test above and gets a random level here.
    // With 19 unlocked, 21 opens nothing.
    if (n > levelCount() && levelActived_ == levelCount()) OpenRandomLevel();
    screens::RequestInterstitial(AdsManager::PositionAds::uimenu_thumail);
}

// Draws a slot and keeps it in randomIndexLevel_, so ReloadRandomLevel can replay the same level
// instead of drawing a new one. The empty catalogue is turned away before the menu is hidden.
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

// Shared by the first opening and the replay. The index is checked again because a replay uses one
// drawn earlier, and ConvertDataLevels may have resized the table since.
void MenuManager::OpenRandomCopy() {
    const int count = levelCount();
    const eng::GameObject* level =
        randomIndexLevel_ >= 0 && randomIndexLevel_ < count ? levels[static_cast<std::size_t>(randomIndexLevel_)].get() : nullptr;
    if (!level) {
        eng::Debug::LogError(eng::Format("OpenRandomLevel: slot {0} of the catalogue is empty", randomIndexLevel_));
        return;
    }
    PlaceCopy(*level, false);
    LevelProgress::StoreRandomLevel(count);
}

// A number above the level count stands for a random replay: with 20 levels, 21 goes to
// ReloadRandomLevel and 7 to OpenLevel(7). An unlocked level opened that way also reports a Start
// after this Replay.
void MenuManager::ReloadLevel(int n) {
    ReportLevel(n + 1, GameManager::TypeStatus::Replay);
    if (n > levelCount()) ReloadRandomLevel();
    else OpenLevel(n);
}

void MenuManager::ReloadRandomLevel() {
    gameObject().SetActive(false);
    if (uiGamePlay) uiGamePlay->SetActive(true);
    if (GameManager* gm = GameManager::Singleton) {
        // A win sequence started by a skip runs on the manager, not on the level, so destroying
        // the level would not end it.
        gm->CancelPendingWin();
        gm->DestroyCurrentLevel();
    }
    OpenRandomCopy();
}

void MenuManager::OpenSettingUI() {
    if (uiSetting) uiSetting->SetActive(true);
    screens::RequestInterstitial(AdsManager::PositionAds::uimenu_setting);
}

// Runs once, for whichever of ConvertDataLevels, Awake or the runner calls first. It loads one
// template and thumbnail per main level, then makes the pages, the tiles and the page dots.
// Templates come first, so the level data is there even when the tile or page objects are missing.
void MenuManager::BuildFromCatalogue() {
    if (catalogue.empty() || builtFromCatalogue_) return;
    // Set before loading, so a catalogue that fails is not tried again and its errors are logged
    // once.
    builtFromCatalogue_ = true;
    const auto fault = [this](const std::string& what) { eng::Debug::LogError("Level menu: " + what); };

    std::vector<std::string> errors;
    const std::optional<LevelCatalogue> cat = LevelCatalogue::Load(catalogue, errors);
    for (const std::string& e : errors) fault(e);
    if (!cat) {
        fault("the catalogue '" + catalogue + "' is not usable: the menu has no levels");
        return;
    }

    // One template, thumbnail and identity list entry per level. A level that
    // does not load keeps its place (null template: its tile opens nothing).
    eng::World& world = gameObject().world();
    levelTemplates.clear();
    spriteThumnailLevel.clear();
    dataListLevelDefault.dataLevels.clear();
    for (std::size_t i = 0; i < cat->main.size(); ++i) {
        const std::string& name = cat->main[i];
        const std::string at = eng::Format("{0}: main[{1}] '{2}': ", catalogue, i, name);
        eng::GameObject* tmpl = nullptr;
        std::shared_ptr<eng::Sprite> thumb;
        // Load has already reported a bad name, including the empty one that stands for an entry
        // of the wrong type. Such a level goes on with a null template and thumbnail.
        if (LevelCatalogue::ValidName(name)) {
            std::string error;
            tmpl = eng::TemplateCache::Get(world, LevelCatalogue::TemplatePath(name), error);
            if (!tmpl) fault(at + "template does not load: " + error);
            else if (tmpl->name != name) {
                // The runner finds a level's solution by its copy's name.
                fault(at + "the root object of " + LevelCatalogue::TemplatePath(name) + " is '" + tmpl->name +
                      "': it must be named after its folder");
                tmpl = nullptr;
            }
            error.clear();
            thumb = eng::Assets::Load<eng::Sprite>(LevelCatalogue::ThumbnailPath(name), error);
            if (!thumb) fault(at + "no thumbnail: " + error);
        }
        levelTemplates.emplace_back(tmpl);
        spriteThumnailLevel.push_back(std::move(thumb));
        const int index = static_cast<int>(i);
        dataListLevelDefault.dataLevels.push_back({index, index});
    }

    // Pages and tiles.
    levelButtons.clear();
    // The templates and default list stay filled on this return, but without buttons
    // ConvertDataLevels stops at the first entry it tries to place.
    if (!levelTile || !levelPage) {
        fault("the menu has no tile template or first page: no tiles made");
        return;
    }
    eng::RectTransform* tileRect = RectOf(*levelTile);
    eng::RectTransform* strip = dynamic_cast<eng::RectTransform*>(levelPage->parent());
    if (!tileRect || !strip) {
        fault("the tile template and the first page must be UI objects, the page inside the strip");
        return;
    }
    const int perPage = std::max(1, tileColumns) * std::max(1, tileRows);
    const int count = static_cast<int>(cat->main.size());
    // Rounds up: with 4 columns and 3 rows a page holds 12, so 24 levels take 2 pages and 25 take
    // (25 + 11) / 12 = 3. An empty catalogue still gets one page.
    const int pages = std::max(1, (count + perPage - 1) / perPage);
    // Pages are laid out against pageStep: with a pageStep.x of -800, page 2 lies 800 to the right
    // of page 1. Without a swipe controller the first page's width is the distance.
    const eng::Vec2 pageStep = pageSwipe ? eng::Vec2{-pageSwipe->pageStep.x, -pageSwipe->pageStep.y}
                                         : eng::Vec2{levelPage->sizeDelta().x, 0};
    std::vector<eng::RectTransform*> pageRects{levelPage.get()};
    // The first page is the scene's own object. Its copies are made before any tile is placed,
    // since later they would bring the first page's tiles along.
    for (int p = 1; p < pages; ++p) {
        eng::GameObject* page = world.Instantiate(levelPage->gameObject(), std::nullopt, std::nullopt, strip);
        page->name = eng::Format("Page{0}", p + 1);
        auto* rect = RectOf(page->transform());
        const eng::Vec2 first = levelPage->anchoredPosition();
        rect->setAnchoredPosition({first.x + pageStep.x * float(p), first.y + pageStep.y * float(p)});
        pageRects.push_back(rect);
    }
    const eng::Vec2 cell0 = tileRect->anchoredPosition();
    for (int j = 0; j < count; ++j) {
        // With 4 columns and 3 rows, j = 17 is on the second page (17 / 12 = 1) at place 5, which
        // is column 1, row 1. Rows go down from the tile template's own position, so y is
        // subtracted.
        const int onPage = j % perPage;
        eng::GameObject* tile =
            world.Instantiate(levelTile->gameObject(), std::nullopt, std::nullopt, pageRects[std::size_t(j / perPage)]);
        tile->name = eng::Format("Level{0}", j + 1);
        RectOf(tile->transform())
            ->setAnchoredPosition({cell0.x + tileSpacing.x * float(onPage % tileColumns),
                                   cell0.y - tileSpacing.y * float(onPage / tileColumns)});
        auto* button = tile->GetComponent<eng::Button>();
        // Calls are picked by method and argument kind, so other calls on the tile's button keep
        // what the template gave them.
        for (eng::PersistentCall& call : button->onClick.persistentCalls)
            if (call.method == "OpenLevel" && call.argument == eng::CallArgument::Int) call.intArgument = j + 1;
        // The number label: the first text among the tile's children.
        if (auto* label = tile->GetComponentInChildren<eng::UIText>(true)) label->setText(std::to_string(j + 1));
        tile->SetActive(true);
        // Added in level order, so levelButtons[j] opens level j + 1, as the slots in
        // ConvertDataLevels expect.
        levelButtons.emplace_back(button);
    }

    for (const auto& arrow : pageArrows)
        if (arrow) arrow->SetActive(pages > 1);

    // One page dot per page, centred; the marker starts on the first.
    if (!pageSwipe) return;
    // Set before the dots are looked at, so the swipe knows the number of pages even when the
    // scene has no dot.
    pageSwipe->maxPage = pages;
    if (pageSwipe->barImages.empty() || !pageSwipe->barImages[0]) return;
    eng::Image* dot = pageSwipe->barImages[0].get();
    // Keeps just the scene's dot, so that the copy for page p + 1 lands at index p.
    pageSwipe->barImages.resize(1);
    for (int p = 1; p < pages; ++p) {
        eng::GameObject* copy = world.Instantiate(dot->gameObject(), std::nullopt, std::nullopt, dot->transform().parent());
        copy->name = eng::Format("Dot{0}", p + 1);
        pageSwipe->barImages.emplace_back(copy->GetComponent<eng::Image>());
    }
    const float y = RectOf(*dot)->anchoredPosition().y;
    // Offsets run evenly around 0: with a dotSpacing of 30, three pages give -30, 0 and 30, and
    // two give -15 and 15. The height stays that of the scene's dot.
    for (int p = 0; p < pages; ++p)
        RectOf(*pageSwipe->barImages[std::size_t(p)])->setAnchoredPosition({(float(p) - float(pages - 1) / 2) * dotSpacing, y});
    // Has to follow the loop, which moves the first dot; before it the marker would get the dot's
    // old place.
    if (pageSwipe->barOpen) pageSwipe->barOpen->setAnchoredPosition(RectOf(*dot)->anchoredPosition());
}

}  // namespace pp
