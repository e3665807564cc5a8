// Revenue reports against the threshold, and the milestones of the ad counts.
#include "services/ad_revenue.h"
#include "service_fixture.h"
#include "services/data_manager.h"
#include "services/tracker_controller.h"

using namespace platform;

namespace {

// Starts each test with a tracker and a DataManager in place and analytics marked as ready.
class AdRevenueTest : public ServiceFixture {
protected:
    void SetUp() override {
        Install();
        Spawn<Analytics::TrackerController>("Tracker");
        data = &Spawn<DataManager>("DataManager");
        Seconds(0.1);
        // Opens the way for the session and day count events; the last test closes it again to
        // show which events depend on it.
        data->analyticsIsReady = true;
    }
    // An interstitial impression in which only the revenue varies.
    static AdInfo Impression(double revenue) {
        return {"00000000000000a1", AdFormat::Interstitial, "SimNet", revenue, "Next Level"};
    }
    DataManager* data = nullptr;
};

TEST_F(AdRevenueTest, TheRunningTotalIsReportedOnceItReachesTheThreshold) {
    // The stored total goes 0.03, then 0.07, both under 0.1; the third brings it to 0.12, which is
    // reported and set back to zero.
    const AdInfo a = Impression(0.03), b = Impression(0.04), c = Impression(0.05);
    ReportAdRevenue(&a, 0.1f);
    EXPECT_NEAR(Prefs::GetFloat(kTaichiTroasCacheKey), 0.03f, 1e-6);
    ReportAdRevenue(&b, 0.1f);
    EXPECT_NEAR(Prefs::GetFloat(kTaichiTroasCacheKey), 0.07f, 1e-6);
    EXPECT_EQ(Count("ad_revenue_with_threshold"), 0);
    ReportAdRevenue(&c, 0.1f);
    // The default of -1 tells a stored zero from a key that was removed.
    EXPECT_EQ(Prefs::GetFloat(kTaichiTroasCacheKey, -1.0f), 0.0f);
    const auto threshold = EventsNamed("ad_revenue_with_threshold");
    ASSERT_EQ(threshold.size(), 1u);
    EXPECT_EQ(threshold[0]["currency"], "usd");
    // The whole total is sent, not the last impression's revenue or the part above the threshold.
    EXPECT_NEAR(threshold[0]["value"].get<double>(), 0.12, 1e-6);
    const auto paid = EventsNamed("paid_ad_impression");
    ASSERT_EQ(paid.size(), 3u);
    // Compared as text, which also fixes the order of the fields. The value is this impression's
    // own 0.05.
    EXPECT_EQ(
        paid[2].dump(),
        R"({"ad_unit":"00000000000000a1","ad_format":"INTER","ad_network":"SimNet","currency":"usd","value":0.05})");
    EXPECT_EQ(Events().back(), "paid_ad_impression") << "the threshold report comes first";
}

TEST_F(AdRevenueTest, ReachingTheThresholdExactlyOrAtOnceReports) {
    // The sum has to be compared as a float: 0.05f doubled is exactly 0.1f, while 0.05f + 0.05
    // kept in double falls just short of it.
    Prefs::SetFloat(kTaichiTroasCacheKey, 0.05f);
    const AdInfo exact = Impression(0.05);
    ReportAdRevenue(&exact, 0.1f);
    EXPECT_EQ(Count("ad_revenue_with_threshold"), 1);
    const AdInfo big = Impression(0.5);
    // The total is back at zero, so this one impression passes the threshold alone.
    ReportAdRevenue(&big, 0.1f);
    EXPECT_EQ(Count("ad_revenue_with_threshold"), 2);
    EXPECT_EQ(Prefs::GetFloat(kTaichiTroasCacheKey, -1.0f), 0.0f);
}

TEST_F(AdRevenueTest, NoImpressionDataOrNoFiniteRevenueReportsNothing) {
    ReportAdRevenue(nullptr, 0.1f);
    // Once added, NaN would stay in the total for good and never compare as reaching the
    // threshold, so it must not be stored.
    const AdInfo broken = Impression(std::nan(""));
    ReportAdRevenue(&broken, 0.1f);
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(Prefs::HasKey(kTaichiTroasCacheKey));
}

TEST_F(AdRevenueTest, InterstitialMilestonesByCountDayAndSession) {
    struct Case {
        int count;
        int day;
        int session;
        std::vector<std::string> milestones;
    };
    // The count is the value after the new ad, and the order of names matters. Count 5 gives three
    // events on day 0 but loses fullads_5_d0 on day 2; count 8 adds the _s1 event in session 1
    // only.
    const std::vector<Case> cases{
        {1, 0, 1, {}},
        {3, 0, 1, {"fullads_3", "fs_force_ad_3"}},
        {4, 0, 1, {"fullads_4_d0"}},
        {4, 1, 1, {}},
        {5, 0, 1, {"fullads_5_d0", "fullads_5", "fs_force_ad_5"}},
        {5, 2, 1, {"fullads_5", "fs_force_ad_5"}},
        {6, 0, 3, {"fullads_6_d0", "fs_force_ad_6"}},
        {7, 0, 1, {"fullads_7"}},
        {8, 0, 1, {"fs3_force_ad_success_8_s1", "fs3_force_ad_success_8"}},
        {8, 0, 2, {"fs3_force_ad_success_8"}},
        {9, 0, 1, {"fullads_9"}},
        {10, 0, 1, {"fs_force_ad_10"}},
        {11, 0, 1, {"fullads_11"}},
        {12, 0, 1, {}},
    };
    for (const Case& c : cases) {
        // Events pile up over the cases, so only those after this position belong to the current
        // one.
        const std::size_t before = Events().size();
        GameData record;
        record.countFullAds = c.count - 1;
        record.session = c.session;
        CountInterstitialCompleted(record, c.day);
        EXPECT_EQ(record.countFullAds, c.count);
        const auto events = Events();
        EXPECT_EQ(std::vector<std::string>(events.begin() + static_cast<std::ptrdiff_t>(before), events.end()),
                  c.milestones)
            << "count " << c.count << " day " << c.day;
    }
    GameData saturated;
    // The largest 32-bit int. Another increment would overflow, so the count has to stay where it
    // is.
    saturated.countFullAds = 2147483647;
    CountInterstitialCompleted(saturated, 0);
    EXPECT_EQ(saturated.countFullAds, 2147483647);
}

TEST_F(AdRevenueTest, RewardMilestonesAndBareCountEvents) {
    struct Case {
        int count;
        int day;
        bool firstSession;
        std::vector<std::string> events;
    };
    // The session1_ events need the first session and the dayN_ events appear here for days 1 and
    // 2, not for 0 or 3. Both still occur at count 10 and are gone at 11. At count 2,
    // fs_reward_ad_2 comes on day 0 but not on day 1.
    const std::vector<Case> cases{
        {1, 0, true, {"session1_rewardads_1", "rewardads_1", "rewardads_1_d0", "fs_reward_ad_1"}},
        {1, 3, false, {"rewardads_1", "fs_reward_ad_1"}},
        {2, 0, false, {"fs_reward_ad_2", "rewardads_2_d0"}},
        {2, 1, false, {"day1_rewardads_2"}},
        {3, 2, true, {"session1_rewardads_3", "day2_rewardads_3", "rewardads_3", "fs_reward_ad_3"}},
        {10, 1, true, {"session1_rewardads_10", "day1_rewardads_10"}},
        {11, 1, true, {}},
    };
    for (const Case& c : cases) {
        const std::size_t before = Events().size();
        GameData record;
        // One below the count under test, since the call itself adds the ad.
        record.countRewardAds = c.count - 1;
        CountRewardEarned(record, c.day, c.firstSession);
        EXPECT_EQ(record.countRewardAds, c.count);
        const auto events = Events();
        EXPECT_EQ(std::vector<std::string>(events.begin() + static_cast<std::ptrdiff_t>(before), events.end()),
                  c.events)
            << "count " << c.count << " day " << c.day;
    }
}

TEST_F(AdRevenueTest, BareCountEventsWaitForDataManagerButMilestonesDoNot) {
    data->analyticsIsReady = false;
    GameData record;
    CountRewardEarned(record, 1, true);
    // With analytics ready, count 1 on day 1 of a first session would also send session1_ and
    // day1_ events. Those two are missing here, while the milestones go out regardless.
    EXPECT_EQ(Events(), (std::vector<std::string>{"rewardads_1", "fs_reward_ad_1"}));
}

}  // namespace
