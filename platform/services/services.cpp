/*
 * Keeps the single set of installed services and hands each one out by reference, with a
 * do-nothing fallback wherever none is installed. Getters and setters go through State(), which
 * also holds the ad account and the queue. InstallLocalServices builds the local implementations
 * around that queue and one shared report log, then hands them over; InstallServices also makes a
 * world drain the queue each frame. Reset takes the set apart in a fixed order.
 */
#include "platform/services/services.h"

#include <utility>

#include "platform/scene/world.h"
#include "platform/services/local_ads.h"
#include "platform/services/local_analytics.h"
#include "platform/services/local_device.h"
#include "platform/services/local_remote_config.h"
#include "platform/services/local_social.h"
#include "platform/sys/clock.h"

namespace platform {
namespace {

// Overriding one LogEvent would hide any other overloads of the base class, so the using
// declaration keeps them callable. Like the other fallbacks it has no members of its own.
class NullAnalytics final : public AnalyticsService {
public:
    using AnalyticsService::LogEvent;
    void CheckReadiness(ReadinessCompletion, Liveness) override {}
    [[nodiscard]] DependencyStatus Readiness() const override { return DependencyStatus::Unavailable; }
    void SetUserId(std::string_view) override {}
    [[nodiscard]] std::string UserId() const override { return {}; }
    void LogEvent(std::string_view, std::span<const EventParam>) override {}
    void SetUserProperty(std::string_view, std::string_view) override {}
};

// Defaults go nowhere: numbers read as 0.0 and texts as empty whatever SetDefaults was given, so a
// caller can't count on its own defaults here.
class NullRemoteConfig final : public RemoteConfigService {
public:
    void SetDefaults(ConfigValues) override {}
    void FetchAsync(double, FetchCompletion, Liveness) override {}
    void ActivateAsync(ActivateCompletion, Liveness) override {}
    [[nodiscard]] double GetNumber(std::string_view) const override { return 0.0; }
    [[nodiscard]] std::string GetString(std::string_view) const override { return {}; }
    [[nodiscard]] FetchInfo LastFetchInfo() const override { return {}; }
};

class NullAds final : public AdService {
public:
    void Initialize(std::string_view, InitCompletion, Liveness) override {}
    [[nodiscard]] bool IsInitialized() const override { return false; }
    AdSubscription Subscribe(AdFormat, AdEvent, Handler, Liveness) override { return 0; }
    void Unsubscribe(AdSubscription) override {}
    void Load(std::string_view) override {}
    [[nodiscard]] bool IsReady(std::string_view) const override { return false; }
    void Show(std::string_view, std::string_view) override {}
    void CreateBanner(std::string_view, BannerPosition) override {}
    void SetBannerExtraParameter(std::string_view, std::string_view, std::string_view) override {}
    void SetBannerWidth(std::string_view, float) override {}
    void ShowBanner(std::string_view) override {}
    void HideBanner(std::string_view) override {}
};

class NullSocial final : public SocialService {
public:
    void Initialize(InitCompletion, Liveness) override {}
    [[nodiscard]] bool IsInitialized() const override { return false; }
    void ActivateApp() override {}
    void SetAdvertiserTrackingEnabled(bool) override {}
    void LogAppEvent(std::string_view, std::span<const EventParam>) override {}
};

class NullDevice final : public DeviceServices {
public:
    [[nodiscard]] NetworkReachability Reachability() const override { return NetworkReachability::NotReachable; }
    void ShowToast(std::string_view) override {}
    [[nodiscard]] std::string UniqueIdentifier() override { return {}; }
    void Log(std::string_view) override {}
};

// Members are destroyed in reverse order, so the queue, declared first, goes last at exit. The
// local services are built on a reference to it and must not outlive it.
struct Installed {
    MainThreadQueue queue;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<RemoteConfigService> remoteConfig;
    std::unique_ptr<AdService> ads;
    std::unique_ptr<SocialService> social;
    std::unique_ptr<DeviceServices> device;
    AdAccount adUnits = DefaultAdAccount();
};

Installed& State() {
    static Installed state;
    return state;
}

// Each interface gets one fallback, built at the first call and kept to the end of the program. A
// reference to an installed service lasts only until that service is replaced or Reset, so ask
// again rather than keep it.
template <class Interface, class Null>
Interface& OrNull(const std::unique_ptr<Interface>& installed) {
    static Null fallback;
    return installed ? *installed : fallback;
}

}  // namespace

AnalyticsService& Services::Analytics() { return OrNull<AnalyticsService, NullAnalytics>(State().analytics); }
RemoteConfigService& Services::RemoteConfig() {
    return OrNull<RemoteConfigService, NullRemoteConfig>(State().remoteConfig);
}
AdService& Services::Ads() { return OrNull<AdService, NullAds>(State().ads); }
SocialService& Services::Social() { return OrNull<SocialService, NullSocial>(State().social); }
DeviceServices& Services::Device() { return OrNull<DeviceServices, NullDevice>(State().device); }
const AdAccount& Services::AdUnits() { return State().adUnits; }
MainThreadQueue& Services::Queue() { return State().queue; }

// Assigning destroys the service that was there, and a null pointer brings the fallback back. The
// setters of the other services work the same way.
void Services::SetAnalytics(std::unique_ptr<AnalyticsService> service) { State().analytics = std::move(service); }
void Services::SetRemoteConfig(std::unique_ptr<RemoteConfigService> service) {
    State().remoteConfig = std::move(service);
}
void Services::SetAds(std::unique_ptr<AdService> service) { State().ads = std::move(service); }
void Services::SetSocial(std::unique_ptr<SocialService> service) { State().social = std::move(service); }
void Services::SetDevice(std::unique_ptr<DeviceServices> service) { State().device = std::move(service); }
void Services::SetAdUnits(AdAccount account) { State().adUnits = std::move(account); }

void Services::Reset() {
    Installed& state = State();
    // The ones that ask the device go first; analytics joins its workers before the queue clears.
    state.ads.reset();
    state.remoteConfig.reset();
    state.social.reset();
    state.analytics.reset();
    state.device.reset();
    state.adUnits = DefaultAdAccount();
    // Clearing last also drops whatever the services posted while being destroyed. The queue
    // object itself stays, so references to it remain valid.
    state.queue.Clear();
}

LocalServices InstallLocalServices(const ServicesSettings& settings, const ServiceEnvironment& environment) {
    // Static, so the default clock is still there for the services after this function returns.
    static const SystemClock systemClock;
    const Clock& clock = environment.clock ? *environment.clock : systemClock;
    MainThreadQueue& queue = Services::Queue();
    // Shared with analytics, social and the returned LocalServices, so a caller that keeps its
    // copy can still read the reports after Reset.
    auto reports = std::make_shared<ReportLog>(environment.dataDir, clock);
    // Asked at each call, so whatever device is installed later is the one that answers.
    auto reachable = [] { return Services::Device().IsInternetReachable(); };

    auto device = std::make_unique<LocalDevice>(environment.store, environment.seed, settings.device);
    auto analytics = std::make_unique<LocalAnalytics>(queue, reports, settings.analytics);
    auto remoteConfig = std::make_unique<LocalRemoteConfig>(queue, clock, settings.remoteConfig, reachable);
    auto ads = std::make_unique<LocalAds>(queue, settings.ads, environment.seed, reachable);
    auto social = std::make_unique<LocalSocial>(queue, reports, settings.social);
    // The references must be taken before the pointers are moved out below, since a moved-from
    // unique_ptr is null. The objects themselves don't move, so the references hold until a
    // service is replaced or Reset.
    LocalServices local{*analytics, *remoteConfig, *ads, *social, *device, reports};

    Services::SetDevice(std::move(device));
    Services::SetAnalytics(std::move(analytics));
    Services::SetRemoteConfig(std::move(remoteConfig));
    Services::SetAds(std::move(ads));
    Services::SetSocial(std::move(social));
    Services::SetAdUnits(settings.ads.account);
    return local;
}

LocalServices InstallServices(World& world, const ServicesSettings& settings, const ServiceEnvironment& environment) {
    LocalServices local = InstallLocalServices(settings, environment);
    // The hook looks the queue up each frame and captures no service, so it goes on working after
    // Reset or a new installation. Calling this twice for one world adds a second drain per frame.
    world.AddFrameEndHook([&world] { Services::Queue().Drain(world.time().unscaledTime); });
    return local;
}

}  // namespace platform
