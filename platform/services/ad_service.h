// The ad mediation SDK: initialisation with the app's key, interstitial and rewarded units,
// a banner, and notifications by registration.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/services/main_thread_queue.h"

namespace platform {

enum class AdFormat { Interstitial, Rewarded, Banner };

// "INTER", "REWARDED", "BANNER": the texts revenue reports carry.
[[nodiscard]] std::string_view ToString(AdFormat format);

enum class AdEvent { Loaded, LoadFailed, Displayed, DisplayFailed, Clicked, Hidden, RewardReceived, RevenuePaid };

[[nodiscard]] std::string_view ToString(AdEvent event);

enum class AdErrorCode : int {
    None = 0,
    NoFill = 1,
    NoNetwork = 2,
    NetworkError = 3,
    NotInitialized = 4,
    UnknownUnit = 5,
    NotLoaded = 6,
    AlreadyShowing = 7,
    DisplayError = 8,
};

[[nodiscard]] std::string_view ToString(AdErrorCode code);

enum class BannerPosition { TopLeft, TopCenter, TopRight, Centered, BottomLeft, BottomCenter, BottomRight };

struct AdInfo {
    std::string unitId;
    AdFormat format = AdFormat::Interstitial;
    std::string networkName;
    double revenue = 0.0;   // US dollars, per impression
    std::string placement;  // as passed to Show; empty for loads

    friend bool operator==(const AdInfo&, const AdInfo&) = default;
};

struct AdNotification {
    AdEvent event = AdEvent::Loaded;
    AdInfo ad;
    AdErrorCode error = AdErrorCode::None;  // LoadFailed and DisplayFailed only
};

// The app's account with the mediation service: which unit is which.
struct AdAccount {
    std::string sdkKey;
    std::string interstitialUnit;       // the level-end interstitial
    std::string startInterstitialUnit;  // the app-start interstitial
    std::string rewardedUnit;
    std::string bannerUnit;

    friend bool operator==(const AdAccount&, const AdAccount&) = default;
};

// Made-up values of the right forms (86 URL-safe base64 letters, 16 hex digits).
[[nodiscard]] AdAccount DefaultAdAccount();

using AdSubscription = std::uint64_t;

class AdService {
public:
    using InitCompletion = std::function<void()>;
    using Handler = std::function<void(const AdNotification&)>;

    virtual ~AdService() = default;

    // Completions and notifications run on the main thread in a later frame.
    virtual void Initialize(std::string_view sdkKey, InitCompletion completion, Liveness owner = {}) = 0;
    [[nodiscard]] virtual bool IsInitialized() const = 0;

    // Every notification of `event` for units of `format`, until unsubscribed or `owner` is gone.
    virtual AdSubscription Subscribe(AdFormat format, AdEvent event, Handler handler, Liveness owner = {}) = 0;
    virtual void Unsubscribe(AdSubscription subscription) = 0;

    // Interstitial and rewarded units.
    virtual void Load(std::string_view unitId) = 0;
    [[nodiscard]] virtual bool IsReady(std::string_view unitId) const = 0;
    virtual void Show(std::string_view unitId, std::string_view placement) = 0;

    virtual void CreateBanner(std::string_view unitId, BannerPosition position) = 0;
    virtual void SetBannerExtraParameter(std::string_view unitId, std::string_view key, std::string_view value) = 0;
    virtual void SetBannerWidth(std::string_view unitId, float width) = 0;
    virtual void ShowBanner(std::string_view unitId) = 0;
    virtual void HideBanner(std::string_view unitId) = 0;
};

}  // namespace platform
