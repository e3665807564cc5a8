/*
 * Reads time from the bound clock, which is not owned, or a shared SystemClock when null.
 */
#include "platform/sys/date_time.h"

namespace platform {

namespace {
const Clock* gClock = nullptr;
}

void DateTime::Bind(const Clock* clock) { gClock = clock; }

LocalDateTime DateTime::Now() {
    if (gClock) return gClock->Now();
    static const SystemClock system;
    return system.Now();
}

}  // namespace platform
