// Pointer and keyboard input as game code sees it.
//
// The host owns an InputState: each frame it calls BeginFrame, then feeds what happened since
// the last frame, then steps the World. Game code reads the bound state through Input.
// Positions are screen pixels with the origin at the bottom-left; hosts convert from window
// coordinates (which usually start at the top-left).
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/math/types.h"

namespace platform {

enum class KeyCode : std::uint8_t {
    None,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};
inline constexpr std::size_t kKeyCodeCount = static_cast<std::size_t>(KeyCode::F12) + 1;

// "C", "Space", "Escape", "Return", "Left", "LeftArrow", "7", "Alpha7", "F1"…, any case.
[[nodiscard]] std::optional<KeyCode> KeyFromName(std::string_view name);
// The canonical name ("LeftArrow", "Alpha7"); KeyFromName reads it back.
[[nodiscard]] std::string_view KeyName(KeyCode key);

enum class PointerPhase : std::uint8_t { Down, Move, Up };

struct PointerEvent {
    PointerPhase phase;
    Vec2 position;
};

class InputState {
public:
    // Clears what counted for the previous frame only; held pointer and position carry over.
    void BeginFrame();

    void PointerDown(Vec2 position);
    void PointerMove(Vec2 position);
    void PointerUp(Vec2 position);
    void KeyDown(KeyCode key);

    // A press and release within one frame shows as down, up and held for that frame.
    [[nodiscard]] bool pointerDownThisFrame() const { return downThisFrame_; }
    [[nodiscard]] bool pointerUpThisFrame() const { return upThisFrame_; }
    [[nodiscard]] bool pointerHeld() const { return held_ || downThisFrame_; }
    [[nodiscard]] Vec2 pointerPosition() const { return position_; }
    [[nodiscard]] bool keyDownThisFrame(KeyCode key) const;
    // In the order they arrived (the UI needs where a press began and where it ended).
    [[nodiscard]] std::span<const PointerEvent> pointerEvents() const { return events_; }

    [[nodiscard]] bool multiTouchEnabled() const { return multiTouch_; }
    void SetMultiTouchEnabled(bool enabled) { multiTouch_ = enabled; }

private:
    std::vector<PointerEvent> events_;
    std::bitset<kKeyCodeCount> keysDown_;
    Vec2 position_{0.0f};
    bool held_ = false;
    bool downThisFrame_ = false;
    bool upThisFrame_ = false;
    bool multiTouch_ = true;
};

// Static view of the bound state. With nothing bound nothing is ever pressed.
class Input {
public:
    static void Bind(InputState* state);
    [[nodiscard]] static const InputState& State();

    // Button 0 is the primary pointer (mouse or first finger); others never report.
    [[nodiscard]] static bool GetMouseButtonDown(int button);
    [[nodiscard]] static bool GetMouseButton(int button);
    [[nodiscard]] static bool GetMouseButtonUp(int button);
    [[nodiscard]] static Vec3 mousePosition();
    [[nodiscard]] static bool GetKeyDown(KeyCode key);

    // Only one pointer is tracked; the flag is kept for game code that switches it off.
    [[nodiscard]] static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);
    [[nodiscard]] static int touchCount();
};

}  // namespace platform
