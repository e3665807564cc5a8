/*
 * Finds the screen centre of an object's rectangle and the object whose enabled button has a given
 * name.
 */
#include "platform/ui/ui_queries.h"

#include <vector>

#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"

namespace platform {

std::optional<Vec2> ScreenCenterOf(const GameObject& object) {
    const auto* rect = object.GetComponent<RectTransform>();
    if (!rect) return std::nullopt;
    return rect->ScreenRect().center();
}

GameObject* FindButtonByName(const World& world, std::string_view name) {
    std::vector<Button*> buttons;
    world.FindObjectsOfType(buttons);
    for (Button* button : buttons) {
        // The name compared is the object's. When several match, the first in the order of
        // FindObjectsOfType wins.
        if (button->enabled() && button->gameObject().name() == name) return &button->gameObject();
    }
    return nullptr;
}

}  // namespace platform
