// Remote configuration in the game: both components through every dependency
// and fetch outcome (the log lines and the hand-offs in one timeline), the
// preference mirrors, the defaults they register, the served integers, and
// the scene rules.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/Validator.h"
#include "game/ads/RemoteConfig.h"
#include "game/ads/RemoteConfigController.h"
#include "game/ads/AdsManager.h"
#include "game/ads/RemoteConfigHandOffs.h"
#include "game/ads/RemoteRead.h"
#include "game/flow/MenuEventManager.h"
#include "game/flow/MenuManager.h"
#include "services/Services.h"
#include "game/ads/RemoteConfigFake.h"

namespace pp {
namespace {

using svc::DependencyStatus;
using svc::FetchInfo;
using svc::TaskOutcome;
using Status = FetchInfo::LastFetchStatus;
using Reason = FetchInfo::FetchFailureReason;
using Lines = std::vector<std::string>;

// Drives the two components against a fake backend that queues each dependency check, fetch and
// activation until the test answers it, so every step between them can be observed. A test stores
// preferences and served values first, then calls Build, AnswerDependencies, CompleteFetches and
// CompleteActivations in that order, since each step lets the components ask for the next one. The
// helpers run a frame after answering, so reactions have happened before the test looks. Hand-offs
// are replaced by log lines, which puts them into the same captured sequence as the components'
// own messages and makes their relative order comparable.
constexpr double kFrame = 1.0 / 60.0;
// The log lines must show this as "3/3/2024 7:30:01 AM": no leading zero on month, day or hour,
// but two digits for the seconds.
const eng::LocalDateTime kFetchTime{2024, 3, 3, 7, 30, 1};
const eng::LocalDateTime kThrottledEnd{2024, 3, 3, 8, 30, 0};

// Both times are filled in for every status, so only the status and the reason can decide which
// log line a component writes. The reason stays Invalid for the success and pending cases, which
// have no failure to explain.
FetchInfo Info(Status s, Reason r = Reason::Invalid) {
    FetchInfo i;
    i.lastFetchStatus = s;
    i.lastFetchFailureReason = r;
    i.fetchTime = kFetchTime;
    i.throttledEndTime = kThrottledEnd;
    return i;
}

class RemoteConfigTest : public ::testing::Test {
protected:
    // Preferences and the backend are in place before the world exists, because components added
    // by Build read both. Each run starts with empty in-memory preferences.
    void SetUp() override {
        wasHeadless_ = eng::Application::isHeadless;
        eng::Application::isHeadless = true;
        eng::PrefsStore::OpenInMemory();
        // The test keeps its own share of the fake, so it can fill the served values and answer
        // the queued callbacks that the components leave there.
        rc_ = std::make_shared<testing::FakeRemoteConfig>();
        svc::Backends b;
        b.remoteConfig = rc_;
        svc::Services::Install(b);
        world_ = std::make_unique<eng::World>();
        // Every hand-off becomes a "» ..." line between the components' own log lines.
        RemoteConfigHandOffs rec;
        // The receiver is logged by its object's name, so an expected line such as
        // "ConvertDataLevels(MenuObject, ...)" also proves which object was handed the list.
        rec.convertDataLevels = [](LevelListReceiver& m, const std::string& levels) {
            eng::Debug::Log("» ConvertDataLevels(" + m.gameObject().name + ", '" + levels + "')");
        };
        rec.setIconAd = [](AdIconReceiver& m) { eng::Debug::Log("» SetIconAd(" + m.gameObject().name + ")"); };
        rec.startAdStack = [](const std::string& net, const std::string& cfg, int adjust) {
            eng::Debug::Log("» StartAdStack('" + net + "', '" + cfg + "', " + std::to_string(adjust) + ")");
        };
        rec.initNativeData = [] { eng::Debug::Log("» InitNativeData()"); };
        rec.initNativeFull = [](const std::string& cfg) { eng::Debug::Log("» InitNativeFull('" + cfg + "')"); };
        handOffs_.emplace(std::move(rec));
    }
    void TearDown() override {
        // The world goes first, while the hand-offs and services are still installed, so
        // components are destroyed with everything they might call in place. The two checks then
        // prove that destruction cleared the static instances; one left behind would leak into the
        // next case.
        world_.reset();
        EXPECT_EQ(RemoteConfig::instance, nullptr);
        EXPECT_EQ(RemoteConfigController::instance, nullptr);
        handOffs_.reset();
        svc::Services::Reset();
        eng::PrefsStore::OpenInMemory();
        // The headless flag is process-wide, so the value found in SetUp is put back for tests
        // that run later.
        eng::Application::isHeadless = wasHeadless_;
    }

    // A clean run for the next case of a table.
    void Fresh() {
        // Clearing the log comes last so that lines written while tearing down and setting up
        // don't count for the next case. The component pointers refer to destroyed objects until
        // Build assigns them again.
        TearDown();
        SetUp();
        log_.Clear();
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) world_->Tick(kFrame);
    }

    // The "Ads" object with the components asked for, the catalogue and two
    // event menus (asleep: only their entry points are called); started.
    void Build(bool withRemoteConfig, bool withController) {
        auto* menus = world_->CreateGameObject("MenuObject");
        // Deactivated before the component is added, so the menu doesn't wake and add lines of its
        // own to the timeline.
        menus->SetActive(false);
        menuManager_ = menus->AddComponent<MenuManager>();
        auto* eventA = world_->CreateGameObject("EventA");
        auto* eventB = world_->CreateGameObject("EventB");
        eventA->SetActive(false);
        eventB->SetActive(false);
        auto* a = eventA->AddComponent<MenuEventManager>();
        auto* b = eventB->AddComponent<MenuEventManager>();

        ads_ = world_->CreateGameObject("Ads");
        // The object sleeps while its components are added and their fields assigned; waking it
        // earlier would run them without a catalogue.
        ads_->SetActive(false);
        if (withRemoteConfig) {
            // RemoteConfig is added before the controller, and tests with both rely on that order:
            // its defaults table is expected at index 0 and the controller's at index 1.
            remote_ = ads_->AddComponent<RemoteConfig>();
            remote_->menuManager = menuManager_;
        }
        if (withController) {
            controller_ = ads_->AddComponent<RemoteConfigController>();
            controller_->menuManager = menuManager_;
            controller_->menuEventManagers = {a, b};
            // A non-empty list set in the scene lets a test tell it from a served list
            // ("levels-new") and from a stored one ("levels-old").
            controller_->dataLevels = "scene-levels";
            controller_->OnFetchDone = [] { eng::Debug::Log("» OnFetchDone()"); };
        }
        ads_->SetActive(true);
        Frames();  // Start: the dependency checks are asked for
    }

    void AnswerDependencies(DependencyStatus s) {
        // The checks stay in the list after being answered, so a second call on the same fake
        // would answer them again. Tests call this once after each Build.
        for (auto& done : rc_->dependencyChecks) done(s);
        Frames();
    }
    void CompleteFetches(TaskOutcome outcome, const FetchInfo& info) {
        // The info is set before the callbacks run, because a component may read it from within
        // its completion.
        rc_->info = info;
        for (auto& done : rc_->fetches) done(outcome);
        Frames();
    }
    void CompleteActivations() {
        // The list is moved out before the callbacks run, so an activation requested by one of
        // them can't disturb the loop and waits for the next call instead. With nothing pending
        // this only runs a frame, which is why the failure cases can call it too.
        auto pending = std::move(rc_->activations);
        rc_->activations.clear();
        for (auto& done : pending) done(true);
        Frames();
    }

    // The captured lines, errors marked "E ".
    Lines Timeline() const {
        Lines out;
        // Only errors get the prefix; a line of any other level appears as plain text, so these
        // comparisons don't tell the other levels apart.
        for (const auto& l : log_.lines()) out.push_back((l.level == eng::LogLevel::Error ? "E " : "") + l.text);
        return out;
    }

    // Declared first, so it is destroyed last and captures from before SetUp until after the world
    // is gone.
    eng::LogCapture log_;
    std::shared_ptr<testing::FakeRemoteConfig> rc_;
    std::unique_ptr<eng::World> world_;
    // Optional, because the replacement has to begin in SetUp and end in TearDown, and Fresh
    // repeats both within one test.
    std::optional<ScopedRemoteConfigHandOffs> handOffs_;
    // The world owns what these four pointers refer to; they're valid only between Build and the
    // destruction of the object or the world.
    MenuManager* menuManager_ = nullptr;
    eng::GameObject* ads_ = nullptr;
    RemoteConfig* remote_ = nullptr;
    RemoteConfigController* controller_ = nullptr;
    bool wasHeadless_ = false;
};

// --- RemoteConfig through every outcome ----------------------------------------

struct OutcomeCase {
    const char* name;
    DependencyStatus dependencies;
    std::optional<TaskOutcome> fetch;  // nullopt: the fetch never completes
    // Answered together with the outcome above. The two are independent: a task can be Completed
    // while its info still says Pending.
    FetchInfo info;
    Lines afterConfigured;  // what follows "RemoteConfig configured and ready!"
    // Decides both the expected isDataFetched flag and whether the preferences should hold new or
    // old values afterwards.
    bool fetched;
};

// Stored from an earlier run: the values a failed fetch starts the ad stack on.
void StoreEarlierRun() {
    eng::Prefs::SetInt("isShowOpenAds", 1);
    eng::Prefs::SetInt("enableAdjust", 1);
    eng::Prefs::SetString("dataNetwork", "net-old");
    eng::Prefs::SetString("ads_config", "cfg-old");
    eng::Prefs::SetString("ads_config_native_full", "full-old");
    // The preference key starts with a capital D, while the served key is "dataLevels". The two
    // spellings are different keys, and later checks depend on that.
    eng::Prefs::SetString("DataLevels", "levels-old");
}

void ServeNewValues(testing::FakeRemoteConfig& rc) {
    // The switches isShowOpenAds and isMREC are served as 0 against a loaded 1, and each text
    // differs from its stored one, so a value that wasn't taken over shows up. Only enableAdjust
    // is 1 on both sides.
    rc.served = {{"isShowOpenAds", "0"},     {"isMREC", "0"},        {"enableAdjust", "1"},
                 {"dataNetwork", "net-new"}, {"ads_config", "cfg-new"}, {"ads_config_native_full", "full-new"},
                 {"dataLevels", "levels-new"}};
}

// The task outcome selects the first line after the configured message, and the fetch info selects
// the next message. A faulted or cancelled fetch starts the ad stack on stored values before the
// reason is logged and hands on the level list last; a success hands on the list first and starts
// the stack afterwards. A pending status hands on the list but starts no stack.
TEST_F(RemoteConfigTest, RemoteConfigOutcomesLogAndHandOnInOrder) {
    // The final 1 is the stored enableAdjust, which shows that integers come from the preferences
    // as well as texts.
    const Lines startOnStored = {"» StartAdStack('net-old', 'cfg-old', 1)", "» InitNativeData()",
                                 "» InitNativeFull('full-old')"};
    // The first list is taken by value, so appending to it leaves shared lists such as
    // startOnStored unchanged for the other cases.
    const auto with = [](Lines a, const Lines& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const OutcomeCase cases[] = {
        {"success", DependencyStatus::Available, TaskOutcome::Completed, Info(Status::Success),
         {"Fetch completed successfully!", "Remote data loaded and ready (last fetch time 3/3/2024 7:30:01 AM).",
          "» ConvertDataLevels(MenuObject, 'levels-new')", "RemoteConfig Init Complete",
          "» StartAdStack('net-new', 'cfg-new', 1)", "» InitNativeData()", "» InitNativeFull('full-new')"},
         true},
        {"error", DependencyStatus::Available, TaskOutcome::Faulted, Info(Status::Failure, Reason::Error),
         with(with({"Fetch encountered an error."}, startOnStored),
              {"Fetch failed for unknown reason", "» ConvertDataLevels(MenuObject, 'levels-old')"}),
         false},
        {"throttled", DependencyStatus::Available, TaskOutcome::Faulted, Info(Status::Failure, Reason::Throttled),
         with(with({"Fetch encountered an error."}, startOnStored),
              {"Fetch throttled until 3/3/2024 8:30:00 AM", "» ConvertDataLevels(MenuObject, 'levels-old')"}),
         false},
        {"cancelled", DependencyStatus::Available, TaskOutcome::Cancelled, Info(Status::Failure, Reason::Error),
         with(with({"Fetch canceled."}, startOnStored),
              {"Fetch failed for unknown reason", "» ConvertDataLevels(MenuObject, 'levels-old')"}),
         false},
        {"pending", DependencyStatus::Available, TaskOutcome::Completed, Info(Status::Pending),
         {"Fetch completed successfully!", "Latest Fetch call still pending.",
          "» ConvertDataLevels(MenuObject, 'levels-old')"},
         false},
        {"never", DependencyStatus::Available, std::nullopt, Info(Status::Pending), {}, false},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Stored before Build, because the components load the preferences once they run; values
        // stored later would not be in the loaded state the cases expect.
        StoreEarlierRun();
        ServeNewValues(*rc_);
        Build(true, false);
        AnswerDependencies(c.dependencies);
        // For "never" the fetch stays queued, and the expected timeline is the configured line
        // alone: neither the stack nor the level list is handed on while the answer is
        // outstanding.
        if (c.fetch) CompleteFetches(*c.fetch, c.info);
        CompleteActivations();

        EXPECT_EQ(Timeline(), with({"RemoteConfig configured and ready!"}, c.afterConfigured));
        // Exactly one fetch is asked for, with an expiration of zero, so a previously fetched
        // result is never considered fresh enough to reuse.
        EXPECT_EQ(rc_->fetchExpirations, std::vector<double>{0});
        EXPECT_TRUE(remote_->isFirebaseInitialized);
        EXPECT_EQ(remote_->isDataFetched, c.fetched);
        EXPECT_EQ(remote_->dependencyStatus, DependencyStatus::Available);
        // The mirrors change only after a successful fetch.
        EXPECT_EQ(eng::Prefs::GetString("dataNetwork"), c.fetched ? "net-new" : "net-old");
        EXPECT_EQ(eng::Prefs::GetString("DataLevels"), c.fetched ? "levels-new" : "levels-old");
    }
}

// With empty preferences and a failed fetch the stack still starts, on empty texts and 0. The
// switches isMREC and isBannerAdv are 1 because their fallback is 1, and the last check shows that
// loading a fallback doesn't write it to the preferences.
TEST_F(RemoteConfigTest, FirstRunOfflineStartsTheStackOnThePreferenceDefaults) {
    Build(true, false);
    AnswerDependencies(DependencyStatus::Available);
    CompleteFetches(TaskOutcome::Faulted, Info(Status::Failure, Reason::Error));
    EXPECT_EQ(Timeline(), (Lines{"RemoteConfig configured and ready!", "Fetch encountered an error.",
                                 "» StartAdStack('', '', 0)", "» InitNativeData()", "» InitNativeFull('')",
                                 "Fetch failed for unknown reason", "» ConvertDataLevels(MenuObject, '')"}));
    EXPECT_EQ(remote_->isShowOpenAds, 0);
    EXPECT_EQ(remote_->isMREC, 1);
    EXPECT_EQ(remote_->isBannerAdv, 1);
    EXPECT_EQ(remote_->countDayInternet, 0);  // the built-in 2 is replaced by the preference default
    EXPECT_FALSE(remote_->isDataFetched);
    EXPECT_FALSE(eng::Prefs::HasKey("isMREC"));  // nothing mirrored
}

// Each integer key has one fallback: what a reader gets while the component is
// absent (the ad stack's switches), what a first run loads from the empty
// preferences, and what it registers as the service default.
TEST_F(RemoteConfigTest, EveryIntegerKeyHasOneFallbackOnEveryReadPath) {
    // The stack is reached through a static accessor, so it's reset to keep an earlier test's
    // state out of the reads below.
    AdsManager::ResetStack();
    // Runs before Build on purpose: without an instance, Switch can only answer from the key
    // table.
    for (const RemoteKey<RemoteConfig>& k : RemoteConfig::Keys())
        if (k.isInt()) EXPECT_EQ(RemoteConfig::Switch(std::get<int RemoteConfig::*>(k.field)), k.fallback) << k.name;
    EXPECT_EQ(AdsManager::stack().isMREC(), 1);  // the key table's value, as the mediation manager reads it
    EXPECT_EQ(AdsManager::stack().isShowOpenAds(), 0);
    EXPECT_EQ(RemoteConfig::Switch(&RemoteConfig::isBannerAdv), 1);

    Build(true, true);
    AnswerDependencies(DependencyStatus::Available);
    // Asserted rather than expected, because the code below indexes both tables.
    ASSERT_EQ(rc_->defaultsTables.size(), 2u);
    // Generic over the component, because each key table holds pointers to members of its own
    // class. The class is taken from the component argument, so keys and component have to belong
    // together.
    auto check = [&](const auto& keys, const auto& component, const auto& defaults) {
        for (const auto& k : keys) {
            // Text keys must be skipped, since asking for an int member on them with std::get
            // would throw.
            if (!k.isInt()) continue;
            using C = std::remove_cvref_t<decltype(component)>;
            EXPECT_EQ(component.*std::get<int C::*>(k.field), k.fallback) << C::StaticType().name << "." << k.name;
            // Integers are registered as 64-bit values, so the fallback is widened to match the
            // stored kind; a number registered as text would fail here.
            EXPECT_EQ(defaults.at(k.name), svc::DefaultValue{int64_t{k.fallback}}) << k.name;
        }
    };
    check(RemoteConfig::Keys(), *remote_, rc_->defaultsTables[0]);
    check(RemoteConfigController::Keys(), *controller_, rc_->defaultsTables[1]);
    EXPECT_EQ(RemoteConfig::Switch(&RemoteConfig::isMREC), remote_->isMREC);  // the instance wins once there is one
}

TEST_F(RemoteConfigTest, UnavailableDependenciesStopButStillHandTheStoredListToTheCatalogue) {
    StoreEarlierRun();
    Build(true, false);
    AnswerDependencies(DependencyStatus::UnavailableMissing);
    // Extra frames give a late retry or a repeated hand-off the chance to appear before the
    // timeline is compared.
    Frames(3);
    EXPECT_EQ(Timeline(), (Lines{"E Could not resolve all Firebase dependencies: UnavailableMissing",
                                 "» ConvertDataLevels(MenuObject, 'levels-old')"}));
    EXPECT_EQ(remote_->dependencyStatus, DependencyStatus::UnavailableMissing);
    EXPECT_FALSE(remote_->isFirebaseInitialized);
    // No defaults and no fetch: both steps wait for the dependencies to be available.
    EXPECT_TRUE(rc_->defaultsTables.empty());
    EXPECT_TRUE(rc_->fetches.empty());
    EXPECT_EQ(remote_->isShowOpenAds, 1);  // the mirrors are loaded for the readers of the switches
}

TEST_F(RemoteConfigTest, ValuesAreTakenOverOnlyOnceTheActivationIsDone) {
    ServeNewValues(*rc_);
    Build(true, false);
    AnswerDependencies(DependencyStatus::Available);
    CompleteFetches(TaskOutcome::Completed, Info(Status::Success));
    // The fetch has succeeded but its activation is still queued, so this is the window in which
    // the old values must remain in force.
    ASSERT_EQ(rc_->activations.size(), 1u);
    EXPECT_FALSE(remote_->isDataFetched);
    EXPECT_EQ(remote_->dataNetwork, "");
    EXPECT_FALSE(log_.Contains("StartAdStack"));
    CompleteActivations();
    EXPECT_TRUE(remote_->isDataFetched);
    EXPECT_EQ(remote_->dataNetwork, "net-new");
    // The fallback of 1 has been replaced, so a served 0 counts as a value and isn't mistaken for
    // an absent one.
    EXPECT_EQ(remote_->isMREC, 0);
}

TEST_F(RemoteConfigTest, SavingMirrorsEveryKeyButAnEmptyLevelList) {
    StoreEarlierRun();
    eng::Prefs::SetString("ads_config_native", "native-old");
    // Each value probes one rule: "1.9" becomes 1, "-0.5" becomes 0, "abc" keeps the loaded 1 with
    // an error, and an empty text is accepted for ads_config but not mirrored for the level list.
    rc_->served = {{"isShowOpenAds", "1.9"}, {"isMREC", "abc"},  {"lav", "-0.5"},           {"countDayInternet", "4"},
                   {"enableAdjust", "0"},    {"isBannerAdv", "0"}, {"ads_config_native", "n"}, {"ads_config_native_full", "f"},
                   {"dataNetwork", "net"},   {"ads_config", ""},    {"dataBannerAdv", "b"},     {"dataLevels", ""}};
    Build(true, false);
    AnswerDependencies(DependencyStatus::Available);
    CompleteFetches(TaskOutcome::Completed, Info(Status::Success));
    CompleteActivations();

    EXPECT_TRUE(log_.ContainsError("Remote value 'isMREC' is not a number: 'abc'; keeping 1"));
    EXPECT_TRUE(log_.Contains("» ConvertDataLevels(MenuObject, '')"));  // called with the empty list all the same
    // The isMREC entry is 1 because the kept value is mirrored too, although the served text was
    // unusable.
    const std::pair<const char*, int> ints[] = {{"isShowOpenAds", 1}, {"isMREC", 1},      {"lav", 0},
                                                {"countDayInternet", 4}, {"enableAdjust", 0}, {"isBannerAdv", 0}};
    // The fallback of -99 tells a missing key from a stored 0, which matters for lav, enableAdjust
    // and isBannerAdv.
    for (const auto& [key, want] : ints) EXPECT_EQ(eng::Prefs::GetInt(key, -99), want) << key;
    const std::pair<const char*, const char*> texts[] = {
        {"ads_config_native", "n"}, {"ads_config_native_full", "f"}, {"dataNetwork", "net"},
        {"ads_config", ""},  // an empty served text overwrites the mirror
        {"dataBannerAdv", "b"}, {"DataLevels", "levels-old"}};
    for (const auto& [key, want] : texts) EXPECT_EQ(eng::Prefs::GetString(key, "<absent>"), want) << key;
    // The level list must only ever be stored under the capitalised key, so the served spelling
    // has to stay absent.
    EXPECT_FALSE(eng::Prefs::HasKey("dataLevels"));
    EXPECT_EQ(remote_->isShowOpenAds, 1);
    EXPECT_EQ(remote_->lav, 0);
}

// A key that is neither served nor defaulted must not be read as 0 or an empty text. Here
// isShowOpenAds keeps its stored 1 and isMREC its fallback 1, without an error, and the stack
// starts on the new network together with the stored configuration.
TEST_F(RemoteConfigTest, KeysInTheStaticLayerKeepTheLoadedValues) {
    StoreEarlierRun();
    rc_->applyDefaults = false;  // the defaults never arrived: unserved keys read from the static layer
    rc_->served = {{"dataNetwork", "net-new"}};
    Build(true, false);
    AnswerDependencies(DependencyStatus::Available);
    CompleteFetches(TaskOutcome::Completed, Info(Status::Success));
    CompleteActivations();
    EXPECT_EQ(remote_->dataNetwork, "net-new");
    EXPECT_EQ(remote_->ads_config, "cfg-old");
    EXPECT_EQ(remote_->isShowOpenAds, 1);
    EXPECT_EQ(remote_->isMREC, 1);
    EXPECT_EQ(remote_->dataLevels, "levels-old");
    EXPECT_FALSE(log_.ContainsError("not a number"));
    EXPECT_TRUE(log_.Contains("» StartAdStack('net-new', 'cfg-old', 1)"));
}

// --- RemoteConfigController -----------------------------------------------------

TEST_F(RemoteConfigTest, ControllerOutcomesLogHandOnAndReportEveryFetchOnce) {
    // All of these follow the positive dependency answer; with unavailable dependencies none of
    // them appears. The controller hands on the scene's level list here, before fetching, and a
    // successful fetch doesn't hand it on again.
    const Lines start = {"1", "2", "3", "DataLevel: scene-levels", "» ConvertDataLevels(MenuObject, 'scene-levels')",
                         "» SetIconAd(EventA)", "» SetIconAd(EventB)", "RemoteConfig configured and ready!"};
    struct Case {
        const char* name;
        TaskOutcome fetch;
        FetchInfo info;
        Lines after;
        bool fetched;
    };
    // Unlike RemoteConfig, the controller doesn't start the ad stack after a failed fetch.
    // OnFetchDone comes last in every case, including the pending one, so a listener can rely on
    // it whatever the result.
    const Case cases[] = {
        {"success", TaskOutcome::Completed, Info(Status::Success),
         {"Fetch completed successfully!", "Remote data loaded and ready (last fetch time 3/3/2024 7:30:01 AM).",
          "RemoteConfig Init Complete", "» StartAdStack('net-new', 'cfg-new', 1)", "» OnFetchDone()"},
         true},
        {"throttled", TaskOutcome::Faulted, Info(Status::Failure, Reason::Throttled),
         {"Fetch encountered an error.", "Fetch throttled until 3/3/2024 8:30:00 AM", "» OnFetchDone()"}, false},
        {"cancelled", TaskOutcome::Cancelled, Info(Status::Failure, Reason::Error),
         {"Fetch canceled.", "Fetch failed for unknown reason", "» OnFetchDone()"}, false},
        {"pending", TaskOutcome::Completed, Info(Status::Pending),
         {"Fetch completed successfully!", "Latest Fetch call still pending.", "» OnFetchDone()"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ServeNewValues(*rc_);
        rc_->served["dataLevels"] = "levels-new";
        // Served so that its absence from the preferences below shows it was left out on purpose,
        // not merely missing from the answer.
        rc_->served["saga"] = "{}";
        Build(false, true);
        AnswerDependencies(DependencyStatus::Available);
        CompleteFetches(c.fetch, c.info);
        CompleteActivations();
        // A second OnFetchDone in a later frame would lengthen the timeline and fail the
        // comparison.
        Frames(3);

        Lines want = start;
        want.insert(want.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(Timeline(), want);
        EXPECT_EQ(controller_->isDataFetched, c.fetched);
        EXPECT_EQ(controller_->dataLevels, c.fetched ? "levels-new" : "scene-levels");
        // Nothing was stored before this run, so the marker after a failure proves that the
        // controller wrote nothing.
        EXPECT_EQ(eng::Prefs::GetString("ads_config", "<absent>"), c.fetched ? "cfg-new" : "<absent>");
        // The level list and the saga document are never mirrored.
        EXPECT_FALSE(eng::Prefs::HasKey("DataLevels"));
        EXPECT_FALSE(eng::Prefs::HasKey("dataLevels"));
        EXPECT_FALSE(eng::Prefs::HasKey("saga"));
    }
}

// The error is the only line: in contrast to RemoteConfig, the controller doesn't hand on its
// level list here.
TEST_F(RemoteConfigTest, ControllerStopsWhenDependenciesAreUnavailable) {
    Build(false, true);
    AnswerDependencies(DependencyStatus::UnavailableUpdating);
    Frames(3);
    EXPECT_EQ(Timeline(), (Lines{"E Could not resolve all Firebase dependencies: UnavailableUpdating"}));
    EXPECT_FALSE(controller_->isFirebaseInitialized);
    EXPECT_TRUE(rc_->fetches.empty());
}

TEST_F(RemoteConfigTest, BothComponentsStartTheAdStackAfterTheirOwnFetch) {
    ServeNewValues(*rc_);
    Build(true, true);
    AnswerDependencies(DependencyStatus::Available);
    // Each component asks for a fetch of its own; neither relies on the other's result.
    ASSERT_EQ(rc_->fetches.size(), 2u);
    CompleteFetches(TaskOutcome::Completed, Info(Status::Success));
    CompleteActivations();
    int starts = 0;
    // The comparison counts as 0 or 1. Only lines with the new values match, so a start on stored
    // or empty values wouldn't be counted.
    for (const auto& line : Timeline()) starts += line == "» StartAdStack('net-new', 'cfg-new', 1)";
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(RemoteConfig::instance, remote_);
    EXPECT_EQ(RemoteConfigController::instance, controller_);
}

// --- defaults and served integers ----------------------------------------------

TEST_F(RemoteConfigTest, DefaultsTablesHoldTheLoadedValuesWithTheirKinds) {
    // Two stored values that differ from the fallbacks show that the tables are built after the
    // preferences are loaded: isShowOpenAds is registered as 1, not 0.
    eng::Prefs::SetInt("isShowOpenAds", 1);
    eng::Prefs::SetString("ads_config", "cfg-old");
    Build(true, true);
    AnswerDependencies(DependencyStatus::Available);
    ASSERT_EQ(rc_->defaultsTables.size(), 2u);

    using svc::DefaultValue;
    // The explicit int64_t and std::string select the kind as well as the value, so an empty text
    // and a zero can't stand in for each other.
    const std::map<std::string, DefaultValue> remoteTable{
        {"isShowOpenAds", int64_t{1}}, {"isMREC", int64_t{1}},   {"lav", int64_t{0}},
        {"countDayInternet", int64_t{0}}, {"enableAdjust", int64_t{0}}, {"isBannerAdv", int64_t{1}},
        {"ads_config_native", std::string()}, {"ads_config_native_full", std::string()}, {"dataNetwork", std::string()},
        {"ads_config", std::string("cfg-old")}, {"dataBannerAdv", std::string()}, {"dataLevels", std::string()}};
    EXPECT_EQ(rc_->defaultsTables[0], remoteTable);

    // A copy, because the saga entry is removed before the remaining table is compared as a whole.
    std::map<std::string, DefaultValue> controllerTable = rc_->defaultsTables[1];
    // Must hold before the lookup below, since indexing a map with a missing key would insert an
    // entry instead of failing.
    ASSERT_TRUE(controllerTable.count("saga"));
    const std::string saga = std::get<std::string>(controllerTable["saga"]);
    EXPECT_NE(saga.find("https://example.invalid/"), std::string::npos);
    controllerTable.erase("saga");
    // The two components don't share all fallbacks: isBannerAdv is 0 here and 1 in the other
    // table. The level list comes from the scene, not from the preferences.
    const std::map<std::string, DefaultValue> wantController{
        {"isShowOpenAds", int64_t{1}}, {"lav", int64_t{0}}, {"countDayInternet", int64_t{0}},
        {"enableAdjust", int64_t{0}}, {"isBannerAdv", int64_t{0}}, {"isEnableHealthCar", int64_t{1}},
        {"ads_config_native", std::string()}, {"dataNetwork", std::string()}, {"ads_config", std::string("cfg-old")},
        {"dataBannerAdv", std::string()}, {"dataLevels", std::string("scene-levels")}};
    EXPECT_EQ(controllerTable, wantController);
}

TEST(ReadRemoteInt, TruncatesClampsAndKeepsWhatIsNotANumber) {
    using Source = svc::ConfigValue::ValueSource;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        // The text and the parsed number are passed separately. The number decides the result,
        // while the text is what the error message quotes.
        std::string text;
        std::optional<double> number;
        Source source;
        int want;
        bool error;
    };
    // Fractions are cut towards zero, so -2.7 gives -2, and finite values outside the int range
    // stop at its ends. NaN and infinity count as not being numbers rather than being clamped. An
    // empty text is an error when served remotely but silent from the static layer, where it only
    // means that the key has no value.
    const Case cases[] = {
        {"1.9", 1.9, Source::Remote, 1, false},
        {"-0.5", -0.5, Source::Remote, 0, false},
        {"-2.7", -2.7, Source::Remote, -2, false},
        {"1e12", 1e12, Source::Remote, INT_MAX, false},
        {"-1e12", -1e12, Source::Remote, INT_MIN, false},
        {"2147483647.9", 2147483647.9, Source::Remote, INT_MAX, false},
        {"3", 3, Source::Default, 3, false},
        {"abc", std::nullopt, Source::Remote, 7, true},
        {"", std::nullopt, Source::Remote, 7, true},
        {"nan", std::numeric_limits<double>::quiet_NaN(), Source::Remote, 7, true},
        {"1e999", inf, Source::Remote, 7, true},
        {"", std::nullopt, Source::Static, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        eng::LogCapture log;
        // The current value 7 is not the result of any numeric case, so getting 7 back can only
        // mean that it was kept.
        EXPECT_EQ(ReadRemoteInt("isMREC", {c.text, c.number, c.source}, 7), c.want);
        EXPECT_EQ(log.ContainsError("Remote value 'isMREC' is not a number: '" + c.text + "'; keeping 7"), c.error);
    }
    eng::LogCapture log;
    // With 500 characters served, the whole line must stay under 120, which leaves room for the
    // key and the kept value but not for the full text.
    ReadRemoteInt("lav", {std::string(500, 'x'), std::nullopt, Source::Remote}, 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_LT(log.lines()[0].text.size(), 120u);  // a long served text is cut in the log line
}

// --- lifetime and scene rules ----------------------------------------------------

TEST_F(RemoteConfigTest, CompletionsAfterTheComponentIsGoneAreDropped) {
    Build(true, true);
    AnswerDependencies(DependencyStatus::Available);
    // The fetch callbacks are still queued in the fake at this point and outlive the components
    // they were made for.
    world_->Destroy(ads_);
    Frames();
    // Cleared after the frame, so lines from the destruction itself aren't mistaken for a reaction
    // to the late answers.
    log_.Clear();
    CompleteFetches(TaskOutcome::Completed, Info(Status::Success));
    CompleteActivations();
    EXPECT_TRUE(log_.lines().empty());
    // A dropped fetch completion must not go on to request an activation either.
    EXPECT_TRUE(rc_->activations.empty());
}

TEST(RemoteConfigScene, ValidatorWantsTheCatalogueAndBothComponents) {
    const std::string file = std::string(PP_TEST_FIXTURES) + "/services/remote_config_bad.json";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    std::string text;
    // All messages are joined into one text, so the checks depend neither on the order of the
    // errors nor on there being no others.
    for (const eng::SceneError& e : eng::Validator::ValidateFile(file, false)) text += e.what() + "\n";
    for (const char* want : {
             "object 'AdsAlone': component 'RemoteConfig': field 'menuManager'",
             "object 'AdsAlone': component 'RemoteConfig': field 'RemoteConfigController': must sit on the same object",
             "object 'ControllerAlone': component 'RemoteConfigController': field 'menuManager'",
             "object 'ControllerAlone': component 'RemoteConfigController': field 'menuEventManagers[1]'",
             "object 'ControllerAlone': component 'RemoteConfigController': field 'RemoteConfig': must sit on the same object"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    // Of the two list entries only the bad one may be reported, which shows that elements are
    // checked one by one.
    EXPECT_EQ(text.find("menuEventManagers[0]"), std::string::npos) << text;
}

}  // namespace
}  // namespace pp
