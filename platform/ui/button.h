// A pressable UI element. A tap that goes down and up over it raises onClick (see
// EventSystem); a tap on a child (its label, its icon) counts as a tap on the button.
#pragma once

#include "platform/scene/component.h"
#include "platform/ui/ui_event.h"

namespace platform {

class Button : public Component {
public:
    bool interactable = true;
    UiEvent onClick;

    [[nodiscard]] bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    // What a tap does: raises onClick when interactable. Returns whether it did.
    bool Press();

    // Held down: a press went down on it and has not come up yet (the renderer draws it pushed
    // in). Kept by the click processing.
    [[nodiscard]] bool isPressed() const { return pressed_ && IsInteractable(); }
    void SetPressed(bool pressed) { pressed_ = pressed; }

private:
    bool pressed_ = false;
};

}  // namespace platform
