/*
 * Finds the canvas that governs an object by climbing the transform hierarchy, and derives scale,
 * size and visibility from the topmost one. A list per world is kept current by OnEnable and
 * OnDisable, and hit tests read it through Active to find where to start. Scale and size are
 * worked out on each call, with nothing cached.
 */
#include "platform/ui/canvas.h"

#include "platform/display/display.h"
#include "platform/ui/canvas_scaler.h"

namespace platform {

Canvas* CanvasOf(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (auto* canvas = t->gameObject().GetComponent<Canvas>()) return canvas;
    }
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    const Transform* above = transform().parent();
    // The search starts at the parent because CanvasOf also looks at the object it is given and
    // would find this canvas itself.
    return !above || !CanvasOf(above->gameObject());
}

const Canvas& Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        // Each canvas found replaces the last, so the topmost wins; with none above, a canvas is
        // its own root.
        if (const auto* canvas = t->gameObject().GetComponent<Canvas>()) root = canvas;
    }
    return *root;
}

float Canvas::scaleFactor() const {
    const Canvas& root = rootCanvas();
    const auto* scaler = root.gameObject().GetComponent<CanvasScaler>();
    return scaler && scaler->enabled() ? scaler->ComputeScaleFactor() : 1.0f;
}

Vec2 Canvas::size() const {
    // A 2160x3840 screen at factor 2 gives 1080x1920 units.
    return Vec2{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())} / scaleFactor();
}

bool Canvas::isDrawn() const {
    if (!isActiveAndEnabled()) return false;
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        // One disabled canvas anywhere above hides this one, not just a disabled root.
        if (const auto* canvas = t->gameObject().GetComponent<Canvas>(); canvas && !canvas->enabled()) return false;
    }
    return true;
}

namespace {
struct WorldCanvases {
    const World* world;
    std::vector<Canvas*> canvases;
};
std::vector<WorldCanvases>& Registry() {
    static std::vector<WorldCanvases> registry;
    return registry;
}
std::vector<Canvas*>& CanvasesOf(const World& world) {
    for (auto& entry : Registry()) {
        if (entry.world == &world) return entry.canvases;
    }
    // The first lookup for a world adds an empty list, so Active has one to return even before a
    // canvas is enabled.
    Registry().push_back({&world, {}});
    return Registry().back().canvases;
}
}  // namespace

const std::vector<Canvas*>& Canvas::Active(const World& world) { return CanvasesOf(world); }

void Canvas::OnEnable() { CanvasesOf(gameObject().world()).push_back(this); }

// Erasing keeps the order of the rest, which RaycastAll relies on to break sortingOrder ties.
void Canvas::OnDisable() { std::erase(CanvasesOf(gameObject().world()), this); }

}  // namespace platform
