// Firing one pooled bullet from a shooter's muzzle point (its third child), and the aiming of
// the end fights, where the crowd and the squad turn to a random foe and fire, again and again.
#pragma once

#include "platform/math/types.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/scene/resources.h"
#include "platform/sys/random.h"
#include "platform/time/routine.h"
#include "platform/tween/tween.h"

namespace shot {

inline constexpr int kMuzzleChild = 2;
// An aiming shooter turns for kTurnSeconds before each shot and aims again every
// kAimInterval, give or take kAimJitter.
inline constexpr float kTurnSeconds = 0.2f;
inline constexpr float kAimInterval = 1.0f;
inline constexpr float kAimJitter = 0.1f;

// Takes a bullet of `bullet` from the pool at the shooter's muzzle (the shooter itself when it
// has no third child), flying along `dir`; with `copyRotation` it also takes the shooter's turn.
void Fire(const platform::TemplateRef& bullet, const platform::Transform& shooter, platform::Vec3 dir,
          bool copyRotation);
// The unit direction from the shooter to `target`; the shooter's forward when they coincide.
[[nodiscard]] platform::Vec3 Toward(const platform::Transform& shooter, platform::Vec3 target);

// One aiming pass: turns the shooter toward `target` over `turnSeconds`, then fires one of its
// bullets (`Shooter::bullet()`) at where the target stands then. A shooter switched off during
// its turn has died and fires nothing. Two handles fit std::function's own storage, so an aim
// allocates nothing.
template <class Shooter>
void AimThenFire(Shooter& shooter, platform::TransformRef target, float turnSeconds) {
    const platform::Transform* t = target.get();
    if (!t) return;
    platform::Tweens::LookAt(shooter.transform(), t->position(), turnSeconds)
        .SetEase(platform::Ease::Linear)
        .OnComplete([self = shooter.gameObject().handle(), target] {
            platform::GameObject* o = self.get();
            Shooter* s = o ? o->GetComponent<Shooter>() : nullptr;
            const platform::Transform* aim = target.get();
            if (!s || !aim || !o->activeInHierarchy()) return;
            Fire(s->bullet(), s->transform(), Toward(s->transform(), aim->position()), true);
        });
}

inline platform::TransformRef TargetOf(platform::ObjectHandle target) { return platform::TransformRef(target); }
template <class T>
platform::TransformRef TargetOf(const platform::Ref<T>& target) {
    return platform::TransformRef(target.object());
}

// The fight's aiming loop, run as the shooter's routine: every kAimInterval (± kAimJitter) it
// aims at a random one of `targets()` (a pointer to a vector of handles or refs) and fires,
// until `targets()` gives none or an empty list.
template <class Shooter, class Targets>
platform::Routine AimAtRandom(Shooter& shooter, Targets targets) {
    for (;;) {
        const auto* list = targets();
        if (!list || list->empty()) co_return;
        const int pick = platform::Random::Range(0, static_cast<int>(list->size()));
        AimThenFire(shooter, TargetOf((*list)[static_cast<std::size_t>(pick)]), kTurnSeconds);
        co_await platform::WaitForSeconds{kAimInterval + platform::Random::Range(-kAimJitter, kAimJitter)};
    }
}

}  // namespace shot
