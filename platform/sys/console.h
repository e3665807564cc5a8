// The in-game log: every line is kept for the simulator's dump and can be echoed to stderr.
// Main thread only: nothing here is synchronised.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Console {
 public:
  Console() = delete;

  static void Log(std::string_view line);
  // Off by default so tests and headless runs stay quiet.
  static void SetEcho(bool echo);
  [[nodiscard]] static bool Echo();

  [[nodiscard]] static size_t LineCount();
  // Views stay valid until the next Log or Clear.
  [[nodiscard]] static std::string_view Line(size_t index);
  [[nodiscard]] static std::vector<std::string_view> Lines();
  // All lines, each ended by '\n'.
  [[nodiscard]] static const std::string& Text();
  static void Clear();
};

}  // namespace platform
