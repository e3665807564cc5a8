/*
 * Ties the public data members of Animator to the names under which component data gives them,
 * leaving its private play state unregistered.
 */
#include "platform/anim/anim_registration.h"

#include "platform/anim/animator.h"
#include "platform/scene/component_registry.h"

namespace platform {

void RegisterAnimComponents(ComponentRegistry& registry) {
    registry.Register<Animator>("Animator")
        .Field("states", &Animator::states)
        .Field("defaultState", &Animator::defaultState)
        .Field("transitions", &Animator::transitions);
}

}  // namespace platform
