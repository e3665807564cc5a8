/*
 * Keeps at most one full-screen ad, a banner and a toast, and turns them into a flat list of
 * labelled rectangles to draw. Present, Toast and SetBanner set what is up, Advance moves its
 * timers, and Paint reads the result without changing it. While an ad is up, pointer and key
 * events stop here, and an accepted release or Escape ends in Close or in the ad's click callback.
 * The ad's age in seconds decides both whether the close button works and whether it is painted.
 */
#include "platform/host/desktop/screen_overlay.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr Color kAdBackground{0.08f, 0.08f, 0.12f, 0.97f};
constexpr Color kAdPanel{0.95f, 0.76f, 0.18f, 1.0f};
constexpr Color kDark{0.1f, 0.1f, 0.12f, 1.0f};
constexpr Color kBannerColour{0.96f, 0.96f, 0.96f, 1.0f};
constexpr Color kToastColour{0.15f, 0.15f, 0.15f, 0.9f};

// The shorter side, so what is sized by it keeps its proportions in portrait and landscape alike.
float Unit(Vec2 screen) { return std::min(screen.x, screen.y); }

}  // namespace

// Both Paint and HandlePointer take the rectangle from here, so the drawn button and the one that
// reacts cannot drift apart. On a 540 by 960 screen the side is 64.8 and the margin 16.2, which
// puts its lower-left corner at (459, 879).
Rect ScreenOverlay::CloseButton(Vec2 screen) {
    const float size = 0.12f * Unit(screen);
    const float margin = 0.03f * Unit(screen);
    return {{screen.x - size - margin, screen.y - size - margin}, Vec2(size)};
}

void ScreenOverlay::Present(const AdInfo& ad, AdControls controls) {
    // A second ad while one is up cannot happen (the service refuses it); the newer wins.
    ad_ = ShownAd{ad, std::move(controls)};
}

// A new toast replaces the one showing and restarts the full stay; nothing is queued.
void ScreenOverlay::Toast(std::string text) {
    toast_ = std::move(text);
    toastSeconds_ = kToastSeconds;
}

void ScreenOverlay::Advance(double seconds) {
    if (ad_) ad_->seconds += seconds;
    toastSeconds_ = std::max(0.0, toastSeconds_ - seconds);
}

// False with no ad up. Formats other than Rewarded use the shorter interstitial wait.
bool ScreenOverlay::Closable() const {
    return ad_ && ad_->seconds >= (ad_->info.format == AdFormat::Rewarded ? kRewardedSeconds : kInterstitialSeconds);
}

// Needs an ad up, which both callers check. The controls move to a local because the reset
// destroys the ShownAd holding them, and the callback must outlive it.
void ScreenOverlay::Close(bool watchedToEnd) {
    // The service may put up the next ad from inside close; take this one down first.
    AdControls controls = std::move(ad_->controls);
    ad_.reset();
    if (controls.close) controls.close(watchedToEnd);
}

bool ScreenOverlay::HandlePointer(PointerPhase phase, Vec2 position, Vec2 screen) {
    if (!ad_) return false;
    // Remembered so that a finger already down when the ad appeared does not click it on release:
    // Present starts each ad with no press.
    if (phase == PointerPhase::Down) ad_->pressed = true;
    if (phase != PointerPhase::Up || !ad_->pressed) return true;
    ad_->pressed = false;
    // Only the place of release counts, not where the press began. Before the ad is closable, a
    // release in that corner is a click like any other.
    if (Closable() && CloseButton(screen).Contains(position)) {
        Close(true);
    } else if (ad_->controls.click) {
        ad_->controls.click();
    }
    // Close may have emptied ad_ or let the next ad in, so nothing here may touch the ad after it.
    return true;
}

bool ScreenOverlay::HandleKey(KeyCode key) {
    if (!ad_) return false;
    // A rewarded ad left at 3 s reports false; from 5 s on Escape reports true, just as the button
    // does. Other keys are swallowed.
    if (key == KeyCode::Escape) Close(ad_->info.format != AdFormat::Rewarded || Closable());
    return true;
}

void ScreenOverlay::Paint(Vec2 screen, std::vector<OverlayItem>& out) const {
    out.clear();
    const float unit = Unit(screen);
    if (banner_) {
        const float height = 0.08f * screen.y;
        float y = 0.0f;
        // On a screen 960 high the strip is 76.8 high: top positions put it at y = 883.2, the
        // centred one at 441.6, and the rest at the bottom edge. Left and right make no
        // difference, as it spans the full width.
        switch (*banner_) {
            case BannerPosition::TopLeft:
            case BannerPosition::TopCenter:
            case BannerPosition::TopRight: y = screen.y - height; break;
            case BannerPosition::Centered: y = (screen.y - height) * 0.5f; break;
            default: break;
        }
        out.push_back({{{0.0f, y}, {screen.x, height}}, kBannerColour, "Banner ad", kDark, 0.4f * height});
    }
    if (toastSeconds_ > 0.0 && !toast_.empty()) {
        const Vec2 size{0.8f * screen.x, 0.07f * screen.y};
        out.push_back(
            {{{(screen.x - size.x) * 0.5f, 0.15f * screen.y}, size}, kToastColour, toast_, kWhite, 0.35f * size.y});
    }
    // The ad's items come last, so its backdrop lies over the banner and the toast.
    if (!ad_) return;
    const bool rewarded = ad_->info.format == AdFormat::Rewarded;
    out.push_back({{Vec2(0.0f), screen}, kAdBackground, {}, kWhite, 0.0f});
    const Vec2 panel{0.8f * screen.x, 0.3f * screen.y};
    out.push_back(
        {{(screen - panel) * 0.5f, panel}, kAdPanel, rewarded ? "Rewarded ad" : "Advertisement", kDark, 0.09f * unit});
    const Rect info{{0.1f * screen.x, 0.25f * screen.y}, {0.8f * screen.x, 0.08f * screen.y}};
    out.push_back({info, kClear,
                   ad_->info.networkName + (ad_->info.placement.empty() ? "" : " / " + ad_->info.placement), kWhite,
                   0.045f * unit});
    if (Closable()) {
        out.push_back({CloseButton(screen), kWhite, "X", kDark, 0.08f * unit});
        if (rewarded)
            out.push_back({{{0.0f, 0.12f * screen.y}, {screen.x, 0.08f * screen.y}},
                           kClear,
                           "Reward earned",
                           kAdPanel,
                           0.05f * unit});
    } else if (rewarded) {
        // Rounded up, so 3.2 s into the ad it reads 2, and it never reads 0 because this branch
        // ends at 5 s.
        const int left = static_cast<int>(std::ceil(kRewardedSeconds - ad_->seconds));
        out.push_back({{{0.0f, 0.12f * screen.y}, {screen.x, 0.08f * screen.y}},
                       kClear,
                       "Reward in " + std::to_string(left) + " s",
                       kWhite,
                       0.05f * unit});
    }
}

}  // namespace platform
