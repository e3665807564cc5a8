/*
 * Derives the list of milestones from their name table at compile time and stops the build when
 * the table's length or order no longer fits the enumeration.
 */
#include "services/ml_event_type.h"

namespace Analytics {

namespace {

using Names = platform::EnumNames<ML_EVENT_TYPE>;
// Comes first because the loops below index the table up to kMlEventTypeCount.
static_assert(Names::values.size() == kMlEventTypeCount);

constexpr std::array<ML_EVENT_TYPE, kMlEventTypeCount> Members() {
    std::array<ML_EVENT_TYPE, kMlEventTypeCount> members{};
    for (std::size_t i = 0; i < kMlEventTypeCount; ++i) members[i] = Names::values[i].second;
    return members;
}

constexpr bool InValueOrder() {
    for (std::size_t i = 0; i < kMlEventTypeCount; ++i) {
        if (static_cast<std::size_t>(Names::values[i].second) != i) return false;
    }
    return true;
}
// Lets a member's value serve as its index in kMembers.
static_assert(InValueOrder(), "the milestone table lists the members in value order");

constexpr std::array<ML_EVENT_TYPE, kMlEventTypeCount> kMembers = Members();

}  // namespace

const std::array<ML_EVENT_TYPE, kMlEventTypeCount>& AllMlEventTypes() { return kMembers; }

std::string_view ToString(ML_EVENT_TYPE member) { return platform::EnumName(member); }

}  // namespace Analytics
