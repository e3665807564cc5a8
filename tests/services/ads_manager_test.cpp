// The ad manager against the local ad SDK: showing, gating, rewards, failures and back-off,
// and callbacks whose requester is gone.
#include <cmath>

#include "platform/audio/audio_source.h"
#include "service_fixture.h"
#include "services/ads_manager.h"
#include "services/data_manager.h"
#include "services/remote_config_control.h"
#include "services/tracker_controller.h"

using namespace platform;

namespace {

// Drives an AdsManager against the local ad SDK in simulated time and checks callbacks, analytics
// reports, counters and sound volume after each step. Settings that shape the services are changed
// before Start(), which hands them over through Install(). Closes, rewards and load results arrive
// as the world steps, so a test asks for an ad and then advances the clock with Seconds(). Start()
// keeps the spawned components in db, data and remote, where a test flips a switch or reads a
// counter; a second launch within one test replaces those pointers.
class AdsManagerTest : public ServiceFixture {
protected:
    // Installs the services before spawning the components that use them. The 2.5 s wait is enough
    // for the first load to answer but not for the first retry, and NoFillIsRetriedUntilALoadFills
    // depends on both.
    AdsManager& Start() {
        Install();
        Spawn<Analytics::TrackerController>("Tracker");
        db = &Spawn<Database>("Database");
        data = &Spawn<DataManager>("DataManager");
        remote = &Spawn<RemoteConfigControl>("Remote");
        AdsManager& ads = Spawn<AdsManager>("Ads");
        Seconds(2.5);  // initialised, first loads done
        return ads;
    }
    std::vector<std::string> AdStatuses() const {
        std::vector<std::string> out;
        // Dumping ordered JSON to text makes the comparisons cover key order as well as values.
        for (const auto& p : EventsNamed("ad_status")) out.push_back(p.dump());
        return out;
    }
    Database* db = nullptr;
    DataManager* data = nullptr;
    RemoteConfigControl* remote = nullptr;
};

TEST_F(AdsManagerTest, AnInterstitialRunsItsCallbackOnceAfterItClosesAndStartsTheInterval) {
    AdsManager& ads = Start();
    int done = 0;
    // Starts outside the valid range, so the check for 0 also fails if the revenue event never
    // arrives.
    float volumeWhileShown = -1.0f;
    Services::Ads().Subscribe(AdFormat::Interstitial, AdEvent::RevenuePaid,
                              [&](const AdNotification&) { volumeWhileShown = AudioListener::volume(); });
    ads.ShowInterstitial([&] { ++done; }, "Next Level", false);
    // Still 0 directly after the call: the callback waits for the ad to close.
    EXPECT_EQ(done, 0);
    Seconds(1.0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(volumeWhileShown, 0.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_EQ(db->database.countFullAds, 1);
    EXPECT_EQ(AdStatuses(),
              std::vector<std::string>{
                  R"({"action_name":"_force_ads","status_Ad_position":"Next Level","status_result":"_succeed"})"});
    EXPECT_EQ(Count("InterstitialAdClosedEvent_Next Level"), 1);
    EXPECT_EQ(Count("paid_ad_impression"), 2) << "the banner's and the interstitial's";

    // Within ads_interval of the close: no ad, no report, callback at once.
    ads.ShowInterstitial([&] { ++done; }, "Lose", false);
    // The count goes from 1 to 2 without any time passing, which shows the callback ran inside the
    // call.
    EXPECT_EQ(done, 2);
    EXPECT_EQ(AdStatuses().size(), 1u);
    EXPECT_FALSE(ads.doneAdsInterval);
    // The wait is taken from the configured interval, so it follows a changed default; the extra
    // second gets clear of the boundary.
    Seconds(remote->ads_interval + 1.0);
    EXPECT_TRUE(ads.doneAdsInterval);
    ads.ShowInterstitial([&] { ++done; }, "Lose", false);
    EXPECT_EQ(done, 2) << "shown this time";
    Seconds(1.0);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(db->database.countFullAds, 2);
}

TEST_F(AdsManagerTest, SwitchedOffInterstitialsRunTheCallbackAtOnceAndReportNothing) {
    for (int variant = 0; variant < 2; ++variant) {
        // Objects are destroyed before the services are reset, the order the fixture's destructor
        // also uses, so components are gone before the services they work with.
        engine.world.DestroyAll();
        Services::Reset();
        AdsManager& ads = Start();
        // Both switches are flipped after start-up, with an ad possibly loaded already, so the
        // manager has to consult them at the moment an ad is asked for.
        if (variant == 0) remote->fullads_enable = 0;
        if (variant == 1) db->database.removeAds = true;
        int done = 0;
        ads.ShowInterstitial([&] { ++done; }, "Next Level", true);
        EXPECT_EQ(done, 1) << variant;
        Seconds(1.0);
        // A second count here would mean an ad was shown after all and ran the callback again on
        // closing.
        EXPECT_EQ(done, 1) << variant;
        EXPECT_TRUE(AdStatuses().empty()) << variant;
        // Rewarded ads are still offered.
        bool rewarded = false;
        ads.ShowRewardVideo([&] { rewarded = true; }, "Get Multi Coin");
        Seconds(1.0);
        EXPECT_TRUE(rewarded) << variant;
    }
}

TEST_F(AdsManagerTest, RemoveAdsKeepsTheBannerOff) {
    Install();
    db = &Spawn<Database>("Database");
    // Start() would spawn the manager before the flag could be set, so this test builds its own
    // smaller world with removeAds in place first.
    db->database.removeAds = true;
    Spawn<AdsManager>("Ads");
    Seconds(3.0);
    // An empty optional means no banner exists for the unit at all, which is stricter than one
    // that exists with visible false.
    EXPECT_FALSE(local->ads.Banner(Services::AdUnits().bannerUnit).has_value());
}

TEST_F(AdsManagerTest, TheBannerSitsAtTheBottomCentreAcrossTheScreen) {
    Start();
    const auto banner = local->ads.Banner(Services::AdUnits().bannerUnit);
    // Stops the test here on failure, because the lines below dereference the optional.
    ASSERT_TRUE(banner.has_value());
    EXPECT_EQ(banner->position, BannerPosition::BottomCenter);
    EXPECT_EQ(banner->width, static_cast<float>(engine.display.width));
    EXPECT_EQ(banner->extraParameters.at("adaptive_banner"), "false");
    EXPECT_TRUE(banner->visible);
}

TEST_F(AdsManagerTest, AnInterstitialNotLoadedReportsAndTheGameGoesOn) {
    // With a fill probability of 0 the SDK still starts and answers loads, but no interstitial
    // becomes ready; the reachability set next makes the status report say _yes.
    settings.ads.interstitial.fill.probability = 0.0;
    settings.device.reachability = NetworkReachability::LocalNetwork;
    AdsManager& ads = Start();
    int done = 0;
    ads.ShowInterstitial([&] { ++done; }, "Lose", false);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Count("InterstitialNotReady_InternetReady"), 1);
    EXPECT_EQ(Count("InterstitialNotReady"), 1);
    EXPECT_EQ(
        AdStatuses(),
        std::vector<std::string>{
            R"({"action_name":"_force_ads","status_Ad_position":"Lose","status_result":"_fail","status_internet":"_yes"})"});
    // Reachability changes while the manager is running, so the second report proves that it is
    // read for each request and not remembered from start-up.
    local->device.SetReachability(NetworkReachability::NotReachable);
    ads.ShowInterstitial([&] { ++done; }, "Lose", false);
    EXPECT_EQ(Count("InterstitialNotReady_InternetNotReady"), 1);
    EXPECT_NE(AdStatuses().back().find(R"("status_internet":"_no")"), std::string::npos);
}

TEST_F(AdsManagerTest, ADisplayFailureStillRunsTheCallbackAndHoldsTheNextAdBack) {
    // Loading still works here; the failure comes only when the ad is put on screen, a different
    // path from an ad that was never ready.
    settings.ads.interstitial.displayFailureRate = 1.0;
    AdsManager& ads = Start();
    int done = 0;
    ads.ShowInterstitial([&] { ++done; }, "Next Level", false);
    Seconds(1.0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Count("InterstitialAdShowFailedEvent"), 1);
    EXPECT_EQ(
        AdStatuses(),
        std::vector<std::string>{
            R"({"action_name":"_force_ads","status_Ad_position":"Next Level","status_result":"_fail","status_internet":"_yes"})"});
    // A failed display is not counted as a watched ad, yet the next check shows that it starts the
    // interval just as a close does.
    EXPECT_EQ(db->database.countFullAds, 0);
    EXPECT_FALSE(ads.doneAdsInterval);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(AdsManagerTest, ARewardIsDeliveredOnceEarnedAndHoldsInterstitialsBack) {
    AdsManager& ads = Start();
    int rewards = 0;
    ads.ShowRewardVideo([&] { ++rewards; }, "Get Multi Coin");
    Seconds(1.5);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(db->database.countRewardAds, 1);
    // One reward produces two events with the bare name and one with the position appended, so the
    // counts differ on purpose.
    EXPECT_EQ(Count("RewardedVideoAdRewardedEvent"), 2);
    EXPECT_EQ(Count("RewardedVideoAdRewardedEvent_Get Multi Coin"), 1);
    EXPECT_EQ(Count("session1_rewardads_1"), 1);
    EXPECT_EQ(Count("rewardads_1"), 1);
    EXPECT_EQ(AdStatuses(),
              std::vector<std::string>{
                  R"({"action_name":"_ads_reward","status_Ad_position":"Get Multi Coin","status_result":"_succeed"})"});
    EXPECT_FALSE(ads.doneAdsInterval);
    int done = 0;
    ads.ShowInterstitial([&] { ++done; }, "Next Level", false);
    // The rewarded ad started the interval, so this interstitial is skipped: its callback runs at
    // once and the only ad status remains the reward's.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(AdStatuses().size(), 1u);
}

TEST_F(AdsManagerTest, NoRewardWithoutALoadedAdOrWhenSkipped) {
    settings.ads.rewarded.fill.probability = 0.0;
    AdsManager& ads = Start();
    bool rewarded = false;
    ads.ShowRewardVideo([&] { rewarded = true; }, "Get Multi Coin");
    Seconds(1.0);
    EXPECT_FALSE(rewarded);
    ASSERT_EQ(local->device.Toasts().size(), 1u);
    // The player gets this text for a missing rewarded ad even though the report below records the
    // device as online.
    EXPECT_EQ(local->device.Toasts()[0], "No internet connection!");
    EXPECT_EQ(Count("RewardedVideoAdNotReady_InternetReady"), 1);
    EXPECT_EQ(
        AdStatuses(),
        std::vector<std::string>{
            R"({"action_name":"_ads_reward","status_Ad_position":"Get Multi Coin","status_result":"_fail","status_internet":"_yes"})"});

    engine.world.DestroyAll();
    Services::Reset();
    // Second launch: the ad now loads but is always skipped. The settings change has to come
    // before Start(), and the new services begin with an empty report list, so the counts below
    // cover this launch alone.
    settings.ads.rewarded.fill.probability = 1.0;
    settings.ads.rewarded.skipRate = 1.0;
    AdsManager& again = Start();
    again.ShowRewardVideo([&] { rewarded = true; }, "Get Multi Coin");
    Seconds(1.5);
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(Count("RewardedVideoAdDismissedEvent"), 1);
    EXPECT_EQ(db->database.countRewardAds, 0);
}

TEST_F(AdsManagerTest, LoadFailuresRetryAfterGrowingDelaysAndASuccessResetsThem) {
    settings.ads.interstitial.loadErrorRate = 1.0;
    Install();
    std::vector<double> failures;
    // Subscribes between Install() and spawning the manager so that the first failure is recorded
    // too; Start() leaves no room for that, as it runs 2.5 s before returning.
    Services::Ads().Subscribe(AdFormat::Interstitial, AdEvent::LoadFailed,
                              [&](const AdNotification&) { failures.push_back(engine.world.time().time); });
    Spawn<DataManager>("DataManager");
    AdsManager& ads = Spawn<AdsManager>("Ads");
    while (failures.size() < 8 && engine.world.time().time < 400.0) engine.world.Step(0.05);
    // The seven gaps add up to about 190.7 s, well inside the loop's 400 s limit, so a manager
    // that stops retrying fails here instead of hanging the test.
    ASSERT_EQ(failures.size(), 8u);
    // The delay is 2 to the power of the attempt, with the exponent capped at 6: the first failure
    // waits 2 s, the sixth 64 s, and the seventh 64 s again.
    const std::vector<double> expected{2, 4, 8, 16, 32, 64, 64};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Delay plus the load's latency, to within a frame either way.
        EXPECT_NEAR(failures[i + 1] - failures[i], expected[i] + 0.1, 0.11) << i;
    }
    // The attempt counter keeps rising past the point where the delay stops growing.
    EXPECT_EQ(ads.interstitialRetryAttempt, 8);
}

TEST_F(AdsManagerTest, NoFillIsRetriedUntilALoadFills) {
    // The first two loads find no ad and the third, beyond the end of this list, fills.
    settings.ads.interstitial.fill.sequence = {false, false};
    AdsManager& ads = Start();
    EXPECT_EQ(ads.interstitialRetryAttempt, 1);
    // Covers the 2 s delay and the 0.1 s load latency with a little to spare; the 4.2 s below does
    // the same for the 4 s delay.
    Seconds(2.2);
    EXPECT_EQ(ads.interstitialRetryAttempt, 2);
    Seconds(4.2);
    EXPECT_EQ(ads.interstitialRetryAttempt, 0);
    EXPECT_TRUE(Services::Ads().IsReady(Services::AdUnits().interstitialUnit));
    EXPECT_EQ(Count("InterstitialAdLoadFailedEvent"), 2);
    EXPECT_EQ(Count("InterstitialAdLoadedEvent"), 1);
}

TEST_F(AdsManagerTest, ACallbackWhoseRequesterIsGoneIsDropped) {
    AdsManager& ads = Start();
    GameObject& requester = engine.world.CreateObject("Level UI");
    int calls = 0;
    // The handle names the object the callback belongs to. The manager checks it before running
    // the callback, since the lambda's captures may have died with that object.
    ads.ShowInterstitial([&] { ++calls; }, "Next Level", false, requester.handle());
    engine.world.Destroy(requester);  // its scene unloads while the ad is up
    Seconds(1.0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Logged("AdsManager: the requester is gone, its ad callback is dropped"));
    EXPECT_EQ(db->database.countFullAds, 1) << "the ad was still watched";

    GameObject& rewardRequester = engine.world.CreateObject("Win Popup");
    ads.ShowRewardVideo([&] { ++calls; }, "Get Multi Coin", rewardRequester.handle());
    // The requester survives the first moments of the ad, so its handle has to be checked when the
    // reward is due, not when the ad is requested.
    Seconds(0.1);
    engine.world.Destroy(rewardRequester);
    Seconds(1.5);
    EXPECT_EQ(calls, 0);
}

TEST_F(AdsManagerTest, TheKeyAndUnitsComeFromTheAccountSettings) {
    settings.ads.account.interstitialUnit = "0123456789abcdef";
    settings.ads.account.bannerUnit = "fedcba9876543210";
    AdsManager& ads = Start();
    EXPECT_FALSE(LoggedStart("[ads] Initialize: "));
    // Asks by the literal unit instead of through Services::AdUnits(), so the configured value
    // must have reached the SDK itself.
    EXPECT_TRUE(Services::Ads().IsReady("0123456789abcdef"));
    EXPECT_TRUE(local->ads.Banner("fedcba9876543210").has_value());
    (void)ads;
}

}  // namespace
