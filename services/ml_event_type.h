// Milestones: events named after the member, without parameters.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "platform/scene/enum_names.h"

namespace Analytics {

// A member's name is itself the event name, so a rename changes what is reported. Values run from
// 0 without gaps, because the build compares each table row's value with its index. To add a
// member, give it the next value, 55, append its row to the table below and raise
// kMlEventTypeCount to 56.
enum class ML_EVENT_TYPE {
    fs3_force_ad_success_8_s1 = 0,
    fs3_level_up_8_s1 = 1,
    fs3_level_up_11_s1 = 2,
    fs3_force_ad_success_8 = 3,
    fs3_level_up_8 = 4,
    fs3_level_up_11 = 5,
    // Posted by DataManager::RecordSession. The session number cannot be turned into a value by
    // adding an offset: fs_session_1 plus 6 is 12, which is fs_session_10 and not fs_session_7.
    // Hence the switch there.
    fs_session_1 = 6,
    fs_session_2 = 7,
    fs_session_3 = 8,
    fs_session_4 = 9,
    fs_session_5 = 10,
    fs_session_7 = 11,
    fs_session_10 = 12,
    // Levels 1 to 10 are consecutive, so level n has the value 12 + n, as level 4 has 16. The run
    // ends at 22; 23 already belongs to fullads_3.
    level_complete_1 = 13,
    level_complete_2 = 14,
    level_complete_3 = 15,
    level_complete_4 = 16,
    level_complete_5 = 17,
    level_complete_6 = 18,
    level_complete_7 = 19,
    level_complete_8 = 20,
    level_complete_9 = 21,
    level_complete_10 = 22,
    // Odd counts from 3 to 11, so neighbouring values are two apart in the name: fullads_7 is 25,
    // not 27.
    fullads_3 = 23,
    fullads_5 = 24,
    fullads_7 = 25,
    fullads_9 = 26,
    fullads_11 = 27,
    rewardads_1 = 28,
    rewardads_3 = 29,
    // The suffix is part of the event name. Levels 12 to 14 exist with _s1 and levels 16 to 18
    // with _d0; there is no member for level 15.
    level_complete_12_s1 = 30,
    level_complete_13_s1 = 31,
    level_complete_14_s1 = 32,
    level_complete_16_d0 = 33,
    level_complete_17_d0 = 34,
    level_complete_18_d0 = 35,
    fullads_4_d0 = 36,
    // A different event from fullads_5, which is 24; posting one does not post the other.
    fullads_5_d0 = 37,
    fullads_6_d0 = 38,
    rewardads_1_d0 = 39,
    rewardads_2_d0 = 40,
    // Separate from rewardads_1 (28) and rewardads_1_d0 (39), although the names look alike. Pick
    // the member by its exact spelling.
    fs_reward_ad_1 = 41,
    fs_reward_ad_2 = 42,
    fs_reward_ad_3 = 43,
    // Posted by DataManager::LogDayMilestone, which maps the day with a switch since the days jump
    // from 3 to 6.
    fs_play_d1 = 44,
    fs_play_d2 = 45,
    fs_play_d3 = 46,
    fs_play_d6 = 47,
    // The counts are uneven (3, 5, 6, 10), so a caller has to map each one by hand instead of
    // computing the value.
    fs_force_ad_3 = 48,
    fs_force_ad_5 = 49,
    fs_force_ad_6 = 50,
    fs_force_ad_10 = 51,
    fs_pass_lv5 = 52,
    fs_pass_lv15 = 53,
    // The last member; its value is one less than kMlEventTypeCount.
    fs_pass_lv18 = 54,
};

// Kept by hand as the last value plus one. It sizes the array AllMlEventTypes returns, and a
// static_assert in the source file compares it with the number of rows in the table, so raising
// one without the other does not build.
inline constexpr std::size_t kMlEventTypeCount = 55;

// Every member in value order, for tests and tools.
[[nodiscard]] const std::array<ML_EVENT_TYPE, kMlEventTypeCount>& AllMlEventTypes();
// The member's name; empty for a value outside the enumeration.
[[nodiscard]] std::string_view ToString(ML_EVENT_TYPE member);

}  // namespace Analytics

namespace platform {

// Supplies the names behind ToString. It has to be declared before code looks up a name of this
// type, so it stays in the header with the enumeration.
template <>
struct EnumNames<Analytics::ML_EVENT_TYPE> {
    // Row i must hold the member with value i; row 12, for example, is fs_session_10.
    // AllMlEventTypes takes its order from these rows. The build checks cover the row count and
    // the members, not the texts, so a misspelt name would compile and be reported as written.
    // Copy the spelling exactly.
    static constexpr std::array values{
        std::pair{"fs3_force_ad_success_8_s1", Analytics::ML_EVENT_TYPE::fs3_force_ad_success_8_s1},
        std::pair{"fs3_level_up_8_s1", Analytics::ML_EVENT_TYPE::fs3_level_up_8_s1},
        std::pair{"fs3_level_up_11_s1", Analytics::ML_EVENT_TYPE::fs3_level_up_11_s1},
        std::pair{"fs3_force_ad_success_8", Analytics::ML_EVENT_TYPE::fs3_force_ad_success_8},
        std::pair{"fs3_level_up_8", Analytics::ML_EVENT_TYPE::fs3_level_up_8},
        std::pair{"fs3_level_up_11", Analytics::ML_EVENT_TYPE::fs3_level_up_11},
        std::pair{"fs_session_1", Analytics::ML_EVENT_TYPE::fs_session_1},
        std::pair{"fs_session_2", Analytics::ML_EVENT_TYPE::fs_session_2},
        std::pair{"fs_session_3", Analytics::ML_EVENT_TYPE::fs_session_3},
        std::pair{"fs_session_4", Analytics::ML_EVENT_TYPE::fs_session_4},
        std::pair{"fs_session_5", Analytics::ML_EVENT_TYPE::fs_session_5},
        std::pair{"fs_session_7", Analytics::ML_EVENT_TYPE::fs_session_7},
        std::pair{"fs_session_10", Analytics::ML_EVENT_TYPE::fs_session_10},
        std::pair{"level_complete_1", Analytics::ML_EVENT_TYPE::level_complete_1},
        std::pair{"level_complete_2", Analytics::ML_EVENT_TYPE::level_complete_2},
        std::pair{"level_complete_3", Analytics::ML_EVENT_TYPE::level_complete_3},
        std::pair{"level_complete_4", Analytics::ML_EVENT_TYPE::level_complete_4},
        std::pair{"level_complete_5", Analytics::ML_EVENT_TYPE::level_complete_5},
        std::pair{"level_complete_6", Analytics::ML_EVENT_TYPE::level_complete_6},
        std::pair{"level_complete_7", Analytics::ML_EVENT_TYPE::level_complete_7},
        std::pair{"level_complete_8", Analytics::ML_EVENT_TYPE::level_complete_8},
        std::pair{"level_complete_9", Analytics::ML_EVENT_TYPE::level_complete_9},
        std::pair{"level_complete_10", Analytics::ML_EVENT_TYPE::level_complete_10},
        std::pair{"fullads_3", Analytics::ML_EVENT_TYPE::fullads_3},
        std::pair{"fullads_5", Analytics::ML_EVENT_TYPE::fullads_5},
        std::pair{"fullads_7", Analytics::ML_EVENT_TYPE::fullads_7},
        std::pair{"fullads_9", Analytics::ML_EVENT_TYPE::fullads_9},
        std::pair{"fullads_11", Analytics::ML_EVENT_TYPE::fullads_11},
        std::pair{"rewardads_1", Analytics::ML_EVENT_TYPE::rewardads_1},
        std::pair{"rewardads_3", Analytics::ML_EVENT_TYPE::rewardads_3},
        std::pair{"level_complete_12_s1", Analytics::ML_EVENT_TYPE::level_complete_12_s1},
        std::pair{"level_complete_13_s1", Analytics::ML_EVENT_TYPE::level_complete_13_s1},
        std::pair{"level_complete_14_s1", Analytics::ML_EVENT_TYPE::level_complete_14_s1},
        std::pair{"level_complete_16_d0", Analytics::ML_EVENT_TYPE::level_complete_16_d0},
        std::pair{"level_complete_17_d0", Analytics::ML_EVENT_TYPE::level_complete_17_d0},
        std::pair{"level_complete_18_d0", Analytics::ML_EVENT_TYPE::level_complete_18_d0},
        std::pair{"fullads_4_d0", Analytics::ML_EVENT_TYPE::fullads_4_d0},
        std::pair{"fullads_5_d0", Analytics::ML_EVENT_TYPE::fullads_5_d0},
        std::pair{"fullads_6_d0", Analytics::ML_EVENT_TYPE::fullads_6_d0},
        std::pair{"rewardads_1_d0", Analytics::ML_EVENT_TYPE::rewardads_1_d0},
        std::pair{"rewardads_2_d0", Analytics::ML_EVENT_TYPE::rewardads_2_d0},
        std::pair{"fs_reward_ad_1", Analytics::ML_EVENT_TYPE::fs_reward_ad_1},
        std::pair{"fs_reward_ad_2", Analytics::ML_EVENT_TYPE::fs_reward_ad_2},
        std::pair{"fs_reward_ad_3", Analytics::ML_EVENT_TYPE::fs_reward_ad_3},
        std::pair{"fs_play_d1", Analytics::ML_EVENT_TYPE::fs_play_d1},
        std::pair{"fs_play_d2", Analytics::ML_EVENT_TYPE::fs_play_d2},
        std::pair{"fs_play_d3", Analytics::ML_EVENT_TYPE::fs_play_d3},
        std::pair{"fs_play_d6", Analytics::ML_EVENT_TYPE::fs_play_d6},
        std::pair{"fs_force_ad_3", Analytics::ML_EVENT_TYPE::fs_force_ad_3},
        std::pair{"fs_force_ad_5", Analytics::ML_EVENT_TYPE::fs_force_ad_5},
        std::pair{"fs_force_ad_6", Analytics::ML_EVENT_TYPE::fs_force_ad_6},
        std::pair{"fs_force_ad_10", Analytics::ML_EVENT_TYPE::fs_force_ad_10},
        std::pair{"fs_pass_lv5", Analytics::ML_EVENT_TYPE::fs_pass_lv5},
        std::pair{"fs_pass_lv15", Analytics::ML_EVENT_TYPE::fs_pass_lv15},
        std::pair{"fs_pass_lv18", Analytics::ML_EVENT_TYPE::fs_pass_lv18}};
};

}  // namespace platform
