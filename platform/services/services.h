// Where game code finds the platform services. The host installs implementations; until it
// does (or after Reset) every getter answers with a do-nothing service, so a missing service
// never crashes a caller: its completions never come and its queries say "not available".
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/services/ad_service.h"
#include "platform/services/analytics_service.h"
#include "platform/services/device_services.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/remote_config_service.h"
#include "platform/services/services_settings.h"
#include "platform/services/social_service.h"

namespace platform {

class World;
class KeyValueStore;
class Clock;

class Services {
public:
    Services() = delete;

    [[nodiscard]] static AnalyticsService& Analytics();
    [[nodiscard]] static RemoteConfigService& RemoteConfig();
    [[nodiscard]] static AdService& Ads();
    [[nodiscard]] static SocialService& Social();
    [[nodiscard]] static DeviceServices& Device();
    // The SDK key and ad units the game uses; the defaults until the host sets them.
    [[nodiscard]] static const AdAccount& AdUnits();
    // The queue every installed service delivers through.
    [[nodiscard]] static MainThreadQueue& Queue();

    static void SetAnalytics(std::unique_ptr<AnalyticsService> service);
    static void SetRemoteConfig(std::unique_ptr<RemoteConfigService> service);
    static void SetAds(std::unique_ptr<AdService> service);
    static void SetSocial(std::unique_ptr<SocialService> service);
    static void SetDevice(std::unique_ptr<DeviceServices> service);
    static void SetAdUnits(AdAccount account);

    // Destroys every installed service (their workers stop) and drops what the queue holds.
    static void Reset();
};

struct ServiceEnvironment {
    std::filesystem::path dataDir;   // analytics.jsonl goes here; empty keeps reports in memory
    KeyValueStore* store = nullptr;  // keeps the device identifier; not owned
    const Clock* clock = nullptr;    // report and fetch times; the system clock when null
    std::uint64_t seed = 0;          // device identifier, fills and failures
};

// The installed local services, for the host's settings and the simulator's dump.
struct LocalServices {
    LocalAnalytics& analytics;
    LocalRemoteConfig& remoteConfig;
    LocalAds& ads;
    LocalSocial& social;
    LocalDevice& device;
    std::shared_ptr<ReportLog> reports;
};

// Installs the local implementations in Services. The host drains Services::Queue() once a
// frame with its real time; the environment's store and clock must outlive the services.
LocalServices InstallLocalServices(const ServicesSettings& settings, const ServiceEnvironment& environment);
// The same, and drains the queue at the end of each of `world`'s frames (once per world).
LocalServices InstallServices(World& world, const ServicesSettings& settings, const ServiceEnvironment& environment);

}  // namespace platform
