// The device clock as game code reads it: DateTime::Now() over the clock the host binds
// (the system clock in the window, a simulated one in the headless host).
#pragma once

#include "platform/sys/clock.h"

namespace platform {

class DateTime {
public:
    static void Bind(const Clock* clock);
    [[nodiscard]] static LocalDateTime Now();
};

}  // namespace platform
