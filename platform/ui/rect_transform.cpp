/*
 * Turns anchors, pivot and size into a frame that places an element in its root canvas, and frames
 * into pixel rectangles. Frame climbs to the nearest ancestor with a RectTransform and recurses
 * until it meets a root canvas or runs out of parents. A walk from the root down can call
 * FrameWithin directly with the frame it already holds.
 */
#include "platform/ui/rect_transform.h"

#include <cmath>

#include "platform/display/display.h"
#include "platform/ui/canvas.h"

namespace platform {

Rect UiFrame::ToScreen() const {
    const Vec2 a = offset + scale * local.min;
    const Vec2 b = offset + scale * local.max();
    // A negative scale swaps the corners; sorting them keeps the size from going negative, which
    // would make Contains fail for every point.
    const Vec2 lo = glm::min(a, b) * pixelsPerUnit;
    const Vec2 hi = glm::max(a, b) * pixelsPerUnit;
    return {lo, hi - lo};
}

UiFrame ScreenFrame(float scaleFactor) {
    UiFrame frame;
    frame.local = {Vec2{0.0f},
                   Vec2{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())} / scaleFactor};
    frame.pixelsPerUnit = scaleFactor;
    return frame;
}

UiFrame RectTransform::FrameWithin(const UiFrame& parent) const {
    const Rect& p = parent.local;
    const Vec2 anchorLo = p.min + anchorMin * p.size;
    const Vec2 anchorHi = p.min + anchorMax * p.size;
    // On a parent 200 wide, anchors 0 and 1 with sizeDelta -20 give 180; equal anchors span
    // nothing, leaving sizeDelta alone.
    const Vec2 size = anchorHi - anchorLo + sizeDelta;
    const Vec2 pivotAt = anchorLo + (anchorHi - anchorLo) * pivot + anchoredPosition;
    const Vec3 s = transform().localScale();

    UiFrame frame;
    // The pivot is the local origin, so scaling leaves it in place: width 180 with pivot 0.5 runs
    // from -90 to 90.
    frame.local = {-pivot * size, size};
    frame.scale = parent.scale * Vec2{s.x, s.y};
    // The pivot's position takes the parent's scale only; using the element's own as well would
    // shift it whenever it is scaled.
    frame.offset = parent.offset + parent.scale * pivotAt;
    frame.pixelsPerUnit = parent.pixelsPerUnit;
    return frame;
}

UiFrame RectTransform::Frame() const {
    // A root canvas fills the screen, so its own anchors and sizeDelta are ignored.
    if (const Canvas* canvas = gameObject().GetComponent<Canvas>(); canvas && canvas->isRootCanvas())
        return ScreenFrame(canvas->scaleFactor());
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        if (const auto* above = t->gameObject().GetComponent<RectTransform>()) return FrameWithin(above->Frame());
        if (const Canvas* canvas = t->gameObject().GetComponent<Canvas>(); canvas && canvas->isRootCanvas())
            return FrameWithin(ScreenFrame(canvas->scaleFactor()));
    }
    // Not under a canvas: lay out against the screen in pixels.
    return FrameWithin(ScreenFrame(1.0f));
}

}  // namespace platform
