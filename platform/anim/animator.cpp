#include "platform/anim/animator.h"

#include "platform/scene/component_registry.h"

namespace platform {

void RegisterAnimComponents(ComponentRegistry& registry) {
    registry.Register<Animator>("Animator").Field("states", &Animator::states).Field("triggers", &Animator::triggers);
}

}  // namespace platform
