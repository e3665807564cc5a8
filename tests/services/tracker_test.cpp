// The tracker: how records become events, what is dropped before readiness or without a
// tracker, and the single live instance.
#include <string>
#include <vector>

#include "service_fixture.h"
#include "services/remote_config_control.h"
#include "services/tracker.h"

using namespace platform;
using namespace Analytics;

namespace {

// Reads the tracker's output back through Reports(), where entries carry a kind and a name, with
// params for events or a value for user properties, and the newest entry is last.
class TrackerTest : public ServiceFixture {
protected:
    // Installs the services, spawns a tracker and steps a tenth of a second for its readiness
    // check to finish. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value; a failure is recorded and the test carries on.
    TrackerController& ReadyTracker() {
        Install();
        TrackerController& tracker = Spawn<TrackerController>("Tracker");
        Seconds(0.1);
        EXPECT_TRUE(tracker.analyticsIsReady);
        return tracker;
    }
    // Searches from the newest report backwards, so a user property reported after the event is
    // passed over. Gives a null Json when no event was reported.
    Json LastEvent() const {
        const auto reports = Reports();
        for (auto it = reports.rbegin(); it != reports.rend(); ++it) {
            if ((*it)["kind"] == "event") return *it;
        }
        return nullptr;
    }
};

// Each case compares the dumped params as text, which pins the order of the properties as well as
// their values. The order is the record's own, not that of assignment: levelStart never assigns
// its result, yet it appears between action_name and level.
TEST_F(TrackerTest, RecordsBecomeEventsWithTheirSetPropertiesInOrder) {
    ReadyTracker();
    Feature_AD_STATUS adStatus;
    adStatus.action_name = Feature_AD_STATUS::ACTION_NAME::_force_ads;
    adStatus.status_Ad_position = "Next Level";
    adStatus.status_result = Feature_AD_STATUS::STATUS_RESULT::_succeed;

    // A record with nothing set is still sent as an event, with an empty params object.
    Feature_AD_STATUS allUnset;

    Feature_LEVEL_STATUS levelStart;  // result left at its zero value: "win" has no NONE to hide behind
    levelStart.action_name = Feature_LEVEL_STATUS::ACTION_NAME::_start;
    levelStart.level = "3";

    // The action named _ is a real value and not the unset one, so it is reported as "_".
    Feature_AD_STATUS underscore;
    underscore.action_name = Feature_AD_STATUS::ACTION_NAME::_;
    underscore.status_Ad_position = "";  // an empty text is reported; the text "NONE" is not
    underscore.status_internet = Feature_AD_STATUS::STATUS_INTERNET::_no;

    // The level is dropped because its text is "NONE", which leaves only {"duration":"42"}.
    FEATURE_LEVEL_WIN win;
    win.level = "NONE";
    win.duration = "42";

    // The report functions hold the records above by reference, so they must run inside this test.
    struct Case {
        std::function<void()> report;
        std::string name;
        std::string params;  // JSON, in order
    };
    const std::vector<Case> cases{
        {[&] { Tracker::LogEvent(adStatus); }, "ad_status",
         R"({"action_name":"_force_ads","status_Ad_position":"Next Level","status_result":"_succeed"})"},
        {[&] { Tracker::LogEvent(allUnset); }, "ad_status", "{}"},
        {[&] { Tracker::LogEvent(levelStart); }, "level_status",
         R"({"action_name":"_start","result":"win","level":"3"})"},
        {[&] { Tracker::LogEvent(underscore); }, "ad_status",
         R"({"action_name":"_","status_Ad_position":"","status_internet":"_no"})"},
        {[&] { Tracker::LogEvent(win); }, "level_win", R"({"duration":"42"})"},
        {[&] { Tracker::LogEvent(FEATURE_SPIN_ADS_CLICK{}); }, "spin_ads_click", "{}"},
    };
    // Each report is read back before the next is made, since LastEvent() sees only the newest.
    // The index in the message tells which case failed.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i].report();
        const Json last = LastEvent();
        EXPECT_EQ(last["name"], cases[i].name) << i;
        EXPECT_EQ(last["params"].dump(), cases[i].params) << i;
    }
}

// User properties and milestones land in the same list in call order, so the last two entries are
// the property and then the milestone, whatever was reported before them.
TEST_F(TrackerTest, UserPropertiesAndMilestones) {
    ReadyTracker();
    USER_PROPERTIES property;
    property.user_properties = USER_PROPERTIES_TYPE::time_play;
    property.value = "305";
    Tracker::SetUserProperties(property);
    Tracker::LogEventML(ML_EVENT_TYPE::fs_reward_ad_2);
    const auto reports = Reports();
    // Must stop the test here: with fewer than two reports, size() - 2 would wrap round to a huge
    // index.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[reports.size() - 2]["kind"], "user_property");
    EXPECT_EQ(reports[reports.size() - 2]["name"], "time_play");
    EXPECT_EQ(reports[reports.size() - 2]["value"], "305");
    EXPECT_EQ(reports.back()["name"], "fs_reward_ad_2");
    EXPECT_EQ(reports.back()["params"], Json::object());
}

// A milestone's value is also its position in AllMlEventTypes(), from 0 to 54. The spot checks
// below tie a few names to fixed numbers, so inserting a milestone ahead of them fails here.
TEST_F(TrackerTest, MilestoneNamesFollowTheirValues) {
    const auto& all = AllMlEventTypes();
    ASSERT_EQ(all.size(), 55u);
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(all[i]), i);
    EXPECT_EQ(ToString(ML_EVENT_TYPE::fs3_force_ad_success_8_s1), "fs3_force_ad_success_8_s1");
    EXPECT_EQ(ToString(ML_EVENT_TYPE::fs_session_10), "fs_session_10");
    EXPECT_EQ(static_cast<int>(ML_EVENT_TYPE::fs_session_10), 12);
    EXPECT_EQ(static_cast<int>(ML_EVENT_TYPE::fs_play_d1), 44);
    EXPECT_EQ(ToString(ML_EVENT_TYPE::fs_pass_lv18), "fs_pass_lv18");
    // 55 is one past the last milestone. It reads as empty text, unlike the record enumerations,
    // whose unknown values read as "NONE".
    EXPECT_EQ(ToString(static_cast<ML_EVENT_TYPE>(55)), "");
}

// Each record enumeration's table names its members in value order from 0, and a value past
// them reads as unset.
template <class E>
void ExpectTable(const char* what, std::size_t members) {
    // All the tables share the assertions below, so the label is what tells them apart in a
    // failure.
    SCOPED_TRACE(what);
    const auto& values = EnumNames<E>::values;
    // A wrong size leaves only this helper; the caller goes on to check the remaining tables.
    ASSERT_EQ(values.size(), members);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(values[i].second), i);
        EXPECT_EQ(ToString(values[i].second), values[i].first);
    }
    // The member count is also the first value past the table: the level result has 2 members, 0
    // and 1, so 2 must read as "NONE".
    EXPECT_EQ(ToString(static_cast<E>(members)), "NONE");
}

// The number in each call is the size of that table, so adding a name to a table means raising its
// number here too.
TEST(AnalyticsRecords, EveryEnumerationNamesItsMembersAndReadsOthersAsUnset) {
    ExpectTable<Feature_AD_STATUS::EVENT_NAME>("ad status", 1);
    ExpectTable<Feature_AD_STATUS::ACTION_NAME>("ad action", 4);
    ExpectTable<Feature_AD_STATUS::STATUS_RESULT>("ad result", 3);
    ExpectTable<Feature_AD_STATUS::STATUS_INTERNET>("ad internet", 3);
    ExpectTable<Feature_AD_IMPRESSION_IRON::EVENT_NAME>("ad impression", 1);
    ExpectTable<Feature_LEVEL_STATUS::EVENT_NAME>("level status", 1);
    ExpectTable<Feature_LEVEL_STATUS::ACTION_NAME>("level action", 3);
    ExpectTable<Feature_LEVEL_STATUS::RESULT>("level result", 2);
    ExpectTable<Feature_LEVEL_STATUS::USE_HELP>("level help", 3);
    ExpectTable<FEATURE_LEVEL_START::EVENT_NAME>("level start", 1);
    ExpectTable<FEATURE_LEVEL_WIN::EVENT_NAME>("level win", 1);
    ExpectTable<FEATURE_LEVEL_LOSE::EVENT_NAME>("level lose", 1);
    ExpectTable<FEATURE_SHOP_ADS_CLICK::EVENT_NAME>("shop click", 1);
    ExpectTable<FEATURE_SPIN_FREE_CLICK::EVENT_NAME>("free spin", 1);
    ExpectTable<FEATURE_SPIN_ADS_CLICK::EVENT_NAME>("ads spin", 1);
    ExpectTable<USER_PROPERTIES_TYPE>("user property", 3);
    EXPECT_EQ(ToString(Feature_AD_STATUS::ACTION_NAME::_), "_");
    EXPECT_EQ(ToString(Feature_LEVEL_STATUS::ACTION_NAME::_start), "_start");
}

// The check takes a second and only 0.2 s are stepped, so the tracker is still waiting when the
// three reports are made.
TEST_F(TrackerTest, BeforeReadinessRecordsAreLostButMilestonesGo) {
    settings.analytics.readinessDelay = 1.0;
    Install();
    Spawn<TrackerController>("Tracker");
    Seconds(0.2);
    Tracker::LogEvent(FEATURE_LEVEL_START{});
    USER_PROPERTIES property{USER_PROPERTIES_TYPE::unlock_level, "2"};
    Tracker::SetUserProperties(property);
    Tracker::LogEventML(ML_EVENT_TYPE::fs_session_1);
    EXPECT_EQ(Events(), std::vector<std::string>{"fs_session_1"});
    // The total covers the user property, which is reported under a kind of its own rather than as
    // an event.
    EXPECT_EQ(Reports().size(), 1u);
}

// Here the check does finish, but with a failure. A second of stepping brings out both log lines,
// and a record sent afterwards is still dropped.
TEST_F(TrackerTest, AFailedReadinessCheckIsLoggedAndTheTrackerStaysNotReady) {
    settings.analytics.ready = false;
    Install();
    TrackerController& tracker = Spawn<TrackerController>("Tracker");
    Seconds(1.0);
    EXPECT_FALSE(tracker.analyticsIsReady);
    EXPECT_TRUE(Logged("Could not resolve all analytics dependencies: Unavailable"));
    EXPECT_TRUE(Logged("Analytics not ready"));
    Tracker::LogEvent(FEATURE_LEVEL_START{});
    EXPECT_TRUE(Events().empty());
}

// With the tracker's own check switched off, the ready flag can only have come from the remote
// configuration's check.
TEST_F(TrackerTest, TheRemoteConfigurationCheckAlsoMakesTheTrackerReady) {
    Install();
    TrackerController& tracker = Spawn<TrackerController>("Tracker");
    tracker.SetEnabled(false);  // its own check never runs
    Spawn<RemoteConfigControl>("Remote");
    Seconds(0.2);
    EXPECT_TRUE(tracker.analyticsIsReady);
}

TEST_F(TrackerTest, ASecondTrackerDestroysItselfAndTheFirstKeepsItsState) {
    TrackerController& first = ReadyTracker();
    GameObject& second = engine.world.CreateObject("Tracker 2");
    // Taken while the object is alive. Once the duplicate has destroyed its object the reference
    // must not be used, whereas the handle compares equal to null.
    const ObjectHandle handle = second.handle();
    second.AddComponent<TrackerController>();
    Seconds(0.1);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(TrackerController::Instance(), &first);
    EXPECT_TRUE(first.analyticsIsReady);
}

TEST_F(TrackerTest, TheTrackerIsFoundAmongTheLiveObjectsWhenNoneIsRecorded) {
    TrackerController& tracker = ReadyTracker();
    // Only the recorded pointer is cleared; the object lives on, so Instance() has to search for
    // it.
    TrackerController::_instance = nullptr;
    EXPECT_EQ(TrackerController::Instance(), &tracker);
}

// With no tracker at all even a milestone is lost, unlike before readiness, and the logged line
// names the event that was dropped.
TEST_F(TrackerTest, AReportWithoutATrackerIsDroppedWithALine) {
    Install();
    Tracker::LogEventML(ML_EVENT_TYPE::fs_play_d1);
    Tracker::LogEvent(FEATURE_LEVEL_START{});
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(Logged("Analytics: no tracker, dropped fs_play_d1"));
    EXPECT_TRUE(Logged("Analytics: no tracker, dropped level_start"));
}

TEST_F(TrackerTest, TheUserIdIsTheDeviceIdentifier) {
    Install();
    Spawn<TrackerController>("Tracker");
    // Rules out a match between two empty identifiers in the next check.
    EXPECT_FALSE(Services::Analytics().UserId().empty());
    EXPECT_EQ(Services::Analytics().UserId(), Services::Device().UniqueIdentifier());
}

}  // namespace
