// Firing one pooled bullet from a shooter's muzzle point (its third child).
#pragma once

#include "platform/math/types.h"
#include "platform/scene/game_object.h"
#include "platform/scene/resources.h"
#include "platform/tween/tween.h"

namespace shot {

inline constexpr int kMuzzleChild = 2;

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

}  // namespace shot
