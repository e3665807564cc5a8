/*
 * Raises a button's click, or reports false and raises nothing when the button is not
 * interactable.
 */
#include "platform/ui/button.h"

namespace platform {

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace platform
