/*
 * Exercises the process-wide Services access point before and after local services are installed.
 * With nothing installed, calls are accepted, callbacks stay silent and queries give neutral
 * answers. After InstallServices, results pass through a queue that the world's frame loop drains,
 * so callbacks arrive only while frames are stepped. The installed objects belong to the value
 * InstallServices returns, which has to stay alive until Services::Reset.
 */
#include "platform/services/services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../audio/temp_dir.h"
#include "platform/scene/world.h"
#include "platform/store/key_value_store.h"
#include "platform/sys/console.h"

namespace platform {
namespace {

using testing::TempDir;

class ServicesTest : public ::testing::Test {
protected:
    // Services is static state that outlives a test, so it is reset on both sides. The destructor
    // body runs before the world member is destroyed.
    ServicesTest() { Services::Reset(); }
    ~ServicesTest() override {
        Services::Reset();
        Console::Clear();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(1.0 / 60.0);
    }

    World world;
};

TEST_F(ServicesTest, WithNothingInstalledEveryServiceDoesNothingAndNeverCallsBack) {
    int calls = 0;
    // InstallServices isn't called in this test, so the queue is drained by hand. Otherwise a
    // callback waiting in it would go unseen and the count would stay 0 for the wrong reason.
    world.AddFrameEndHook([] { Services::Queue().Drain(0.0); });
    Services::Analytics().CheckReadiness([&](DependencyStatus) { ++calls; });
    Services::Analytics().LogEvent("level_start");
    Services::RemoteConfig().FetchAsync(0, [&](FetchResult) { ++calls; });
    Services::Ads().Initialize("key", [&] { ++calls; });
    Services::Ads().Show("unit", "Lose");
    Services::Social().Initialize([&] { ++calls; });
    Services::Device().ShowToast("hello");
    Frames(10);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Services::Analytics().Readiness(), DependencyStatus::Unavailable);
    EXPECT_EQ(Services::RemoteConfig().GetNumber("ads_interval"), 0.0);
    EXPECT_FALSE(Services::Ads().IsReady("unit"));
    EXPECT_FALSE(Services::Device().IsInternetReachable());
    EXPECT_EQ(Services::AdUnits(), DefaultAdAccount());
    EXPECT_EQ(Console::LineCount(), 0u);
}

TEST_F(ServicesTest, InstalledLocalServicesDeliverThroughTheWorldsFrameLoop) {
    TempDir dir;
    KeyValueStore store(":memory:");
    SimulatedClock clock(TicksFromCivil({2024, 5, 1, 8, 0, 0}));
    ServicesSettings settings;
    settings.analytics.readinessDelay = 0.1;
    settings.ads.initDelay = 0.0;
    settings.ads.account.rewardedUnit = "00000000000000ee";
    settings.device.reachability = NetworkReachability::NotReachable;
    // The Services accessors refer to the members of this object, as the address check further
    // down shows, so it must outlive their use.
    LocalServices local = InstallServices(world, settings, {dir.path(), &store, &clock, 5});

    std::vector<std::int64_t> readyAt;
    Services::Analytics().CheckReadiness([&](DependencyStatus s) {
        if (s == DependencyStatus::Available) readyAt.push_back(world.time().frameCount);
    });
    std::vector<AdErrorCode> loads;
    Services::Ads().Subscribe(AdFormat::Rewarded, AdEvent::LoadFailed,
                              [&](const AdNotification& n) { loads.push_back(n.error); });
    // The load is requested from the completion callback, so that it is made once the ad service
    // has been initialised.
    Services::Ads().Initialize(Services::AdUnits().sdkKey,
                               [&] { Services::Ads().Load(Services::AdUnits().rewardedUnit); });
    // 120 frames at 60 a second make 2 seconds, far beyond the 0.1 s readiness delay.
    Frames(120);
    ASSERT_EQ(readyAt.size(), 1u);
    // 0.1 s is 6 frames, and one more for delivery makes 7. The upper bound of 8 leaves a frame of
    // slack.
    EXPECT_GE(readyAt[0], 7) << "0.1 s at 60 frames a second, then a frame";
    EXPECT_LE(readyAt[0], 8);
    EXPECT_EQ(loads, std::vector<AdErrorCode>{AdErrorCode::NoNetwork}) << "the installed device says offline";

    Services::Analytics().SetUserId(Services::Device().UniqueIdentifier());
    // The identifier was requested on the line above, and it must be found under this key in the
    // store that was passed to InstallServices.
    EXPECT_EQ(Services::Analytics().UserId(), store.GetString(kDeviceIdKey));
    Services::Analytics().LogEvent("fs_session_1");
    EXPECT_EQ(local.analytics.Reports().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "analytics.jsonl"));
    // The cast turns the local object into its base, so both sides are addresses of an AdService
    // and can be compared.
    EXPECT_EQ(&Services::Ads(), static_cast<AdService*>(&local.ads));

    // Resets while the local services still exist, then checks that the accessors no longer reach
    // them.
    Services::Reset();
    EXPECT_FALSE(Services::Ads().IsInitialized());
    EXPECT_EQ(Services::AdUnits(), DefaultAdAccount());
    Frames(2);  // the frame hook drains an empty queue
}

}  // namespace
}  // namespace platform
