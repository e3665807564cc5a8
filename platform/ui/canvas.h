// A screen-space overlay: draws its children over the 3D scene, sorted by sortingOrder.
// A canvas below another canvas is nested: it lays out and sorts with its root.
#pragma once

#include <vector>
#include "platform/math/types.h"

#include "platform/scene/component.h"

namespace platform {

class Canvas : public Component {
public:
    int sortingOrder = 0;

    // No canvas above it.
    [[nodiscard]] bool isRootCanvas() const;
    [[nodiscard]] const Canvas& rootCanvas() const;
    // From an enabled CanvasScaler on the root canvas's object, else 1; read anew on each call
    // because screen size and scaler settings change at run time.
    [[nodiscard]] float scaleFactor() const;
    // The root canvas's extent in canvas units.
    [[nodiscard]] Vec2 size() const;
    // Drawn: enabled and active, and so is every canvas above it.
    [[nodiscard]] bool isDrawn() const;

    // Every active and enabled canvas of `world`, in the order they were switched on. Kept as
    // they switch, so hit tests every frame need not search the scene.
    [[nodiscard]] static const std::vector<Canvas*>& Active(const World& world);

    void OnEnable() override;
    void OnDisable() override;
};

// The nearest canvas on `object` or above it; nullptr when the object is not under one.
[[nodiscard]] Canvas* CanvasOf(const GameObject& object);

}  // namespace platform
