/*
 * Sets every listed canvas scaler from the main camera's aspect when enabled; a later change of
 * aspect counts only at the next enable.
 */
#include "ui/interface_scale_match.h"

#include "platform/render/camera.h"
#include "platform/scene/component_registry.h"
#include "platform/sys/console.h"

using namespace platform;

void InterfaceScaleMatch::OnEnable() {
    // Every camera renders the whole screen, so the main camera's aspect is the screen's.
    const bool tablet = Camera::aspect() >= kTabletAspect;
    Console::Log(tablet ? "man may tinh bang" : "man dien thoai");
    for (const auto& scaler : arInterfaceScaler) {
        // An aspect of 0.5625 (9:16) gives 0, and 0.75 (3:4) gives 1.
        if (CanvasScaler* s = scaler.get()) s->matchWidthOrHeight = tablet ? 1.0f : 0.0f;
    }
}

void InterfaceScaleMatch::RegisterType() {
    ComponentRegistry::Instance()
        .Register<InterfaceScaleMatch>("InterfaceScaleMatch")
        .Field("arInterfaceScaler", &InterfaceScaleMatch::arInterfaceScaler);
}
