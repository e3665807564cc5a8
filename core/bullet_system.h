// BulletSystem: every BulletController of one World, flown and timed in one array.
//
// A bullet does what an Update and a lifetime routine (CoDisappear) of its own would do, but
// thousands of them cost one walk over contiguous records instead of thousands of calls and
// routine frames scattered over the heap:
// - Flight: after every component's Update (an update-end hook), each bullet whose controller
//   is enabled and started and whose isFire is set moves by dir * speed * deltaTime, with the
//   very arithmetic of a Translate in its own Update. Only the order among the Updates differs:
//   a ray cast from an Update sees every bullet where the previous frame left it.
// - Lifetime: enabling the controller begins a World::TimedWait of timeDisappear seconds,
//   which switches the object off on the frame, and at the place among the routines, where
//   `co_await WaitForSeconds{timeDisappear}` in a routine started then would have: a shooter
//   whose routine comes later in that frame takes the freed instance from the pool, one whose
//   routine comes earlier does not. Disabling the controller (switching its object off is the
//   one way the game does it) ends the wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scene/world.h"

class BulletController;

class BulletSystem {
public:
    explicit BulletSystem(platform::World& world) : world_(world) {}
    BulletSystem(const BulletSystem&) = delete;
    BulletSystem& operator=(const BulletSystem&) = delete;

    // The World's bullets, installed (two hooks) on first use.
    [[nodiscard]] static BulletSystem& Of(platform::World& world);

    // From the controller's own hooks.
    void Enable(BulletController& bullet);
    void Disable(BulletController& bullet);
    void Started(BulletController& bullet);

    // Room for this many bullets at once, so the first volleys grow no list.
    void Reserve(std::size_t bullets);

    // Bullets enabled now.
    [[nodiscard]] std::size_t count() const { return slots_.size() - free_.size(); }

private:
    struct Bullet {
        platform::Transform* transform = nullptr;
        BulletController* controller = nullptr;  // nullptr: a free slot
        platform::World::TimedWait wait;
        std::uint64_t serial = 0;  // of the wait; grows with every wait begun, so it orders them
        bool started = false;
    };
    struct Due {
        std::uint64_t serial;
        std::uint64_t order;
        std::uint32_t slot;
    };

    void Move();
    std::uint64_t EndWaits(std::uint64_t upTo);

    platform::World& world_;
    std::vector<Bullet> slots_;
    std::vector<std::uint32_t> free_;
    // The waits over this frame, in the order they were begun; the walk hook ends them.
    std::vector<Due> due_;
    std::size_t nextDue_ = 0;
    std::uint64_t nextSerial_ = 1;
};
