// The console log: diagnostic lines, kept for the simulator's dump. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Console {
public:
    static void Log(std::string_view line);
    [[nodiscard]] static const std::vector<std::string>& Lines();
    static void Clear();
    static void SetEcho(bool echo);
};

}  // namespace platform
