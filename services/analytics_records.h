// The event records the game reports through Analytics::Tracker. Each record lists its
// properties in declaration order as (name, value) pairs; the tracker turns them into an
// event: the first value names the event, the rest become its parameters.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Analytics {

// One property of a record: an enumeration member's name, a text, or no value (unset text).
struct Property {
    std::string_view name;
    std::optional<std::string> value;
};
using PropertyList = std::vector<Property>;

// Any record the tracker accepts.
template <class R>
concept EventRecord = requires(const R& record) {
    { record.Properties() } -> std::same_as<PropertyList>;
};

struct Feature_AD_STATUS {
    enum class EVENT_NAME { ad_status = 0 };
    enum class ACTION_NAME { NONE = 0, _ads_reward = 1, _force_ads = 2, _ = 3 };
    enum class STATUS_RESULT { NONE = 0, _fail = 1, _succeed = 2 };
    enum class STATUS_INTERNET { NONE = 0, _yes = 1, _no = 2 };

    EVENT_NAME eventName = EVENT_NAME::ad_status;
    ACTION_NAME action_name = ACTION_NAME::NONE;
    std::optional<std::string> status_Ad_position;
    STATUS_RESULT status_result = STATUS_RESULT::NONE;
    STATUS_INTERNET status_internet = STATUS_INTERNET::NONE;

    [[nodiscard]] PropertyList Properties() const;
};

struct Feature_AD_IMPRESSION_IRON {
    enum class EVENT_NAME { ad_impression_iron = 0 };

    EVENT_NAME eventName = EVENT_NAME::ad_impression_iron;

    [[nodiscard]] PropertyList Properties() const;
};

struct Feature_LEVEL_STATUS {
    enum class EVENT_NAME { level_status = 0 };
    enum class ACTION_NAME { NONE = 0, _start = 1, _finish = 2 };
    enum class RESULT { win = 0, lose = 1 };
    enum class USE_HELP { NONE = 0, _yes = 1, _no = 2 };

    EVENT_NAME eventName = EVENT_NAME::level_status;
    ACTION_NAME action_name = ACTION_NAME::NONE;
    RESULT result = RESULT::win;
    USE_HELP use_help = USE_HELP::NONE;
    std::optional<std::string> level;
    std::optional<std::string> duration;

    [[nodiscard]] PropertyList Properties() const;
};

struct FEATURE_LEVEL_START {
    enum class EVENT_NAME { level_start = 0 };

    EVENT_NAME eventName = EVENT_NAME::level_start;
    std::optional<std::string> level;

    [[nodiscard]] PropertyList Properties() const;
};

struct FEATURE_LEVEL_WIN {
    enum class EVENT_NAME { level_win = 0 };

    EVENT_NAME eventName = EVENT_NAME::level_win;
    std::optional<std::string> level;
    std::optional<std::string> duration;

    [[nodiscard]] PropertyList Properties() const;
};

struct FEATURE_LEVEL_LOSE {
    enum class EVENT_NAME { level_lose = 0 };

    EVENT_NAME eventName = EVENT_NAME::level_lose;
    std::optional<std::string> level;
    std::optional<std::string> duration;

    [[nodiscard]] PropertyList Properties() const;
};

struct FEATURE_SHOP_ADS_CLICK {
    enum class EVENT_NAME { shop_ads_click = 0 };

    EVENT_NAME eventName = EVENT_NAME::shop_ads_click;
    std::optional<std::string> level;

    [[nodiscard]] PropertyList Properties() const;
};

struct FEATURE_SPIN_FREE_CLICK {
    enum class EVENT_NAME { spin_free_click = 0 };

    EVENT_NAME eventName = EVENT_NAME::spin_free_click;
    std::optional<std::string> level;

    [[nodiscard]] PropertyList Properties() const;
};

struct FEATURE_SPIN_ADS_CLICK {
    enum class EVENT_NAME { spin_ads_click = 0 };

    EVENT_NAME eventName = EVENT_NAME::spin_ads_click;
    std::optional<std::string> level;

    [[nodiscard]] PropertyList Properties() const;
};

enum class USER_PROPERTIES_TYPE { unlock_level = 0, time_play = 1, status_remove_ads = 2 };

struct USER_PROPERTIES {
    USER_PROPERTIES_TYPE user_properties = USER_PROPERTIES_TYPE::unlock_level;
    std::optional<std::string> value;

    [[nodiscard]] PropertyList Properties() const;
};

// Member names exactly as reported, leading underscores kept.
[[nodiscard]] std::string_view ToString(Feature_AD_STATUS::EVENT_NAME member);
[[nodiscard]] std::string_view ToString(Feature_AD_STATUS::ACTION_NAME member);
[[nodiscard]] std::string_view ToString(Feature_AD_STATUS::STATUS_RESULT member);
[[nodiscard]] std::string_view ToString(Feature_AD_STATUS::STATUS_INTERNET member);
[[nodiscard]] std::string_view ToString(Feature_AD_IMPRESSION_IRON::EVENT_NAME member);
[[nodiscard]] std::string_view ToString(Feature_LEVEL_STATUS::EVENT_NAME member);
[[nodiscard]] std::string_view ToString(Feature_LEVEL_STATUS::ACTION_NAME member);
[[nodiscard]] std::string_view ToString(Feature_LEVEL_STATUS::RESULT member);
[[nodiscard]] std::string_view ToString(Feature_LEVEL_STATUS::USE_HELP member);
[[nodiscard]] std::string_view ToString(FEATURE_LEVEL_START::EVENT_NAME member);
[[nodiscard]] std::string_view ToString(FEATURE_LEVEL_WIN::EVENT_NAME member);
[[nodiscard]] std::string_view ToString(FEATURE_LEVEL_LOSE::EVENT_NAME member);
[[nodiscard]] std::string_view ToString(FEATURE_SHOP_ADS_CLICK::EVENT_NAME member);
[[nodiscard]] std::string_view ToString(FEATURE_SPIN_FREE_CLICK::EVENT_NAME member);
[[nodiscard]] std::string_view ToString(FEATURE_SPIN_ADS_CLICK::EVENT_NAME member);
[[nodiscard]] std::string_view ToString(USER_PROPERTIES_TYPE member);

}  // namespace Analytics
