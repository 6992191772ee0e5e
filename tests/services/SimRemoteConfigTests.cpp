// The remote configuration stand-in: each fetch outcome's task and Info,
// throttle end, Info pending while in flight, value layers and number
// reading, defaults modes, activation modes and the persisted active layer.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "services/Services.h"
#include "services/sim/SimHub.h"
#include "services/sim/SimLog.h"
#include "services/sim/SimRemoteConfig.h"
#include "tests/services/SimTestSupport.h"

using namespace svc;
using namespace svc::sim;
using simtest::MakeScenario;
using simtest::Advance;

namespace {

using Status = FetchInfo::LastFetchStatus;
using Reason = FetchInfo::FetchFailureReason;

struct FetchCase {
    const char* name;
    const char* fetch;  // one entry of remote_config.fetches
    std::optional<TaskOutcome> task;  // nullopt: never completes
    Status status;
    Reason reason;
    bool served;  // the served values become fetchable (visible after activation)
};
// Test output shows the case by its name (not its bytes).
void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

class FetchOutcomes : public ::testing::TestWithParam<FetchCase> {};

TEST_P(FetchOutcomes, GiveTheirTaskAndInfo) {
    const FetchCase& c = GetParam();
    // Fixes the process time zone for this test and restores it afterwards, so the expected clock
    // strings do not depend on the machine.
    simtest::ZoneGuard zone("UTC");
    eng::World world;
    SimHub hub(MakeScenario(std::string(R"({"clock": {"start_local": "2024-03-03T07:30:00", "tz": "UTC"},
                                            "remote_config": {"served": "served.json", "fetches": [)") +
                            c.fetch + "]}}"),
               "");
    hub.Attach(world);
    auto& rc = Services::remoteConfig();
    // Stays empty if the continuation does not run, which is what the Never row expects.
    std::optional<TaskOutcome> got;
    std::optional<FetchInfo> infoAtContinuation;
    rc.FetchAsync(0, [&](TaskOutcome t) {
        got = t;
        // Info is sampled here because a read after Advance could not tell whether it was updated
        // before the continuation or after it.
        infoAtContinuation = rc.Info();
    });
    // Long enough for the default latency, which the expected times below put at 1.5 s.
    Advance(world, 2.0);
    EXPECT_EQ(got, c.task);
    const FetchInfo info = rc.Info();
    EXPECT_EQ(info.lastFetchStatus, c.status);
    if (c.status == Status::Failure) {
        EXPECT_EQ(info.lastFetchFailureReason, c.reason);
    }
    if (c.task) {
        ASSERT_TRUE(infoAtContinuation);  // Info was updated before the continuation ran
        EXPECT_EQ(infoAtContinuation->lastFetchStatus, c.status);
    }
    if (c.reason == Reason::Throttled) {  // completed at 07:30:01.500, throttled for 3600 s
        // 07:30:01.500 plus 3600 s is 08:30:01.500, and the text drops the half second.
        EXPECT_EQ(info.throttledEndTime.ToString(), "3/3/2024 8:30:01 AM");
    }
    // Also runs for FaultedTaskSuccessInfo: the fetch time goes with the Info status, not with the
    // task's outcome.
    if (c.status == Status::Success) {
        EXPECT_EQ(info.fetchTime.ToString(), "3/3/2024 7:30:01 AM");
    }
    bool activated = false;
    // Activation is tried after failed and unfinished fetches too, and its continuation must still
    // come. No defaults are set here, so a value that was not fetched reads as Static.
    rc.ActivateAsync([&](bool) { activated = true; });
    Advance(world, simtest::kStep);
    EXPECT_TRUE(activated);
    EXPECT_EQ(rc.GetValue("isShowOpenAds").source,
              c.served ? ConfigValue::ValueSource::Remote : ConfigValue::ValueSource::Static);
}

// The first six rows use the "outcome" shorthand. The last two set task and info apart so that
// they disagree, and the values follow the info: a faulted task with a success Info still delivers
// them. The case names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, FetchOutcomes,
    ::testing::Values(
        FetchCase{"Success", R"({"outcome": "success"})", TaskOutcome::Completed, Status::Success, Reason::Invalid, true},
        FetchCase{"Error", R"({"outcome": "error"})", TaskOutcome::Faulted, Status::Failure, Reason::Error, false},
        FetchCase{"Throttled", R"({"outcome": "throttled"})", TaskOutcome::Faulted, Status::Failure, Reason::Throttled,
                  false},
        FetchCase{"Cancelled", R"({"outcome": "cancelled"})", TaskOutcome::Cancelled, Status::Pending, Reason::Invalid,
                  false},
        FetchCase{"Pending", R"({"outcome": "pending"})", TaskOutcome::Completed, Status::Pending, Reason::Invalid, false},
        FetchCase{"Never", R"({"outcome": "never"})", std::nullopt, Status::Pending, Reason::Invalid, false},
        FetchCase{"FaultedTaskSuccessInfo", R"({"task": "faulted", "info": "success"})", TaskOutcome::Faulted,
                  Status::Success, Reason::Invalid, true},
        FetchCase{"CompletedTaskErrorInfo", R"({"task": "completed", "info": "error"})", TaskOutcome::Completed,
                  Status::Failure, Reason::Error, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The first fetch takes 100 ms and is done by 0.2 s, leaving Success in Info. At 0.4 s the second
// is only 0.2 s into its 1000 ms, so the flag decides between Pending and the earlier Success. The
// last advance brings it to 1.2 s, past its latency.
TEST(SimRemoteConfigTest, InfoReadsPendingWhileAFetchIsInFlightOnlyWhenAsked) {
    for (bool flag : {false, true}) {
        eng::World world;
        SimHub hub(MakeScenario(std::string(R"({"remote_config": {"fetches": [{"latency_ms": 100}, {"latency_ms": 1000}],
                                               "info_pending_while_in_flight": )") +
                                (flag ? "true" : "false") + "}}"),
                   "");
        hub.Attach(world);
        auto& rc = Services::remoteConfig();
        rc.FetchAsync(0, {});
        Advance(world, 0.2);
        rc.FetchAsync(0, {});  // the second one stays in flight for a second
        Advance(world, 0.2);
        EXPECT_EQ(rc.Info().lastFetchStatus, flag ? Status::Pending : Status::Success) << flag;
        Advance(world, 1.0);
        EXPECT_EQ(rc.Info().lastFetchStatus, Status::Success);
    }
}

TEST(SimRemoteConfigTest, ValuesComeFromActiveThenDefaultsThenStaticWithTheirNumbers) {
    eng::World world;
    SimHub hub(MakeScenario(R"({"remote_config": {"served": "served.json", "fetch_default": {"latency_ms": 10}}})"), "");
    hub.Attach(world);
    auto& rc = Services::remoteConfig();
    // isShowOpenAds and ads_config are served as well, so their rows show the active layer winning
    // over a default; countDayInternet and ratio exist only here.
    rc.SetDefaultsAsync({{"isShowOpenAds", int64_t{0}}, {"countDayInternet", int64_t{2}}, {"ratio", 0.25},
                         {"ads_config", std::string("")}});
    // Activating from the continuation lets one Advance cover both the 10 ms fetch and the
    // activation.
    rc.FetchAsync(0, [&](TaskOutcome) { rc.ActivateAsync({}); });
    Advance(world, 0.1);

    struct Row {
        const char* key;
        const char* text;
        // nullopt means a value was found but its text is no number, as with the empty "lav"; a
        // key found in no layer reads as 0.0 instead.
        std::optional<double> number;
        ConfigValue::ValueSource source;
    };
    // "1e999" is too large for a double and so counts as no number, not as infinity.
    for (const Row& r : {
             Row{"isShowOpenAds", "1.9", 1.9, ConfigValue::ValueSource::Remote},
             Row{"enableAdjust", "-0.5", -0.5, ConfigValue::ValueSource::Remote},
             Row{"isMREC", "abc", std::nullopt, ConfigValue::ValueSource::Remote},
             Row{"lav", "", std::nullopt, ConfigValue::ValueSource::Remote},
             Row{"big", "1e999", std::nullopt, ConfigValue::ValueSource::Remote},
             Row{"flag", "true", std::nullopt, ConfigValue::ValueSource::Remote},
             Row{"ads_config", R"({"ConfigBanner":{"IsShow":true}})", std::nullopt, ConfigValue::ValueSource::Remote},
             Row{"countDayInternet", "2", 2.0, ConfigValue::ValueSource::Default},
             Row{"ratio", "0.25", 0.25, ConfigValue::ValueSource::Default},
             Row{"dropped", "", 0.0, ConfigValue::ValueSource::Static},  // served as null: not served
             Row{"unknown", "", 0.0, ConfigValue::ValueSource::Static},
         }) {
        const ConfigValue v = rc.GetValue(r.key);
        EXPECT_EQ(v.StringValue, r.text) << r.key;
        EXPECT_EQ(v.DoubleValue, r.number) << r.key;
        EXPECT_EQ(v.source, r.source) << r.key;
    }
    // Outer spaces, a single sign and an exponent are accepted. Trailing text rejects the whole
    // value, so "1.5x" gives nothing rather than 1.5.
    for (auto [text, number] : std::vector<std::pair<const char*, std::optional<double>>>{
             {" 7 ", 7.0}, {"+3", 3.0}, {"1.5x", std::nullopt}, {"--1", std::nullopt}, {"1e5", 1e5}})
        EXPECT_EQ(SimRemoteConfig::ToDouble(text), number) << text;
}

// The second call names only isBannerAdv, so its new value wins in both modes, while isMREC from
// the first call survives only a merge. The reads follow without an Advance, so defaults must
// apply at once.
TEST(SimRemoteConfigTest, DefaultsReplaceOrMergeAsTheScenarioSays) {
    for (const char* mode : {"replace", "merge"}) {
        eng::World world;
        SimHub hub(MakeScenario(std::string(R"({"remote_config": {"defaults_mode": ")") + mode + "\"}}"), "");
        hub.Attach(world);
        auto& rc = Services::remoteConfig();
        rc.SetDefaultsAsync({{"isMREC", int64_t{1}}, {"isBannerAdv", int64_t{1}}});
        rc.SetDefaultsAsync({{"isBannerAdv", int64_t{0}}});
        EXPECT_EQ(rc.GetValue("isBannerAdv").StringValue, "0") << mode;
        EXPECT_EQ(rc.GetValue("isMREC").source,
                  std::string(mode) == "merge" ? ConfigValue::ValueSource::Default : ConfigValue::ValueSource::Static)
            << mode;
    }
}

TEST(SimRemoteConfigTest, ActivationAppliesAtOnceAfterALatencyOrNever) {
    struct Row {
        const char* mode;
        // Whether the served value is visible right after the ActivateAsync call, and again 0.3 s
        // later; a latency of 250 ms falls between the two.
        bool atOnce, after300ms;
    };
    for (const Row& r : {Row{"sync", true, true}, Row{"latency_ms:250", false, true}, Row{"never", false, false}}) {
        eng::World world;
        SimHub hub(MakeScenario(std::string(R"({"remote_config": {"served": "served.json", "activate": ")") + r.mode +
                                R"(", "fetch_default": {"latency_ms": 10}}})"),
                   "");
        hub.Attach(world);
        auto& rc = Services::remoteConfig();
        int continuations = 0;
        rc.FetchAsync(0, {});
        // Covers the 10 ms fetch, so the activation has new values to apply and reports a change.
        Advance(world, 0.05);
        rc.ActivateAsync([&](bool changed) {
            EXPECT_TRUE(changed);
            ++continuations;
        });
        EXPECT_EQ(rc.GetValue("isShowOpenAds").StringValue == "1.9", r.atOnce) << r.mode;
        Advance(world, 0.3);
        EXPECT_EQ(rc.GetValue("isShowOpenAds").StringValue == "1.9", r.after300ms) << r.mode;
        // Catches a continuation that runs twice, and one that runs although the mode is "never".
        EXPECT_EQ(continuations, r.after300ms ? 1 : 0) << r.mode;
    }
}

TEST(SimRemoteConfigTest, TheActiveLayerOutlivesTheRunLikeTheRealService) {
    simtest::ScratchDir dir("rc-persist");
    const std::string text = R"({"remote_config": {"served": "served.json", "fetch_default": {"latency_ms": 10}}})";
    {
        // The inner scope destroys the first hub before the second one opens the same folder.
        eng::World world;
        SimHub hub(MakeScenario(text), dir.str());
        hub.Attach(world);
        Services::remoteConfig().FetchAsync(0, [](TaskOutcome) { Services::remoteConfig().ActivateAsync({}); });
        Advance(world, 0.1);
    }
    eng::World world;
    // This run does not fetch at all, so a Remote value can only come from what the first hub left
    // in the folder.
    SimHub second(MakeScenario(R"({"remote_config": {"fetch_default": {"outcome": "error"}}})"), dir.str());
    second.Attach(world);
    const ConfigValue v = Services::remoteConfig().GetValue("isShowOpenAds");
    EXPECT_EQ(v.StringValue, "1.9");
    EXPECT_EQ(v.source, ConfigValue::ValueSource::Remote);
    // The reset must also clear the layer already loaded in the running hub, not just the stored
    // copy, for the source to drop to Static at once.
    second.rc().ResetPersisted();
    EXPECT_EQ(Services::remoteConfig().GetValue("isShowOpenAds").source, ConfigValue::ValueSource::Static);
}

TEST(SimRemoteConfigTest, AnUnreadableServedDocumentFailsTheFetch) {
    simtest::ScratchDir dir("rc-broken");
    {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the hub reads it. The valid "values" object must not save a document that has an
        // unknown key beside it.
        std::ofstream(dir.str() + "/served.json") << R"({"values": {"a": 1}, "valus": {}})";
    }
    eng::World world;
    // The scratch folder is the scenario's base folder, against which "served.json" is resolved.
    SimHub hub(MakeScenario(R"({"remote_config": {"served": "served.json", "fetch_default": {"latency_ms": 10}}})",
                            dir.str()),
               "");
    hub.Attach(world);
    std::optional<TaskOutcome> got;
    Services::remoteConfig().FetchAsync(0, [&](TaskOutcome t) { got = t; });
    Advance(world, 0.1);
    EXPECT_EQ(got, TaskOutcome::Faulted);
    // The task says only Faulted; the cause, with file path and key, is found in the log record.
    // The size check must stop the test before rec[0] is read from an empty list.
    const auto rec = hub.log().Records(SimLog::File::Ads, "remote_config", "FetchCompleted");
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0]["error"], dir.str() + "/served.json: unknown key 'valus'");
}

}  // namespace
