// Whole runs through GameApp: what the services report at start-up, across days, on a
// pause, and on each failure path of the settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/game_app.h"
#include "services/ads_manager.h"
#include "services/remote_config_control.h"
#include "support/sim_fixture.h"

using namespace platform;

namespace {

// Runs the whole game through GameApp, with behaviour chosen by a services.json written into the
// test's folder, and checks the JSON that Dump() returns. The file has to be written before the
// GameApp is constructed. State passes from one run to the next through that folder, so a test
// that needs history runs a short first game and ends it before starting the second. Ads are
// requested through AdsManager::instance, in the way game code would ask.
class ServicesSimTest : public SimFixture {
protected:
    // Takes every analytics record whatever its kind, so a position in this list is also a
    // position in the dump's analytics array.
    static std::vector<std::string> Names(const Json& dump) {
        std::vector<std::string> names;
        for (const auto& r : dump["analytics"]) names.push_back(r["name"]);
        return names;
    }
    static std::size_t IndexOf(const std::vector<std::string>& names, const std::string& name) {
        // Returns names.size() when the name is missing, so callers test for presence by comparing
        // with the size.
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    }
};

TEST_F(ServicesSimTest, ALaterDaysRunReportsTheDayTheSessionAndThePlayTimeInOrder) {
    {
        // Records the first start and leaves the session count at 1, because 2 s is short of the
        // minimum stay. The later run therefore posts fs_session_1 and then logs session 2. The
        // block ends this run before the next one opens the same folder.
        GameApp first(Options(2.0));  // too short to count as a session
        first.RunFor(2.0);
    }
    // The pause at 90 s comes after the minimum stay has passed, so the session milestone is
    // reported before the play time.
    Write("pause.json", R"([{"t":90,"type":"pause"},{"t":91,"type":"resume"}])");
    RunOptions later = Options(120.0);
    // 30 hours is one whole day and a part, which gives the day-one milestone.
    later.nowLocalTicks = At(2026, 12, 2, 15, 0);  // 30 hours on
    later.inputFile = (dir() / "pause.json").string();
    GameApp app(later);
    app.RunFor(120.0);
    const Json dump = app.Dump();
    const auto names = Names(dump);
    const std::size_t day = IndexOf(names, "fs_play_d1");
    const std::size_t session = IndexOf(names, "fs_session_1");
    const std::size_t timePlay = IndexOf(names, "time_play");
    // These are assertions because timePlay indexes the JSON array below and must be a real
    // position.
    ASSERT_LT(day, names.size()) << dump["analytics"].dump();
    ASSERT_LT(session, names.size());
    ASSERT_LT(timePlay, names.size());
    EXPECT_LT(day, session);
    EXPECT_LT(session, timePlay);
    EXPECT_EQ(dump["analytics"][timePlay]["kind"], "user_property");
    // Whole seconds of game time at the pause at 90 s of real time.
    const int seconds = std::stoi(dump["analytics"][timePlay]["value"].get<std::string>());
    EXPECT_GE(seconds, 89);
    EXPECT_LE(seconds, 90);
    EXPECT_TRUE(Logged(dump, "RemoteConfig configured and ready!"));
    EXPECT_TRUE(Logged(dump, "Fetching data..."));
    EXPECT_TRUE(Logged(dump, "Session: 2"));
    EXPECT_EQ(dump["database"]["session"], 2);
}

TEST_F(ServicesSimTest, EachFailurePathOfTheSettingsFileShows) {
    struct Case {
        std::string settings;
        std::vector<std::string> lines;
        std::vector<std::string> events;  // bare events and ad statuses expected
        std::vector<std::string> absent;  // events that must not appear
    };
    // Each case changes one part of the settings and leaves the rest at their defaults. In the
    // throttled case the expected time is 600 s after a fetch answered one second into a run that
    // starts at 09:00:00, hence 09:10:01.
    const std::vector<Case> cases{
        {R"({"analytics": {"readiness": "fail", "delay": 1.0}})",
         {"Could not resolve all analytics dependencies: Unavailable",
          "Could not resolve all platform service dependencies: Unavailable"},
         {},
         {"InterstitialAdLoadedEvent", "ad_status"}},
        {R"({"remote_config": {"fetch": "failure", "latency": 2.0}})",
         {"Fetch encountered an error.", "Fetch failed for unknown reason"},
         {"InterstitialAdLoadedEvent"},
         {}},
        {R"({"remote_config": {"fetch": "throttled", "throttle_seconds": 600}})",
         {"Fetch encountered an error.", "Fetch throttled until 12/01/2026 09:10:01"},
         {},
         {}},
        {R"({"remote_config": {"fetch": "pending"}})", {"Fetching data..."}, {}, {}},
        {R"({"ads": {"rewarded": {"fill": 0}, "interstitial": {"fill": [false, false]}}})",
         {},
         {"InterstitialAdLoadFailedEvent", "RewardedVideoAdLoadFailedEvent", "RewardedVideoAdNotReady_InternetReady",
          "ad_status", "RewardedVideoAdNotReady"},
         {}},
        {R"({"ads": {"load_error_rate": 1.0}})", {}, {"InterstitialAdLoadFailedEvent", "BannerAdLoadFailedEvent"}, {}},
        {R"({"ads": {"interstitial": {"display_failure_rate": 1.0}}})",
         {},
         {"InterstitialAdShowFailedEvent", "ad_status"},
         {}},
        {R"({"ads": {"rewarded": {"skip_rate": 1.0}}})",
         {},
         {"RewardedVideoAdDismissedEvent"},
         {"RewardedVideoAdRewardedEvent"}},
        {R"({"device": {"reachability": "none"}})",
         {"Fetch encountered an error."},
         {"InterstitialNotReady_InternetNotReady", "ad_status", "RewardedVideoAdNotReady_InternetNotReady"},
         {}},
        {R"({"social": {"init_failures": "always"}})", {"Social SDK: failed to initialize"}, {}, {"activate_app"}},
    };
    for (const Case& c : cases) {
        // Clears the folder so that the store left by the previous case cannot influence this one;
        // the previous GameApp has already gone out of scope.
        std::filesystem::remove_all(dir());
        std::filesystem::create_directories(dir());
        Write("services.json", c.settings);
        GameApp app(Options(20.0));
        while (app.world().time().unscaledTime < 10.0) app.Frame();
        // The level-end and win-popup flows, as they will ask.
        ASSERT_NE(AdsManager::instance, nullptr);
        // The callbacks are empty because this test judges only what is reported and logged.
        AdsManager::instance->ShowInterstitial([] {}, "Next Level", false);
        while (app.world().time().unscaledTime < 13.0) app.Frame();  // one full-screen ad at a time
        AdsManager::instance->ShowRewardVideo([] {}, "Get Multi Coin");
        app.RunFor(20.0);
        const Json dump = app.Dump();
        const auto names = Names(dump);
        for (const auto& line : c.lines) EXPECT_TRUE(Logged(dump, line)) << c.settings << ": " << line;
        // An index below the size means the name was found; on the next line an index equal to the
        // size means it is absent.
        for (const auto& e : c.events) EXPECT_LT(IndexOf(names, e), names.size()) << c.settings << ": " << e;
        for (const auto& e : c.absent) EXPECT_EQ(IndexOf(names, e), names.size()) << c.settings << ": " << e;
    }
}

TEST_F(ServicesSimTest, AdStatusesCarryTheInternetStateOfEachFailure) {
    Write("services.json", R"({"device": {"reachability": "none"}})");
    GameApp app(Options(20.0));
    while (app.world().time().unscaledTime < 5.0) app.Frame();
    // Neither ad can be shown without a connection, so both requests fail at once and can follow
    // each other in the same frame, unlike in the test above.
    AdsManager::instance->ShowInterstitial([] {}, "Lose", false);
    AdsManager::instance->ShowRewardVideo([] {}, "Get Multi Coin");
    app.RunFor(6.0);
    std::vector<std::string> statuses;
    const Json dump = app.Dump();
    for (const auto& r : dump["analytics"]) {
        if (r["name"] == "ad_status") statuses.push_back(r["params"].dump());
    }
    EXPECT_EQ(
        statuses,
        (std::vector<std::string>{
            R"({"action_name":"_force_ads","status_Ad_position":"Lose","status_result":"_fail","status_internet":"_no"})",
            R"({"action_name":"_ads_reward","status_Ad_position":"Get Multi Coin","status_result":"_fail","status_internet":"_no"})"}));
    // Two requests failed but there is one toast: a missing interstitial is only reported, while a
    // missing rewarded ad is also shown to the player.
    EXPECT_EQ(dump["toasts"], Json::array({"No internet connection!"}));
}

TEST_F(ServicesSimTest, FetchedValuesAreTruncatedAndStoredByTheirRules) {
    // The values file is given by a bare name and is looked up in the folder that holds
    // services.json.
    Write("services.json",
          R"({"remote_config": {"fetch": "success", "latency": 0.5, "values_file": "remote_values.json"}})");
    Write(
        "remote_values.json",
        R"({"fullads_enable": 0, "ads_interval": 20.9, "taichi_threshold": 0.2, "level_noads": 9, "time_get_free_spin": -1.5})");
    GameApp app(Options(5.0));
    app.RunFor(5.0);
    ASSERT_NE(RemoteConfigControl::instance, nullptr);
    EXPECT_EQ(RemoteConfigControl::instance->fullads_enable, 0);
    // 20.9 would become 21 if it were rounded.
    EXPECT_EQ(RemoteConfigControl::instance->ads_interval, 20);
    EXPECT_EQ(RemoteConfigControl::instance->time_get_free_spin, -1);
    EXPECT_EQ(RemoteConfigControl::instance->level_noads, 9);
    const Json store = app.Dump()["store"];
    // Only fullads_enable is in the values file, yet a successful fetch writes all three switches;
    // the served 0 is again stored as 1.
    EXPECT_EQ(store["fullads_enable"], 1);
    EXPECT_EQ(store["banner_enable"], 1);
    EXPECT_EQ(store["backads_enable"], 0);
    EXPECT_EQ(store["ads_interval"], 20);
    EXPECT_EQ(store["time_get_free_spin"], -1);
    // The value is stored as a float, so it matches 0.2 only approximately when read as a double.
    EXPECT_NEAR(store["taichi_threshold"].get<double>(), 0.2, 1e-6);
    EXPECT_FALSE(store.contains("level_noads"));
    EXPECT_TRUE(Logged(app.Dump(), "OnRemoteDone 0 --"));
}

TEST_F(ServicesSimTest, MalformedFilesGiveOneLineAndTheDefaultsAndKeepTheStoredCopies) {
    {
        // Puts a non-default interval in the store and closes the run. The folder is not cleared
        // between the cases below, so each one starts with this 45.
        GameApp seed(Options(1.0));
        seed.store().SetInt("ads_interval", 45);
    }
    struct Case {
        std::string services;
        std::string values;  // remote_values.json, if any
        std::string line;    // the start of the expected console line
    };
    // Three ways to be malformed: a rate above 1 in otherwise valid JSON, a settings file that
    // does not parse, and a valid settings file pointing to a values file that is cut short. The
    // expected line names the file at fault, and for the rate also the key.
    const std::vector<Case> cases{
        {R"({"ads": {"display_failure_rate": 1.5}})", "",
         "[services] " + (dir() / "services.json").string() + ": ads.display_failure_rate"},
        {"{not json", "", "[services] " + (dir() / "services.json").string() + ":"},
        {R"({"remote_config": {"values_file": "remote_values.json"}})", "[1, 2",
         "[services] " + (dir() / "remote_values.json").string() + ":"},
    };
    for (const Case& c : cases) {
        Write("services.json", c.services);
        // The first two cases never mention a values file, so none is written for them.
        if (!c.values.empty()) Write("remote_values.json", c.values);
        GameApp app(Options(5.0));
        app.RunFor(5.0);
        const Json dump = app.Dump();
        int matching = 0;
        // rfind with position 0 can match only at the start of the line, so this counts lines that
        // begin with the expected text.
        for (const auto& l : dump["console"]) matching += l.get<std::string>().rfind(c.line, 0) == 0 ? 1 : 0;
        EXPECT_EQ(matching, 1) << c.services << "\n" << dump["console"].dump();
        // A malformed file must neither overwrite the stored 45 nor, as the next check shows,
        // bring the field back to its built-in 20.
        EXPECT_EQ(dump["store"]["ads_interval"], 45) << c.services;
        EXPECT_EQ(RemoteConfigControl::instance->ads_interval, 45) << c.services;
    }
}

}  // namespace
