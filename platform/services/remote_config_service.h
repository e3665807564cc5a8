// Tuning values served from a remote-configuration service: defaults, fetch, activate, read a
// key as a number, and what became of the last fetch.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/services/main_thread_queue.h"
#include "platform/sys/clock.h"

namespace platform {

using ConfigValue = std::variant<double, std::string>;
using ConfigValues = std::map<std::string, ConfigValue, std::less<>>;

// How the asynchronous fetch itself ended.
enum class FetchResult { Completed, Failed, Cancelled };

enum class FetchStatus { NoFetchYet, Pending, Success, Throttled, Failure, Cancelled };

[[nodiscard]] std::string_view ToString(FetchStatus status);

struct FetchInfo {
    FetchStatus status = FetchStatus::NoFetchYet;
    // Success: the values came from the last successful fetch, within the asked cache lifetime,
    // without a network call.
    bool servedFromCache = false;
    LocalDateTime fetchTime;       // of the last successful fetch
    LocalDateTime throttledUntil;  // Throttled: when the service takes fetches again

    friend bool operator==(const FetchInfo&, const FetchInfo&) = default;
};

class RemoteConfigService {
public:
    using FetchCompletion = std::function<void(FetchResult)>;
    // True when the activation changed the values the game reads.
    using ActivateCompletion = std::function<void(bool)>;

    virtual ~RemoteConfigService() = default;

    virtual void SetDefaults(ConfigValues defaults) = 0;
    // Completions run on the main thread in a later frame; dropped if `owner` is gone.
    virtual void FetchAsync(double cacheLifetimeSeconds, FetchCompletion completion, Liveness owner = {}) = 0;
    // The fetched values are readable as soon as this returns; the completion follows later.
    virtual void ActivateAsync(ActivateCompletion completion = {}, Liveness owner = {}) = 0;
    // The activated value, else the default, else 0; a text value reads as the number it spells.
    [[nodiscard]] virtual double GetNumber(std::string_view key) const = 0;
    [[nodiscard]] virtual std::string GetString(std::string_view key) const = 0;
    [[nodiscard]] virtual FetchInfo LastFetchInfo() const = 0;
};

}  // namespace platform
