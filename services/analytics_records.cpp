#include "services/analytics_records.h"

namespace Analytics {

namespace {

// An enumeration member as a property value.
template <class E>
std::optional<std::string> Text(E member) { return std::string(ToString(member)); }

// A value outside the enumeration reads as unset, so it is left out rather than invented.
constexpr std::string_view kUnknown = "NONE";

}  // namespace

std::string_view ToString(Feature_AD_STATUS::EVENT_NAME member) {
    switch (member) {
        case Feature_AD_STATUS::EVENT_NAME::ad_status: return "ad_status";
    }
    return kUnknown;
}

std::string_view ToString(Feature_AD_STATUS::ACTION_NAME member) {
    switch (member) {
        case Feature_AD_STATUS::ACTION_NAME::NONE: return "NONE";
        case Feature_AD_STATUS::ACTION_NAME::_ads_reward: return "_ads_reward";
        case Feature_AD_STATUS::ACTION_NAME::_force_ads: return "_force_ads";
        case Feature_AD_STATUS::ACTION_NAME::_: return "_";
    }
    return kUnknown;
}

std::string_view ToString(Feature_AD_STATUS::STATUS_RESULT member) {
    switch (member) {
        case Feature_AD_STATUS::STATUS_RESULT::NONE: return "NONE";
        case Feature_AD_STATUS::STATUS_RESULT::_fail: return "_fail";
        case Feature_AD_STATUS::STATUS_RESULT::_succeed: return "_succeed";
    }
    return kUnknown;
}

std::string_view ToString(Feature_AD_STATUS::STATUS_INTERNET member) {
    switch (member) {
        case Feature_AD_STATUS::STATUS_INTERNET::NONE: return "NONE";
        case Feature_AD_STATUS::STATUS_INTERNET::_yes: return "_yes";
        case Feature_AD_STATUS::STATUS_INTERNET::_no: return "_no";
    }
    return kUnknown;
}

std::string_view ToString(Feature_AD_IMPRESSION_IRON::EVENT_NAME member) {
    switch (member) {
        case Feature_AD_IMPRESSION_IRON::EVENT_NAME::ad_impression_iron: return "ad_impression_iron";
    }
    return kUnknown;
}

std::string_view ToString(Feature_LEVEL_STATUS::EVENT_NAME member) {
    switch (member) {
        case Feature_LEVEL_STATUS::EVENT_NAME::level_status: return "level_status";
    }
    return kUnknown;
}

std::string_view ToString(Feature_LEVEL_STATUS::ACTION_NAME member) {
    switch (member) {
        case Feature_LEVEL_STATUS::ACTION_NAME::NONE: return "NONE";
        case Feature_LEVEL_STATUS::ACTION_NAME::_start: return "_start";
        case Feature_LEVEL_STATUS::ACTION_NAME::_finish: return "_finish";
    }
    return kUnknown;
}

std::string_view ToString(Feature_LEVEL_STATUS::RESULT member) {
    switch (member) {
        case Feature_LEVEL_STATUS::RESULT::win: return "win";
        case Feature_LEVEL_STATUS::RESULT::lose: return "lose";
    }
    return kUnknown;
}

std::string_view ToString(Feature_LEVEL_STATUS::USE_HELP member) {
    switch (member) {
        case Feature_LEVEL_STATUS::USE_HELP::NONE: return "NONE";
        case Feature_LEVEL_STATUS::USE_HELP::_yes: return "_yes";
        case Feature_LEVEL_STATUS::USE_HELP::_no: return "_no";
    }
    return kUnknown;
}

std::string_view ToString(FEATURE_LEVEL_START::EVENT_NAME member) {
    switch (member) {
        case FEATURE_LEVEL_START::EVENT_NAME::level_start: return "level_start";
    }
    return kUnknown;
}

std::string_view ToString(FEATURE_LEVEL_WIN::EVENT_NAME member) {
    switch (member) {
        case FEATURE_LEVEL_WIN::EVENT_NAME::level_win: return "level_win";
    }
    return kUnknown;
}

std::string_view ToString(FEATURE_LEVEL_LOSE::EVENT_NAME member) {
    switch (member) {
        case FEATURE_LEVEL_LOSE::EVENT_NAME::level_lose: return "level_lose";
    }
    return kUnknown;
}

std::string_view ToString(FEATURE_SHOP_ADS_CLICK::EVENT_NAME member) {
    switch (member) {
        case FEATURE_SHOP_ADS_CLICK::EVENT_NAME::shop_ads_click: return "shop_ads_click";
    }
    return kUnknown;
}

std::string_view ToString(FEATURE_SPIN_FREE_CLICK::EVENT_NAME member) {
    switch (member) {
        case FEATURE_SPIN_FREE_CLICK::EVENT_NAME::spin_free_click: return "spin_free_click";
    }
    return kUnknown;
}

std::string_view ToString(FEATURE_SPIN_ADS_CLICK::EVENT_NAME member) {
    switch (member) {
        case FEATURE_SPIN_ADS_CLICK::EVENT_NAME::spin_ads_click: return "spin_ads_click";
    }
    return kUnknown;
}

std::string_view ToString(USER_PROPERTIES_TYPE member) {
    switch (member) {
        case USER_PROPERTIES_TYPE::unlock_level: return "unlock_level";
        case USER_PROPERTIES_TYPE::time_play: return "time_play";
        case USER_PROPERTIES_TYPE::status_remove_ads: return "status_remove_ads";
    }
    return kUnknown;
}

PropertyList Feature_AD_STATUS::Properties() const {
    return {{"eventName", Text(eventName)}, {"action_name", Text(action_name)}, {"status_Ad_position", status_Ad_position}, {"status_result", Text(status_result)}, {"status_internet", Text(status_internet)}};
}

PropertyList Feature_AD_IMPRESSION_IRON::Properties() const {
    return {{"eventName", Text(eventName)}};
}

PropertyList Feature_LEVEL_STATUS::Properties() const {
    return {{"eventName", Text(eventName)}, {"action_name", Text(action_name)}, {"result", Text(result)}, {"use_help", Text(use_help)}, {"level", level}, {"duration", duration}};
}

PropertyList FEATURE_LEVEL_START::Properties() const {
    return {{"eventName", Text(eventName)}, {"level", level}};
}

PropertyList FEATURE_LEVEL_WIN::Properties() const {
    return {{"eventName", Text(eventName)}, {"level", level}, {"duration", duration}};
}

PropertyList FEATURE_LEVEL_LOSE::Properties() const {
    return {{"eventName", Text(eventName)}, {"level", level}, {"duration", duration}};
}

PropertyList FEATURE_SHOP_ADS_CLICK::Properties() const {
    return {{"eventName", Text(eventName)}, {"level", level}};
}

PropertyList FEATURE_SPIN_FREE_CLICK::Properties() const {
    return {{"eventName", Text(eventName)}, {"level", level}};
}

PropertyList FEATURE_SPIN_ADS_CLICK::Properties() const {
    return {{"eventName", Text(eventName)}, {"level", level}};
}

PropertyList USER_PROPERTIES::Properties() const {
    return {{"user_properties", Text(user_properties)}, {"value", value}};
}

}  // namespace Analytics
