// The event records the game reports through Analytics::Tracker. Each record lists its
// properties in declaration order as (name, value) pairs; the tracker turns them into an
// event: the first value names the event, the rest become its parameters.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/enum_names.h"

namespace Analytics {

// One property of a record: an enumeration member's name, a text, or no value (unset text).
struct Property {
    // A view, not a copy, so the text must outlive the property. The records pass string literals,
    // which last for the whole run.
    std::string_view name;
    // No value marks a field that was not set, which differs from a field set to an empty text.
    std::optional<std::string> value;
};
// A record's properties, kept in place: building and passing one asks the heap for nothing
// (the largest record has six).
class PropertyList {
public:
    // Leaves two slots spare beyond the largest record. The error text in push_back spells the
    // number out, so change both together.
    static constexpr std::size_t kMaxProperties = 8;

    PropertyList() = default;
    // Elements of an initializer list are const, so each property is copied out of it before
    // push_back moves the copy into its slot. Going through push_back also applies the size limit:
    // a ninth pair throws from the constructor.
    PropertyList(std::initializer_list<Property> properties) {
        for (const Property& p : properties) push_back(p);
    }
    void push_back(Property property) {
        // Checked before the write, so a refused property leaves the list as it was. The eighth
        // property goes to index 7 and makes size_ 8; the next call throws.
        if (size_ == kMaxProperties) throw std::length_error("a record has more than 8 properties");
        items_[size_++] = std::move(property);
    }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    // The index is not compared with size_. From size_ up to 7 it yields a default property with
    // an empty name and no value; 8 or more is outside the array, so callers must stay below
    // size().
    [[nodiscard]] const Property& operator[](std::size_t i) const { return items_[i]; }
    // On an empty list this is the default property in slot 0, not an error, so check empty()
    // first where the difference matters.
    [[nodiscard]] const Property& front() const { return items_[0]; }
    [[nodiscard]] const Property* begin() const { return items_.data(); }
    // Ends after the filled slots, not after the whole array, so a range-for over a record with
    // two properties runs twice, not eight times.
    [[nodiscard]] const Property* end() const { return items_.data() + size_; }

private:
    // All eight slots exist from construction on; those not yet filled hold default properties.
    std::array<Property, kMaxProperties> items_{};
    // Both the number of filled slots and the index the next push_back writes to.
    std::size_t size_ = 0;
};

// Any record the tracker accepts.
template <class R>
concept EventRecord = requires(const R& record) {
    { record.Properties() } -> std::same_as<PropertyList>;
};

// One ad outcome. With _force_ads, position "end_level", _succeed and _yes the list reads
// ad_status, _force_ads, end_level, _succeed, _yes, in that order.
struct Feature_AD_STATUS {
    enum class EVENT_NAME { ad_status = 0 };
    // The member names are what gets reported, not their numbers, so renaming a member changes the
    // reported value. A new member also needs a row in its EnumNames table below, or ToString
    // turns it into "NONE".
    enum class ACTION_NAME { NONE = 0, _ads_reward = 1, _force_ads = 2, _ = 3 };
    enum class STATUS_RESULT { NONE = 0, _fail = 1, _succeed = 2 };
    enum class STATUS_INTERNET { NONE = 0, _yes = 1, _no = 2 };

    // The enumeration has a single member and it is the default, so a caller fills in the other
    // fields and leaves this one alone.
    EVENT_NAME eventName = EVENT_NAME::ad_status;
    ACTION_NAME action_name = ACTION_NAME::NONE;
    // Starts without a value, whereas the enumeration fields around it start at NONE, which is
    // reported to the list as a text.
    std::optional<std::string> status_Ad_position;
    STATUS_RESULT status_result = STATUS_RESULT::NONE;
    STATUS_INTERNET status_internet = STATUS_INTERNET::NONE;

    [[nodiscard]] PropertyList Properties() const;
};

// Carries no parameters: its list holds the event name and nothing else.
struct Feature_AD_IMPRESSION_IRON {
    enum class EVENT_NAME { ad_impression_iron = 0 };

    EVENT_NAME eventName = EVENT_NAME::ad_impression_iron;

    [[nodiscard]] PropertyList Properties() const;
};

// Covers both start and finish of a level, told apart by action_name, and is the widest record
// with six properties.
struct Feature_LEVEL_STATUS {
    enum class EVENT_NAME { level_status = 0 };
    enum class ACTION_NAME { NONE = 0, _start = 1, _finish = 2 };
    // Has no NONE member, so a record whose result is left untouched carries "win". Set it
    // explicitly when the outcome matters.
    enum class RESULT { win = 0, lose = 1 };
    enum class USE_HELP { NONE = 0, _yes = 1, _no = 2 };

    EVENT_NAME eventName = EVENT_NAME::level_status;
    ACTION_NAME action_name = ACTION_NAME::NONE;
    RESULT result = RESULT::win;
    USE_HELP use_help = USE_HELP::NONE;
    // Kept as text because Property holds text; a caller with a number converts it first, so level
    // 12 is stored as "12".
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

// Win and lose are separate events with the same two parameters, unlike Feature_LEVEL_STATUS,
// where the outcome is a parameter of one event.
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

// This record and the two spin records below share one shape, a level and no more, and differ in
// the event name alone.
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

// The member's name is used as the name of the user property, so these spellings are part of what
// is reported.
enum class USER_PROPERTIES_TYPE { unlock_level = 0, time_play = 1, status_remove_ads = 2 };

// Not an event: the first value picks the property and the second is its new content. The default
// is unlock_level, so a caller sets both fields, as DataManager::ReportTimePlay does with
// time_play.
struct USER_PROPERTIES {
    USER_PROPERTIES_TYPE user_properties = USER_PROPERTIES_TYPE::unlock_level;
    std::optional<std::string> value;

    [[nodiscard]] PropertyList Properties() const;
};

// A member's name exactly as reported, leading underscores kept; "NONE" (so left out of the
// report) for a value outside the enumeration.
template <platform::HasEnumNames E>
[[nodiscard]] constexpr std::string_view ToString(E member) {
    // An empty name means that the table has no row for the value. For example, STATUS_RESULT cast
    // from 9 matches none of its three rows and comes out as "NONE".
    const std::string_view name = platform::EnumName(member);
    return name.empty() ? std::string_view("NONE") : name;
}

}  // namespace Analytics

namespace platform {

// The tables below connect each enumeration to ToString, whose constraint accepts a type with
// names. A specialization must be declared before the first use that would instantiate it, so they
// stay in this header next to the enumerations.
template <>
struct EnumNames<Analytics::Feature_AD_STATUS::EVENT_NAME> {
    // The element type is deduced. std::pair decays the literal to const char*, so names of
    // different lengths still give pairs of one type, which std::array needs for its own
    // deduction.
    static constexpr std::array values{std::pair{"ad_status", Analytics::Feature_AD_STATUS::EVENT_NAME::ad_status}};
};
// Each name repeats its member's spelling by hand, and no check here compares the two, so edit the
// enumeration and its table together.
template <>
struct EnumNames<Analytics::Feature_AD_STATUS::ACTION_NAME> {
    static constexpr std::array values{std::pair{"NONE", Analytics::Feature_AD_STATUS::ACTION_NAME::NONE},
                                       std::pair{"_ads_reward", Analytics::Feature_AD_STATUS::ACTION_NAME::_ads_reward},
                                       std::pair{"_force_ads", Analytics::Feature_AD_STATUS::ACTION_NAME::_force_ads},
                                       std::pair{"_", Analytics::Feature_AD_STATUS::ACTION_NAME::_}};
};
template <>
struct EnumNames<Analytics::Feature_AD_STATUS::STATUS_RESULT> {
    static constexpr std::array values{std::pair{"NONE", Analytics::Feature_AD_STATUS::STATUS_RESULT::NONE},
                                       std::pair{"_fail", Analytics::Feature_AD_STATUS::STATUS_RESULT::_fail},
                                       std::pair{"_succeed", Analytics::Feature_AD_STATUS::STATUS_RESULT::_succeed}};
};
template <>
struct EnumNames<Analytics::Feature_AD_STATUS::STATUS_INTERNET> {
    static constexpr std::array values{std::pair{"NONE", Analytics::Feature_AD_STATUS::STATUS_INTERNET::NONE},
                                       std::pair{"_yes", Analytics::Feature_AD_STATUS::STATUS_INTERNET::_yes},
                                       std::pair{"_no", Analytics::Feature_AD_STATUS::STATUS_INTERNET::_no}};
};
template <>
struct EnumNames<Analytics::Feature_AD_IMPRESSION_IRON::EVENT_NAME> {
    static constexpr std::array values{
        std::pair{"ad_impression_iron", Analytics::Feature_AD_IMPRESSION_IRON::EVENT_NAME::ad_impression_iron}};
};
template <>
struct EnumNames<Analytics::Feature_LEVEL_STATUS::EVENT_NAME> {
    static constexpr std::array values{
        std::pair{"level_status", Analytics::Feature_LEVEL_STATUS::EVENT_NAME::level_status}};
};
template <>
struct EnumNames<Analytics::Feature_LEVEL_STATUS::ACTION_NAME> {
    static constexpr std::array values{std::pair{"NONE", Analytics::Feature_LEVEL_STATUS::ACTION_NAME::NONE},
                                       std::pair{"_start", Analytics::Feature_LEVEL_STATUS::ACTION_NAME::_start},
                                       std::pair{"_finish", Analytics::Feature_LEVEL_STATUS::ACTION_NAME::_finish}};
};
// Without a NONE row, a value outside win and lose still becomes "NONE" through the fallback in
// ToString.
template <>
struct EnumNames<Analytics::Feature_LEVEL_STATUS::RESULT> {
    static constexpr std::array values{std::pair{"win", Analytics::Feature_LEVEL_STATUS::RESULT::win},
                                       std::pair{"lose", Analytics::Feature_LEVEL_STATUS::RESULT::lose}};
};
template <>
struct EnumNames<Analytics::Feature_LEVEL_STATUS::USE_HELP> {
    static constexpr std::array values{std::pair{"NONE", Analytics::Feature_LEVEL_STATUS::USE_HELP::NONE},
                                       std::pair{"_yes", Analytics::Feature_LEVEL_STATUS::USE_HELP::_yes},
                                       std::pair{"_no", Analytics::Feature_LEVEL_STATUS::USE_HELP::_no}};
};
template <>
struct EnumNames<Analytics::FEATURE_LEVEL_START::EVENT_NAME> {
    static constexpr std::array values{
        std::pair{"level_start", Analytics::FEATURE_LEVEL_START::EVENT_NAME::level_start}};
};
template <>
struct EnumNames<Analytics::FEATURE_LEVEL_WIN::EVENT_NAME> {
    static constexpr std::array values{std::pair{"level_win", Analytics::FEATURE_LEVEL_WIN::EVENT_NAME::level_win}};
};
template <>
struct EnumNames<Analytics::FEATURE_LEVEL_LOSE::EVENT_NAME> {
    static constexpr std::array values{std::pair{"level_lose", Analytics::FEATURE_LEVEL_LOSE::EVENT_NAME::level_lose}};
};
template <>
struct EnumNames<Analytics::FEATURE_SHOP_ADS_CLICK::EVENT_NAME> {
    static constexpr std::array values{
        std::pair{"shop_ads_click", Analytics::FEATURE_SHOP_ADS_CLICK::EVENT_NAME::shop_ads_click}};
};
template <>
struct EnumNames<Analytics::FEATURE_SPIN_FREE_CLICK::EVENT_NAME> {
    static constexpr std::array values{
        std::pair{"spin_free_click", Analytics::FEATURE_SPIN_FREE_CLICK::EVENT_NAME::spin_free_click}};
};
template <>
struct EnumNames<Analytics::FEATURE_SPIN_ADS_CLICK::EVENT_NAME> {
    static constexpr std::array values{
        std::pair{"spin_ads_click", Analytics::FEATURE_SPIN_ADS_CLICK::EVENT_NAME::spin_ads_click}};
};
// These rows supply the property names for USER_PROPERTIES; a member added without a row would be
// sent under the name "NONE".
template <>
struct EnumNames<Analytics::USER_PROPERTIES_TYPE> {
    static constexpr std::array values{
        std::pair{"unlock_level", Analytics::USER_PROPERTIES_TYPE::unlock_level},
        std::pair{"time_play", Analytics::USER_PROPERTIES_TYPE::time_play},
        std::pair{"status_remove_ads", Analytics::USER_PROPERTIES_TYPE::status_remove_ads}};
};

}  // namespace platform
