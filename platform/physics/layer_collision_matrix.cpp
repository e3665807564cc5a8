/*
 * Passes the ignored layer pairs to the world's PhysicsWorld on waking.
 */
#include "platform/physics/layer_collision_matrix.h"

#include "platform/physics/physics_world.h"
#include "platform/scene/world.h"
#include "platform/sys/console.h"

namespace platform {

void LayerCollisionMatrix::Awake() {
    PhysicsWorld& physics = PhysicsWorld::Of(gameObject().world());
    for (const auto& pair : ignore) {
        // The size is tested first, so a short pair is never indexed; a bad pair is logged and the
        // rest still apply.
        if (pair.size() != 2 || pair[0] < 0 || pair[0] > 31 || pair[1] < 0 || pair[1] > 31) {
            Console::Log("LayerCollisionMatrix: a pair is two layers from 0 to 31");
            continue;
        }
        physics.IgnoreLayerCollision(pair[0], pair[1], true);
    }
}

}  // namespace platform
