// Scenes and layouts written inline for tests and benchmarks: the pieces of the game scene a
// level needs, without the HUD, so a fixture builds in a millisecond and reads on one page.
#pragma once

#include <string>
#include <string_view>

#include "platform/scene/resources.h"

namespace testkit {

// A template from JSON text rather than a file; `name` stands in for its resource path.
[[nodiscard]] platform::TemplateRef InlineTemplate(const std::string& name, const std::string& json);

// A layout holding only the end point at `endZ`; with `squadAndBoss`, the end point's first
// child is an (empty) squad and a boss stands in the layout, as the level checker wants.
[[nodiscard]] platform::TemplateRef EndPointLayout(float endZ, bool squadAndBoss);

// The game scene's objects a level runs on: the manager with its effects and their parents,
// a sound controller with one death sound, the crowd object with its three anchors, and the
// saved record. Roots come in the order of LevelRoot. With `templateCharacter`, the crowd
// pre-fills the pool with members at start, as the game scene does.
enum LevelRoot { kGameManagerRoot = 0, kFxRoot, kPlayerStopRoot, kMultiRoot, kSoundRoot, kPlayerRoot, kDatabaseRoot };
[[nodiscard]] platform::Template LevelScene(std::string_view templateCharacter = {});

}  // namespace testkit
