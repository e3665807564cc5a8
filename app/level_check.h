// The level checker: builds a layout in a scratch world through the real loader, then checks the
// rules a playable level needs. Every problem is one line naming the file and the JSON path.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/scene/resources.h"

// The problems of one parsed layout (empty when it passes). The game's component types must be
// registered; the current world is left as it was.
[[nodiscard]] std::vector<std::string> CheckLevel(const platform::Template& level);
// Reads and checks one layout file.
[[nodiscard]] std::vector<std::string> CheckLevelFile(const std::string& file);
// The twelve layouts' files, in level order.
[[nodiscard]] std::vector<std::string> LevelLayoutFiles();

// `throng levels check [FILE...]`: 0 when every layout passes, 1 otherwise, 2 for bad usage.
int RunLevels(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
