/*
 * Reads and writes the player's progress in the preferences and holds no state of its own. The
 * Ensure calls create a missing value as 1, while the plain reads take a fallback and write
 * nothing, so the call that comes first decides whether a key exists afterwards. StoreOpenedLevel
 * depends on that.
 */
#include "game/flow/LevelProgress.h"

#include "engine/platform/Prefs.h"

namespace pp {

namespace {

int Ensure(const std::string& key) {
    if (!eng::Prefs::HasKey(key)) eng::Prefs::SetInt(key, 1);
    return eng::Prefs::GetInt(key);
}

}  // namespace

int LevelProgress::EnsureLevelActived(const std::string& typeEvent) { return Ensure(LevelActivedKey(typeEvent)); }

int LevelProgress::LevelActived(const std::string& typeEvent, int fallback) {
    return eng::Prefs::GetInt(LevelActivedKey(typeEvent), fallback);
}

std::optional<int> LevelProgress::UnlockNext(const std::string& typeEvent, int bound) {
    const std::string key = LevelActivedKey(typeEvent);
    // A missing key counts as 0, so an unlock with nothing stored gives 1, not 2.
    const int unlocked = eng::Prefs::GetInt(key, 0);
    if (unlocked >= bound) return std::nullopt;
    eng::Prefs::SetInt(key, unlocked + 1);
    return unlocked + 1;
}

int LevelProgress::UnlockUpTo(const std::string& typeEvent, int n) {
    const std::string key = LevelActivedKey(typeEvent);
    const int unlocked = eng::Prefs::GetInt(key, 0);
    if (unlocked < n) eng::Prefs::SetInt(key, n);
    return unlocked;
}

int LevelProgress::EnsureCurrentLevel(const std::string& typeEvent) { return Ensure(CurrentLevelKey(typeEvent)); }

int LevelProgress::CurrentLevel(const std::string& typeEvent, int fallback) {
    return eng::Prefs::GetInt(CurrentLevelKey(typeEvent), fallback);
}

void LevelProgress::StoreOpenedLevel(int n) {
    // HasKey is asked before SetInt creates the key: opening level 5 twice on a fresh install
    // stores 1, then 5.
    eng::Prefs::SetInt(kCurrentLevel, eng::Prefs::HasKey(kCurrentLevel) ? n : 1);
}

// With 20 levels this stores 21, and MenuManager::ReloadLevel takes a number above the level count
// as a random replay.
void LevelProgress::StoreRandomLevel(int count) { eng::Prefs::SetInt(kCurrentLevel, count + 1); }

bool LevelProgress::TakeFirstRun() {
    if (eng::Prefs::HasKey(kIsTheFirst)) return false;
    eng::Prefs::SetInt(kIsTheFirst, 1);
    return true;
}

bool LevelProgress::HasDataLevels() { return eng::Prefs::HasKey(kDataLevels); }

std::string LevelProgress::DataLevels() { return eng::Prefs::GetString(kDataLevels); }

void LevelProgress::StoreDataLevels(const std::string& text) { eng::Prefs::SetString(kDataLevels, text); }

bool LevelProgress::EventMenuUnlocked(const std::string& eventName) {
    const std::string key = EventActiveKey(eventName);
    // A stored 0 counts as locked, the same as no key.
    return eng::Prefs::HasKey(key) && eng::Prefs::GetInt(key) != 0;
}

void LevelProgress::StoreEventMenuUnlocked(const std::string& eventName) { eng::Prefs::SetInt(EventActiveKey(eventName), 1); }

}  // namespace pp
