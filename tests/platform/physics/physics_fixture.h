// A World with physics and helpers to drop colliders into it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/world.h"

namespace physics_test {

using namespace platform;

// Writes "self>other" for every trigger enter it hears, then runs `react`.
struct HitLog : Component {
    std::vector<std::string>* log = nullptr;
    std::function<void(GameObject& self, Collider& other)> react;
    void OnTriggerEnter(Collider& other) override {
        log->push_back(gameObject().name() + ">" + other.gameObject().name());
        if (react) react(gameObject(), other);
    }
};

template <class Base = ::testing::Test>
class PhysicsFixture : public Base {
public:
    static constexpr double kStep = 0.02;  // one frame, one fixed step

    template <class C>
    C& Spawn(const std::string& name, Vec3 at, bool trigger = true, int layer = 0) {
        GameObject& o = world.CreateObject(name);
        o.SetLayer(layer);
        o.transform().SetPosition(at);
        auto& c = o.AddComponent<C>();
        c.isTrigger = trigger;
        o.AddComponent<HitLog>().log = &log;
        return c;
    }
    SphereCollider& Sphere(const std::string& name, Vec3 at, float radius, bool trigger = true, int layer = 0) {
        auto& c = Spawn<SphereCollider>(name, at, trigger, layer);
        c.radius = radius;
        return c;
    }
    BoxCollider& Box(const std::string& name, Vec3 at, Vec3 size, bool trigger = true, int layer = 0) {
        auto& c = Spawn<BoxCollider>(name, at, trigger, layer);
        c.size = size;
        return c;
    }
    // Clears the log first, so each expectation reads one step.
    std::vector<std::string> StepLog() {
        log.clear();
        world.Step(kStep);
        return log;
    }

    World world;
    PhysicsWorld& physics = InstallPhysics(world);
    std::vector<std::string> log;
};

using PhysicsTest = PhysicsFixture<>;

}  // namespace physics_test
