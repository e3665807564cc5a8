// LayerCollisionMatrix: which physics layers never meet, set from scene data when it wakes.
// Layers whose contacts nothing reacts to (a member's bullets and the members, say) are kept
// apart here, so the step does not test pairs that can only be thrown away.
#pragma once

#include <vector>

#include "platform/scene/component.h"

namespace platform {

class LayerCollisionMatrix : public Component {
public:
    // Pairs of layers, [a, b], that ignore each other.
    std::vector<std::vector<int>> ignore;

    void Awake() override;
};

}  // namespace platform
