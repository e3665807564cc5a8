/*
 * Turns ad formats, events and error codes into fixed texts, and supplies the default ad account.
 * The returned views point at string literals, so they stay valid for the whole run. AdSettings
 * starts from that account, and LocalAds uses its four unit ids as the keys of its unit table.
 */
#include "platform/services/ad_service.h"

namespace platform {

std::string_view ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "INTER";
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::Banner: return "BANNER";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "INTER";
}

std::string_view ToString(AdEvent event) {
    switch (event) {
        case AdEvent::Loaded: return "Loaded";
        case AdEvent::LoadFailed: return "LoadFailed";
        case AdEvent::Displayed: return "Displayed";
        case AdEvent::DisplayFailed: return "DisplayFailed";
        case AdEvent::Clicked: return "Clicked";
        case AdEvent::Hidden: return "Hidden";
        case AdEvent::RewardReceived: return "RewardReceived";
        case AdEvent::RevenuePaid: return "RevenuePaid";
    }
    return "Loaded";
}

std::string_view ToString(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::None: return "None";
        case AdErrorCode::NoFill: return "NoFill";
        case AdErrorCode::NoNetwork: return "NoNetwork";
        case AdErrorCode::NetworkError: return "NetworkError";
        case AdErrorCode::NotInitialized: return "NotInitialized";
        case AdErrorCode::UnknownUnit: return "UnknownUnit";
        case AdErrorCode::NotLoaded: return "NotLoaded";
        case AdErrorCode::AlreadyShowing: return "AlreadyShowing";
        case AdErrorCode::DisplayError: return "DisplayError";
    }
    return "None";
}

AdAccount DefaultAdAccount() {
    // Designated initializers must follow the order in which AdAccount declares its fields.
    return AdAccount{
        .sdkKey = "ThrongLocalSimulatorSdkKey-not-a-real-account_0123456789abcdefghijklmnopqrstuvwxyzABCD",
        .interstitialUnit = "00000000000000a1",
        .startInterstitialUnit = "00000000000000a2",
        .rewardedUnit = "00000000000000b1",
        .bannerUnit = "00000000000000c1",
    };
}

}  // namespace platform
