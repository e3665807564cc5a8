// Which face of the UI font a label uses.
#pragma once

#include <cstdint>

namespace platform {

enum class FontStyle : std::uint8_t { Normal, Bold };

}  // namespace platform
