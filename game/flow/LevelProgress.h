// The player's level progress in the preferences: every key's spelling and
// rule in one place. A main level's keys are bare ("LevelActived"); an
// event's carry the event's name in front ("HalloweenLevelActived").
//
//   <event>LevelActived   levels unlocked, 1..count; created as 1
//   <event>CurrentLevel   the level last opened (count + 1: a random replay
//                         after the last level); created as 1
//   IsTheFirst            set once the first-run level list has been taken
//   default_data_levels   the last usable level list served remotely, verbatim
//   Active<event>         1 once the event's menu was unlocked by a rewarded video
#pragma once

#include <optional>
#include <string>

namespace pp {

class LevelProgress {
public:
    static constexpr const char* kLevelActived = "LevelActived";
    static constexpr const char* kCurrentLevel = "CurrentLevel";
    static constexpr const char* kIsTheFirst = "IsTheFirst";
    static constexpr const char* kDataLevels = "default_data_levels";
    static constexpr const char* kEventActive = "Active";

    // typeEvent "" for the main catalogue.
    static std::string LevelActivedKey(const std::string& typeEvent = {}) { return typeEvent + kLevelActived; }
    static std::string CurrentLevelKey(const std::string& typeEvent = {}) { return typeEvent + kCurrentLevel; }

    // Levels unlocked, stored as 1 first when there is no value yet.
    static int EnsureLevelActived(const std::string& typeEvent = {});
    // Levels unlocked, `fallback` when nothing is stored (nothing is written).
    static int LevelActived(const std::string& typeEvent, int fallback);
    // One more level unlocked, unless `bound` (the catalogue's level count) is
    // reached: the new count, or nullopt when nothing changed.
    static std::optional<int> UnlockNext(const std::string& typeEvent, int bound);
    // Raises the unlocked level to n when it is lower (never lowers it);
    // returns the value before.
    static int UnlockUpTo(const std::string& typeEvent, int n);

    // The level last opened, stored as 1 first when there is no value yet.
    static int EnsureCurrentLevel(const std::string& typeEvent = {});
    // The level last opened, `fallback` when nothing is stored.
    static int CurrentLevel(const std::string& typeEvent, int fallback);
    // Main level n opened from the menu. A fresh install (no value yet)
    // stores 1 whatever level was opened.
    static void StoreOpenedLevel(int n);
    // A random replay after the last of `count` levels: stored as count + 1.
    static void StoreRandomLevel(int count);

    // True once, on the first run: marks it taken ("IsTheFirst" = 1).
    static bool TakeFirstRun();
    // The stored remote level list ("default_data_levels").
    static bool HasDataLevels();
    static std::string DataLevels();
    static void StoreDataLevels(const std::string& text);

    // An event's menu, unlocked for good by one rewarded video ("Active" + name).
    static std::string EventActiveKey(const std::string& eventName) { return kEventActive + eventName; }
    static bool EventMenuUnlocked(const std::string& eventName);
    static void StoreEventMenuUnlocked(const std::string& eventName);
};

}  // namespace pp
