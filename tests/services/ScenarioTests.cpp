// The scenario reader: every key checked at every depth, with messages that
// name the path; defaults; the shipped scenario.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "services/sim/Scenario.h"

using svc::sim::LoadStep;
using svc::sim::RevenueSpec;
using svc::sim::Scenario;

namespace {

// Parse takes this folder as its second argument and resolves file names inside a scenario against
// it, which is why the missing served file further down is reported with this path in front.
const std::string kFixtures = std::string(PP_TEST_FIXTURES) + "/services";

// One row of the error table: a scenario text with a fault and the whole message it must give. The
// name becomes part of the gtest test name, so it has to be unique in the table and made of
// letters, digits and underscores only.
struct BadCase {
    const char* name;
    const char* text;
    const char* error;
};
// Test output shows the case by its name (not its bytes).
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class ScenarioErrors : public ::testing::TestWithParam<BadCase> {};

// Runs once per table row. A fault must make Parse return an empty result and also fill in the
// error; either one alone fails the test.
TEST_P(ScenarioErrors, NamesThePathAndTheFault) {
    std::string error;
    EXPECT_FALSE(Scenario::Parse(GetParam().text, kFixtures, error));
    // The whole message is compared, so rewording an error in the reader, or adding a name to a
    // list of accepted values, means updating the matching rows.
    EXPECT_EQ(error, GetParam().error);
}

// Each row holds a single fault, so the expected message doesn't depend on the order in which the
// reader checks keys. List positions in paths count from 0: in ["fill", "fil@200"] the first entry
// is good and the second is reported as script[1]. Some rows use words that are valid elsewhere:
// 'null_ad' is refused under max but accepted under admob.
INSTANTIATE_TEST_SUITE_P(
    Table, ScenarioErrors,
    ::testing::Values(
        BadCase{"TopLevelKey", R"({"sed": 3})", "unknown key 'sed'"},
        BadCase{"SecondLevelKey", R"({"max": {"int": {}}})", "max: unknown key 'int'"},
        BadCase{"UnitKey", R"({"max": {"units": {"0000000000000001": {"fil_rate": 1}}}})",
                "max.units.0000000000000001: unknown key 'fil_rate'"},
        BadCase{"RewardKey", R"({"admob": {"defaults": {"reward": {"thred": "main"}}}})",
                "admob.defaults.reward: unknown key 'thred'"},
        BadCase{"AdMobOnlyKeyOnMax", R"({"max": {"defaults": {"paid_micros": 1}}})",
                "max.defaults: unknown key 'paid_micros'"},
        BadCase{"ScriptEntry", R"({"max": {"units": {"u": {"script": ["fill", "fil@200"]}}}})",
                "max.units.u.script[1]: bad script entry 'fil@200' (fill, fail:<Code>, never, each with an optional @ms)"},
        BadCase{"ScriptCode", R"({"max": {"defaults": {"script": ["fail:NoFil"]}}})",
                "max.defaults.script[0]: bad script entry 'fail:NoFil': unknown error code 'NoFil'"},
        BadCase{"AdMobEntryOnMax", R"({"max": {"defaults": {"script": ["null_ad"]}}})",
                "max.defaults.script[0]: bad script entry 'null_ad' (fill, fail:<Code>, never, each with an optional @ms)"},
        BadCase{"ShowEntry", R"({"max": {"defaults": {"show_script": ["ok", "silence"]}}})",
                "max.defaults.show_script[1]: bad show entry 'silence' (ok, fail:<Code>, silent)"},
        BadCase{"WrongType", R"({"max": {"init": {"latency_ms": "300"}}})",
                "max.init.latency_ms: expected a whole number from 0 to 2147483647, got \"300\""},
        BadCase{"FillRateRange", R"({"admob": {"defaults": {"fill_rate": 1.5}}})",
                "admob.defaults.fill_rate: expected a number from 0 to 1, got 1.5"},
        BadCase{"Enum", R"({"lifecycle": {"close_order": "hidden_first"}})",
                "lifecycle.close_order: expected one of 'hidden_then_foreground', 'foreground_then_hidden', got \"hidden_first\""},
        BadCase{"Revenue", R"({"max": {"defaults": {"revenue": "nan"}}})",
                "max.defaults.revenue: expected a number, \"NaN\", \"Inf\" or \"-Inf\", got \"nan\""},
        BadCase{"Dependency", R"({"remote_config": {"dependency": {"status": "Missing"}}})",
                "remote_config.dependency.status: expected a dependency status name or \"never\", got \"Missing\""},
        BadCase{"FetchList", R"({"remote_config": {"fetches": [{"outcome": "success"}, {"outcome": "late"}]}})",
                "remote_config.fetches[1].outcome: expected one of 'success', 'error', 'throttled', 'cancelled', 'pending', 'never', got \"late\""},
        BadCase{"TimelineArgs", R"({"timeline": [{"at_ms": 10, "cmd": "max.close_fullscreen", "args": {"wached": true}}]})",
                "timeline[0].args: unknown key 'wached'"},
        BadCase{"TimelineCmd", R"({"timeline": [{"at_ms": 10, "cmd": "max.close"}]})",
                "timeline[0].cmd: expected one of 'max.close_fullscreen', 'admob.close_fullscreen', 'consent.answer', 'lifecycle.background', 'lifecycle.foreground', 'rc.enqueue_fetch', got \"max.close\""},
        BadCase{"Zone", R"({"clock": {"tz": "Europe/Berln"}})", "clock.tz: unknown time zone \"Europe/Berln\""},
        BadCase{"StartLocal", R"({"clock": {"start_local": "2024-02-30T07:30:00"}})",
                "clock.start_local: expected a local time like \"2024-03-03T07:30:00\", got \"2024-02-30T07:30:00\""},
        BadCase{"RangeOrder", R"({"max": {"banner": {"revenue": {"min": 2, "max": 1}}}})",
                "max.banner.revenue: 'min' is above 'max'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScenarioTest, BadPathAndBrokenJsonSayWhatIsWrong) {
    std::string error;
    EXPECT_FALSE(Scenario::Parse(R"({"remote_config": {"served": "missing.json"}})", kFixtures, error));
    EXPECT_EQ(error, "remote_config.served: no file '" + kFixtures + "/missing.json'");
    EXPECT_FALSE(Scenario::Parse(R"({"seed": )", kFixtures, error));
    // Only the prefix is fixed here; the rest of the message is left open, so its wording can
    // change without breaking the test.
    EXPECT_TRUE(error.starts_with("not valid JSON: ")) << error;
    EXPECT_FALSE(Scenario::Load(kFixtures + "/no-such-scenario.json", error));
    // Unlike the parse errors, this message carries no path, so a caller that wants to name the
    // file has to add it.
    EXPECT_EQ(error, "cannot read the file");
}

TEST(ScenarioTest, EmptyDocumentGetsTheBuiltInValues) {
    std::string error;
    auto s = Scenario::Parse("{}", "", error);
    // An assertion, not an expectation, because the lines below dereference the result.
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->seed, 1u);
    EXPECT_FALSE(s->clockStartLocal);
    EXPECT_TRUE(s->lifecycle.fullscreenBackgroundsApp);
    EXPECT_EQ(s->lifecycle.backgroundAfterMs, 30);
    EXPECT_EQ(s->max.init.latencyMs, 300);
    EXPECT_FALSE(s->max.callbacksOnWorker);
    EXPECT_EQ(s->admob.init.latencyMs, 200);
    // The two ad sections differ by default: admob callbacks arrive on a worker, max callbacks do
    // not.
    EXPECT_TRUE(s->admob.callbacksOnWorker);
    EXPECT_EQ(s->max.concurrent, "fail:FullscreenAdAlreadyShowing");
    EXPECT_EQ(s->remoteConfig.fetchDefault.outcome, "success");
    EXPECT_EQ(s->remoteConfig.fetchDefault.latencyMs, 1500);
    EXPECT_EQ(s->remoteConfig.activate, "sync");
    // With no served file given the name stays empty; it is not joined with the base folder.
    EXPECT_EQ(s->remoteConfig.servedFile, "");
}

// One document with the short and long forms of the unit settings, to show what a unit inherits,
// what it replaces and how each form is stored.
TEST(ScenarioTest, UnitsStartFromTheDefaultsAndReadEveryForm) {
    std::string error;
    auto s = Scenario::Parse(R"({
        "max": {"defaults": {"network": "Net", "load_latency_ms": [100, 200], "revenue": 0.002},
                "units": {"A": {"script": ["fill@1200", "fail:NetworkError@300", "never"], "revenue": ["NaN", 0.01],
                                "reward": {"when": "on_close", "count": 2, "thread": "worker", "order": "after_hidden"}},
                          "B": {"revenue": {"min": 0.1, "max": 0.2}, "close_after_ms": 4000}}},
        "admob": {"units": {"F": {"script": ["null_ad", "error@50"], "error": {"code": 1}, "show_script": ["fail:2"]}}},
        "remote_config": {"fetches": [{"task": "faulted", "info": "success"}], "activate": "latency_ms:250"},
        "timeline": [{"at_ms": 900, "cmd": "lifecycle.foreground"}, {"at_ms": 100, "cmd": "lifecycle.background"}]
    })", "", error);
    ASSERT_TRUE(s) << error;
    const auto& a = s->max.Unit("A");
    EXPECT_EQ(a.network, "Net");
    // Unit A sets neither network nor load latency, so both come from the defaults, while its own
    // revenue list replaces the default 0.002.
    EXPECT_EQ(a.loadLatencyMs, (std::vector<int>{100, 200}));
    // The size is asserted first because the lines below index the script.
    ASSERT_EQ(a.script.size(), 3u);
    EXPECT_EQ(a.script[0].kind, LoadStep::Kind::Fill);
    // "fill@1200" splits into the kind and its own delay, kept on the step apart from the unit's
    // 100 to 200 ms load latency.
    EXPECT_EQ(a.script[0].latencyMs, 1200);
    EXPECT_EQ(a.script[1].kind, LoadStep::Kind::Fail);
    EXPECT_EQ(a.script[1].code, "NetworkError");
    EXPECT_EQ(a.script[1].latencyMs, 300);
    EXPECT_EQ(a.script[2].kind, LoadStep::Kind::Never);
    EXPECT_EQ(a.revenue.kind, RevenueSpec::Kind::List);
    // NaN is unequal even to itself, so an equality check on this value could not pass.
    EXPECT_TRUE(std::isnan(a.revenue.values[0]));
    EXPECT_EQ(a.reward.when, svc::sim::RewardSpec::When::OnClose);
    EXPECT_EQ(a.reward.count, 2);
    EXPECT_TRUE(a.reward.onWorker);
    // The order "after_hidden" is stored as a false flag.
    EXPECT_FALSE(a.reward.beforeHidden);
    const auto& b = s->max.Unit("B");
    EXPECT_EQ(b.revenue.kind, RevenueSpec::Kind::Range);
    EXPECT_DOUBLE_EQ(b.revenue.max, 0.2);
    EXPECT_EQ(b.closeAfterMs, 4000);
    EXPECT_EQ(b.network, "Net");
    // An id that is not listed gets the defaults, and a plain number such as 0.002 is stored as a
    // list of one value.
    EXPECT_EQ(s->max.Unit("unknown").revenue.values, (std::vector<double>{0.002}));
    const auto& f = s->admob.Unit("F");
    EXPECT_EQ(f.script[0].kind, LoadStep::Kind::NullAd);
    EXPECT_EQ(f.script[1].kind, LoadStep::Kind::Error);
    EXPECT_EQ(f.errorCode, 1);
    // The unit gives only the code, so the message is filled in by the reader.
    EXPECT_EQ(f.errorMessage, "No fill.");
    EXPECT_EQ(s->remoteConfig.fetches[0].task, "faulted");
    // An entry in the fetch list that leaves out its outcome keeps it empty; it does not take the
    // "success" that fetchDefault has.
    EXPECT_EQ(s->remoteConfig.fetches[0].outcome, "");
    // The document lists 900 ms before 100 ms, so the background command comes first only if the
    // reader reorders the entries.
    EXPECT_EQ(s->timeline[0].cmd, "lifecycle.background");  // sorted by time
}

TEST(ScenarioTest, TheShippedScenarioParsesAndServesTheShippedValues) {
    // Goes two folders up from the fixtures and then into the assets. A trailing slash on the
    // fixtures path would use up one of the two steps.
    const auto dir = std::filesystem::path(PP_TEST_FIXTURES).parent_path().parent_path() / "assets" / "services";
    std::string error;
    auto s = Scenario::Load((dir / "default.json").string(), error);
    ASSERT_TRUE(s) << error;
    // The paths are compared as text, so the reader has to return the served file in normal form,
    // without "." or ".." parts.
    EXPECT_EQ(s->remoteConfig.servedFile, (dir / "remote_config.json").lexically_normal().string());
    EXPECT_EQ(s->max.defaults.reward.afterMs, 5000);
    // No close delay is set in the defaults, in contrast to unit B above with its 4000 ms.
    EXPECT_EQ(s->max.defaults.closeAfterMs, std::nullopt);
}

}  // namespace
