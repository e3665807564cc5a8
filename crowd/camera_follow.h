// CameraFollow: keeps the camera at its start-up distance behind the crowd along the track, or
// turns it toward the crowd when isLook is set.
#pragma once

#include "platform/math/types.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

class CameraFollow : public platform::Component {
public:
    platform::TransformRef target;
    float smoothing = 5.0f;
    bool isLook = false;

    [[nodiscard]] platform::Vec3 followOffset() const { return offset; }

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    static void RegisterType();

private:
    platform::Vec3 offset{0.0f};
};
