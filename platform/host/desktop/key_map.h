// SDL key symbols to the engine's key codes.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <optional>

#include "platform/input/input.h"

namespace platform {

// nullopt for keys the engine has no code for.
[[nodiscard]] std::optional<KeyCode> KeyFromSdl(SDL_Keycode key);

}  // namespace platform
