// Remote configuration: each way a fetch ends, what the fields hold and what reaches the store.
#include <cmath>

#include "service_fixture.h"
#include "services/data_manager.h"
#include "services/remote_config_control.h"
#include "services/tracker_controller.h"

using namespace platform;

namespace {

// Takes a RemoteConfigControl through each way a fetch can end and compares its fields, the
// key-value store and the console. Values come in layers: the built-in field values, then the
// stored copies once the services are available, then the fetched values, some of which are
// written back to the store. Each test picks the layer it stops at through the settings and Prefs,
// which have to be set before Run() because the component loads and fetches during it.
class RemoteConfigControlTest : public ServiceFixture {
protected:
    // One second is ample for the fixture's 0.1 s fetch latency, so on return the fetch has ended.
    RemoteConfigControl& Run(double seconds = 1.0) {
        Install();
        Spawn<Analytics::TrackerController>("Tracker");
        data = &Spawn<DataManager>("DataManager");
        RemoteConfigControl& remote = Spawn<RemoteConfigControl>("Remote");
        Seconds(seconds);
        return remote;
    }
    static std::vector<std::string> StoredKeys() {
        std::vector<std::string> keys;
        for (const auto& e : Prefs::Bound()->Entries()) keys.push_back(e.key);
        return keys;
    }
    DataManager* data = nullptr;
};

TEST_F(RemoteConfigControlTest, AFailedFetchKeepsTheStoredCopiesAndWritesNothing) {
    settings.remoteConfig.fetch = FetchBehaviour::Failure;
    RemoteConfigControl& remote = Run();
    EXPECT_TRUE(Logged("RemoteConfig configured and ready!"));
    EXPECT_TRUE(Logged("Fetching data..."));
    EXPECT_TRUE(Logged("Fetch encountered an error."));
    EXPECT_TRUE(Logged("Fetch failed for unknown reason"));
    EXPECT_EQ(remote.fullads_enable, 1);
    EXPECT_EQ(remote.ads_interval, 20);
    EXPECT_FLOAT_EQ(remote.taichi_threshold, 0.1f);
    // The built-in value is 14400, as the unavailable-services test shows, so 28800 proves that
    // the load from the store ran even though the key was missing.
    EXPECT_EQ(remote.time_get_free_spin, 28800);  // the stored-copy default
    EXPECT_FALSE(remote.isDataFetched);
    EXPECT_TRUE(remote.isServiceInitialized);
    EXPECT_TRUE(data->analyticsIsReady);
    EXPECT_FALSE(data->loadRemoveConfigSuccess);
    // Defaults that were loaded into the fields are not written back: ads_interval reads 20 above
    // without having an entry in the store.
    for (const auto& key : StoredKeys()) EXPECT_NE(key, "ads_interval");
}

TEST_F(RemoteConfigControlTest, ThrottledPendingAndCancelledFetchesOnlyLog) {
    struct Case {
        FetchBehaviour fetch;
        std::vector<std::string> lines;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases{
        {FetchBehaviour::Throttled, {"Fetch encountered an error.", "Fetch throttled until 12/01/2026 10:00:00"}, {}},
        {FetchBehaviour::Pending,
         {"Fetching data..."},
         {"Fetch encountered an error.", "Fetch completed successfully!"}},
        {FetchBehaviour::Cancelled, {"Fetch canceled."}, {"Fetch failed for unknown reason"}},
    };
    for (const Case& c : cases) {
        engine.world.DestroyAll();
        Services::Reset();
        Console::Clear();
        settings.remoteConfig.fetch = c.fetch;
        // An hour after the 09:00:00 fetch gives the 10:00:00 in the expected throttle line.
        settings.remoteConfig.throttleSeconds = 3600;
        bool done = false;
        Install();
        // No DataManager is spawned here, so the component must also get through a fetch without
        // one.
        RemoteConfigControl& remote = Spawn<RemoteConfigControl>("Remote");
        remote.OnFetchDone = [&] { done = true; };
        Seconds(1.0);
        for (const auto& line : c.lines) EXPECT_TRUE(Logged(line)) << line << "\n" << Console::Text();
        for (const auto& line : c.absent) EXPECT_FALSE(Logged(line)) << line;
        // OnFetchDone marks the end of a fetch, not its success: it runs for the throttled and
        // cancelled cases, and only the pending one never reaches it.
        EXPECT_EQ(done, c.fetch != FetchBehaviour::Pending);
        EXPECT_EQ(remote.ads_interval, 20);
        EXPECT_FALSE(Prefs::HasKey("ads_interval"));
    }
}

TEST_F(RemoteConfigControlTest, FetchedValuesAreTruncatedAndTheStoredCopiesFollowTheirRules) {
    // The values cover the conversion rules. 30.9 becomes 30 and -1.5 becomes -1, both cut toward
    // zero; the text 1500 is read as a number; 1e12 is held at the largest 32-bit integer,
    // 2147483647; and a text with no number in it is refused.
    settings.remoteConfig.values = {{"fullads_enable", 0.0},      {"banner_enable", 0.0},
                                    {"backads_enable", 1.0},      {"ads_interval", 30.9},
                                    {"taichi_threshold", 0.2},    {"level_noads", 5.0},
                                    {"time_get_free_spin", -1.5}, {"gacha_skin_cost", std::string("1500")},
                                    {"rate_show_first", 1e12},    {"ui_snow", std::string("lots")}};
    RemoteConfigControl& remote = Run();
    EXPECT_TRUE(Logged("Fetch completed successfully!"));
    EXPECT_TRUE(Logged("Remote data loaded and ready (last fetch time 12/01/2026 09:00:00)."));
    EXPECT_TRUE(Logged("OnRemoteDone 0 --"));
    EXPECT_TRUE(remote.isDataFetched);
    EXPECT_TRUE(data->loadRemoveConfigSuccess);
    EXPECT_EQ(remote.fullads_enable, 0);
    EXPECT_EQ(remote.ads_interval, 30);
    EXPECT_FLOAT_EQ(remote.taichi_threshold, 0.2f);
    EXPECT_EQ(remote.level_noads, 5);
    EXPECT_EQ(remote.time_get_free_spin, -1);
    EXPECT_EQ(remote.gacha_skin_cost, 1500);
    EXPECT_EQ(remote.rate_show_first, 2147483647);
    EXPECT_EQ(remote.ui_snow, 1) << "a text that spells no number keeps the value it replaces";
    EXPECT_TRUE(LoggedStart("RemoteConfig: ui_snow: expected a number"));
    EXPECT_EQ(remote.ads_interval_ios, 0) << "not a registered default, and not served";

    // The stored copies of these three switches do not take the served values: 0, 0 and 1 were
    // served, while 1, 1 and 0 are stored. The -9 fallback keeps a missing key from passing as a
    // match.
    EXPECT_EQ(Prefs::GetInt("fullads_enable", -9), 1);
    EXPECT_EQ(Prefs::GetInt("banner_enable", -9), 1);
    EXPECT_EQ(Prefs::GetInt("backads_enable", -9), 0);
    EXPECT_EQ(Prefs::GetInt("ads_interval"), 30);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("taichi_threshold"), 0.2f);
    EXPECT_EQ(Prefs::GetInt("time_get_free_spin"), -1);
    EXPECT_EQ(Prefs::GetInt("ui_snow", -9), 1);
    // level_noads is read from the store at launch, as the next test shows, but a fetch updates
    // only the field.
    EXPECT_FALSE(Prefs::HasKey("level_noads"));
}

TEST_F(RemoteConfigControlTest, TheNextLaunchStartsFromTheStoredCopies) {
    Prefs::SetInt("ads_interval", 45);
    Prefs::SetInt("level_noads", 7);
    Prefs::SetFloat("taichi_threshold", 0.3f);
    // A failing fetch leaves the stored copies as the last layer applied, so the fields show
    // exactly what was loaded.
    settings.remoteConfig.fetch = FetchBehaviour::Failure;
    RemoteConfigControl& remote = Run();
    EXPECT_EQ(remote.ads_interval, 45);
    EXPECT_EQ(remote.level_noads, 7);
    EXPECT_FLOAT_EQ(remote.taichi_threshold, 0.3f);
    EXPECT_DOUBLE_EQ(Services::RemoteConfig().GetNumber("ads_interval"), 45.0) << "handed over as the default";
}

TEST_F(RemoteConfigControlTest, UnavailableServicesLeaveTheBuiltInValuesAndTheStoreAlone) {
    settings.analytics.ready = false;
    Prefs::SetInt("ads_interval", 45);
    RemoteConfigControl& remote = Run();
    EXPECT_TRUE(Logged("Could not resolve all platform service dependencies: Unavailable"));
    EXPECT_FALSE(Logged("Fetching data..."));
    // 20 and not the stored 45: the stored copies are loaded only after the services report
    // themselves available.
    EXPECT_EQ(remote.ads_interval, 20);
    EXPECT_EQ(remote.time_get_free_spin, 14400);
    EXPECT_EQ(remote.dependencyStatus, DependencyStatus::Unavailable);
    EXPECT_FALSE(data->analyticsIsReady);
    // The stored value survives for a later launch that does find the services.
    EXPECT_EQ(Prefs::GetInt("ads_interval"), 45);
}

}  // namespace
