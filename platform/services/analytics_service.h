// The analytics service the game reports to: events with named parameters, bare events,
// user properties, a user id, and a check that everything it depends on is available.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/services/main_thread_queue.h"

namespace platform {

using ParamValue = std::variant<std::string, double>;

struct EventParam {
    std::string name;
    ParamValue value;

    friend bool operator==(const EventParam&, const EventParam&) = default;
};

enum class DependencyStatus { Pending, Available, Unavailable };

[[nodiscard]] std::string_view ToString(DependencyStatus status);

class AnalyticsService {
public:
    using ReadinessCompletion = std::function<void(DependencyStatus)>;

    virtual ~AnalyticsService() = default;

    // The completion runs on the main thread in a later frame; it is dropped if `owner` is gone.
    virtual void CheckReadiness(ReadinessCompletion completion, Liveness owner = {}) = 0;
    // The latest answer of a readiness check; may change on any frame, from any thread's answer.
    [[nodiscard]] virtual DependencyStatus Readiness() const = 0;

    virtual void SetUserId(std::string_view id) = 0;
    [[nodiscard]] virtual std::string UserId() const = 0;

    // Parameters keep their order.
    virtual void LogEvent(std::string_view name, std::span<const EventParam> params) = 0;
    void LogEvent(std::string_view name) { LogEvent(name, {}); }
    virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
};

}  // namespace platform
