/*
 * Projects this object's position plus offset onto the screen at each fixed update and moves
 * goScore there, through its rect if it has one and by its transform otherwise.
 */
#include "ui/clamp_score.h"

#include "platform/render/camera.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/rect_transform.h"

using namespace platform;

void ClampScore::FixedUpdate() {
    GameObject* score = goScore.get();
    const Camera* cam = Camera::main();
    if (!score || !cam) return;
    const Vec3 screen = cam->WorldToScreenPoint(transform().position() + offset);
    if (auto* rect = score->GetComponent<RectTransform>()) {
        // UI elements are placed by their rect: move the pivot onto the screen point.
        const UiFrame frame = rect->Frame();
        const Vec2 pivotPx = frame.offset * frame.pixelsPerUnit;
        const Vec2 perUnit = frame.scale * frame.pixelsPerUnit;
        // Written as a negated test so that NaN returns here too, along with zero and negative
        // scales.
        if (!(perUnit.x > 0.0f) || !(perUnit.y > 0.0f)) return;
        // Turns a pixel distance into anchor units: 30 pixels at 2 pixels per unit is a move of
        // 15.
        rect->anchoredPosition += (Vec2{screen.x, screen.y} - pivotPx) / perUnit;
        return;
    }
    score->transform().SetPosition(screen);
}

void ClampScore::RegisterType() {
    ComponentRegistry::Instance()
        .Register<ClampScore>("ClampScore")
        .Field("goScore", &ClampScore::goScore)
        .Field("offset", &ClampScore::offset);
}
