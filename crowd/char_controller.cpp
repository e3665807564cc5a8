/*
 * Drives one crowd member: it steers toward an anchor under its parent, fires or aims in a
 * repeating routine, and leaves the crowd through trigger contacts. OnTriggerEnter sorts those
 * contacts into hazards, which kill or drop the member whatever its hp and lower its half's count,
 * and enemy bullets, which wear down hp and lower the total count at death. Both routes then have
 * PlayerController check the result. Members are pooled, so death and the end of a fall switch the
 * object off instead of destroying it.
 */
#include "crowd/char_controller.h"

#include <algorithm>
#include <vector>

#include "core/death_effects.h"
#include "core/game_manager.h"
#include "core/shot.h"
#include "crowd/foes.h"
#include "crowd/player_controller.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/component_registry.h"
#include "platform/sys/console.h"
#include "platform/sys/numeric.h"
#include "platform/sys/random.h"
#include "platform/tween/tween.h"
#include "ui/hit_flash.h"
#include "ui/sound_controller.h"

using namespace platform;

namespace {
// Child indices under the member's parent, so the order of those children in the scene decides
// where members walk.
constexpr int kLeftAnchor = 0;
constexpr int kRightAnchor = 1;
constexpr int kEndingAnchor = 2;
constexpr float kRayRise = 0.2f;
constexpr float kStairRay = 0.2f;
constexpr float kFallDepth = -4.0f;
constexpr float kFallSeconds = 1.0f;
constexpr float kJitter = 0.1f;
constexpr float kEndingSpeed = 2.0f;
const Color kCrowdDecal{0.0f, 1.0f, 1.0f, 1.0f};
const Vec3 kWorldForward{0.0f, 0.0f, 1.0f};

// Scratch for the stair ray; the frame loop is single-threaded.
std::vector<RaycastHit>& RayHits() {
    static std::vector<RaycastHit> hits;
    return hits;
}
}  // namespace

void CharController::Awake() {
    RayHits().reserve(256);  // a stair ray's hits, at load rather than in the ending
    anim = Ref<Animator>(gameObject().GetComponent<Animator>());
    agent = Ref<NavAgent>(gameObject().GetComponent<NavAgent>());
    hp = 3;
    bullet_ = Resources::Load("Prefabs/3D/Shoot/Bullet");
}

// A member built ahead of need (the warmed pool) brings its hit flash along.
void CharController::Preallocate() { HitFlash::Prepare(gameObject()); }

// A reused member may have fallen in its earlier life; with the flag still set, its next death
// would not lower its half's count.
void CharController::OnEnable() { isFall = false; }

// Without a parent there are no anchors, so the member does nothing. Otherwise the destination is
// set again every frame, because the anchors can move.
void CharController::Update() {
    Transform* parent = transform().parent();
    if (!parent) return;
    PlayerController* player = PlayerController::Instance;
    NavAgent* nav = agent.get();
    const bool steering = nav && nav->enabled();
    if (player && player->isEnding) {
        if (steering) {
            if (Transform* anchor = parent->GetChild(kEndingAnchor)) nav->SetDestination(anchor->position());
        }
        // Our own collider may hold the ray's origin; the stair is the first other hit.
        auto& hits = RayHits();
        Physics::RaycastAll(transform().position() + Vec3{0.0f, kRayRise, 0.0f}, transform().forward(), kStairRay,
                            hits);
        for (const RaycastHit& hit : hits) {
            GameObject& other = hit.collider->gameObject();
            if (&other == &gameObject()) continue;
            if (other.CompareTag("Multi")) {
                GameManager* gm = GameManager::Instance;
                // From the next frame on the parent is tfPlayerStop, so the anchor lookup above
                // reads that object's children.
                if (gm && gm->tfPlayerStop) transform().SetParent(gm->tfPlayerStop.get(), true);
                if (Animator* a = anim.get()) a->SetTrigger("win");
            }
            // The first hit that is not this member settles the frame, stair or not.
            break;
        }
        return;
    }
    if (steering) {
        if (Transform* anchor = parent->GetChild(isLeft ? kLeftAnchor : kRightAnchor))
            nav->SetDestination(anchor->position());
    }
}

void CharController::LowerHalfCount() {
    PlayerController* player = PlayerController::Instance;
    if (!player) return;
    std::int32_t& count = isLeft ? player->totalCountLeft : player->totalCountRight;
    count = SaturatingSub(count, 1);
}

void CharController::LeaveCrowdList() {
    PlayerController* player = PlayerController::Instance;
    if (!player) return;
    auto& list = player->listChars;
    // Matches by identity and does nothing when the member is already gone, so both OnDie and the
    // end of a fall may call this. Erasing shifts later entries and invalidates iterators, so no
    // loop may be holding one into listChars when a member dies.
    const auto it =
        std::find_if(list.begin(), list.end(), [this](const Ref<CharController>& c) { return c.get() == this; });
    if (it != list.end()) list.erase(it);
}

void CharController::OnTriggerEnter(Collider& other) {
    GameObject& o = other.gameObject();
    if (o.CompareTag("Enemy")) {
        foes.killTrackEnemy(o);
        OnHazard(Hazard::Enemy);
    }
    if (o.CompareTag("Ground")) OnHazard(Hazard::Abyss);
    if (o.CompareTag("Obstacle")) OnHazard(Hazard::Obstacle);
    if (o.CompareTag("BulletEnemy")) OnBulletEnemy(other);
}

void CharController::OnHazard(Hazard hazard) {
    // A falling member already left its half's count; a second drop would undercount it.
    const bool counted = !isFall;
    if (hazard == Hazard::Abyss) {
        Fall();
        isFall = true;
    } else {
        OnDie();
    }
    // Runs before CheckResult below, so the check sees the lowered count.
    if (counted) LowerHalfCount();
    // Every contact refreshes the labels and checks for a loss, a repeated abyss too.
    if (PlayerController* player = PlayerController::Instance) {
        player->UpdateTextCount();
        player->CheckResult();
    }
}

void CharController::Fall() {
    Console::Log("abyss");
    // Turned off before the tween so that steering does not compete with it for the position;
    // Update also stops setting destinations once the agent is disabled.
    if (NavAgent* nav = agent.get()) nav->SetEnabled(false);
    // The member stays in listChars for the second the fall lasts, although its half's count drops
    // at once. The callback holds a Ref because the member may be destroyed before the tween ends.
    Tweens::MoveY(transform(), kFallDepth, kFallSeconds)
        .SetEase(Ease::Linear)
        .OnComplete([self = Ref<CharController>(this)] {
            CharController* c = self.get();
            if (!c) return;
            c->LeaveCrowdList();
            c->gameObject().SetActive(false);
        });
}

void CharController::OnBulletEnemy(Collider& bullet) {
    bullet.gameObject().SetActive(false);
    // From hp 3, the first two bullets leave 2 and 1 and only flash the member; the third reaches
    // 0 and kills it.
    hp = SaturatingSub(hp, 1);
    if (hp > 0) {
        OnHit();
        return;
    }
    // Death comes first, so by the time the fight checks run the member has left listChars and the
    // total is already lowered.
    OnDie();
    PlayerController* player = PlayerController::Instance;
    if (!player) return;
    player->totalCountAll = SaturatingSub(player->totalCountAll, 1);
    if (isFighting) player->CheckResultFightingNormal();
    if (isFightingBoss) player->CheckResultFightingBoss();
}

void CharController::OnDie() {
    const Vec3 at = transform().position();
    if (GameManager* gm = GameManager::Instance) death_effects::SpawnBloodBurst(gm->fx_blood_blue, at);
    death_effects::SpawnSplatter(at, kCrowdDecal);
    LeaveCrowdList();
    if (SoundController* sound = SoundController::Instance) sound->PlayRandomDeadSound();
    // Last, because switching off frees the instance for the pool to hand out again.
    gameObject().SetActive(false);
}

void CharController::OnHit() {
    HitFlash::On(gameObject());
    if (GameManager* gm = GameManager::Instance)
        death_effects::SpawnBloodBurst(gm->fx_blood_blue, transform().position());
}

void CharController::ShootBullet() {
    if (!gameObject().activeInHierarchy()) return;
    // Stops any earlier shooting or aiming routine, so a repeated call restarts the fire instead
    // of doubling its rate.
    StopAllCoroutines();
    StartCoroutine(CoShootBullet());
}

Routine CharController::CoShootBullet() {
    for (;;) {
        shot::Fire(bullet_, transform(), kWorldForward, false);
        // Outside a fight the jitter keeps members from firing in step: a timePerShoot of 0.5
        // waits between 0.4 and 0.6 s. In a fight the interval is exact.
        co_await WaitForSeconds{isFighting ? timePerShoot : timePerShoot + Random::Range(-kJitter, kJitter)};
        const PlayerController* player = PlayerController::Instance;
        const bool ending = player && player->isEnding;
        // A fighting member keeps firing whatever else is set; otherwise a jump or the ending
        // stops the loop for good, and only a new ShootBullet call resumes it. The test follows
        // the wait, so every call fires at least once.
        if (!((!isJump && !ending) || isFighting)) co_return;
    }
}

void CharController::AimingTarget(TransformRef target) {
    Console::Log("aiming");
    if (!gameObject().activeInHierarchy()) return;
    StopAllCoroutines();
    StartCoroutine(CoAimingTarget(target));
}

// The target is taken by value, since the routine outlives the call that started it. Each pass
// waits at least 0.9 s and the turn takes 0.2 s, so a shot leaves before the next turn begins.
Routine CharController::CoAimingTarget(TransformRef target) {
    // A target that is gone (destroyed) ends the loop rather than aiming at nothing.
    while (target) {
        shot::AimThenFire(*this, target, shot::kTurnSeconds);
        co_await WaitForSeconds{shot::kAimInterval + Random::Range(-shot::kAimJitter, shot::kAimJitter)};
    }
}

void CharController::AimingTargetRandom() {
    if (!gameObject().activeInHierarchy()) return;
    const PlayerController* player = PlayerController::Instance;
    // Checked before StopAllCoroutines, so a call that is turned away leaves the running routine
    // alone.
    if (!player || player->listChars.empty()) return;
    StopAllCoroutines();
    StartCoroutine(CoAimingTargetRandom());
}

Routine CharController::CoAimingTargetRandom() {
    while (shot::AimAtRandom(*this, foes.squadEnemies())) co_await shot::NextAim();
}

// Slows the member and sends it to the ending anchor at once; Update repeats that destination
// while isEnding holds, but the speed is set only here. A member whose agent is off, such as a
// falling one, is left alone.
void CharController::OnEnding() {
    NavAgent* nav = agent.get();
    if (!nav || !nav->enabled()) return;
    nav->speed = kEndingSpeed;
    if (Transform* parent = transform().parent()) {
        if (Transform* anchor = parent->GetChild(kEndingAnchor)) nav->SetDestination(anchor->position());
    }
}

void CharController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<CharController>("CharController")
        .Field("isLeft", &CharController::isLeft)
        .Field("isFighting", &CharController::isFighting)
        .Field("isFightingBoss", &CharController::isFightingBoss)
        .Field("timePerShoot", &CharController::timePerShoot)
        .Field("hp", &CharController::hp)
        .Method("OnDie", &CharController::OnDie)
        .Method("OnHit", &CharController::OnHit)
        .Method("ShootBullet", &CharController::ShootBullet)
        .Method("AimingTargetRandom", &CharController::AimingTargetRandom)
        .Method("OnEnding", &CharController::OnEnding);
}
