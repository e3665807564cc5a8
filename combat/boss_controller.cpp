/*
 * Runs a boss fight from both sides. On load it picks a skin and hit points from the current
 * level; once AimingTarget is called, a coroutine keeps turning the boss to a random crowd member,
 * and each finished turn queues a burst of shots. Incoming bullets arrive through OnTriggerEnter,
 * which takes a hit point, chooses between hit and death effects and slides the health bar. Turns,
 * shots and bar tweens finish later than the call that starts them, so they hold weak references
 * and look their objects up again when they run.
 */
#include "combat/boss_controller.h"

#include "combat/foe_death.h"
#include "core/database.h"
#include "core/death_effects.h"
#include "core/game_manager.h"
#include "core/shot.h"
#include "crowd/char_controller.h"
#include "crowd/player_controller.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/scene/component_registry.h"
#include "platform/sys/numeric.h"
#include "platform/sys/random.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "ui/camera_punch.h"
#include "ui/game_ui_manager.h"
#include "ui/hit_flash.h"
#include "ui/sound_controller.h"

using namespace platform;

namespace {
// Twelve levels at three per boss give four stages, the indices used for arSkin and arHP.
constexpr int kCycle = 12;
constexpr int kLevelsPerBoss = 3;
constexpr float kTurnSeconds = 0.2f;
// Must stay longer than the turn, so that a turn completes and fires before the next pass starts
// another.
constexpr float kPassSeconds = 0.5f;
constexpr float kShotDelays[] = {0.0f, 0.15f, 0.3f};
constexpr float kBarSeconds = 0.2f;
}  // namespace

int BossController::StageFor(std::int32_t currentLevel) {
    // Euclidean remainder, so a damaged negative level still names one of the four bosses.
    const int r = currentLevel % kCycle;
    // Level 5 gives 5 / 3 = 1 and level 13 wraps to 1 / 3 = 0. Level -1 leaves a remainder of -1,
    // is lifted to 11 and gives 3.
    return (r < 0 ? r + kCycle : r) / kLevelsPerBoss;
}

void BossController::Awake() {
    bullet_ = Resources::Load("Prefabs/3D/Shoot/Bullet Enemy");
    LoadBossStatus();
    HitFlash::Prepare(gameObject());  // at load, so the fight's first hits allocate nothing
}

// Hides every skin before showing one, so it can be called again after a level change. Without a
// database the level counts as 0, the first boss; a stage beyond arSkin leaves all skins hidden.
void BossController::LoadBossStatus() {
    for (const ObjectHandle& skin : arSkin) {
        if (GameObject* o = skin.get()) o->SetActive(false);
    }
    const std::int32_t level = Database::instance ? Database::instance->database.currentLevel : 0;
    const auto k = static_cast<std::size_t>(StageFor(level));
    if (k < arSkin.size()) {
        if (GameObject* o = arSkin[k].get()) o->SetActive(true);
    }
    // A boss with fewer stages than the cycle keeps its hit points rather than reading past the end.
    if (k < arHP.size()) {
        maxHP = arHP[k];
        currentHP = arHP[k];
    }
}

void BossController::AimingTarget() {
    const PlayerController* player = PlayerController::Instance;
    if (!gameObject().activeInHierarchy() || !player || player->listChars.empty()) return;
    // Ends a loop already running, so repeated calls never leave two loops firing side by side.
    StopAllCoroutines();
    StartCoroutine(CoAimingTarget());
}

Routine BossController::CoAimingTarget() {
    for (;;) {
        const PlayerController* player = PlayerController::Instance;
        if (player && !player->listChars.empty()) {
            const auto& list = player->listChars;
            const int pick = Random::Range(0, static_cast<int>(list.size()));
            const CharController* member = list[static_cast<std::size_t>(pick)].get();
            if (member) {
                // The member may be gone by the time the turn ends, so the callback carries
                // references that can come back null instead of raw pointers.
                const TransformRef target(&member->transform());
                Tweens::LookAt(transform(), member->transform().position(), kTurnSeconds)
                    .SetEase(Ease::Linear)
                    .OnComplete([self = Ref<BossController>(this), target] {
                        if (BossController* b = self.get()) b->FireAt(target);
                    });
            }
        }
        co_await WaitForSeconds{kPassSeconds};
        // Half a second has passed and the crowd may have changed or gone, so the instance is read
        // again instead of reusing the pointer from before the wait.
        player = PlayerController::Instance;
        if (gameObject().activeInHierarchy() && player && !player->listChars.empty()) continue;
        if (auto* a = gameObject().GetComponent<Animator>()) a->SetTrigger("idle");
        if (SoundController* sound = SoundController::Instance) sound->PlaySoundByClip(sound->sound_battle_lose);
        co_return;
    }
}

void BossController::FireAt(TransformRef target) {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    const Ref<BossController> self(this);
    if (gameObject().activeInHierarchy()) {
        if (CameraPunch* camera = CameraPunch::Instance) camera->Burst();
    }
    // Each shot aims at the target's position when it leaves, so later shots follow a moving
    // member. With the 0.2 s turn, they leave about 0.2, 0.35 and 0.5 s into the pass.
    for (const float delay : kShotDelays) {
        // Scheduled on the game manager, so a burst under way outlives the boss's death.
        gm->DelayDoFunction(delay, [self, target] {
            BossController* b = self.get();
            const Transform* aim = target.get();
            if (!b || !aim) return;
            shot::Fire(b->bullet_, b->transform(), shot::Toward(b->transform(), aim->position()), true);
        });
    }
}

void BossController::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Bullet")) return;
    // Switching the bullet off spends it, so it cannot go on to hit something else.
    other.gameObject().SetActive(false);
    currentHP = SaturatingSub(currentHP, 1);
    if (currentHP <= 0) {
        OnDie();
        if (PlayerController* player = PlayerController::Instance) player->CheckResultFightingBoss();
    } else {
        OnHit();
    }
    GameUIManager* ui = GameUIManager::Instance;
    Image* bar = ui ? ui->fillBossHP.get() : nullptr;
    if (!bar) return;
    // No hit points to show a share of: the bar reads empty.
    const float fraction = maxHP != 0 ? static_cast<float>(currentHP) / static_cast<float>(maxHP) : 0.0f;
    const Ref<Image> ref(bar);
    // The tween starts from the fill now shown, so a hit during an earlier slide continues without
    // a jump. One hit on a full 50 points slides the bar to 49 / 50 = 0.98.
    Tweens::Float(
        bar->gameObject().handle(), [ref] { return ref ? ref->fillAmount() : 0.0f; },
        [ref](float v) {
            if (Image* i = ref.get()) i->SetFillAmount(v);
        },
        fraction, kBarSeconds)
        .SetEase(Ease::Linear);
}

void BossController::OnHit() {
    HitFlash::On(gameObject());
    if (GameManager* gm = GameManager::Instance)
        death_effects::SpawnBloodBurst(gm->fx_blood_red, transform().position());
    if (SoundController* sound = SoundController::Instance) sound->PlayRandomDeadSound();
}

void BossController::OnDie() { foe_death::Die(*this); }

void BossController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<BossController>("BossController")
        .Field("currentHP", &BossController::currentHP)
        .Field("maxHP", &BossController::maxHP)
        .Field("arSkin", &BossController::arSkin)
        .Field("arHP", &BossController::arHP)
        .Method("LoadBossStatus", &BossController::LoadBossStatus)
        .Method("AimingTarget", &BossController::AimingTarget)
        .Method("OnHit", &BossController::OnHit)
        .Method("OnDie", &BossController::OnDie);
}
