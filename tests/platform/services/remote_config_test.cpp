/*
 * Checks the local remote config through its cycle of defaults, fetch and activation, with
 * simulated latency, failures, caching and throttling. A fetch completes through the
 * MainThreadQueue after its latency in host time, which Frames advances, while cache age and
 * throttling follow the simulated clock, so tests about those must move both. Fetched values stay
 * apart from the defaults until ActivateAsync puts them in use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "frames.h"
#include "platform/services/local_remote_config.h"

namespace platform {
namespace {

using testing::Frames;

const int64_t kClockStart = TicksFromCivil({2024, 3, 1, 9, 0, 0});

class RemoteConfigTest : public ::testing::Test {
protected:
    // ads_interval is 30 here and 20 in the defaults that Make sets, so reading it tells which
    // side is being served. fullads_enable exists only as a default. Tests change these settings
    // before calling Make, or hand them over later with SetSettings.
    RemoteConfigTest() {
        settings.latency = 1.0;
        settings.throttleSeconds = 600;
        settings.values = {
            {"ads_interval", 30.0}, {"taichi_threshold", std::string("0.2")}, {"label", std::string("x1")}};
    }

    std::unique_ptr<LocalRemoteConfig> Make(bool online = true) {
        // The connection check is a callback that the service keeps, so it captures online by
        // value; the parameter is gone once Make returns.
        auto config = std::make_unique<LocalRemoteConfig>(queue, clock, settings, [online] { return online; });
        config->SetDefaults({{"ads_interval", 20.0}, {"fullads_enable", 1.0}});
        return config;
    }

    // Fetches and steps frames (the clock moving with them) until the completion or `frames` run out.
    std::optional<FetchResult> Fetch(LocalRemoteConfig& config, double cacheLifetime, int maxFrames = 12) {
        std::optional<FetchResult> result;
        config.FetchAsync(cacheLifetime, [&](FetchResult r) {
            result = r;
            completedAt = frames.frame();
        });
        // Twelve frames of 0.25 s make 3 s, well past the 1 s latency, so an empty result means
        // that no completion came. The clock moves by the same 0.25 s as host time to keep the two
        // in step.
        for (int i = 0; i < maxFrames && !result; ++i) {
            clock.Advance(0.25);
            frames.Step();
        }
        return result;
    }

    MainThreadQueue queue;
    SimulatedClock clock{kClockStart};
    Frames frames{queue, 0.25};
    RemoteConfigSettings settings;
    std::int64_t completedAt = -1;
};

struct FetchCase {
    FetchBehaviour behaviour;
    bool online;
    std::optional<FetchResult> result;
    FetchStatus status;
    double adsInterval;  // after activation
    friend void PrintTo(const FetchCase& c, std::ostream* os) {
        *os << ToString(c.status) << (c.online ? "" : " offline");
    }
};

class FetchOutcomeTest : public RemoteConfigTest, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(FetchOutcomeTest, EndsAfterTheLatencyAsSetAndServesOnlyOnSuccess) {
    const FetchCase& c = GetParam();
    settings.fetch = c.behaviour;
    auto owned = Make(c.online);
    LocalRemoteConfig& config = *owned;
    std::optional<FetchResult> result;
    config.FetchAsync(0.0, [&](FetchResult r) {
        result = r;
        completedAt = frames.frame();
    });
    EXPECT_EQ(config.LastFetchInfo().status, FetchStatus::Pending);
    // Three frames reach 0.75 s, short of the latency, and the fourth reaches 1 s, where the
    // completion is expected. The 20 that follow leave ample time for the Pending case to show
    // that it never completes.
    frames.Step(3);
    EXPECT_FALSE(result) << "1 s latency at 0.25 s a frame";
    frames.Step(20);
    EXPECT_EQ(result, c.result);
    if (c.result) {
        EXPECT_EQ(completedAt, 4);
    }
    EXPECT_EQ(config.LastFetchInfo().status, c.status);
    config.ActivateAsync();
    EXPECT_EQ(config.GetNumber("ads_interval"), c.adsInterval);
    EXPECT_EQ(config.GetNumber("fullads_enable"), 1.0) << "defaults stay under fetched values";
}

// The last case is set to succeed but has no connection, which must end as a plain failure.
// Failure thus appears twice as a status, and the Offline suffix keeps the test names unique, as
// gtest requires.
INSTANTIATE_TEST_SUITE_P(
    Behaviours, FetchOutcomeTest,
    ::testing::Values(FetchCase{FetchBehaviour::Success, true, FetchResult::Completed, FetchStatus::Success, 30},
                      FetchCase{FetchBehaviour::Failure, true, FetchResult::Failed, FetchStatus::Failure, 20},
                      FetchCase{FetchBehaviour::Throttled, true, FetchResult::Failed, FetchStatus::Throttled, 20},
                      FetchCase{FetchBehaviour::Cancelled, true, FetchResult::Cancelled, FetchStatus::Cancelled, 20},
                      FetchCase{FetchBehaviour::Pending, true, std::nullopt, FetchStatus::Pending, 20},
                      FetchCase{FetchBehaviour::Success, false, FetchResult::Failed, FetchStatus::Failure, 20}),
    [](const auto& test) { return std::string(ToString(test.param.status)) + (test.param.online ? "" : "Offline"); });

TEST_F(RemoteConfigTest, FetchedValuesAreReadOnlyOnceActivatedAndThenAtOnce) {
    auto owned = Make();
    LocalRemoteConfig& config = *owned;
    ASSERT_EQ(Fetch(config, 0.0), FetchResult::Completed);
    EXPECT_EQ(config.LastFetchInfo().fetchTime, clock.Now());
    EXPECT_FALSE(config.LastFetchInfo().servedFromCache);
    EXPECT_EQ(config.GetNumber("ads_interval"), 20.0);

    std::optional<bool> changed;
    config.ActivateAsync([&](bool c) { changed = c; });
    EXPECT_EQ(config.GetNumber("ads_interval"), 30.0) << "readable before the completion";
    // Activation switches the values within the call but posts its completion like any other task,
    // so changed stays empty until two frames have run.
    EXPECT_FALSE(changed);
    frames.Step(2);
    EXPECT_EQ(changed, true);
    config.ActivateAsync([&](bool c) { changed = c; });
    frames.Step(2);
    EXPECT_EQ(changed, false) << "nothing new to activate";

    EXPECT_DOUBLE_EQ(config.GetNumber("taichi_threshold"), 0.2) << "a text that spells a number";
    // A text that spells no number reads as 0, the same as a missing key, so a caller can't tell
    // the two apart by GetNumber.
    EXPECT_EQ(config.GetNumber("label"), 0.0);
    EXPECT_EQ(config.GetNumber("missing"), 0.0);
    EXPECT_EQ(config.GetString("ads_interval"), "30");
}

TEST_F(RemoteConfigTest, FetchWithinTheCacheLifetimeServesTheLastSuccessWithoutANetworkCall) {
    auto owned = Make();
    LocalRemoteConfig& config = *owned;
    ASSERT_EQ(Fetch(config, 0.0), FetchResult::Completed);
    const LocalDateTime fetchedAt = config.LastFetchInfo().fetchTime;
    // The last success is now at least 100 s old: within the 3600 s lifetime, so the cache answers
    // and the fetch time stays, but past the 60 s one, so that fetch goes to the network and meets
    // the failure set below.
    clock.Advance(100);

    ASSERT_EQ(Fetch(config, 3600.0), FetchResult::Completed);
    EXPECT_EQ(config.NetworkFetchCount(), 1);
    EXPECT_TRUE(config.LastFetchInfo().servedFromCache);
    EXPECT_EQ(config.LastFetchInfo().fetchTime, fetchedAt);

    settings.fetch = FetchBehaviour::Failure;  // a network call now would fail
    config.SetSettings(settings);
    EXPECT_EQ(Fetch(config, 60.0), FetchResult::Failed) << "100 s old is past a 60 s lifetime";
    EXPECT_EQ(config.NetworkFetchCount(), 2);
    EXPECT_FALSE(config.LastFetchInfo().servedFromCache);
    EXPECT_EQ(Fetch(config, 0.0), FetchResult::Failed) << "a zero lifetime always calls";
    EXPECT_EQ(config.NetworkFetchCount(), 3);
}

TEST_F(RemoteConfigTest, AThrottledServiceRefusesFetchesUntilItsEndTime) {
    settings.fetch = FetchBehaviour::Throttled;
    auto owned = Make();
    LocalRemoteConfig& config = *owned;
    ASSERT_EQ(Fetch(config, 0.0), FetchResult::Failed);
    LocalDateTime end = clock.Now();
    end.localTicks += 600 * kTicksPerSecond;
    EXPECT_EQ(config.LastFetchInfo().throttledUntil, end);

    settings.fetch = FetchBehaviour::Success;
    config.SetSettings(settings);
    // The refused fetch moves the clock by at most 3 s, so it ends about 503 s into the 600. It
    // makes no network call although the service would now succeed, and it doesn't push the end
    // time back. The next 100 s bring the clock to the end or beyond, and fetches work again.
    clock.Advance(500);
    EXPECT_EQ(Fetch(config, 0.0), FetchResult::Failed);
    EXPECT_EQ(config.LastFetchInfo().status, FetchStatus::Throttled);
    EXPECT_EQ(config.LastFetchInfo().throttledUntil, end);
    EXPECT_EQ(config.NetworkFetchCount(), 1);

    clock.Advance(100);
    EXPECT_EQ(Fetch(config, 0.0), FetchResult::Completed);
    EXPECT_EQ(config.NetworkFetchCount(), 2);
}

TEST_F(RemoteConfigTest, CompletionIsDroppedWhenItsOwnerOrTheServiceIsGone) {
    int calls = 0;
    auto owner = std::make_shared<int>();
    {
        auto owned = Make();
        LocalRemoteConfig& config = *owned;
        // The owner goes while this fetch is still under way, and 8 frames make 2 s, long enough
        // for it to have completed. The second fetch has no owner but loses its service at the
        // closing brace, before a single frame runs.
        config.FetchAsync(
            0.0, [&](FetchResult) { ++calls; }, owner);
        owner.reset();
        frames.Step(8);
        config.FetchAsync(0.0, [&](FetchResult) { ++calls; });
    }
    frames.Step(8);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace platform
