// Remote configuration without a server: a fetch serves the values of the settings (read from
// a JSON file) after a latency, or fails, is throttled, or never ends, as the settings say.
#pragma once

#include <functional>
#include <memory>

#include "platform/services/main_thread_queue.h"
#include "platform/services/remote_config_service.h"

namespace platform {

enum class FetchBehaviour { Success, Failure, Throttled, Pending, Cancelled };

struct RemoteConfigSettings {
    FetchBehaviour fetch = FetchBehaviour::Success;
    double latency = 1.0;             // seconds of host time from fetch to completion
    double throttleSeconds = 3600.0;  // how long a throttled service refuses fetches
    ConfigValues values;              // what a successful fetch serves

    friend bool operator==(const RemoteConfigSettings&, const RemoteConfigSettings&) = default;
};

class LocalRemoteConfig final : public RemoteConfigService {
public:
    // The queue and the clock must outlive this service. `reachable` tells whether the device is
    // online (a fetch offline fails); empty means always.
    LocalRemoteConfig(MainThreadQueue& queue, const Clock& clock, RemoteConfigSettings settings = {},
                      std::function<bool()> reachable = {});
    LocalRemoteConfig(const LocalRemoteConfig&) = delete;  // queued work holds `this`
    LocalRemoteConfig& operator=(const LocalRemoteConfig&) = delete;

    void SetDefaults(ConfigValues defaults) override { defaults_ = std::move(defaults); }
    void FetchAsync(double cacheLifetimeSeconds, FetchCompletion completion, Liveness owner = {}) override;
    void ActivateAsync(ActivateCompletion completion = {}, Liveness owner = {}) override;
    [[nodiscard]] double GetNumber(std::string_view key) const override;
    [[nodiscard]] std::string GetString(std::string_view key) const override;
    [[nodiscard]] FetchInfo LastFetchInfo() const override { return info_; }

    void SetSettings(RemoteConfigSettings settings) { settings_ = std::move(settings); }
    // Network calls made so far (cached and throttled answers make none).
    [[nodiscard]] int NetworkFetchCount() const { return networkFetches_; }

private:
    void Finish(FetchResult result, FetchCompletion completion, Liveness owner);
    [[nodiscard]] const ConfigValue* Find(std::string_view key) const;

    MainThreadQueue& queue_;
    const Clock& clock_;
    RemoteConfigSettings settings_;
    std::function<bool()> reachable_;
    ConfigValues defaults_;
    ConfigValues fetched_;  // of the last successful fetch
    bool fetchedUnactivated_ = false;
    ConfigValues active_;
    FetchInfo info_;
    bool everSucceeded_ = false;
    int networkFetches_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
