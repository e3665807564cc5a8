/*
 * Drives a simulated ad service through initialisation, loads, shows and banners, one fixed-length
 * frame at a time, and checks which notifications arrive, in what order and in which frame. The
 * fixture holds the queue, the frame stepper and the settings; a test adjusts the settings first,
 * then Start builds the service on them and records its notifications in seen. Calls on the
 * service return before their outcome is known, so a test has to step frames before it looks at
 * the record. Two tests build a service of their own instead, to act before initialisation has
 * finished or to keep the recording out of an allocation count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "frames.h"
#include "platform/services/local_ads.h"
#include "platform/sys/console.h"
#include "support/allocation_counter.h"

namespace platform {

// Readable failures: gtest finds these by argument-dependent lookup.
void PrintTo(AdEvent event, std::ostream* os) { *os << ToString(event); }
// The three printers stay outside the unnamed namespace below: argument-dependent lookup searches
// platform, where the enums live, and does not follow the implicit using-directive that makes
// unnamed members visible.
void PrintTo(AdErrorCode code, std::ostream* os) { *os << ToString(code); }
void PrintTo(AdFormat format, std::ostream* os) { *os << ToString(format); }

namespace {

using testing::Frames;

// One delivered notification with the frame it arrived in, so that tests can check timing as well
// as order.
struct Seen {
    std::int64_t frame;
    AdEvent event;
    AdNotification notification;
};

class AdsTest : public ::testing::Test {
protected:
    // Gives the three formats the same latency and network, so expected values hold whichever
    // format a test uses. The service is not built here, which leaves the test body free to change
    // settings before it calls Start.
    AdsTest() {
        settings.initDelay = 0.0;
        for (AdFormatSettings* f : {&settings.interstitial, &settings.rewarded, &settings.banner}) {
            f->loadLatency = 0.25;
            f->network = "SimNet";
        }
        // Console lines are shared by the whole process, so they are cleared before and after each
        // test; the line counts checked below would otherwise include another test's output.
        Console::Clear();
    }
    ~AdsTest() override { Console::Clear(); }

    // A service that is initialised, with every notification of every format recorded.
    LocalAds& Start() {
        // The connectivity callback reads the fixture's flag at the time it is called, so a test
        // can go offline by changing online.
        ads = std::make_unique<LocalAds>(queue, settings, 7, [this] { return online; });
        for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner}) {
            for (AdEvent event : {AdEvent::Loaded, AdEvent::LoadFailed, AdEvent::Displayed, AdEvent::DisplayFailed,
                                  AdEvent::Clicked, AdEvent::Hidden, AdEvent::RewardReceived, AdEvent::RevenuePaid}) {
                ads->Subscribe(format, event, [this](const AdNotification& n) {
                    seen.push_back({frames.frame(), n.event, n});
                });
            }
        }
        bool initialised = false;
        ads->Initialize(settings.account.sdkKey, [&] { initialised = true; });
        // A failed expectation here does not stop the test, because a function that returns a
        // value cannot use ASSERT. The tests that follow would then run on an uninitialised
        // service.
        EXPECT_TRUE(frames.StepUntil([&] { return initialised; }, 5));
        return *ads;
    }

    // Requests a load and steps until one more notification is recorded, or for 60 frames at most.
    // Any notification ends the wait, including one still queued from an earlier call or for
    // another unit, and a timeout is not reported, so callers check seen or IsReady themselves.
    void LoadAndWait(std::string_view unit) {
        ads->Load(unit);
        const std::size_t before = seen.size();
        frames.StepUntil([&] { return seen.size() > before; }, 60);
    }

    // The recorded events in order of delivery, with all formats mixed; tests clear seen first
    // when they want only what follows a certain call.
    [[nodiscard]] std::vector<AdEvent> Events() const {
        std::vector<AdEvent> events;
        for (const Seen& s : seen) events.push_back(s.event);
        return events;
    }

    MainThreadQueue queue;
    Frames frames{queue, 0.125};
    AdSettings settings;
    bool online = true;
    // Declared after queue and settings, so it is destroyed before them.
    std::unique_ptr<LocalAds> ads;
    std::vector<Seen> seen;
};

// Load is called in the same frame as Initialize, before the callback has run. The refusal comes
// back as a LoadFailed notification and not as a console line, which is why the line count stays
// at zero.
TEST_F(AdsTest, InitialisesInALaterFrameAndRefusesLoadsBeforeThat) {
    LocalAds local(queue, settings);
    bool initialised = false;
    std::vector<AdErrorCode> failures;
    local.Subscribe(AdFormat::Interstitial, AdEvent::LoadFailed,
                    [&](const AdNotification& n) { failures.push_back(n.error); });
    local.Initialize(settings.account.sdkKey, [&] { initialised = true; });
    local.Load(settings.account.interstitialUnit);
    EXPECT_FALSE(initialised);
    frames.Step(3);
    EXPECT_TRUE(initialised);
    EXPECT_TRUE(local.IsInitialized());
    EXPECT_EQ(failures, std::vector<AdErrorCode>{AdErrorCode::NotInitialized});
    EXPECT_EQ(Console::LineCount(), 0u);
}

// One way a rewarded load can end: arrange changes the settings or the connection, and event and
// error are what the load must then report. A filled load carries AdErrorCode::None.
struct LoadCase {
    const char* name;
    std::function<void(AdSettings&, bool& online)> arrange;
    AdEvent event;
    AdErrorCode error;
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

class AdLoadTest : public AdsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(AdLoadTest, AnswersAfterTheLatencyWithTheUnitAndItsNetwork) {
    // Must come before Start, so that the service is built from the changed settings.
    GetParam().arrange(settings, online);
    Start();
    const std::int64_t loadFrame = frames.frame();
    LoadAndWait(settings.account.rewardedUnit);
    ASSERT_EQ(seen.size(), 1u);
    const AdNotification& n = seen[0].notification;
    // The latency of 0.25 s divided by 0.125 s a frame is two frames, so a load asked for in frame
    // 10 answers in frame 12. Failures take just as long as fills, since every case goes through
    // this check.
    EXPECT_EQ(seen[0].frame, loadFrame + 2) << "0.25 s at 0.125 s a frame";
    EXPECT_EQ(n.event, GetParam().event);
    EXPECT_EQ(n.error, GetParam().error);
    EXPECT_EQ(n.ad.unitId, settings.account.rewardedUnit);
    EXPECT_EQ(n.ad.format, AdFormat::Rewarded);
    const bool filled = GetParam().event == AdEvent::Loaded;
    // A failed load still names its unit and format, but has no network and no revenue, even
    // though the settings give both for this format.
    EXPECT_EQ(n.ad.networkName, filled ? "SimNet" : "");
    EXPECT_EQ(n.ad.revenue, filled ? settings.rewarded.revenue : 0.0);
    EXPECT_EQ(ads->IsReady(settings.account.rewardedUnit), filled);
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AdLoadTest,
    ::testing::Values(LoadCase{"Fill", [](AdSettings&, bool&) {}, AdEvent::Loaded, AdErrorCode::None},
                      LoadCase{"NoFillBySequence",
                               [](AdSettings& s, bool&) {
                                   s.rewarded.fill.sequence = {false, true};
                               },
                               AdEvent::LoadFailed, AdErrorCode::NoFill},
                      LoadCase{"NoFillByProbability", [](AdSettings& s, bool&) { s.rewarded.fill.probability = 0.0; },
                               AdEvent::LoadFailed, AdErrorCode::NoFill},
                      LoadCase{"OtherFormatDoesNotFill",
                               [](AdSettings& s, bool&) { s.interstitial.fill.probability = 0.0; }, AdEvent::Loaded,
                               AdErrorCode::None},
                      LoadCase{"LoadError", [](AdSettings& s, bool&) { s.rewarded.loadErrorRate = 1.0; },
                               AdEvent::LoadFailed, AdErrorCode::NetworkError},
                      LoadCase{"Offline", [](AdSettings&, bool& online) { online = false; }, AdEvent::LoadFailed,
                               AdErrorCode::NoNetwork}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(AdsTest, FillSequenceDecidesLoadsInOrderThenTheProbability) {
    // The first load takes false and the second true. The third finds the sequence used up and
    // falls back to the probability, which at 0.0 means no fill.
    settings.interstitial.fill = AdFill{.probability = 0.0, .sequence = {false, true}};
    Start();
    for (int i = 0; i < 3; ++i) {
        LoadAndWait(settings.account.interstitialUnit);
        // Only the second load fills. Showing that ad uses it up and the six frames let it close,
        // so the third load starts with nothing ready.
        if (ads->IsReady(settings.account.interstitialUnit)) {
            ads->Show(settings.account.interstitialUnit, "p");
            frames.Step(6);
        }
    }
    std::vector<AdErrorCode> loads;
    for (const Seen& s : seen) {
        if (s.event == AdEvent::Loaded || s.event == AdEvent::LoadFailed) loads.push_back(s.notification.error);
    }
    EXPECT_EQ(loads, (std::vector<AdErrorCode>{AdErrorCode::NoFill, AdErrorCode::None, AdErrorCode::NoFill}));
}

// A format and the full list of events one show of it must give; the rewarded list differs only by
// the reward, which comes before the revenue.
struct ShowCase {
    AdFormat format;
    std::vector<AdEvent> order;
    friend void PrintTo(const ShowCase& c, std::ostream* os) { *os << ToString(c.format); }
};

class AdShowTest : public AdsTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(AdShowTest, ShownAdRunsItsNotificationsInOrderEachInALaterFrame) {
    Start();
    const std::string unit =
        GetParam().format == AdFormat::Rewarded ? settings.account.rewardedUnit : settings.account.interstitialUnit;
    LoadAndWait(unit);
    // Drops the Loaded notification, so the record holds only what the show causes.
    seen.clear();
    const std::int64_t showFrame = frames.frame();
    ads->Show(unit, "Next Level");
    EXPECT_FALSE(ads->IsReady(unit)) << "an ad is shown once";
    EXPECT_TRUE(seen.empty());
    frames.Step(10);
    EXPECT_EQ(Events(), GetParam().order);
    // Starting from the frame of the Show call means the first notification must also come later,
    // and the strict comparison allows no two of them in the same frame.
    std::int64_t previous = showFrame;
    for (const Seen& s : seen) {
        EXPECT_GT(s.frame, previous) << ToString(s.event);
        previous = s.frame;
        // The placement given to Show must come back in every notification of that show, together
        // with the unit's own format, network and revenue.
        EXPECT_EQ(s.notification.ad,
                  (AdInfo{unit, GetParam().format, "SimNet", settings.For(GetParam().format).revenue, "Next Level"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AdShowTest,
    ::testing::Values(ShowCase{AdFormat::Interstitial, {AdEvent::Displayed, AdEvent::RevenuePaid, AdEvent::Hidden}},
                      ShowCase{AdFormat::Rewarded,
                               {AdEvent::Displayed, AdEvent::RewardReceived, AdEvent::RevenuePaid, AdEvent::Hidden}}),
    [](const auto& test) { return std::string(ToString(test.param.format)); });

TEST_F(AdsTest, FailedShowsReportTheirCauseAndShowNothing) {
    settings.rewarded.displayFailureRate = 1.0;
    Start();
    const std::string& inter = settings.account.interstitialUnit;
    const std::string& rewarded = settings.account.rewardedUnit;
    // A second unit of the interstitial format, needed to ask for another ad while the first
    // interstitial is up.
    const std::string& start = settings.account.startInterstitialUnit;
    ads->Show(inter, "Lose");  // nothing loaded
    LoadAndWait(rewarded);
    LoadAndWait(inter);
    LoadAndWait(start);
    ads->Show(rewarded, "Get Multi Coin");
    ads->Show(inter, "Lose");
    ads->Show(start, "Start");  // the first is on screen
    frames.Step(10);

    std::vector<std::pair<AdFormat, AdErrorCode>> failures;
    for (const Seen& s : seen) {
        if (s.event == AdEvent::DisplayFailed) failures.emplace_back(s.notification.ad.format, s.notification.error);
    }
    // The failures come in the order of the Show calls. The successful show of inter adds nothing
    // here, because only DisplayFailed is collected.
    EXPECT_EQ(failures,
              (std::vector<std::pair<AdFormat, AdErrorCode>>{{AdFormat::Interstitial, AdErrorCode::NotLoaded},
                                                             {AdFormat::Rewarded, AdErrorCode::DisplayError},
                                                             {AdFormat::Interstitial, AdErrorCode::AlreadyShowing}}));
    EXPECT_FALSE(ads->IsReady(rewarded)) << "a failed display uses the ad up";
    EXPECT_TRUE(ads->IsReady(start)) << "refused while another ad is on screen, so still there";
    int rewardedDisplays = 0;
    for (const Seen& s : seen)
        rewardedDisplays += s.notification.ad.format == AdFormat::Rewarded && s.event == AdEvent::Displayed;
    EXPECT_EQ(rewardedDisplays, 0);
}

TEST_F(AdsTest, PresenterDecidesWhenTheAdClosesAndWhetherItWasWatched) {
    Start();
    // Keeps the controls past the presenter call, so the test itself can click and close the ad
    // later.
    AdControls controls;
    std::vector<AdInfo> presented;
    ads->SetPresenter([&](const AdInfo& ad, AdControls c) {
        presented.push_back(ad);
        controls = std::move(c);
    });
    LoadAndWait(settings.account.rewardedUnit);
    seen.clear();
    ads->Show(settings.account.rewardedUnit, "Get Multi Coin");
    // Twenty frames without a close: with a presenter set, the ad stays up for as long as it
    // likes, so Displayed is the only event.
    frames.Step(20);
    EXPECT_EQ(Events(), std::vector<AdEvent>{AdEvent::Displayed});
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].placement, "Get Multi Coin");

    controls.click();
    controls.close(false);  // closed before the end: no reward
    controls.close(true);   // counted once
    frames.Step(10);
    // Closing unwatched still pays the impression and hides the ad, but gives no RewardReceived.
    // The second close asked for a reward, and its absence shows that only the first one counted.
    EXPECT_EQ(Events(),
              (std::vector<AdEvent>{AdEvent::Displayed, AdEvent::Clicked, AdEvent::RevenuePaid, AdEvent::Hidden}));

    ads.reset();
    controls.click();  // the service is gone: nothing happens
    controls.close(true);
    frames.Step(3);
}

// Once a round of every kind has gone by, another round (loads, shows and their notifications,
// the banner's impression) asks the heap for nothing, as an ad in the middle of a level must not.
TEST_F(AdsTest, AnotherRoundOfLoadsAndShowsAllocatesNothing) {
    // A separate service with a handler that only counts, since the fixture's handlers push into
    // seen and that vector would allocate as it grows.
    LocalAds local(queue, settings);
    int handled = 0;
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner}) {
        for (AdEvent event : {AdEvent::Loaded, AdEvent::Displayed, AdEvent::Hidden, AdEvent::RewardReceived,
                              AdEvent::RevenuePaid, AdEvent::DisplayFailed}) {
            local.Subscribe(format, event, [&handled](const AdNotification&) { ++handled; });
        }
    }
    bool initialised = false;
    local.Initialize(settings.account.sdkKey, [&] { initialised = true; });
    ASSERT_TRUE(frames.StepUntil([&] { return initialised; }, 5));
    const AdAccount& account = settings.account;
    local.CreateBanner(account.bannerUnit, BannerPosition::BottomCenter);
    local.SetBannerExtraParameter(account.bannerUnit, "adaptive_banner", "a value past the short-string room");
    // Lets the banner finish loading before the first round, so its Loaded notification is not
    // part of the count of 12.
    frames.Step(4);
    const auto round = [&] {
        for (const std::string* unit : {&account.interstitialUnit, &account.rewardedUnit}) {
            local.Load(*unit);
            frames.Step(4);
            // The long text is deliberate: a copy into a fresh string would not fit the
            // short-string room and would show up as an allocation.
            local.Show(*unit, "a placement with a long name");
            local.Show(*unit, "shown twice");  // refused: already showing
            frames.Step(6);
        }
        local.ShowBanner(account.bannerUnit);
        frames.Step(2);
        // Hiding the banner lets the next round bring it on screen again and earn another
        // impression; without this the second round would count 11, not 12.
        local.HideBanner(account.bannerUnit);
    };
    const int before = handled;
    // The first round warms up whatever buffers the service and queue reuse; only the second is
    // measured.
    round();
    ASSERT_EQ(handled - before, 12);  // 2 × (loaded, displayed, refused, revenue, hidden), a reward, the banner's
    const alloc_count::Scope scope;
    round();
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(handled - before, 24);
}

TEST_F(AdsTest, HandlersOfAGoneOwnerOrUnsubscribedAreNotCalled) {
    Start();
    auto owner = std::make_shared<int>();
    int owned = 0;
    int once = 0;
    // The service must not keep the owner alive: once the test drops its only reference, the
    // handler has to fall silent without being unsubscribed.
    ads->Subscribe(
        AdFormat::Interstitial, AdEvent::Loaded, [&](const AdNotification&) { ++owned; }, owner);
    AdSubscription self = 0;
    // The id is captured by reference because it is known only after Subscribe returns. The
    // handler removes itself while it is being called, so delivery has to cope with its list of
    // handlers changing underneath it.
    self = ads->Subscribe(AdFormat::Interstitial, AdEvent::Loaded, [&](const AdNotification&) {
        ++once;
        ads->Unsubscribe(self);
    });
    owner.reset();
    LoadAndWait(settings.account.interstitialUnit);
    ads->Show(settings.account.interstitialUnit, "p");
    frames.Step(6);
    // A second Loaded is delivered here, which proves that the handler that unsubscribed itself is
    // not called again.
    LoadAndWait(settings.account.interstitialUnit);
    EXPECT_EQ(owned, 0);
    EXPECT_EQ(once, 1);

    ads->Load(settings.account.rewardedUnit);
    ads.reset();  // notifications still queued die with the service
    const std::size_t before = seen.size();
    frames.Step(6);
    EXPECT_EQ(seen.size(), before);
}

// CreateBanner starts the load by itself. The first impression waits for that load, hiding and
// showing again earns the second, and the repeated show of a visible banner earns none. Banners
// give no Displayed or Hidden event here, though the fixture listens for both.
TEST_F(AdsTest, BannerPaysAnImpressionEachTimeItComesOnScreenLoaded) {
    Start();
    const std::string& banner = settings.account.bannerUnit;
    ads->ShowBanner(banner);  // not created yet
    // Showing a banner that was never created leaves one console line and no notification.
    EXPECT_EQ(Console::LineCount(), 1u);
    ads->CreateBanner(banner, BannerPosition::BottomCenter);
    ads->SetBannerExtraParameter(banner, "adaptive_banner", "true");
    ads->SetBannerWidth(banner, 320.f);
    ads->ShowBanner(banner);  // still loading: the impression comes with the load
    frames.Step(6);
    ads->HideBanner(banner);
    ads->ShowBanner(banner);
    ads->ShowBanner(banner);  // already on screen
    frames.Step(3);
    EXPECT_EQ(Events(), (std::vector<AdEvent>{AdEvent::Loaded, AdEvent::RevenuePaid, AdEvent::RevenuePaid}));
    EXPECT_EQ(seen.back().notification.ad.format, AdFormat::Banner);
    const auto state = ads->Banner(banner);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->visible && state->loaded);
    EXPECT_EQ(state->position, BannerPosition::BottomCenter);
    EXPECT_EQ(state->width, 320.f);
    EXPECT_EQ(state->extraParameters.at("adaptive_banner"), "true");
}

TEST_F(AdsTest, UnitsOutsideTheAccountOrOfTheWrongFormatAreRefusedWithAConsoleLine) {
    Start();
    // Four misuses follow: an unknown unit, a banner unit given to Load and then to Show, and a
    // rewarded unit given to CreateBanner. Each writes exactly one console line and sends no
    // notification, unlike a load that fails.
    ads->Load("ffffffffffffffff");
    ads->Load(settings.account.bannerUnit);
    ads->Show(settings.account.bannerUnit, "p");
    ads->CreateBanner(settings.account.rewardedUnit, BannerPosition::TopCenter);
    frames.Step(6);
    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(Console::LineCount(), 4u);
    EXPECT_NE(Console::Line(0).find("ffffffffffffffff"), std::string_view::npos);
}

}  // namespace
}  // namespace platform
