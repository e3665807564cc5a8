/*
 * Creates a ring of enemies around the group's position, sends them inwards, and has the
 * GameManager stop them a second later. After that, Update casts a ray behind the group each frame
 * and, when it meets a crowd marker on the same side of the track, directs the enemies still able
 * to move at that marker. The ending puts a stop to the search.
 */
#include "combat/enemy_group_controller.h"

#include <cmath>

#include "core/game_manager.h"
#include "crowd/player_controller.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/component_registry.h"

using namespace platform;

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kStopAfter = 1.0f;
constexpr float kRayRise = 0.2f;
constexpr float kLookBehind = 6.0f;
constexpr int kCrowdMarkerLayer = 9;
constexpr int kCrowdMarkerMask = 1 << kCrowdMarkerLayer;
}  // namespace

void EnemyGroupController::Awake() { InitGroupEnemy(); }

void EnemyGroupController::InitGroupEnemy() {
    const TemplateRef enemyTemplate = Resources::Load("Prefabs/3D/Enemy");
    if (!enemyTemplate) return;
    const Vec3 centre = transform().position();
    for (std::int32_t i = 0; i < countEnemy; ++i) {
        // Spreads the enemies evenly around the circle: four of them stand at 0, 90, 180 and 270
        // degrees. A count of zero never enters the loop, so there is no division by zero.
        const float a = static_cast<float>(i) * kPi * 2.0f / static_cast<float>(countEnemy);
        GameObject& enemy = Instantiate(enemyTemplate, &transform());
        enemy.transform().SetPosition({centre.x + std::cos(a) * radius, centre.y, centre.z + std::sin(a) * radius});
        if (auto* nav = enemy.GetComponent<NavAgent>()) nav->SetDestination(centre);
        if (GameManager* gm = GameManager::Instance) {
            // Making an agent's own position its destination stops it where it stands. The
            // reference is checked because the enemy may be gone within that second.
            gm->DelayDoFunction(kStopAfter, [agent = Ref<NavAgent>(enemy.GetComponent<NavAgent>())] {
                if (NavAgent* nav = agent.get()) nav->SetDestination(nav->transform().position());
            });
        }
    }
}

void EnemyGroupController::Update() {
    const PlayerController* player = PlayerController::Instance;
    if (player && player->isEnding) return;
    RaycastHit hit;
    // Looks against the group's forward direction, from slightly above its origin, for at most 6
    // units and on the crowd marker layer only.
    if (!Physics::Raycast(transform().position() + Vec3{0.0f, kRayRise, 0.0f}, -transform().forward(), kLookBehind, hit,
                          kCrowdMarkerMask))
        return;
    const GameObject& marker = hit.collider->gameObject();
    if (!marker.CompareTag("Main")) return;
    const float gx = transform().position().x;
    const Vec3 target = marker.transform().position();
    // Both x values must have the same sign, so a group standing exactly at x 0 never charges.
    if (!((gx > 0.0f && target.x > 0.0f) || (gx < 0.0f && target.x < 0.0f))) return;
    const int children = transform().childCount();
    for (int i = 0; i < children; ++i) {
        GameObject& child = transform().GetChild(i)->gameObject();
        if (!child.activeInHierarchy()) continue;
        NavAgent* nav = child.GetComponent<NavAgent>();
        // EnemyController disables the agent of an enemy the crowd has passed, and such an enemy
        // stays out of the charge.
        if (!nav || !nav->enabled()) continue;
        nav->SetDestination(target);
        if (auto* a = child.GetComponent<Animator>()) a->SetTrigger("run");
    }
}

void EnemyGroupController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<EnemyGroupController>("EnemyGroupController")
        .Field("countEnemy", &EnemyGroupController::countEnemy, 0, kMaxEnemies)
        .Field("radius", &EnemyGroupController::radius)
        .Method("InitGroupEnemy", &EnemyGroupController::InitGroupEnemy);
}
