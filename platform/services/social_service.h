// The social-network SDK: initialise, app activations, the advertiser-tracking flag and app
// events.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "platform/services/analytics_service.h"
#include "platform/services/main_thread_queue.h"

namespace platform {

class SocialService {
public:
    using InitCompletion = std::function<void()>;

    virtual ~SocialService() = default;

    // The completion runs on the main thread in a later frame, whatever the outcome: ask
    // IsInitialized() there. Dropped if `owner` is gone.
    virtual void Initialize(InitCompletion completion, Liveness owner = {}) = 0;
    [[nodiscard]] virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;
    virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;
    virtual void LogAppEvent(std::string_view name, std::span<const EventParam> params = {}) = 0;
};

}  // namespace platform
