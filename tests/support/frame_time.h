#pragma once

// The fixed frame the tests step by (the game's own 60 Hz).
inline constexpr double kFrame = 1.0 / 60.0;
