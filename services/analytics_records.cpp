/*
 * Each Properties() body builds a fresh list from the record's current fields, so changing the
 * record afterwards does not change a list already taken. Enumeration fields go through Text and
 * so carry a value even at NONE, while the optional strings are passed on as they are and stay
 * without a value when unset. The pair that names the event stands first, since the tracker takes
 * its name from that place; new fields belong after it.
 */
#include "services/analytics_records.h"

namespace Analytics {

namespace {

// An enumeration member as a property value.
template <class E>
std::optional<std::string> Text(E member) {
    // Copies the viewed name into a string the property owns. The result is never an empty
    // optional: a NONE member becomes the text "NONE".
    return std::string(ToString(member));
}

}  // namespace

PropertyList Feature_AD_STATUS::Properties() const {
    return {{"eventName", Text(eventName)},
            {"action_name", Text(action_name)},
            {"status_Ad_position", status_Ad_position},
            {"status_result", Text(status_result)},
            {"status_internet", Text(status_internet)}};
}

PropertyList Feature_AD_IMPRESSION_IRON::Properties() const { return {{"eventName", Text(eventName)}}; }

PropertyList Feature_LEVEL_STATUS::Properties() const {
    return {{"eventName", Text(eventName)},
            {"action_name", Text(action_name)},
            {"result", Text(result)},
            {"use_help", Text(use_help)},
            {"level", level},
            {"duration", duration}};
}

PropertyList FEATURE_LEVEL_START::Properties() const { return {{"eventName", Text(eventName)}, {"level", level}}; }

PropertyList FEATURE_LEVEL_WIN::Properties() const {
    return {{"eventName", Text(eventName)}, {"level", level}, {"duration", duration}};
}

PropertyList FEATURE_LEVEL_LOSE::Properties() const {
    return {{"eventName", Text(eventName)}, {"level", level}, {"duration", duration}};
}

PropertyList FEATURE_SHOP_ADS_CLICK::Properties() const { return {{"eventName", Text(eventName)}, {"level", level}}; }

PropertyList FEATURE_SPIN_FREE_CLICK::Properties() const { return {{"eventName", Text(eventName)}, {"level", level}}; }

PropertyList FEATURE_SPIN_ADS_CLICK::Properties() const { return {{"eventName", Text(eventName)}, {"level", level}}; }

PropertyList USER_PROPERTIES::Properties() const {
    // The first value here names a user property instead of an event: time_play with value "120"
    // gives ("user_properties", "time_play"), ("value", "120").
    return {{"user_properties", Text(user_properties)}, {"value", value}};
}

}  // namespace Analytics
