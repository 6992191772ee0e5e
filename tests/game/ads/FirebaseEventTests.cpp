// Analytics and attribution reports: level status, paid impressions with
// their parameter order, the gate before analytics is up, unusable revenue.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "game/ads/FirebaseEvent.h"
#include "tests/game/ads/ServiceRecorders.h"

using pp::FirebaseEvent;

namespace {

// The records and the gate are static in FirebaseEvent, so the fixture clears the records before
// each test and the gate after it. Analytics and attribution calls land in one journal, which lets
// a single comparison check the order across both services.
struct FirebaseEventTest : ::testing::Test {
    void SetUp() override { FirebaseEvent::ClearRecords(); }
    void TearDown() override { FirebaseEvent::analyticsReady = nullptr; }
    pptest::RecordedServices services;
};

TEST_F(FirebaseEventTest, LevelStatusIsNeverGated) {
    // The gate says no, and the level report must still go out and be kept in levelReports.
    FirebaseEvent::analyticsReady = [] { return false; };
    FirebaseEvent::LevelStatus("Android", 4, "Win");
    EXPECT_EQ(services.journal, (pptest::Journal{"analytics Level_Status ad_platform=s:Android Level=i:4 Status=s:Win"}));
    ASSERT_EQ(FirebaseEvent::levelReports().size(), 1u);
    EXPECT_EQ(FirebaseEvent::levelReports()[0].status, "Win");
}

TEST_F(FirebaseEventTest, ImpressionReportsInOrder) {
    FirebaseEvent::analyticsReady = [] { return true; };
    FirebaseEvent::LogEventAdsImpresstion("applovin_max_sdk", "0000000000000001", "INTER", 0.0123, "SimNet");
    const std::string params =
        " ad_platform=s:applovin_max_sdk ad_unit_name=s:0000000000000001 ad_format=s:INTER value=d:0.012300"
        " currency=s:USD ad_source=s:SimNet";
    // One impression makes four calls: two analytics events with the same parameters, then the
    // revenue, then the revenue event.
    EXPECT_EQ(services.journal, (pptest::Journal{"analytics ad_impression" + params,
                                                 "analytics super_impression_ads" + params,
                                                 "adjust revenue applovin_max_sdk 0.012300 USD",
                                                 "adjust event qv2hnt 0.012300 USD"}));

    services.journal.clear();
    FirebaseEvent::LogEventMrecImpression("applovin_max_sdk", "u", 0.5, "SimNet");
    // An MREC impression makes three calls, because it has no super_impression_ads event.
    EXPECT_EQ(services.journal,
              (pptest::Journal{"analytics ad_impression ad_platform=s:applovin_max_sdk ad_unit_name=s:u ad_format=s:MREC "
                               "value=d:0.500000 currency=s:USD ad_source=s:SimNet",
                               "adjust revenue applovin_max_sdk 0.500000 USD", "adjust event qv2hnt 0.500000 USD"}));
}

// An unset gate and one that returns false both stop the report before either service is called.
TEST_F(FirebaseEventTest, NothingBeforeAnalyticsIsUpNorForUnusableRevenue) {
    // Without the configuration component (this build's default gate) nothing is reported.
    FirebaseEvent::LogEventAdsImpresstion("admob_sdk", "", "", 0.0025, "");
    FirebaseEvent::analyticsReady = [] { return false; };
    FirebaseEvent::LogEventAdsImpresstion("admob_sdk", "", "", 0.0025, "");
    EXPECT_TRUE(services.journal.empty());

    FirebaseEvent::analyticsReady = [] { return true; };
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -0.01}) {
        SCOPED_TRACE(bad);
        // The capture is new for each value, so NaN, infinity and the negative amount must each
        // log an error of their own.
        eng::LogCapture log;
        FirebaseEvent::LogEventAdsImpresstion("applovin_max_sdk", "u", "INTER", bad, "SimNet");
        EXPECT_TRUE(log.ContainsError("not reported"));
    }
    EXPECT_TRUE(services.journal.empty());
    FirebaseEvent::LogEventAdsImpresstion("admob_sdk", "", "", 0, "");
    // Zero is on the accepted side of the check and makes the full four calls.
    EXPECT_EQ(services.journal.size(), 4u) << "a zero revenue is still an impression";
}

}  // namespace
