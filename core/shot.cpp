/*
 * Each shot takes a bullet from the pool, places it at the shooter's muzzle and hands its
 * controller a direction, which Toward can supply as a unit vector.
 */
#include "core/shot.h"

#include <cmath>

#include "core/bullet_controller.h"
#include "core/scr_pool.h"

using namespace platform;

namespace shot {

void Fire(const TemplateRef& bullet, const Transform& shooter, Vec3 dir, bool copyRotation) {
    GameObject* b = SCR_Pool::GetFreeObject(bullet);
    if (!b) return;
    const Transform* muzzle = shooter.GetChild(kMuzzleChild);
    b->transform().SetPosition((muzzle ? muzzle : &shooter)->position());
    if (copyRotation) b->transform().SetRotation(shooter.rotation());
    // The pool has already switched the bullet on, so its direction arrives after activation and
    // replaces the one left from an earlier shot.
    if (auto* controller = b->GetComponent<BulletController>()) controller->dir = dir;
}

Vec3 Toward(const Transform& shooter, Vec3 target) {
    const Vec3 d = target - shooter.position();
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A target standing on the shooter has no direction; normalising would give NaN.
    if (!(length > 1e-6f)) return shooter.forward();
    return d / length;
}

}  // namespace shot
