// The ad control: which mediation document is in force after Init (served,
// stored, built in, malformed), when the control is open, and the reward
// hand-off from an SDK thread to the main thread.
#include <atomic>

#include "tests/game/ads/AdsFixture.h"

#include "game/ads/AdsJson.h"

namespace pp::adstest {
namespace {

struct InitCase {
    const char* name;
    std::optional<std::string> stored;  // "data_adsconfig_default" before the run
    std::string builtIn;                // defaultData
    std::string data;                   // the Init text
    bool isInit;
    std::optional<std::string> idFA;    // IdFA of the document in force; nullopt = none
    std::string storedAfter;            // the pref after Init ("" = absent)
    bool logsTwo;                       // "2" is logged (a text was given)
    friend void PrintTo(const InitCase& c, std::ostream* os) { *os << c.name; }
};

class AdsControlInitTest : public AdsTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(AdsControlInitTest, DocumentInForceAndStoredCopy) {
    const InitCase& c = GetParam();
    if (c.stored) eng::Prefs::SetString("data_adsconfig_default", *c.stored);
    control->defaultData = c.builtIn;
    eng::LogCapture logs;
    control->Init(c.data);

    EXPECT_EQ(control->isInit, c.isInit);
    ASSERT_EQ(control->dataAdsMediationConfig.has_value(), c.idFA.has_value());
    if (c.idFA) {
        EXPECT_EQ(control->dataAdsMediationConfig->IdFA, *c.idFA);
    }
    EXPECT_EQ(control->isOpen(), c.isInit && c.idFA.has_value());
    EXPECT_EQ(eng::Prefs::GetString("data_adsconfig_default"), c.storedAfter);
    // The mediation starts (once) whenever a document is in force.
    EXPECT_EQ(max->log.Count("InitializeSdk"), c.idFA ? 1 : 0);
    if (c.idFA) {
        EXPECT_EQ(mediation->idFAMax, *c.idFA);
    }

    ASSERT_GE(logs.lines().size(), 2u);
    EXPECT_EQ(logs.lines()[0].text, c.data);
    EXPECT_EQ(logs.lines()[1].text, "1");
    bool two = false;
    for (const auto& l : logs.lines()) two = two || l.text == "2";
    EXPECT_EQ(two, c.logsTwo);
}

const std::string kGood = R"({"idFA":"served-fa","IdRW":"served-rw"})";
const std::string kStored = R"({"IdFA":"stored-fa"})";
const std::string kBuiltIn = R"({"IdFA":"builtin-fa"})";

INSTANTIATE_TEST_SUITE_P(
    Cases, AdsControlInitTest,
    ::testing::Values(
        // Empty text: stored copy or built-in, control stays closed.
        InitCase{"EmptyUsesBuiltIn", std::nullopt, kBuiltIn, "", false, "builtin-fa", "", false},
        InitCase{"EmptyUsesStored", kStored, kBuiltIn, "", false, "stored-fa", kStored, false},
        InitCase{"EmptyNothingAnywhere", std::nullopt, "", "", false, std::nullopt, "", false},
        InitCase{"EmptyBuiltInMalformed", std::nullopt, "{oops", "", false, std::nullopt, "", false},
        // A served document: member names without regard to case, stored as the last good copy.
        InitCase{"GoodIsStored", kStored, kBuiltIn, kGood, true, "served-fa", kGood, true},
        // null: no object, the stored copy is used and the control opens.
        InitCase{"NullUsesStored", kStored, kBuiltIn, "null", true, "stored-fa", kStored, true},
        // Malformed: nothing in force this run, the stored copy is kept for the next.
        InitCase{"MalformedKeepsStored", kStored, kBuiltIn, "{bad", true, std::nullopt, kStored, true},
        InitCase{"WrongTypeIsMalformed", kStored, kBuiltIn, R"({"IdFA": 3})", true, std::nullopt, kStored, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, AdsControlMalformedDocumentsAreReportedWithTheReason) {
    eng::LogCapture logs;
    control->defaultData = "{oops";
    control->Init("");
    EXPECT_TRUE(logs.ContainsError("data_adsconfig_default"));
    control->Init("{bad");
    EXPECT_TRUE(logs.ContainsError("Mediation configuration does not parse"));
}

TEST_F(AdsTest, AdsControlSecondInitIsIgnoredButAnEmptyOneLeavesTheDoorOpen) {
    control->Init("");
    EXPECT_FALSE(control->isOpen());
    control->Init(MediationJson());
    EXPECT_TRUE(control->isOpen());
    eng::LogCapture logs;
    control->Init(R"({"IdFA":"later"})");
    EXPECT_EQ(control->dataAdsMediationConfig->IdFA, kFA);
    EXPECT_EQ(logs.lines().size(), 1u);  // only the text itself
    EXPECT_EQ(max->log.Count("InitializeSdk"), 1);
}

TEST_F(AdsTest, AdsControlFloorListsReachTheMediationSorted) {
    control->Init(MediationJson());
    ASSERT_EQ(mediation->listManualIDFA.size(), 3u);
    EXPECT_EQ(mediation->listManualIDFA[0].Value, 1.0f);
    EXPECT_EQ(mediation->listManualIDFA[1].Value, 3.0f);
    EXPECT_EQ(mediation->listManualIDFA[2].Value, 5.0f);
    EXPECT_EQ(control->idBanner, kBN);
}

// A closed control (only an empty Init) loads ads but shows none.
TEST_F(AdsTest, AdsControlClosedLoadsButNeverShows) {
    control->Init("");
    max->initialized({svc::ConsentGeography::Other});
    Frames(1);
    EXPECT_EQ(max->log.Count(std::string("LoadInterstitial:") + kFA), 1);
    max->ready = {kFA, kRW, kOpen};
    bool rewarded = false;
    control->ShowFAAds();
    control->ShowReward([&] { rewarded = true; });
    control->ShowOpenAds();
    EXPECT_FALSE(control->CheckRW());
    for (const auto& c : max->log.calls()) EXPECT_EQ(c.rfind("Show", 0), std::string::npos) << c;
}

TEST_F(AdsTest, AdsControlOnlyTheLatestRewardActionRuns) {
    StartAds();
    int a = 0, b = 0;
    control->ShowReward([&] { ++a; });  // nothing ready: stored, nothing shown
    EXPECT_EQ(max->log.Count(std::string("ShowRewardedAd:") + kRW), 0);
    MaxRewardedLoaded(0.01);
    EXPECT_TRUE(control->CheckRW());
    control->ShowReward([&] { ++b; });
    EXPECT_EQ(max->log.Count(std::string("ShowRewardedAd:") + kRW), 1);
    max->rewarded.receivedReward(kRW, {"coin", 1}, FakeMax::Info(kRW, "REWARDED", 0.01));
    Frames(1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // A later reward with no action pending only clears the flag.
    max->rewarded.receivedReward(kRW, {"coin", 1}, FakeMax::Info(kRW, "REWARDED", 0.01));
    EXPECT_TRUE(control->isGetReward());
    Frames(1);
    EXPECT_FALSE(control->isGetReward());
    EXPECT_EQ(b, 1);
}

// The reward callbacks arrive on SDK threads: two before a frame grant the
// action once, on the main thread, in the next frame.
TEST_F(AdsTest, RewardFromWorkerThreadsRunsTheActionOnceOnMain) {
    StartAds();
    MaxRewardedLoaded(0.01);
    const auto mainId = std::this_thread::get_id();
    int runs = 0;
    std::thread::id ranOn;
    control->ShowReward([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
    });
    auto fire = [this] { max->rewarded.receivedReward(kRW, {"coin", 1}, FakeMax::Info(kRW, "REWARDED", 0.01)); };
    std::thread t1(fire), t2(fire);
    t1.join();
    t2.join();
    EXPECT_EQ(runs, 0);
    Frames(1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, mainId);
    Frames(2);
    EXPECT_EQ(runs, 1);
}

TEST_F(AdsTest, RewardFromAdmobShowCallbackOnAWorker) {
    StartAds();
    MaxRewardedLoaded(0.004);  // AdMob floor 3.0 wins over 0.004
    auto ad = admob->FillRewarded();
    Frames(1);
    int runs = 0;
    control->ShowReward([&] { ++runs; });
    ASSERT_EQ(ad->shows, 1);
    std::thread([&] { ad->onReward({"coin", 1}); }).join();
    Frames(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(AdsTest, AdsControlNativeClickSkipsOneAppOpen) {
    StartAds();
    max->ready.insert(kOpen);
    manager->isNA = true;
    control->ShowOpenAds();
    EXPECT_FALSE(manager->isNA);
    EXPECT_EQ(max->log.Count(std::string("ShowAppOpenAd:") + kOpen), 0);
    control->ShowOpenAds();
    EXPECT_EQ(max->log.Count(std::string("ShowAppOpenAd:") + kOpen), 1);
}

TEST(AdsJsonTest, DocumentKinds) {
    struct Case {
        const char* text;
        JsonDoc kind;
    };
    for (const Case& c : {Case{"", JsonDoc::Empty}, Case{" \n\t", JsonDoc::Empty}, Case{"null", JsonDoc::NoObject},
                          Case{"{bad", JsonDoc::Malformed}, Case{"[1]", JsonDoc::Malformed},
                          Case{R"({"IDFA":"x","valueadd":1.5})", JsonDoc::Value}}) {
        DataAdsMediationConfig d;
        std::string why;
        EXPECT_EQ(ReadAdsJson(c.text, d, &why), c.kind) << c.text;
        EXPECT_EQ(why.empty(), c.kind != JsonDoc::Malformed) << c.text;
        if (c.kind == JsonDoc::Value) {
            EXPECT_EQ(d.IdFA, "x");
            EXPECT_EQ(d.ValueAdd, 1.5f);
        }
    }
}

// Members nobody reads still have to parse as the publisher serves them.
TEST(AdsJsonTest, UnusedMembersParseAsFloorLists) {
    DataAdsMediationConfig d;
    const char* text = R"({"ListManualIDFA":[{"Id":"m","Value":2}],
        "DataAdmobAutoFloorRW":{"ListManualID":[{"Id":"n","Value":1}],"IdHi":"hi","IdMe":"me"},
        "PosMRec":2,"TimeDelayLoad":1.5,"Unknown":true})";
    ASSERT_EQ(ReadAdsJson(text, d), JsonDoc::Value);
    EXPECT_EQ(d.ListManualIDFA.at(0).Id, "m");
    EXPECT_EQ(d.DataAdmobAutoFloorRW.ListManualID.at(0).Id, "n");
    EXPECT_EQ(d.DataAdmobAutoFloorRW.IdHi, "hi");
}

}  // namespace
}  // namespace pp::adstest
