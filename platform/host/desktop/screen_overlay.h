// What the window shows over the game that the game does not draw itself: the ad network's
// full-screen ads and banners, and the device's toasts. Screen pixels, origin bottom-left.
//
// A full-screen ad takes every tap while it is up. An interstitial shows its close button after
// two seconds; a rewarded ad after five, and closing it then has it watched to the end. Escape
// (the phone's back button) closes either at once, a rewarded one unwatched. A tap on the ad
// away from the button is an ad click.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/math/types.h"
#include "platform/services/local_ads.h"
#include "platform/ui/rect_transform.h"

namespace platform {

// A rectangle in a colour, with a label centred in it when `text` is not empty.
struct OverlayItem {
    Rect rect;
    Color colour = kWhite;
    std::string text;
    Color textColour = kWhite;
    float fontSize = 0.0f;
};

class ScreenOverlay {
public:
    static constexpr double kInterstitialSeconds = 2.0;
    static constexpr double kRewardedSeconds = 5.0;
    static constexpr double kToastSeconds = 2.0;

    // As the ad service's presenter: puts the ad up until it is closed.
    void Present(const AdInfo& ad, AdControls controls);
    void Toast(std::string text);
    // The banner on screen, if any.
    void SetBanner(std::optional<BannerPosition> position) { banner_ = position; }

    // Real time passes (the ad's countdown, the toast's stay).
    void Advance(double seconds);
    // True when the overlay took the event (an ad is up): it must not reach the game then.
    bool HandlePointer(PointerPhase phase, Vec2 position, Vec2 screen);
    bool HandleKey(KeyCode key);
    [[nodiscard]] bool blocking() const { return ad_.has_value(); }

    // Replaces `out` with what shows now on a screen of `screen` pixels, bottom layer first.
    void Paint(Vec2 screen, std::vector<OverlayItem>& out) const;

    // Where the close button is (it shows only once closable).
    [[nodiscard]] static Rect CloseButton(Vec2 screen);

private:
    struct ShownAd {
        AdInfo info;
        AdControls controls;
        double seconds = 0.0;
        bool pressed = false;  // a press began on the ad
    };
    [[nodiscard]] bool Closable() const;
    void Close(bool watchedToEnd);

    std::optional<ShownAd> ad_;
    std::optional<BannerPosition> banner_;
    std::string toast_;
    double toastSeconds_ = 0.0;
};

}  // namespace platform
