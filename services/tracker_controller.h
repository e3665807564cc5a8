// TrackerController: the one live door to the analytics service. Turns event records into
// events, milestones into bare events and USER_PROPERTIES into user properties. Survives
// scene loads; a later copy destroys itself.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/scene_singleton.h"
#include "platform/services/analytics_service.h"
#include "services/analytics_records.h"

namespace Analytics {

class TrackerController : public platform::Component {
public:
    using Singleton = platform::SceneSingleton<TrackerController, platform::SingletonPolicy::KeepFirstDestroyObject>;
    static inline TrackerController*& _instance = Singleton::live;
    // The live tracker; looked up among the live objects when none is recorded yet.
    [[nodiscard]] static TrackerController* Instance();

    bool enableLog = true;
    PropertyList propertyInfo;
    std::vector<std::string> parameterName;
    std::vector<std::string> parameterValue;
    std::optional<std::string> stringCache;
    // Answered by the readiness check, which a real SDK may deliver on its own thread.
    std::atomic<bool> analyticsIsReady{false};
    const std::string _null = "NONE";

    template <EventRecord R>
    void LogEvent(const R& eventType) {
        LogEventProperties(eventType.Properties());
    }
    void SetUserProperties(const USER_PROPERTIES& eventType);
    void LogEventML(std::string_view eventName);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void RegisterType();

private:
    void LogEventProperties(PropertyList properties);
    bool duplicate_ = false;
    std::vector<platform::EventParam> params_;
};

}  // namespace Analytics
