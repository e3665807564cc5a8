// InterfaceScaleMatch: fits the interface to the screen's width on phones and to its height on
// tablet-like screens (aspect 0.65 or wider), each time it is enabled.
#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/ui/canvas_scaler.h"

class InterfaceScaleMatch : public platform::Component {
public:
    void OnEnable() override;
    static void RegisterType();

    // The single-precision threshold: 0.65f is 0.649999976.
    static constexpr float kTabletAspect = 0.65f;

private:
    std::vector<platform::Ref<platform::CanvasScaler>> arInterfaceScaler;
};
