// A steering agent on open ground: walks toward its destination on the x-z plane (keeping
// its height), slowing down to arrive, and keeps clear of the agents around it. There is no
// path search; the track is open.
//
// The World's NavSystem moves every enabled agent once per frame, after LateUpdate (see
// nav_system.h). A disabled agent, or one on an inactive object, stands still and pushes
// no one.
#pragma once

#include <cstdint>

#include "platform/math/types.h"
#include "platform/scene/component.h"

namespace platform {

class NavSystem;

class NavAgent : public Component {
public:
    NavAgent() = default;
    ~NavAgent() override;

    float speed = 3.5f;             // units per second, at most
    float acceleration = 8.0f;      // units per second², speeding up and braking alike
    float angularSpeed = 360.0f;    // degrees per second, turning to face the way it moves
    float stoppingDistance = 0.0f;  // no closer to the destination than this
    float radius = 0.5f;            // agents keep about two radii apart, centre to centre
    bool isStopped = false;         // brakes to a halt, still making way for others
    bool updateRotation = true;     // turn the object to face its movement

    void SetDestination(Vec3 target);
    void ResetPath();  // no destination: brakes like isStopped
    [[nodiscard]] Vec3 destination() const { return destination_; }
    [[nodiscard]] bool hasPath() const { return hasDestination_; }
    // Flat distance left to the destination (0 without one).
    [[nodiscard]] float remainingDistance() const;
    // How it moved over the last frame, units per second.
    [[nodiscard]] Vec3 velocity() const { return velocity_; }
    // Puts it at `position` at once, at rest.
    void Warp(Vec3 position);

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class NavSystem;
    NavSystem* system_ = nullptr;  // the world's navigation once joined; outlives agents
    std::int32_t slot_ = -1;
    Vec3 destination_{0.0f};
    bool hasDestination_ = false;
    Vec3 velocity_{0.0f};
};

}  // namespace platform
