/*
 * Passes user properties and milestones to the live TrackerController, which is looked up again on
 * every call. Without one, nothing is queued for later: the report is named in the console and the
 * caller gets no sign of it.
 */
#include "services/tracker.h"

#include "platform/sys/console.h"

namespace Analytics {

void Tracker::SetUserProperties(const USER_PROPERTIES& eventType) {
    if (TrackerController* tracker = TrackerController::Instance()) {
        tracker->SetUserProperties(eventType);
        return;
    }
    DropWithoutTracker(std::string(ToString(eventType.user_properties)));
}

void Tracker::LogEventML(ML_EVENT_TYPE eventName) {
    if (TrackerController* tracker = TrackerController::Instance()) {
        tracker->LogEventML(ToString(eventName));
        return;
    }
    DropWithoutTracker(std::string(ToString(eventName)));
}

void Tracker::DropWithoutTracker(const std::string& report) {
    platform::Console::Log("Analytics: no tracker, dropped " + report);
}

}  // namespace Analytics
