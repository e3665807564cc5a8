/*
 * Runs one track enemy: a bullet's trigger or an outside call to OnDie ends it through foe_death,
 * and Update halts it once the crowd is further along z or the ending begins.
 */
#include "combat/enemy_controller.h"

#include "combat/foe_death.h"
#include "crowd/player_controller.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/scene/component_registry.h"

using namespace platform;

void EnemyController::Awake() {
    agent_ = Ref<NavAgent>(gameObject().GetComponent<NavAgent>());
    anim_ = Ref<Animator>(gameObject().GetComponent<Animator>());
}

void EnemyController::Update() {
    const PlayerController* player = PlayerController::Instance;
    if (!player) return;
    // EnemyGroupController skips children whose agent is disabled, so an enemy halted here is not
    // sent charging again.
    if (transform().position().z < player->transform().position().z || player->isEnding) {
        if (NavAgent* nav = agent_.get()) nav->SetEnabled(false);
        if (Animator* a = anim_.get()) a->SetTrigger("idle");
    }
}

void EnemyController::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Bullet")) return;
    other.gameObject().SetActive(false);
    OnDie();
}

void EnemyController::OnDie() { foe_death::Die(*this); }

void EnemyController::RegisterType() {
    ComponentRegistry::Instance().Register<EnemyController>("EnemyController").Method("OnDie", &EnemyController::OnDie);
}
