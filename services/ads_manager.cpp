/*
 * Shows interstitial, rewarded and banner ads and runs the requester's callback when an ad has
 * played its part. Awake claims the singleton, Start initialises the ad SDK, and the SDK's answer
 * subscribes the handlers and schedules the first loads. A show call parks its callback in a
 * static slot; the ad's events later lead, after a short delay, to the step that empties the slot,
 * restarts the interval between ads and reports the outcome. Failed loads are retried with growing
 * delays.
 */
#include "services/ads_manager.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "core/database.h"
#include "platform/audio/audio_source.h"
#include "platform/display/display.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/world.h"
#include "platform/services/services.h"
#include "platform/sys/console.h"
#include "platform/sys/numeric.h"
#include "platform/time/time.h"
#include "services/ad_revenue.h"
#include "services/data_manager.h"
#include "services/remote_config_control.h"
#include "services/tracker.h"

using namespace platform;
using Analytics::Feature_AD_STATUS;
using ACTION_NAME = Feature_AD_STATUS::ACTION_NAME;
using STATUS_RESULT = Feature_AD_STATUS::STATUS_RESULT;
using STATUS_INTERNET = Feature_AD_STATUS::STATUS_INTERNET;

// One slot per kind of full-screen ad, shared by the class: a further show that goes ahead
// replaces the callback held there.
AdsManager::PendingAction AdsManager::actionRewarded;
AdsManager::PendingAction AdsManager::actionFullAds;
// Kept after the show call because later events, such as a click or a close, add the position to
// their names.
std::string AdsManager::forceAdsPosition;
std::string AdsManager::rewardAdsPosition;

namespace {

constexpr float kReloadDelay = 1.0f;
constexpr float kCloseHandlingDelay = 0.25f;

// Built-in values stand in while the remote values or the saved record are not there.
std::int32_t FullAdsEnable() {
    return RemoteConfigControl::instance ? RemoteConfigControl::instance->fullads_enable : 1;
}
// In seconds, and read afresh for each wait, so a changed remote value counts from the next one.
std::int32_t AdsInterval() { return RemoteConfigControl::instance ? RemoteConfigControl::instance->ads_interval : 20; }
float Threshold() { return RemoteConfigControl::instance ? RemoteConfigControl::instance->taichi_threshold : 0.1f; }
// Without a database this is false, so ads are treated as not removed.
bool RemoveAds() { return Database::instance && Database::instance->database.removeAds; }

void BareEvent(std::string_view name) {
    if (DataManager::Instance) DataManager::Instance->LogEventAnalytics(name);
}

// Successes are sent with NONE as the internet state, since the connection is not tested for them.
void AdStatus(ACTION_NAME action, const std::string& position, STATUS_RESULT result, STATUS_INTERNET internet) {
    Feature_AD_STATUS status;
    status.action_name = action;
    status.status_Ad_position = position;
    status.status_result = result;
    status.status_internet = internet;
    Analytics::Tracker::LogEvent(status);
}

// Takes the callback out before running it, so a callback that asks for the next ad keeps it.
void RunPending(AdsManager::PendingAction& pending) {
    AdsManager::PendingAction taken = std::exchange(pending, {});
    // What the callback captured may have gone with its requester, so it is not run then. The
    // calling steps still count and report the ad.
    if (taken.requester.Alive()) {
        taken.action();
    } else {
        Console::Log("AdsManager: the requester is gone, its ad callback is dropped");
    }
}

std::string DecimalText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

void AdsManager::Awake() {
    // A second instance stays passive: Start and OnDestroy return early on this flag, so it
    // neither initialises the SDK again nor clears the first one's state.
    if (!Singleton::Claim(*this)) {
        duplicate_ = true;
        return;
    }
    // An ad can outlast the scene that asked for it, and its events and delayed calls need this
    // object.
    DontDestroyOnLoad(gameObject());
    loadedLine_.reserve(128);
}

void AdsManager::Start() {
    if (duplicate_) return;
    // The pause WaitRewarded makes between the reward event and the callback.
    waitRewarded = WaitForSecondsRealtime{0.3f};
    const AdAccount& account = Services::AdUnits();
    Services::Ads().Initialize(
        account.sdkKey, [this] { OnSdkInitialized(); }, Ref<AdsManager>(this));
}

void AdsManager::OnDestroy() {
    if (duplicate_) return;
    for (AdSubscription s : subscriptions_) Services::Ads().Unsubscribe(s);
    subscriptions_.clear();
    // The slots belong to the class, so they are emptied just by the instance that gives up the
    // claim. Callbacks still waiting are dropped without being run.
    if (Singleton::Release(*this)) {
        actionRewarded = {};
        actionFullAds = {};
    }
}

// Wraps a member function as a callback and keeps the subscription, so that OnDestroy can undo it.
void AdsManager::Subscribe(AdFormat format, AdEvent event, void (AdsManager::*handler)(const AdNotification&)) {
    subscriptions_.push_back(Services::Ads().Subscribe(
        format, event, [this, handler](const AdNotification& n) { (this->*handler)(n); }, Ref<AdsManager>(this)));
}

// For each format the handlers are subscribed before its first load is scheduled, so the result of
// that load finds them in place.
void AdsManager::OnSdkInitialized() {
    Subscribe(AdFormat::Interstitial, AdEvent::Loaded, &AdsManager::OnInterstitialLoaded);
    Subscribe(AdFormat::Interstitial, AdEvent::LoadFailed, &AdsManager::OnInterstitialLoadFailed);
    Subscribe(AdFormat::Interstitial, AdEvent::Displayed, &AdsManager::OnInterstitialDisplayed);
    Subscribe(AdFormat::Interstitial, AdEvent::DisplayFailed, &AdsManager::OnInterstitialDisplayFailed);
    Subscribe(AdFormat::Interstitial, AdEvent::Clicked, &AdsManager::OnInterstitialClicked);
    Subscribe(AdFormat::Interstitial, AdEvent::Hidden, &AdsManager::OnInterstitialHidden);
    Subscribe(AdFormat::Interstitial, AdEvent::RevenuePaid, &AdsManager::OnRevenuePaid);
    Invoke("LoadInterstitial", kReloadDelay);

    Subscribe(AdFormat::Rewarded, AdEvent::Loaded, &AdsManager::OnRewardedLoaded);
    Subscribe(AdFormat::Rewarded, AdEvent::LoadFailed, &AdsManager::OnRewardedLoadFailed);
    Subscribe(AdFormat::Rewarded, AdEvent::Displayed, &AdsManager::OnRewardedDisplayed);
    Subscribe(AdFormat::Rewarded, AdEvent::DisplayFailed, &AdsManager::OnRewardedDisplayFailed);
    Subscribe(AdFormat::Rewarded, AdEvent::Clicked, &AdsManager::OnRewardedClicked);
    Subscribe(AdFormat::Rewarded, AdEvent::Hidden, &AdsManager::OnRewardedHidden);
    Subscribe(AdFormat::Rewarded, AdEvent::RewardReceived, &AdsManager::OnRewardReceived);
    Subscribe(AdFormat::Rewarded, AdEvent::RevenuePaid, &AdsManager::OnRevenuePaid);
    Invoke("LoadRewardedAd", kReloadDelay);

    Subscribe(AdFormat::Banner, AdEvent::Loaded, &AdsManager::OnBannerLoaded);
    Subscribe(AdFormat::Banner, AdEvent::LoadFailed, &AdsManager::OnBannerLoadFailed);
    Subscribe(AdFormat::Banner, AdEvent::RevenuePaid, &AdsManager::OnRevenuePaid);
    Invoke("InitializeBannerAds", 2.0f);
}

// ---- loading -------------------------------------------------------------------------------

void AdsManager::LoadInterstitial() {
    AdService& ads = Services::Ads();
    const std::string& unit = Services::AdUnits().interstitialUnit;
    // Offline, before the SDK is up, or with an ad already waiting, this does nothing and leaves
    // the recorded load times as they were.
    if (!CheckInternet() || !ads.IsInitialized() || ads.IsReady(unit)) return;
    ads.Load(unit);
    tracking_timeLoadAds = TruncateToInt32(Time::time());
    lastInterstitial = Time::time();
}

void AdsManager::LoadRewardedAd() {
    AdService& ads = Services::Ads();
    // Unlike LoadInterstitial, this tests neither the connection nor whether an ad is already
    // loaded.
    if (ads.IsInitialized()) ads.Load(Services::AdUnits().rewardedUnit);
}

void AdsManager::LoadInterstitial_StartAds() {
    AdService& ads = Services::Ads();
    if (CheckInternet() && ads.IsInitialized()) ads.Load(Services::AdUnits().startInterstitialUnit);
}

void AdsManager::InitializeBannerAds() {
    // A failed banner load comes back here, so removing ads in the meantime also ends the retries.
    if (RemoveAds()) return;
    AdService& ads = Services::Ads();
    const std::string& unit = Services::AdUnits().bannerUnit;
    ads.CreateBanner(unit, BannerPosition::BottomCenter);
    ads.SetBannerExtraParameter(unit, "adaptive_banner", "false");
    ads.SetBannerWidth(unit, static_cast<float>(Screen::width()));
    ShowBanner();
}

// Waits 2 seconds after the first failure, then 4, 8, 16, 32 and 64, and stays at 64 from the
// sixth on. The attempt count belongs to one format and goes back to 0 when that format loads.
void AdsManager::RetryAfterFailure(std::int32_t& attempt, std::string_view method) {
    attempt = SaturatingAdd(attempt, 1);
    // The cap also keeps the shift below within the range of int.
    const int exponent = std::min<std::int32_t>(6, attempt);
    Invoke(method, static_cast<float>(1 << exponent));
}

// ---- interval ------------------------------------------------------------------------------

void AdsManager::StartIntervalWait() {
    // Interstitials that respect the interval are refused from here until the coroutine sets the
    // flag again.
    doneAdsInterval = false;
    StartCoroutine(IntervalWait(static_cast<float>(AdsInterval())));
}

Routine AdsManager::IntervalWait(float seconds) {
    // Counted in real time, so a paused or slowed game clock does not stretch the interval.
    co_await WaitForSecondsRealtime{seconds};
    doneAdsInterval = true;
}

void AdsManager::CheckResetAdsInterval() {
    // The show methods set this flag. Clearing it here makes repeated calls restart the wait once
    // per ad shown.
    if (!isAdsShowing) return;
    isAdsShowing = false;
    StartIntervalWait();
}

bool AdsManager::CheckInternet() const { return Services::Device().IsInternetReachable(); }

void AdsManager::ShowMessage(std::string_view msg) { Services::Device().ShowToast(msg); }

// ---- interstitials -------------------------------------------------------------------------

void AdsManager::ShowInterstitial(std::function<void()> actionDone, std::string_view position, bool ignore_ads_interval,
                                  Liveness requester) {
    forceAdsPosition = std::string(position);
    // A skipped ad still runs the callback, so the caller's flow goes on as if the ad were over.
    // ignore_ads_interval lifts the interval alone, not the remote switch or the removal of ads.
    if (FullAdsEnable() == 0 || RemoveAds() || (!doneAdsInterval && !ignore_ads_interval)) {
        if (actionDone) actionDone();
        return;
    }
    ShowFullScreen(Services::AdUnits().interstitialUnit, std::move(actionDone), std::move(requester));
}

// Does not look at the interval, but an ad shown from here blocks ordinary interstitials like any
// other, because ShowFullScreen clears doneAdsInterval.
void AdsManager::ShowAdUnit_StartAds(std::function<void()> actionDone, std::string_view position, Liveness requester) {
    if (FullAdsEnable() == 0 || RemoveAds()) {
        if (actionDone) actionDone();
        return;
    }
    forceAdsPosition = std::string(position);
    ShowFullScreen(Services::AdUnits().startInterstitialUnit, std::move(actionDone), std::move(requester));
}

void AdsManager::ShowFullScreen(const std::string& unit, std::function<void()> actionDone, Liveness requester) {
    AdService& ads = Services::Ads();
    if (ads.IsReady(unit)) {
        // No timer runs yet. The wait starts in the close or failure handling, so the time spent
        // in the ad does not count towards the interval.
        doneAdsInterval = false;
        // Always held as set, so the close handling counts the ad even for an empty callback.
        if (!actionDone) actionDone = [] {};
        // The slot and the flag are filled before Show, so an event raised from within that call
        // would already find them.
        actionFullAds = {std::move(actionDone), std::move(requester)};
        isAdsShowing = true;
        ads.Show(unit, forceAdsPosition);
        return;
    }
    // With no ad ready the callback runs at once and is not parked. The failure is then reported
    // together with the state of the connection, which tells a slow or empty load from being
    // offline.
    if (actionDone) actionDone();
    const bool online = CheckInternet();
    BareEvent(online ? "InterstitialNotReady_InternetReady" : "InterstitialNotReady_InternetNotReady");
    AdStatus(ACTION_NAME::_force_ads, forceAdsPosition, STATUS_RESULT::_fail,
             online ? STATUS_INTERNET::_yes : STATUS_INTERNET::_no);
    BareEvent("InterstitialNotReady");
}

void AdsManager::OnInterstitialLoaded(const AdNotification& n) {
    // The next failure starts again from the shortest delay.
    interstitialRetryAttempt = 0;
    // Built in a buffer of its own: a load in play asks the heap for nothing.
    loadedLine_.assign("Interstitial AdInfo : ");
    loadedLine_ += n.ad.networkName;
    loadedLine_ += " : ";
    loadedLine_ += DecimalText(n.ad.revenue);
    Console::Log(loadedLine_);
    BareEvent("InterstitialAdLoadedEvent");
}

void AdsManager::OnInterstitialLoadFailed(const AdNotification&) {
    RetryAfterFailure(interstitialRetryAttempt, "LoadInterstitial");
    BareEvent("InterstitialAdLoadFailedEvent");
}

void AdsManager::OnInterstitialDisplayed(const AdNotification&) { AudioListener::SetVolume(0.0f); }

void AdsManager::OnInterstitialDisplayFailed(const AdNotification&) {
    // The callback is left to the delayed step, so the caller's code does not run inside the SDK's
    // event.
    Invoke("ActionFullAdsFail", kCloseHandlingDelay);
    AudioListener::SetVolume(1.0f);
}

void AdsManager::OnInterstitialClicked(const AdNotification&) {
    BareEvent("InterstitialAdClickEvent");
    BareEvent("InterstitialAdClickEvent_" + forceAdsPosition);
}

// Closing takes the same two steps as a failed display, restoring the sound and scheduling the
// callback, but leads to ActionFullAds, which counts the ad as completed.
void AdsManager::OnInterstitialHidden(const AdNotification&) {
    Invoke("ActionFullAds", kCloseHandlingDelay);
    AudioListener::SetVolume(1.0f);
}

void AdsManager::ActionFullAds() {
    // A filled slot means a shown ad has not been settled yet. Running the callback empties it, so
    // a second close event sends just the two events at the end and counts nothing.
    if (actionFullAds) {
        RunPending(actionFullAds);
        StartIntervalWait();
        // The ad just shown is used up, so the next one is fetched now to be ready when the
        // interval ends.
        Invoke("LoadInterstitial", kReloadDelay);
        AdStatus(ACTION_NAME::_force_ads, forceAdsPosition, STATUS_RESULT::_succeed, STATUS_INTERNET::NONE);
        // Counted here and not in ActionFullAdsFail, so an ad that could not be displayed does not
        // move the milestones.
        if (Database* db = Database::instance) CountInterstitialCompleted(db->database, db->dayActive);
    }
    BareEvent("InterstitialAdClosedEvent");
    BareEvent("InterstitialAdClosedEvent_" + forceAdsPosition);
}

void AdsManager::ActionFullAdsFail() {
    // The callback runs after a failed display as well, so a caller waiting on it is not left
    // hanging. The reload below is outside this test and is scheduled either way.
    if (actionFullAds) {
        RunPending(actionFullAds);
        StartIntervalWait();
    }
    Invoke("LoadInterstitial", kReloadDelay);
    BareEvent("InterstitialAdShowFailedEvent");
    AdStatus(ACTION_NAME::_force_ads, forceAdsPosition, STATUS_RESULT::_fail, STATUS_INTERNET::_yes);
}

// ---- rewarded ------------------------------------------------------------------------------

void AdsManager::ShowRewardVideo(std::function<void()> actionDone, std::string_view position, Liveness requester) {
    rewardAdsPosition = std::string(position);
    AdService& ads = Services::Ads();
    const std::string& unit = Services::AdUnits().rewardedUnit;
    // Neither the remote switch, the removal of ads nor the interval is tested: a rewarded ad is
    // one the player asks for.
    if (ads.IsReady(unit)) {
        // An empty function would look like an empty slot, and WaitRewarded would then neither
        // count nor report the reward.
        if (!actionDone) actionDone = [] {};
        actionRewarded = {std::move(actionDone), std::move(requester)};
        isAdsShowing = true;
        ads.Show(unit, rewardAdsPosition);
        return;
    }
    // The callback is dropped here, unlike an interstitial's, because it stands for the reward and
    // no ad was watched.
    ShowMessage("No internet connection!");
    const bool online = CheckInternet();
    BareEvent(online ? "RewardedVideoAdNotReady_InternetReady" : "RewardedVideoAdNotReady_InternetNotReady");
    AdStatus(ACTION_NAME::_ads_reward, rewardAdsPosition, STATUS_RESULT::_fail,
             online ? STATUS_INTERNET::_yes : STATUS_INTERNET::_no);
    BareEvent("RewardedVideoAdNotReady");
}

void AdsManager::OnRewardedLoaded(const AdNotification&) {
    rewardedRetryAttempt = 0;
    BareEvent("RewardedVideoAdLoadSuccessEvent");
}

void AdsManager::OnRewardedLoadFailed(const AdNotification&) {
    RetryAfterFailure(rewardedRetryAttempt, "LoadRewardedAd");
    BareEvent("RewardedVideoAdLoadFailedEvent");
}

void AdsManager::OnRewardedDisplayed(const AdNotification&) {
    AudioListener::SetVolume(0.0f);
    // The next ad is requested while this one is still on screen, so another may be ready soon
    // after it closes.
    Invoke("LoadRewardedAd", kReloadDelay);
    BareEvent("RewardedVideoAdDisplayedEvent");
}

void AdsManager::OnRewardedDisplayFailed(const AdNotification&) {
    Invoke("LoadRewardedAd", kReloadDelay);
    AudioListener::SetVolume(1.0f);
    AdStatus(ACTION_NAME::_ads_reward, rewardAdsPosition, STATUS_RESULT::_fail, STATUS_INTERNET::_yes);
    BareEvent("RewardedVideoAdShowFailedEvent");
}

void AdsManager::OnRewardedClicked(const AdNotification&) {}

// Closing alone does not pay out. The callback is run from OnRewardReceived, so an ad left early
// gives nothing.
void AdsManager::OnRewardedHidden(const AdNotification&) {
    Invoke("LoadRewardedAd", kReloadDelay);
    AudioListener::SetVolume(1.0f);
    BareEvent("RewardedVideoAdDismissedEvent");
}

void AdsManager::OnRewardReceived(const AdNotification&) {
    // The reward is handled in a coroutine after a short pause, while the two events below are
    // sent at once.
    StartCoroutine(WaitRewarded());
    BareEvent("RewardedVideoAdRewardedEvent");
    BareEvent("RewardedVideoAdRewardedEvent_" + rewardAdsPosition);
}

Routine AdsManager::WaitRewarded() {
    co_await waitRewarded;
    // Emptied by the first payout, so another reward event for the same ad pays and counts
    // nothing.
    if (actionRewarded) {
        RunPending(actionRewarded);
        // A rewarded ad also restarts the interval, which keeps an interstitial from following
        // right behind it.
        StartIntervalWait();
        AdStatus(ACTION_NAME::_ads_reward, rewardAdsPosition, STATUS_RESULT::_succeed, STATUS_INTERNET::NONE);
        if (Database* db = Database::instance) CountRewardEarned(db->database, db->dayActive, db->isFirstSession);
        BareEvent("RewardedVideoAdRewardedEvent");
    }
    // Outside the test, so the sound comes back even when no callback was waiting.
    AudioListener::SetVolume(1.0f);
}

// ---- banner and revenue --------------------------------------------------------------------

void AdsManager::ShowBanner() {
    // Tested again here because this method can also be called on its own, without
    // InitializeBannerAds.
    if (!RemoveAds()) Services::Ads().ShowBanner(Services::AdUnits().bannerUnit);
}

void AdsManager::HideBanner() { Services::Ads().HideBanner(Services::AdUnits().bannerUnit); }

void AdsManager::OnBannerLoaded(const AdNotification&) {
    bannerRetryAttempt = 0;
    BareEvent("BannerAdLoadedEvent");
}

void AdsManager::OnBannerLoadFailed(const AdNotification&) {
    RetryAfterFailure(bannerRetryAttempt, "InitializeBannerAds");
    BareEvent("BannerAdLoadFailedEvent");
}

// Interstitial, rewarded and banner impressions all arrive here and feed one running total.
void AdsManager::OnRevenuePaid(const AdNotification& n) { ImpressionSuccessEvent(&n.ad); }

// The threshold is read for each impression, so a new remote value applies to the total already
// saved.
void AdsManager::ImpressionSuccessEvent(const AdInfo* adInfo) { ReportAdRevenue(adInfo, Threshold()); }

// The names given to Invoke as strings in this class are listed here. Renaming a method means
// changing its string in both places, as the compiler does not compare them.
void AdsManager::RegisterType() {
    ComponentRegistry::Instance()
        .Register<AdsManager>("AdsManager")
        .Method("LoadInterstitial", &AdsManager::LoadInterstitial)
        .Method("LoadRewardedAd", &AdsManager::LoadRewardedAd)
        .Method("LoadInterstitial_StartAds", &AdsManager::LoadInterstitial_StartAds)
        .Method("InitializeBannerAds", &AdsManager::InitializeBannerAds)
        .Method("ShowBanner", &AdsManager::ShowBanner)
        .Method("HideBanner", &AdsManager::HideBanner)
        .Method("CheckResetAdsInterval", &AdsManager::CheckResetAdsInterval)
        .Method("ActionFullAds", &AdsManager::ActionFullAds)
        .Method("ActionFullAdsFail", &AdsManager::ActionFullAdsFail);
}
