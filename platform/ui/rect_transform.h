// Layout of UI elements: a rectangle placed relative to the parent's rectangle.
//
// The parent is the nearest ancestor with a RectTransform (or a root Canvas). Anchors are
// fractions of the parent's rect; with both anchors equal the element keeps its size
// (sizeDelta), with them apart it stretches and sizeDelta is added to the anchored span.
// anchoredPosition moves the pivot away from the anchor point the pivot picks out.
// Sizes are canvas units: screen pixels divided by the root canvas's scale factor.
// The transform's local scale (x, y) scales the element about its pivot, children with it;
// its local position and rotation do not move UI elements.
#pragma once

#include "platform/math/types.h"
#include "platform/scene/component.h"

namespace platform {

class Canvas;

struct Rect {
    Vec2 min{0.0f};
    Vec2 size{0.0f};

    [[nodiscard]] Vec2 max() const { return min + size; }
    [[nodiscard]] Vec2 center() const { return min + size * 0.5f; }
    // Half-open, so neighbours sharing an edge do not both contain it.
    [[nodiscard]] bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max().x && p.y < max().y; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// An element's own space placed in its root canvas: canvasPoint = offset + scale * localPoint.
struct UiFrame {
    Rect local;  // the element's rect around its pivot, in its own units
    Vec2 scale{1.0f};
    Vec2 offset{0.0f};
    float pixelsPerUnit = 1.0f;  // the root canvas's scale factor

    [[nodiscard]] Rect ToScreen() const;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0.0f};
    Vec2 sizeDelta{100.0f};

    // Own rect around the pivot, in canvas units.
    [[nodiscard]] Rect rect() const { return Frame().local; }
    // Pixels, origin at the bottom-left of the screen.
    [[nodiscard]] Rect ScreenRect() const { return Frame().ToScreen(); }

    [[nodiscard]] UiFrame Frame() const;
    // Where this element sits given its parent's frame (what Frame does one level down).
    [[nodiscard]] UiFrame FrameWithin(const UiFrame& parent) const;
};

// The whole screen as a root canvas with this scale factor sees it.
[[nodiscard]] UiFrame ScreenFrame(float scaleFactor);

}  // namespace platform
