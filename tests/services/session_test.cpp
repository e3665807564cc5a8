// Sessions, day milestones, play-time reports and the social SDK.
#include "platform/store/key_value_store.h"
#include "service_fixture.h"
#include "services/data_manager.h"
#include "services/social_event_manager.h"
#include "services/tracker_controller.h"

using namespace platform;

namespace {

// Checks what DataManager, Database and SocialEventManager report over an app's life: at launch,
// after the minimum stay, on pause and resume, and on loss of focus. Launch() wakes a DataManager
// with a chosen minimum stay but does not advance time, so a test can look at start-up reports
// before the first frame or step on to later ones. Table-driven tests rebuild the objects and
// services for each case, while the store and clock carry over and are set again where they
// matter.
class SessionTest : public ServiceFixture {
protected:
    DataManager& Launch(float minEngage = 30.0f) {
        Install();
        Spawn<Analytics::TrackerController>("Tracker");
        db = &Spawn<Database>("Database");
        GameObject& o = engine.world.CreateObject("DataManager");
        // Adding the component to an active object would wake it before minEngageDuration could be
        // changed.
        o.SetActive(false);  // scene values are set before it wakes
        DataManager& data = o.AddComponent<DataManager>();
        data.minEngageDuration = minEngage;
        o.SetActive(true);
        return data;
    }
    Database* db = nullptr;
};

TEST_F(SessionTest, ALaunchCountsAsASessionAfterTheMinimumStay) {
    struct Case {
        int session;
        const char* milestone;  // nullptr: none
    };
    for (const Case c :
         {Case{1, "fs_session_1"}, Case{2, "fs_session_2"}, Case{3, "fs_session_3"}, Case{5, "fs_session_5"},
          Case{6, nullptr}, Case{7, "fs_session_7"}, Case{8, nullptr}, Case{10, "fs_session_10"}, Case{11, nullptr}}) {
        engine.world.DestroyAll();
        Services::Reset();
        Console::Clear();
        DataManager& data = Launch(30.0f);
        // Set after launch, which works because the count is read only when the minimum stay is
        // over.
        db->database.session = c.session;
        int recorded = 0;
        data.OnSessionRecorded = [&](std::int32_t s) { recorded = s; };
        // 29.5 s and then 30.5 s fall on either side of the 30 s minimum.
        Seconds(29.5);
        EXPECT_FALSE(data.isSessionRecorded) << c.session;
        Seconds(1.0);
        EXPECT_TRUE(data.isSessionRecorded) << c.session;
        // The milestone carries the count before the increment: with 5 stored, fs_session_5 is
        // posted and the count becomes 6.
        EXPECT_EQ(db->database.session, c.session + 1);
        EXPECT_EQ(recorded, c.session + 1);
        EXPECT_TRUE(Logged("Session: " + std::to_string(c.session + 1))) << c.session;
        const auto events = Events();
        if (c.milestone) {
            // Comparing the whole list also proves that no other event was posted.
            EXPECT_EQ(events, std::vector<std::string>{c.milestone}) << c.session;
        } else {
            EXPECT_TRUE(events.empty()) << c.session;
        }
    }
}

TEST_F(SessionTest, TheDayMilestoneIsPostedAtStartUpOnDaysOneTwoThreeAndSix) {
    struct Case {
        int hoursAfterFirstStart;
        const char* milestone;
    };
    for (const Case c :
         {Case{30, "fs_play_d1"}, Case{47, "fs_play_d1"}, Case{48, "fs_play_d2"}, Case{72, "fs_play_d3"},
          Case{4 * 24, nullptr}, Case{5 * 24 + 3, nullptr}, Case{6 * 24, "fs_play_d6"}, Case{2, nullptr}}) {
        engine.world.DestroyAll();
        Services::Reset();
        Prefs::SetString("DATE_INITIALIZED", "11/01/2026 09:00:00");
        // Only whole days count: 47 hours is still day 1, 48 hours is day 2, and 5 days and 3
        // hours is day 5, which has no milestone. The cast keeps the multiplication in 64 bits.
        engine.clock.SetLocalTicks(TicksFromCivil({2026, 11, 1, 9, 0, 0}) +
                                   static_cast<std::int64_t>(c.hoursAfterFirstStart) * 3600 * kTicksPerSecond);
        Launch();
        // Read without stepping the world, so the milestone must have been posted during the
        // launch itself.
        const auto events = Events();
        if (c.milestone) {
            EXPECT_EQ(events, std::vector<std::string>{c.milestone}) << c.hoursAfterFirstStart;
        } else {
            EXPECT_TRUE(events.empty()) << c.hoursAfterFirstStart;
        }
    }
}

TEST_F(SessionTest, PauseAndResumeReportThePlayTime) {
    Launch();
    Seconds(1.0);  // ready
    // With the second above this makes 11 s of play, the value expected in each report.
    engine.Seconds(10.0);
    engine.world.SendApplicationPause(true);
    engine.world.SendApplicationPause(false);
    std::vector<std::string> values;
    for (const auto& r : Reports()) {
        if (r["kind"] == "user_property" && r["name"] == "time_play") values.push_back(r["value"]);
    }
    // Database's save-and-report on the pause, then DataManager's on the pause and the resume.
    EXPECT_EQ(values, (std::vector<std::string>{"11", "11", "11"}));
    EXPECT_EQ(db->database.timePlay, 11);
}

TEST_F(SessionTest, FocusLossReportsThePlayTimeFromDatabase) {
    Launch();
    Seconds(2.0);
    engine.world.SendApplicationFocus(false);
    int reports = 0;
    for (const auto& r : Reports()) reports += r["kind"] == "user_property" ? 1 : 0;
    // Exactly one report: on loss of focus DataManager adds none of its own, unlike on a pause.
    EXPECT_EQ(reports, 1);
}

class SocialEventManagerTest : public ServiceFixture {
protected:
    std::vector<std::string> SocialReports() const {
        std::vector<std::string> out;
        for (const auto& r : Reports()) {
            // Social reports share one list with the analytics and are told apart by their kind.
            if (r["kind"] == "social") out.push_back(r["name"]);
        }
        return out;
    }
};

TEST_F(SocialEventManagerTest, StartsTheSdkAndReportsActivations) {
    Install();
    SocialEventManager& social = Spawn<SocialEventManager>("Social");
    Seconds(0.5);
    EXPECT_EQ(SocialReports(), (std::vector<std::string>{"activate_app", "advertiser_tracking"}));
    EXPECT_TRUE(Logged("Social SDK: advertiser tracking enabled"));
    engine.world.SendApplicationPause(true);
    engine.world.SendApplicationPause(false);
    // The pause and resume together add a single report, taking the count from 2 to 3.
    EXPECT_EQ(SocialReports().size(), 3u);
    social.LogEventSocial("level_up");
    EXPECT_EQ(SocialReports().back(), "level_up");

    // A second manager with the SDK up: an activation at once, no new initialisation.
    SocialEventManager& second = Spawn<SocialEventManager>("Social 2");
    EXPECT_EQ(SocialReports().back(), "activate_app");
    // The first manager stays the shared instance when another one is created.
    EXPECT_EQ(SocialEventManager::instance, &social);
    (void)second;
}

TEST_F(SocialEventManagerTest, AFailedInitialisationIsLoggedAndRetriedOnResume) {
    // Only the first attempt fails, so the retry can succeed.
    settings.social.initFailures = 1;
    Install();
    Spawn<SocialEventManager>("Social");
    Seconds(0.5);
    EXPECT_TRUE(Logged("Social SDK: failed to initialize"));
    EXPECT_TRUE(SocialReports().empty());
    // A resume is enough to trigger the retry; no pause has to come before it.
    engine.world.SendApplicationPause(false);
    Seconds(0.5);
    EXPECT_EQ(SocialReports(), std::vector<std::string>{"activate_app"});
}

}  // namespace
