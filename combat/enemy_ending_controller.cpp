/*
 * Runs one member of the ending squad. The squad's StartFire calls AimingTargetRandom, which
 * starts the aiming coroutine, while bullets arriving through OnTriggerEnter wear down its hit
 * points. Death plays the shared foe effects and then updates the squad's count and list, which
 * the fight's result and the count label depend on.
 */
#include "combat/enemy_ending_controller.h"

#include <algorithm>

#include "combat/enemy_group_ending_controller.h"
#include "combat/foe_death.h"
#include "core/death_effects.h"
#include "core/game_manager.h"
#include "core/shot.h"
#include "crowd/char_controller.h"
#include "crowd/player_controller.h"
#include "platform/physics/collider.h"
#include "platform/scene/component_registry.h"
#include "platform/sys/numeric.h"
#include "platform/tween/tween.h"
#include "ui/hit_flash.h"

using namespace platform;

namespace {
constexpr float kStraightInterval = 1.0f;
const Vec3 kWorldBack{0.0f, 0.0f, -1.0f};

EnemyGroupEndingController* Squad() {
    GameManager* gm = GameManager::Instance;
    return gm ? gm->enemyEnding.get() : nullptr;
}
}  // namespace

void EnemyEndingController::Awake() {
    // Replaces the initial value from the class, so a member that has woken takes seven hits and
    // dies on the eighth.
    hp = 8;
    bullet_ = Resources::Load("Prefabs/3D/Shoot/Bullet Enemy");
    HitFlash::Prepare(gameObject());  // at load, so the fight's first hits allocate nothing
}

void EnemyEndingController::AimingTargetRandom() {
    // StartFire goes through all of the squad's children, including dead ones that are switched
    // off, and this check keeps those from firing.
    if (!gameObject().activeInHierarchy()) return;
    const EnemyGroupEndingController* squad = Squad();
    if (!squad || squad->listEnemyEnding.empty()) return;
    // Leaves a single firing loop per enemy; without it a second call would double the rate of
    // fire.
    StopAllCoroutines();
    StartCoroutine(CoAimingTargetRandom());
}

// The crowd list is fetched again for each shot, so no pointer to it is held across the wait. The
// loop ends as soon as AimAtRandom reports false.
Routine EnemyEndingController::CoAimingTargetRandom() {
    const auto crowd = [] {
        const PlayerController* player = PlayerController::Instance;
        return player ? &player->listChars : nullptr;
    };
    while (shot::AimAtRandom(*this, crowd())) co_await shot::NextAim();
}

void EnemyEndingController::ShootBullet() {
    if (!gameObject().activeInHierarchy()) return;
    StopAllCoroutines();
    StartCoroutine(CoShootBullet());
}

// Fires straight along negative z, the first bullet at once and then one per second, until the
// coroutine is stopped.
Routine EnemyEndingController::CoShootBullet() {
    for (;;) {
        shot::Fire(bullet_, transform(), kWorldBack, false);
        co_await WaitForSeconds{kStraightInterval};
    }
}

void EnemyEndingController::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Bullet")) return;
    // The bullet is spent on this enemy, whether or not the hit kills.
    other.gameObject().SetActive(false);
    hp = SaturatingSub(hp, 1);
    if (hp > 0) {
        OnHit();
        return;
    }
    OnDie();
    // Must follow OnDie, which lowers the squad's count, so that the check sees this enemy as
    // already gone.
    if (PlayerController* player = PlayerController::Instance) player->CheckResultFightingNormal();
}

void EnemyEndingController::OnHit() {
    HitFlash::On(gameObject());
    if (GameManager* gm = GameManager::Instance)
        death_effects::SpawnBloodBurst(gm->fx_blood_red, transform().position());
}

void EnemyEndingController::OnDie() {
    foe_death::Die(*this);
    EnemyGroupEndingController* squad = Squad();
    if (!squad) return;
    // The count and the list must shrink together: `squadBeaten` reads the count, while
    // `squadEnemies` hands out the list.
    squad->countEnemy = SaturatingSub(squad->countEnemy, 1);
    auto& list = squad->listEnemyEnding;
    const auto it = std::find(list.begin(), list.end(), gameObject().handle());
    // A member no longer in the list is tolerated, and only the count changes then.
    if (it != list.end()) list.erase(it);
}

void EnemyEndingController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<EnemyEndingController>("EnemyEndingController")
        .Method("AimingTargetRandom", &EnemyEndingController::AimingTargetRandom)
        .Method("ShootBullet", &EnemyEndingController::ShootBullet)
        .Method("OnHit", &EnemyEndingController::OnHit)
        .Method("OnDie", &EnemyEndingController::OnDie);
}
