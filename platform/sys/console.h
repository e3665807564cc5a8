// The in-game log: the latest lines are kept for the simulator's dump; lines can be echoed to
// stderr.
// Main thread only: nothing here is synchronised.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Console {
public:
    Console() = delete;

    // The console keeps the last this many lines; a long run forgets older ones.
    static constexpr size_t kMaxLines = 10000;

    static void Log(std::string_view line);
    // A line whoever runs the game must see (a save that failed, a file moved aside): logged as
    // any other, and written to the warning stream as well.
    static void Warn(std::string_view line);
    // Where warnings go besides the log; nullptr (the default) keeps them in the log only.
    // The stream must outlive its use; unset it before it goes.
    static void SetWarningStream(std::ostream* stream);
    // Off by default so tests and headless runs stay quiet.
    static void SetEcho(bool echo);
    [[nodiscard]] static bool Echo();

    [[nodiscard]] static size_t LineCount();
    // Views stay valid until the next Log or Clear.
    [[nodiscard]] static std::string_view Line(size_t index);
    [[nodiscard]] static std::vector<std::string_view> Lines();
    // All lines kept, each ended by '\n'.
    [[nodiscard]] static const std::string& Text();
    static void Clear();
};

}  // namespace platform
