// The window's overlay: full-screen ads that take the taps until closed, banners and toasts.
#include <gtest/gtest.h>

#include "platform/host/desktop/screen_overlay.h"

using namespace platform;

namespace {

class ScreenOverlayTest : public ::testing::Test {
protected:
    // Presents an ad whose callbacks write to the fixture: clicks counts them, and closes keeps
    // the watched flag of each closing in order.
    void Show(AdFormat format) {
        AdInfo ad;
        ad.format = format;
        ad.networkName = "LocalAdNetwork";
        overlay.Present(ad,
                        {.click = [this] { ++clicks; }, .close = [this](bool watched) { closes.push_back(watched); }});
    }
    void Tap(Vec2 at) {
        overlay.HandlePointer(PointerPhase::Down, at, screen);
        overlay.HandlePointer(PointerPhase::Up, at, screen);
    }
    // Worked out from the screen size alone, so a test can tap the button's place before the
    // button is there.
    [[nodiscard]] Vec2 CloseButton() const { return ScreenOverlay::CloseButton(screen).center(); }

    const Vec2 screen{540, 960};
    ScreenOverlay overlay;
    int clicks = 0;
    std::vector<bool> closes;
    std::vector<OverlayItem> items;
};

TEST_F(ScreenOverlayTest, AnInterstitialTakesEveryTapAndClosesFromItsButtonOnceItShows) {
    EXPECT_FALSE(overlay.HandlePointer(PointerPhase::Down, {10, 10}, screen)) << "nothing up: taps are the game's";
    Show(AdFormat::Interstitial);
    EXPECT_TRUE(overlay.blocking());
    Tap(CloseButton());
    EXPECT_TRUE(closes.empty()) << "no close button in the first seconds";
    EXPECT_EQ(clicks, 1) << "a tap on the ad is an ad click";
    overlay.Advance(ScreenOverlay::kInterstitialSeconds);
    // The release is still taken from the game, hence true, though it closes nothing.
    EXPECT_TRUE(overlay.HandlePointer(PointerPhase::Up, CloseButton(), screen));
    EXPECT_TRUE(closes.empty()) << "a release without a press on the ad does nothing";
    Tap(CloseButton());
    EXPECT_EQ(closes, std::vector<bool>{true});
    EXPECT_FALSE(overlay.blocking());
}

TEST_F(ScreenOverlayTest, ARewardedAdIsWatchedToTheEndOnlyAfterItsTime) {
    Show(AdFormat::Rewarded);
    // One second short of the full time, so the countdown reads 1 and closing now reports false.
    overlay.Advance(ScreenOverlay::kRewardedSeconds - 1.0);
    overlay.Paint(screen, items);
    EXPECT_EQ(items.back().text, "Reward in 1 s");
    EXPECT_TRUE(overlay.HandleKey(KeyCode::Escape));
    EXPECT_EQ(closes, std::vector<bool>{false}) << "backed out early: no reward";

    Show(AdFormat::Rewarded);
    overlay.Advance(ScreenOverlay::kRewardedSeconds);
    Tap(CloseButton());
    EXPECT_EQ(closes, (std::vector<bool>{false, true}));
    EXPECT_FALSE(overlay.HandleKey(KeyCode::Escape)) << "keys are the game's again";
}

TEST_F(ScreenOverlayTest, BannersAndToastsShowWhereTheyBelongAndToastsFade) {
    overlay.SetBanner(BannerPosition::BottomCenter);
    overlay.Toast("No internet");
    overlay.Paint(screen, items);
    ASSERT_EQ(items.size(), 2u);
    // y grows upward, so a bottom banner starts at the origin and a top one ends at the screen's
    // height.
    EXPECT_EQ(items[0].rect.min, Vec2(0, 0));
    EXPECT_EQ(items[0].rect.size.x, screen.x);
    EXPECT_EQ(items[1].text, "No internet");
    overlay.SetBanner(BannerPosition::TopCenter);
    overlay.Advance(ScreenOverlay::kToastSeconds);
    // Paint replaces the list rather than adding to it: two items before, one now that the toast's
    // time is up.
    overlay.Paint(screen, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].rect.max().y, screen.y);
    Show(AdFormat::Interstitial);
    overlay.Paint(screen, items);
    // Items are listed in drawing order, so the ad at index 1 lies over the banner at index 0.
    EXPECT_EQ(items[1].rect.size, screen) << "the ad covers the screen, over the banner";
}

}  // namespace
