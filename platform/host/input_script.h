// Simulator input: a JSON list of events in time order, `t` in seconds of real time since the
// app started, screen positions in pixels of the simulated screen with the origin top-left
// (as a window reports them). docs/command-line.md has the format.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/math/types.h"

namespace platform {

struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, Click, Key, Pause, Resume, Focus, Quit };
    double t = 0.0;
    Type type = Type::PointerDown;
    Vec2 position{0.0f};  // top-left origin
    std::string target;   // Click: the button's object name
    KeyCode key = KeyCode::None;
    bool value = false;  // Focus
};

// The events of `file`, or nullopt with `error` naming the file and the JSON path.
std::optional<std::vector<InputEvent>> ReadInputScript(const std::string& file, std::string& error);
std::optional<std::vector<InputEvent>> ParseInputScript(const std::string& text, const std::string& file,
                                                        std::string& error);

}  // namespace platform
