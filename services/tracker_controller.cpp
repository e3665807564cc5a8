/*
 * Turns event records and user properties into calls on the analytics service. LogEventProperties
 * filters a record into two parallel lists, then sends the first value as the event's name and the
 * rest as parameters. The lists are members reused from one event to the next, so two calls must
 * not overlap. Records and user properties are dropped, not queued, until the readiness check has
 * set analyticsIsReady.
 */
#include "services/tracker_controller.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/world.h"
#include "platform/services/services.h"
#include "platform/sys/console.h"

using namespace platform;

namespace Analytics {

TrackerController* TrackerController::Instance() {
    if (!_instance) {
        if (World* world = World::CurrentOrNull()) _instance = world->FindObjectOfType<TrackerController>();
    }
    return _instance;
}

void TrackerController::Awake() {
    if (!Singleton::Claim(*this)) {
        // A copy that lost the claim may still get its Start call; the flag keeps it from running
        // a second readiness check.
        duplicate_ = true;
        return;
    }
    parameterName.clear();
    parameterValue.clear();
    // Room for a record's properties, so posting one in play grows none of the lists.
    constexpr std::size_t kPropertyRoom = 16;
    parameterName.reserve(kPropertyRoom);
    parameterValue.reserve(kPropertyRoom);
    params_.reserve(kPropertyRoom);
    Services::Analytics().SetUserId(Services::Device().UniqueIdentifier());
    DontDestroyOnLoad(gameObject());
}

void TrackerController::Start() {
    if (duplicate_) return;
    Services::Analytics().CheckReadiness(
        [this](DependencyStatus status) {
            if (status == DependencyStatus::Available) {
                analyticsIsReady.store(true, std::memory_order_release);
                return;
            }
            Console::Log("Could not resolve all analytics dependencies: " + std::string(ToString(status)));
            Console::Log("Analytics not ready");
        },
        Ref<TrackerController>(this));
}

void TrackerController::OnDestroy() { Singleton::Release(*this); }

void TrackerController::LogEventProperties(PropertyList properties) {
    if (!analyticsIsReady.load(std::memory_order_acquire)) return;
    propertyInfo = std::move(properties);
    parameterName.clear();
    parameterValue.clear();
    for (const Property& property : propertyInfo) {
        stringCache = property.value;
        // Unset and "NONE" values are left out of both lists together, which keeps their indexes
        // matched. For example eventName=start, level=3, mode=NONE leaves the values start and 3.
        if (!stringCache || *stringCache == _null) continue;
        parameterName.emplace_back(property.name);
        parameterValue.push_back(*stringCache);
    }
    // The first value is the event's name; a record whose name is unset has nothing to report.
    if (parameterValue.empty() || parameterName.front() != "eventName") {
        Console::Log("Analytics: dropped a record without an event name");
        return;
    }
    // Assigned into the last event's parameters, whose texts keep their room.
    params_.resize(parameterValue.size() - 1);
    for (std::size_t i = 1; i < parameterValue.size(); ++i) {
        params_[i - 1].name = parameterName[i];
        params_[i - 1].value = parameterValue[i];
    }
    Services::Analytics().LogEvent(parameterValue.front(), params_);
}

void TrackerController::SetUserProperties(const USER_PROPERTIES& eventType) {
    if (!analyticsIsReady.load(std::memory_order_acquire)) return;
    propertyInfo = eventType.Properties();
    // Relies on USER_PROPERTIES listing its name first and its value second.
    const std::optional<std::string>& name = propertyInfo[0].value;
    const std::optional<std::string>& value = propertyInfo[1].value;
    if (!name || *name == _null || !value) {
        Console::Log("Analytics: dropped a user property without a name or value");
        return;
    }
    Services::Analytics().SetUserProperty(*name, *value);
}

void TrackerController::LogEventML(std::string_view eventName) {
    if (eventName.empty()) {
        Console::Log("Analytics: dropped a milestone without a name");
        return;
    }
    Services::Analytics().LogEvent(eventName);
}

void TrackerController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<TrackerController>("TrackerController")
        .Field("enableLog", &TrackerController::enableLog);
}

}  // namespace Analytics
