/*
 * Turns key names into codes and back, and records the pointer and key input of the current frame.
 * InputState's feeding methods append events and set per-frame flags that the next BeginFrame
 * clears, so BeginFrame has to run before a frame's input is fed, not after. Input's static calls
 * read whichever state gBound points at, or a built-in one that receives no presses.
 */
#include "platform/input/input.h"

#include <array>
#include <cctype>
#include <utility>

namespace platform {

namespace {

// Extra spellings that KeyFromName accepts; KeyName never returns them.
constexpr std::array<std::pair<std::string_view, KeyCode>, 6> kAliases{{
    {"Enter", KeyCode::Return},
    {"Esc", KeyCode::Escape},
    {"Up", KeyCode::UpArrow},
    {"Down", KeyCode::DownArrow},
    {"Left", KeyCode::LeftArrow},
    {"Right", KeyCode::RightArrow},
}};

// Indexed by KeyCode value, so the order must match the enum. A name left out at the end would
// still compile and leave an empty string there.
constexpr std::array<std::string_view, kKeyCodeCount> kNames{
    "None",   "Space",  "Return", "Escape", "Backspace", "Tab",    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "A",      "B",      "C",      "D",      "E",         "F",      "G",       "H",         "I",         "J",
    "K",      "L",      "M",      "N",      "O",         "P",      "Q",       "R",         "S",         "T",
    "U",      "V",      "W",      "X",      "Y",         "Z",      "Alpha0",  "Alpha1",    "Alpha2",    "Alpha3",
    "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8",    "Alpha9", "F1",      "F2",        "F3",        "F4",
    "F5",     "F6",     "F7",     "F8",     "F9",        "F10",    "F11",     "F12",
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values, which a plain char can hold; hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// With nothing bound, SetMultiTouchEnabled writes here, and that setting does not carry over to a
// state bound later.
InputState& Fallback() {
    static InputState state;
    return state;
}
// Not owned: a bound state must stay alive until another, or null, is bound.
InputState* gBound = nullptr;

InputState& Mutable() { return gBound ? *gBound : Fallback(); }

}  // namespace

std::optional<KeyCode> KeyFromName(std::string_view name) {
    // A lone digit: "7" gives Alpha0 + 7, which is Alpha7. This relies on the ten digit codes
    // being consecutive.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (SameIgnoringCase(name, kNames[i])) return static_cast<KeyCode>(i);
    }
    for (const auto& [alias, key] : kAliases) {
        if (SameIgnoringCase(name, alias)) return key;
    }
    return std::nullopt;
}

std::string_view KeyName(KeyCode key) {
    const auto index = static_cast<std::size_t>(key);
    // A value outside the enum reads as "None".
    return index < kNames.size() ? kNames[index] : kNames[0];
}

// ---- InputState ---------------------------------------------------------------------------

void InputState::BeginFrame() {
    events_.clear();
    keysDown_.reset();
    downThisFrame_ = false;
    upThisFrame_ = false;
}

void InputState::PointerDown(Vec2 position) {
    events_.push_back({PointerPhase::Down, position});
    position_ = position;
    held_ = true;
    downThisFrame_ = true;
}

void InputState::PointerMove(Vec2 position) {
    events_.push_back({PointerPhase::Move, position});
    position_ = position;
}

void InputState::PointerUp(Vec2 position) {
    events_.push_back({PointerPhase::Up, position});
    position_ = position;
    held_ = false;
    upThisFrame_ = true;
}

void InputState::KeyDown(KeyCode key) {
    // None never sets a bit, and a key repeated within one frame sets the same bit again.
    if (key != KeyCode::None) keysDown_.set(static_cast<std::size_t>(key));
}

bool InputState::keyDownThisFrame(KeyCode key) const {
    return key != KeyCode::None && keysDown_.test(static_cast<std::size_t>(key));
}

// ---- Input --------------------------------------------------------------------------------

void Input::Bind(InputState* state) { gBound = state; }
const InputState& Input::State() { return Mutable(); }

bool Input::GetMouseButtonDown(int button) { return button == 0 && State().pointerDownThisFrame(); }
bool Input::GetMouseButton(int button) { return button == 0 && State().pointerHeld(); }
bool Input::GetMouseButtonUp(int button) { return button == 0 && State().pointerUpThisFrame(); }

Vec3 Input::mousePosition() {
    const Vec2 p = State().pointerPosition();
    return {p.x, p.y, 0.0f};
}

bool Input::GetKeyDown(KeyCode key) { return State().keyDownThisFrame(key); }
bool Input::multiTouchEnabled() { return State().multiTouchEnabled(); }
void Input::SetMultiTouchEnabled(bool enabled) { Mutable().SetMultiTouchEnabled(enabled); }
// Follows pointerHeld, so a tap that starts and ends within one frame still counts as a touch.
int Input::touchCount() { return State().pointerHeld() ? 1 : 0; }

}  // namespace platform
