// One physics step of a late-game scene: N members, 5N bullets in flight, N/20 enemies and
// 20 obstacles, everything moving as in play.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/world.h"
#include "platform/sys/random.h"

namespace {

using namespace platform;

enum Layer { kMember = 8, kBullet = 9, kEnemy = 10, kObstacle = 11 };

struct Scene {
    World world;
    PhysicsWorld& physics = InstallPhysics(world);
    std::vector<Transform*> members;
    std::vector<Transform*> bullets;
    bool forward = false;

    explicit Scene(int n) {
        for (int a : {kMember, kBullet, kEnemy, kObstacle}) physics.IgnoreLayerCollision(a, a);
        physics.IgnoreLayerCollision(kMember, kBullet);
        physics.IgnoreLayerCollision(kEnemy, kObstacle);
        RandomState random(1);
        const float crowd = 0.35f * std::sqrt(static_cast<float>(n));
        auto capsule = [&](Layer layer, Vec3 at) -> Transform& {
            GameObject& o = world.CreateObject();
            o.SetLayer(layer);
            o.transform().SetPosition(at);
            auto& c = o.AddComponent<CapsuleCollider>();
            c.isTrigger = true;
            c.radius = 0.25f;
            c.height = 1.0f;
            return o.transform();
        };
        for (int i = 0; i < n; ++i) {
            const Vec2 p = random.InsideUnitCircle() * crowd;
            members.push_back(&capsule(kMember, {p.x, 0.5f, p.y}));
        }
        for (int i = 0; i < 5 * n; ++i) {
            GameObject& o = world.CreateObject();
            o.SetLayer(kBullet);
            o.transform().SetPosition({random.Range(-crowd, crowd), 0.5f, random.Range(0.0f, 40.0f)});
            auto& c = o.AddComponent<SphereCollider>();
            c.isTrigger = true;
            c.radius = 0.1f;
            bullets.push_back(&o.transform());
        }
        for (int i = 0; i < n / 20; ++i) {
            capsule(kEnemy, {random.Range(-crowd, crowd), 0.5f, random.Range(25.0f, 35.0f)});
        }
        for (int i = 0; i < 20; ++i) {
            GameObject& o = world.CreateObject();
            o.SetLayer(kObstacle);
            o.transform().SetPosition({random.Range(-crowd, crowd), 0.5f, random.Range(5.0f, 40.0f)});
            o.AddComponent<BoxCollider>().size = {2.0f, 1.0f, 0.3f};
        }
        physics.Step();
    }

    void Move() {
        for (Transform* b : bullets) {
            Vec3 p = b->localPosition();
            p.z += 1.2f;  // 60 units/s
            if (p.z > 40.0f) p.z -= 40.0f;
            b->SetLocalPosition(p);
        }
        // Members sway in place, so the scene stays the same however long it runs.
        forward = !forward;
        const Vec3 sway(0, 0, forward ? 0.1f : -0.1f);
        for (Transform* m : members) m->SetLocalPosition(m->localPosition() + sway);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        scene.Move();
        state.ResumeTiming();
        scene.physics.Step();
    }
    state.counters["colliders"] = static_cast<double>(scene.physics.colliderCount());
    state.counters["overlaps"] = static_cast<double>(scene.physics.overlapCount());
}
BENCHMARK(BM_PhysicsStep)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
