// Moves a World's NavAgents.
//
// Runs once per rendered frame as a frame-end hook: after game code has set destinations in
// Update (and moved anchors in LateUpdate), before rendering, with the frame's scaled delta
// time. A fixed-step hook would move agents at 50 Hz under a 60 Hz frame, so some frames
// would show no movement and others a double step. Physics (a fixed step) sees the agents
// where the previous frame left them.
//
// Each frame: every enabled agent steers toward its destination (braking to arrive) plus
// away from neighbours that are too close, found through a grid over x-z; then one
// relaxation pass pushes apart pairs that still overlap. Velocity is the steered one less
// what the crowd blocked, so an agent held up stops pressing into it, and one shoved aside
// does not keep sliding. Cost is linear in the agents.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/types.h"
#include "platform/nav/relaxation.h"

namespace platform {

class NavAgent;
class World;

class NavSystem {
public:
    NavSystem() = default;
    NavSystem(const NavSystem&) = delete;
    NavSystem& operator=(const NavSystem&) = delete;

    // The World's navigation, installed on first use (see InstallNavigation).
    [[nodiscard]] static NavSystem& Of(World& world);
    [[nodiscard]] static NavSystem* Find(const World& world);

    // One frame; the installed hook calls it.
    void Step(float deltaTime);

    [[nodiscard]] std::size_t agentCount() const { return agents_.size() - freeSlots_.size(); }
    // Room for `agents` agents, so steering that many allocates nothing (short of an unusually
    // crowded neighbourhood).
    void Reserve(std::size_t agents);

private:
    friend class NavAgent;
    struct Moving {
        NavAgent* agent;
        Vec2 velocity;  // steered, before neighbours push
    };
    using Pair = NavPair;
    // The agents as the neighbour search reads them, in bucket order so a bucket's agents lie
    // side by side (in agent order within each bucket), one array per field so that four
    // candidates are tested at once.
    struct Binned {
        std::vector<float> x, z, radius;
        std::vector<std::uint32_t> cell;   // in the dense grid, or the packed cell id in the buckets
        std::vector<std::uint32_t> index;  // in moving_
        void resize(std::size_t n);
        void reserve(std::size_t n);
        template <class Op>
        void ForEachArray(Op op) {
            op(x);
            op(z);
            op(radius);
            op(cell);
            op(index);
        }
    };

    void Add(NavAgent& agent);
    void Remove(NavAgent& agent);
    void FindNeighbours();
    void FindNeighboursInGrid(std::int32_t minX, std::int32_t minZ, std::size_t width, std::size_t height);
    void FindNeighboursInBuckets();
    void BinBySlot(const std::vector<std::uint32_t>& slotOf, std::size_t slots);
    // Appends to found_ {p, k} for each k of binned_ [begin, end) within reach of p (bucket positions).
    std::size_t Candidates(std::uint32_t p, std::size_t begin, std::size_t end, std::size_t count);
    void Push();

    std::vector<NavAgent*> agents_;  // by slot; null where free
    std::vector<std::uint32_t> freeSlots_;
    // Scratch reused every frame.
    std::vector<Moving> moving_;
    // Beside moving_, one array per field, as the pairs read them.
    std::vector<Vec2> position_;  // x-z
    std::vector<Vec2> next_;
    std::vector<float> radius_;
    std::vector<std::int32_t> cellX_, cellZ_;
    std::vector<std::uint32_t> cellOf_;
    std::vector<std::uint32_t> bucketOf_;  // the hashed bucket of each agent's cell
    std::vector<std::uint32_t> bucketStart_;
    Binned binned_;
    std::vector<Pair> found_;               // the grid's pairs as it finds them
    std::vector<std::uint32_t> firstPair_;  // where each agent's pairs begin in pairs_
    std::vector<Pair> pairs_;
    std::vector<Vec2> push_;
    Relaxation relaxation_;
    float cellSize_ = 1.0f;
};

// Installs navigation into `world` (a frame-end hook), once; later calls return the same one.
NavSystem& InstallNavigation(World& world);

}  // namespace platform
