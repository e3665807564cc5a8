// Tracker: the static door every Part reports through. Forwards to the live
// TrackerController; a report made while none exists is dropped with a console line.
#pragma once

#include <string>

#include "services/analytics_records.h"
#include "services/ml_event_type.h"
#include "services/tracker_controller.h"

namespace Analytics {

class Tracker {
public:
    Tracker() = delete;

    // Any event record (Feature_AD_STATUS, FEATURE_LEVEL_START, ...).
    template <EventRecord R>
    static void LogEvent(const R& eventType) {
        if (TrackerController* tracker = TrackerController::Instance()) {
            tracker->LogEvent(eventType);
            return;
        }
        const auto properties = eventType.Properties();
        DropWithoutTracker(properties.empty() || !properties.front().value ? std::string("event")
                                                                           : *properties.front().value);
    }
    static void SetUserProperties(const USER_PROPERTIES& eventType);
    static void LogEventML(ML_EVENT_TYPE eventName);

private:
    static void DropWithoutTracker(const std::string& report);
};

}  // namespace Analytics
