// AdsManager: drives the ad mediation SDK. Keeps an interstitial, a rewarded ad and a banner
// loaded (retrying failed loads with a growing delay), shows an interstitial at a level's end
// unless switched off or too soon after the last full-screen ad, hands rewards back to their
// requester, mutes the game while a full-screen ad is up, and reports every outcome.
// The SDK key and unit ids are the account's settings (Services::AdUnits()).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/scene_singleton.h"
#include "platform/services/ad_service.h"
#include "platform/services/main_thread_queue.h"

class AdsManager : public platform::Component {
public:
    // A callback held until an ad ends, with its requester: a requester destroyed meanwhile
    // (its scene unloaded) gets no call.
    struct PendingAction {
        std::function<void()> action;
        platform::Liveness requester;
        explicit operator bool() const { return static_cast<bool>(action); }
    };

    using Singleton = platform::SceneSingleton<AdsManager, platform::SingletonPolicy::KeepFirstDestroyObject>;
    static inline AdsManager*& instance = Singleton::live;

    bool doneAdsInterval = true;
    platform::WaitForSecondsRealtime waitRewarded{0.3f};
    static PendingAction actionRewarded;
    static PendingAction actionFullAds;
    static std::string forceAdsPosition;
    static std::string rewardAdsPosition;
    bool isBannerShowing = false;
    bool isMRecShowing = false;
    bool isAdsShowing = false;
    std::int32_t interstitialRetryAttempt = 0;
    std::int32_t bannerRetryAttempt = 0;
    std::int32_t rewardedRetryAttempt = 0;
    std::int32_t rewardedInterstitialRetryAttempt = 0;
    std::int32_t tracking_timeLoadAds = 0;
    std::int32_t tracking_timeLoadAds2 = 0;
    float lastInterstitial = 0.0f;

    // `actionDone` runs exactly once: at once, or when the ad closes (unless `requester` is gone).
    void ShowInterstitial(std::function<void()> actionDone, std::string_view position, bool ignore_ads_interval,
                          platform::Liveness requester = {});
    // `actionDone` runs only when a reward is earned (and `requester` still lives).
    void ShowRewardVideo(std::function<void()> actionDone, std::string_view position,
                         platform::Liveness requester = {});
    void ShowAdUnit_StartAds(std::function<void()> actionDone, std::string_view position,
                             platform::Liveness requester = {});

    void LoadInterstitial();
    void LoadRewardedAd();
    void LoadInterstitial_StartAds();
    void InitializeBannerAds();
    void ShowBanner();
    void HideBanner();
    void CheckResetAdsInterval();
    [[nodiscard]] bool CheckInternet() const;
    void ShowMessage(std::string_view msg);
    // Null: the SDK gave no impression data.
    void ImpressionSuccessEvent(const platform::AdInfo* adInfo);

    // The delayed close and display-failure handling of an interstitial.
    void ActionFullAds();
    void ActionFullAdsFail();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void RegisterType();

private:
    void OnSdkInitialized();
    void Subscribe(platform::AdFormat format, platform::AdEvent event,
                   void (AdsManager::*handler)(const platform::AdNotification&));
    void StartIntervalWait();
    [[nodiscard]] platform::Routine IntervalWait(float seconds);
    [[nodiscard]] platform::Routine WaitRewarded();
    void ShowFullScreen(const std::string& unit, std::function<void()> actionDone, platform::Liveness requester);
    void RetryAfterFailure(std::int32_t& attempt, std::string_view method);
    std::string loadedLine_;  // the console line of a load, its room kept

    void OnInterstitialLoaded(const platform::AdNotification& n);
    void OnInterstitialLoadFailed(const platform::AdNotification& n);
    void OnInterstitialDisplayed(const platform::AdNotification& n);
    void OnInterstitialDisplayFailed(const platform::AdNotification& n);
    void OnInterstitialClicked(const platform::AdNotification& n);
    void OnInterstitialHidden(const platform::AdNotification& n);
    void OnRewardedLoaded(const platform::AdNotification& n);
    void OnRewardedLoadFailed(const platform::AdNotification& n);
    void OnRewardedDisplayed(const platform::AdNotification& n);
    void OnRewardedDisplayFailed(const platform::AdNotification& n);
    void OnRewardedClicked(const platform::AdNotification& n);
    void OnRewardedHidden(const platform::AdNotification& n);
    void OnRewardReceived(const platform::AdNotification& n);
    void OnBannerLoaded(const platform::AdNotification& n);
    void OnBannerLoadFailed(const platform::AdNotification& n);
    void OnRevenuePaid(const platform::AdNotification& n);

    bool duplicate_ = false;
    std::vector<platform::AdSubscription> subscriptions_;
};
