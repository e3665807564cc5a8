// Trigger physics for one World: which colliders started to overlap in each fixed step, and
// ray queries.
//
// Each fixed step (a fixed-step hook, after FixedUpdate) brings its copy of the colliders up
// to date, buckets them on a uniform grid over x-z, tests candidate pairs exactly, and sends
// OnTriggerEnter(other) to every component of both objects once per pair that began to
// overlap, when at least one of the two is a trigger. A pair that was overlapping where the
// previous step left it says nothing; once a step leaves it apart it may enter again.
//
// Shapes sweep: each collider remembers its centre at the previous step and is tested over
// the straight path since, so a fast bullet meets a thin wall. A collider switched on since
// the previous step has no path yet: a pooled object reused elsewhere starts afresh.
//
// Contacts go out in a fixed order: by the order in which the two colliders were switched on
// (the earlier of the pair first, then the later). Before each contact both colliders must
// still take part: one that an earlier contact of the same step switched off (or switched off
// and on again) gets no more contacts in that step. Once a contact starts, both sides hear it.
//
// Two colliders on the same object never meet. Only the colliders' own objects are told.
//
// The step keeps each collider's world shape, swept bounds and cells in arrays across steps,
// and reads a collider again only when it switches on or its transform (or a parent) changes
// (Transform::Watch); its size fields, trigger flag and layer are read then too. One that
// moved in the previous step but not since has its bounds shrunk back to where it stands.
//
// Rays use an index of their own, kept between steps: each collider's shape where it last
// moved, hashed by the x-z cells its bounds cover, so a short ray looks only at the colliders
// near it. The step's grid cannot serve: it is rebuilt from nothing every step, and bullets and
// members move between steps. A collider is seen again before the next ray when it switches
// on or its transform (or a parent) changes; its size fields are read then too.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/types.h"
#include "platform/physics/collider.h"
#include "platform/physics/trigger_grid.h"
#include "platform/scene/game_object.h"

namespace platform {

class World;

struct RaycastHit {
    Collider* collider = nullptr;  // valid until the next switch-off or destruction
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
};

inline constexpr int kLayerCount = 32;
inline constexpr int kAllLayers = ~0;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The World's physics, installed on first use (see InstallPhysics).
    [[nodiscard]] static PhysicsWorld& Of(World& world);
    [[nodiscard]] static PhysicsWorld* Find(const World& world);

    // One fixed step; the installed hook calls it.
    void Step();

    // Grid cell edge on x-z. About twice the common collider size works best.
    void SetCellSize(float size);
    [[nodiscard]] float cellSize() const { return cellSize_; }

    // Layers all meet by default.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    [[nodiscard]] bool GetIgnoreLayerCollision(int a, int b) const;

    // Against the colliders taking part now, where their transforms are now; triggers are hit
    // too. Equal distances come in the order the colliders took their slots. The cost follows
    // the cells the ray crosses and the colliders in them, plus the colliders that moved since
    // the last ray.
    [[nodiscard]] bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                               int layerMask = kAllLayers) const;
    // Every hit, nearest first; `hits` is cleared first.
    void RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& hits,
                    int layerMask = kAllLayers) const;

    [[nodiscard]] std::size_t colliderCount() const { return entries_.size() - freeSlots_.size(); }
    // Pairs overlapping where the last step left them, for tuning.
    [[nodiscard]] std::size_t overlapCount() const { return previous_.size(); }

private:
    friend class Collider;
    static constexpr std::uint32_t kNone = ~0u;
    struct Entry {
        Collider* collider = nullptr;
        std::uint32_t serial = 0;  // grows with every switch-on; orders contacts
    };
    // What the step knows of a slot's collider, kept across steps: one cache line each. The
    // shape's centre is where the last read found it, which the next read's motion starts from.
    struct alignas(64) Body {
        WorldShape shape;
        Vec3 motion{0.0f};
        GameObject* object = nullptr;  // the collider's, from its switch-on
        std::uint32_t readAt = 0;      // the step that last read it
        bool trigger = false;
        bool hasPrevious = false;
        bool swept = false;  // its bounds hold a motion: listed in moving_
    };
    static_assert(sizeof(Body) == 64);
    struct Contact {
        std::uint64_t key = 0;  // earlier serial in the high half
        std::uint32_t slotA = 0;
        // slotB, and in the top bit whether the two overlap where the step leaves them: 16
        // bytes a contact, which the step's sort moves about faster than 24.
        std::uint32_t slotBAndEnd = 0;
        static constexpr std::uint32_t kOverlapsAtEnd = 1u << 31;
        [[nodiscard]] std::uint32_t slotB() const { return slotBAndEnd & ~kOverlapsAtEnd; }
        [[nodiscard]] bool overlapsAtEnd() const { return (slotBAndEnd & kOverlapsAtEnd) != 0; }
    };

    // The ray index: per slot, the shape the index holds and the cells it is listed in.
    struct RaySlot {
        WorldShape shape;
        std::int32_t cellX0 = 0, cellZ0 = 0, cellX1 = 0, cellZ1 = 0;
        std::uint32_t firstNode = kNone;                           // its cells, chained
        std::uint32_t prevOnObject = kNone, nextOnObject = kNone;  // colliders sharing the transform
        std::uint32_t mark = 0;                                    // the last ray that took it as a candidate
        std::int32_t oversizedAt = -1;                             // index in oversized, when it spans too many cells
        bool listed = false;                                       // in the cells or in oversized
        bool finite = true;
    };
    struct RayNode {
        std::uint32_t cell = 0;
        std::uint32_t slot = kNone;                // kNone: free
        std::uint32_t next = kNone, prev = kNone;  // in its bucket; next also chains free nodes
        std::uint32_t nextOfSlot = kNone;
    };
    struct RayIndex {
        std::vector<RaySlot> slots;  // alongside entries_
        std::vector<RayNode> nodes;
        std::uint32_t freeNode = kNone;
        std::size_t liveNodes = 0;
        std::vector<std::uint32_t> buckets;
        int bucketBits = 0;
        std::vector<std::uint32_t> queue;  // slots to read again; may hold stale ones
        std::vector<std::uint32_t> oversized;
        std::vector<std::uint32_t> candidates;
        std::uint32_t mark = 0;
    };

    // The TransformChangedHook: a watched collider's transform changed.
    static void TransformChanged(GameObject& object, std::uint32_t tag);
    void OnTransformChanged(std::uint32_t tag);
    void Add(Collider& collider);
    void ReserveSlots();
    void Remove(Collider& collider);
    void QueueForRays(std::uint32_t slot) const;
    void PruneRayQueue() const;
    // Reads again every collider queued since the last ray.
    void RefreshRayIndex() const;
    void ListCells(std::uint32_t slot) const;
    void UnlistCells(std::uint32_t slot) const;
    void GrowBuckets() const;
    // Fills ray_.candidates with every collider whose listed cells the segment comes near, or
    // with all of them when that would be more.
    void CollectRayCandidates(Vec3 origin, Vec3 unit, float maxDistance) const;
    [[nodiscard]] std::uint32_t RayBucket(std::uint32_t cell) const;
    void QueueForStep(std::uint32_t slot);
    void PushStep(std::uint32_t slot);
    void PushRays(std::uint32_t slot) const;
    void PruneStepQueue();
    // QueueForRays and QueueForStep.
    void QueueMoved(std::uint32_t slot);
    // Reads the colliders that switched on or moved since the last step, and settles those that
    // moved then but not since.
    void Refresh();
    void Read(std::uint32_t slot);
    // A built-in shape on an object with no parent, without the virtual call; false if the
    // shape needs the general path.
    [[nodiscard]] static bool RootShape(const Collider& c, const Transform& t, WorldShape& shape);
    void Bound(std::uint32_t slot);
    void Consider(std::uint32_t i, std::uint32_t j);
    // Into key order.
    void SortContacts();
    void Deliver();
    // Tells every component of self's object that it met other, while both live.
    void Tell(Collider& self, Collider& other, const Ref<Collider>& selfRef, const Ref<Collider>& otherRef,
              std::uint64_t mark);
    [[nodiscard]] Collider* Live(std::uint32_t slot, std::uint32_t serial) const;
    [[nodiscard]] std::int32_t Cell(float coordinate) const;

    float cellSize_ = 2.0f;
    std::uint64_t collidersDestroyed_ = 0;
    std::array<std::uint32_t, kLayerCount> meets_{};  // bit b of meets_[a]: layers a and b meet
    std::uint32_t nextSerial_ = 1;

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> freeSlots_;
    // Per slot, alongside entries_; what the grid reads apart from the rest (an
    // empty slot, or one not read yet, is on no layer).
    std::vector<Body> bodies_;
    std::vector<TriggerGrid::Span> spans_;
    std::vector<TriggerGrid::Bounds> bounds_;  // of the swept shape
    std::vector<std::uint8_t> layers_;
    // Per slot, what a change to its transform sets, a byte each so that the thousands of
    // changes a step touch few cache lines.
    static constexpr std::uint8_t kStale = 1;      // switched on or moved since the step read it
    static constexpr std::uint8_t kRayQueued = 2;  // switched on or moved since the ray index read it
    static constexpr std::uint8_t kShared = 4;     // another collider was on its object when it switched on
    mutable std::vector<std::uint8_t> flags_;
    std::vector<std::uint32_t> stepQueue_;  // slots to read again; may hold stale ones
    std::vector<std::uint32_t> moving_;     // slots whose bounds the last step swept
    std::vector<std::uint32_t> movingNext_;
    std::uint32_t stepCount_ = 0;
    std::size_t sweptRead_ = 0;  // colliders of moving_ read again this step
    std::size_t sweptGone_ = 0;  // and those switched off since the last step
    TriggerGrid grid_;
    // Scratch reused every step.
    std::vector<std::uint64_t> candidates_;  // pairs the grid found, slots in the high and low halves
    std::vector<Contact> contacts_;
    std::vector<Contact> sortScratch_;
    std::vector<std::uint64_t> current_;
    std::vector<std::uint64_t> previous_;  // sorted keys of the pairs overlapping when the last step ended
    // A cache: rays keep it up to date, so const queries change it.
    mutable RayIndex ray_;
};

// Installs physics into `world` (a fixed-step hook), once; later calls return the same one.
PhysicsWorld& InstallPhysics(World& world);

// Static facade over the current World's physics, for game code.
class Physics {
public:
    [[nodiscard]] static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                                      int layerMask = kAllLayers);
    static void RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& hits,
                           int layerMask = kAllLayers);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    [[nodiscard]] static bool GetIgnoreLayerCollision(int a, int b);
};

}  // namespace platform
