#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/geometry.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/world.h"

namespace platform {

namespace {

struct Installed {
    const World* world;
    std::weak_ptr<PhysicsWorld> physics;
};

// The hook owns each physics world, so it goes when its World does; this only finds it.
std::vector<Installed>& Installations() {
    static std::vector<Installed> installed;
    return installed;
}

constexpr std::int32_t kCellLimit = TriggerGrid::kCellLimit;
// A collider spanning more cells than this (a ground plane) is not listed in the ray index's
// cells: every ray tests it.
constexpr std::int64_t kMaxCellsPerProxy = 64;

std::uint32_t CellId(std::int32_t x, std::int32_t z) {
    return (static_cast<std::uint32_t>(x + 32768) << 16) | static_cast<std::uint32_t>(z + 32768);
}

std::uint32_t BucketOf(std::uint32_t cell, int shift) {
    return static_cast<std::uint32_t>((cell * 0x9E3779B97F4A7C15ull) >> shift);
}

// The physics the transform hook found last.
const World* gLastWorld = nullptr;
PhysicsWorld* gLastPhysics = nullptr;

bool InMask(int layerMask, int layer) { return ((static_cast<std::uint32_t>(layerMask) >> (layer & 31)) & 1u) != 0; }

}  // namespace

PhysicsWorld::PhysicsWorld() {
    SetTransformChangedHook(&PhysicsWorld::TransformChanged);
    meets_.fill(~0u);
    ray_.bucketBits = 6;
    ray_.buckets.assign(std::size_t{1} << ray_.bucketBits, kNone);
}

PhysicsWorld::~PhysicsWorld() {
    if (gLastPhysics == this) gLastPhysics = nullptr;
    for (const Entry& e : entries_) {
        if (e.collider) e.collider->transform().Unwatch();
    }
}

// Colliders switched on and off with no step (or ray) in between leave stale entries in the
// queues: past twice the slots, the queue is made again from the flags.
void PhysicsWorld::PruneStepQueue() {
    stepQueue_.clear();
    for (std::uint32_t s = 0; s < entries_.size(); ++s) {
        if (entries_[s].collider && (flags_[s] & kStale)) stepQueue_.push_back(s);
    }
}

void PhysicsWorld::PruneRayQueue() const {
    ray_.queue.clear();
    for (std::uint32_t s = 0; s < entries_.size(); ++s) {
        if (entries_[s].collider && (flags_[s] & kRayQueued)) ray_.queue.push_back(s);
    }
}

// Onto the queue, its flag already set.
[[gnu::always_inline]] inline void PhysicsWorld::PushStep(std::uint32_t slot) {
    stepQueue_.push_back(slot);
    if (stepQueue_.size() > 2 * entries_.size() + 64) PruneStepQueue();
}

[[gnu::always_inline]] inline void PhysicsWorld::PushRays(std::uint32_t slot) const {
    ray_.queue.push_back(slot);
    if (ray_.queue.size() > 2 * entries_.size() + 64) PruneRayQueue();
}

void PhysicsWorld::QueueForStep(std::uint32_t slot) {
    std::uint8_t& f = flags_[slot];
    if (f & kStale) return;
    f |= kStale;
    PushStep(slot);
}

void PhysicsWorld::QueueForRays(std::uint32_t slot) const {
    std::uint8_t& f = flags_[slot];
    if (f & kRayQueued) return;
    f |= kRayQueued;
    PushRays(slot);
}

// Both queues at once, inline: every moving collider comes here once a step.
[[gnu::always_inline]] inline void PhysicsWorld::QueueMoved(std::uint32_t slot) {
    std::uint8_t& f = flags_[slot];
    const std::uint8_t was = f;
    if ((was & (kStale | kRayQueued)) == (kStale | kRayQueued)) return;
    f = static_cast<std::uint8_t>(was | kStale | kRayQueued);
    if (!(was & kRayQueued)) PushRays(slot);
    if (!(was & kStale)) PushStep(slot);
}

[[gnu::always_inline]] inline void PhysicsWorld::OnTransformChanged(std::uint32_t tag) {
    if (tag >= flags_.size()) return;
    QueueMoved(tag);
    if (!(flags_[tag] & kShared)) return;
    for (std::uint32_t s = ray_.slots[tag].nextOnObject; s != kNone; s = ray_.slots[s].nextOnObject) QueueMoved(s);
    for (std::uint32_t s = ray_.slots[tag].prevOnObject; s != kNone; s = ray_.slots[s].prevOnObject) QueueMoved(s);
}

void PhysicsWorld::TransformChanged(GameObject& object, std::uint32_t tag) {
    // Nearly always the same world as last time: skip the search.
    if (!gLastPhysics || gLastWorld != &object.world()) {
        gLastWorld = &object.world();
        gLastPhysics = Find(object.world());
    }
    if (gLastPhysics) gLastPhysics->OnTransformChanged(tag);
}

PhysicsWorld* PhysicsWorld::Find(const World& world) {
    for (const Installed& i : Installations()) {
        if (i.world != &world) continue;
        if (auto physics = i.physics.lock()) return physics.get();
    }
    return nullptr;
}

PhysicsWorld& PhysicsWorld::Of(World& world) { return InstallPhysics(world); }

PhysicsWorld& InstallPhysics(World& world) {
    if (PhysicsWorld* existing = PhysicsWorld::Find(world)) return *existing;
    auto physics = std::make_shared<PhysicsWorld>();
    world.AddFixedStepHook([physics] { physics->Step(); });
    auto& installed = Installations();
    std::erase_if(installed, [&](const Installed& i) { return i.world == &world || i.physics.expired(); });
    installed.push_back({&world, physics});
    return *physics;
}

void PhysicsWorld::SetCellSize(float size) {
    grid_.SetCellSize(size);
    cellSize_ = grid_.cellSize();
    for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
        if (!entries_[slot].collider) continue;
        QueueForRays(slot);  // listed under the old cells
        spans_[slot] = grid_.SpanOf(bounds_[slot].lo, bounds_[slot].hi);
    }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    if (ignore) {
        meets_[a] &= ~(1u << b);
        meets_[b] &= ~(1u << a);
    } else {
        meets_[a] |= 1u << b;
        meets_[b] |= 1u << a;
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return ((meets_[a] >> b) & 1u) == 0;
}

void PhysicsWorld::Add(Collider& collider) {
    if (collider.slot_ >= 0) return;
    collider.physics_ = this;
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        if (entries_.size() == entries_.capacity()) ReserveSlots();
        slot = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    entries_[slot] = Entry{&collider, nextSerial_++};
    collider.slot_ = static_cast<std::int32_t>(slot);
    if (bodies_.size() < entries_.size()) {
        bodies_.resize(entries_.size());
        spans_.resize(entries_.size());
        bounds_.resize(entries_.size());
        layers_.resize(entries_.size(), TriggerGrid::kNoLayer);
        flags_.resize(entries_.size(), 0);
    }
    bodies_[slot] = Body{};
    bodies_[slot].object = &collider.gameObject();
    layers_[slot] = TriggerGrid::kNoLayer;  // until the step reads it
    flags_[slot] = 0;
    QueueForStep(slot);
    if (ray_.slots.size() < entries_.size()) ray_.slots.resize(entries_.size());
    ray_.slots[slot] = RaySlot{};
    // Colliders on one object share its transform's watch: chain this one to another.
    for (const auto& component : collider.gameObject().components()) {
        const auto* other = dynamic_cast<const Collider*>(component.get());
        if (!other || other == &collider || other->physics_ != this || other->slot_ < 0) continue;
        const auto o = static_cast<std::uint32_t>(other->slot_);
        RaySlot& mine = ray_.slots[slot];
        mine.prevOnObject = o;
        mine.nextOnObject = ray_.slots[o].nextOnObject;
        if (mine.nextOnObject != kNone) ray_.slots[mine.nextOnObject].prevOnObject = slot;
        ray_.slots[o].nextOnObject = slot;
        flags_[slot] |= kShared;
        flags_[o] |= kShared;
        break;
    }
    QueueForRays(slot);
}

void PhysicsWorld::ReserveSlots() {
    // Every per-slot array at once, and by big steps: pooled objects switching on in play would
    // otherwise grow them a little at a time.
    const std::size_t n = std::max<std::size_t>(1024, 2 * entries_.capacity());
    entries_.reserve(n);
    freeSlots_.reserve(n);
    bodies_.reserve(n);
    spans_.reserve(n);
    bounds_.reserve(n);
    layers_.reserve(n);
    flags_.reserve(n);
    stepQueue_.reserve(n);
    moving_.reserve(n);
    movingNext_.reserve(n);
    ray_.slots.reserve(n);
    // And what a step and the rays gather over them, so play reaches no new high.
    contacts_.reserve(n);
    candidates_.reserve(n);
    sortScratch_.reserve(n);
    current_.reserve(n);
    previous_.reserve(n);
    grid_.Reserve(n);
    ray_.queue.reserve(n);
    ray_.candidates.reserve(n);
    ray_.oversized.reserve(n);
    ray_.nodes.reserve(4 * n);
    ray_.buckets.reserve(4 * n);
}

void PhysicsWorld::Remove(Collider& collider) {
    if (collider.slot_ < 0) return;
    const auto slot = static_cast<std::uint32_t>(collider.slot_);
    RaySlot& r = ray_.slots[slot];
    if (r.listed) UnlistCells(slot);
    if (r.prevOnObject != kNone) ray_.slots[r.prevOnObject].nextOnObject = r.nextOnObject;
    if (r.nextOnObject != kNone) ray_.slots[r.nextOnObject].prevOnObject = r.prevOnObject;
    const std::uint32_t neighbour = r.prevOnObject != kNone ? r.prevOnObject : r.nextOnObject;
    Transform& t = collider.transform();
    if (t.watched()) {
        // Still clean since the index read it, so the watch can pass on as it is.
        if (neighbour != kNone) {
            t.Watch(neighbour);
        } else {
            t.Unwatch();
        }
    }
    r = RaySlot{};
    if (bodies_[slot].swept) ++sweptGone_;  // swept: listed in moving_
    bodies_[slot] = Body{};
    layers_[slot] = TriggerGrid::kNoLayer;
    flags_[slot] = 0;  // a stale queue entry finds it queued for nothing
    entries_[slot] = Entry{};
    freeSlots_.push_back(slot);
    collider.slot_ = -1;
}

Collider* PhysicsWorld::Live(std::uint32_t slot, std::uint32_t serial) const {
    if (slot >= entries_.size()) return nullptr;
    const Entry& e = entries_[slot];
    return e.collider && e.serial == serial ? e.collider : nullptr;
}

std::int32_t PhysicsWorld::Cell(float coordinate) const { return grid_.Cell(coordinate); }

void PhysicsWorld::Step() {
    Refresh();
    contacts_.clear();
    // Gathered first and tested after: with the tests' calls out of the grid's loops, the
    // compiler keeps the loops' state in registers rather than on the stack.
    candidates_.clear();
    grid_.FindPairs(spans_, bounds_.data(), layers_.data(), meets_,
                    [this](std::uint32_t i, std::uint32_t j) { candidates_.push_back((std::uint64_t{i} << 32) | j); });
    for (const std::uint64_t pair : candidates_) {
        Consider(static_cast<std::uint32_t>(pair >> 32), static_cast<std::uint32_t>(pair));
    }
    Deliver();
}

[[gnu::always_inline]] inline bool PhysicsWorld::RootShape(const Collider& c, const Transform& t, WorldShape& shape) {
    // The same steps as each class's worldShape() takes when nothing is above the transform
    // and the shape has no offset, so the same bits.
    const Vec3 centre = t.localPosition();
    switch (c.kind_) {
        case ShapeKind::Sphere: {
            const Vec3 s = glm::abs(t.localScale());
            // std::max({x, y, z}) picks as this does, without the list.
            shape = {ShapeKind::Sphere, centre, Vec3(0.0f),
                     static_cast<const SphereCollider&>(c).radius * std::max(std::max(s.x, s.y), s.z)};
            return true;
        }
        case ShapeKind::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(c);
            const int axis = std::clamp(capsule.direction, 0, 2);
            const Vec3 e = t.localEulerAngles();
            if (axis == 1 ? (e.x != 0.0f || e.z != 0.0f) : e != Vec3(0.0f)) return false;
            const Vec3 s = glm::abs(t.localScale());
            const float r = capsule.radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float half = std::max(0.0f, 0.5f * capsule.height * s[axis] - r);
            Vec3 along(0.0f);
            along[axis] = 1.0f;
            shape = {ShapeKind::Capsule, centre, along * half, r};
            return true;
        }
        case ShapeKind::Box: {
            if (t.localEulerAngles() != Vec3(0.0f)) return false;
            shape = {ShapeKind::Box, centre, 0.5f * glm::abs(static_cast<const BoxCollider&>(c).size * t.localScale()),
                     0.0f};
            return true;
        }
    }
    return false;
}

// Inlined into the loop over thousands of moved colliders (RootShape too): the calls were a
// tenth of a read.
[[gnu::always_inline]] inline void PhysicsWorld::Read(std::uint32_t slot) {
    Collider& c = *entries_[slot].collider;
    Body& b = bodies_[slot];
    b.readAt = stepCount_;
    // From the body, not the collider, so the object's lines load beside the collider's.
    GameObject& object = *b.object;
    Transform& t = object.transform();
#if defined(__SSE2__)
    // center != 0, as one comparison (NaN counts as off centre, -0 as on it, as with !=).
    const bool offCentre =
        (_mm_movemask_ps(_mm_cmpneq_ps(TriggerGrid::LoadLanes(c.center), _mm_setzero_ps())) & 7) != 0;
    const __m128 before = TriggerGrid::LoadLanes(b.shape.centre);
#else
    const bool offCentre = c.center != Vec3(0.0f);
    const Vec3 before = b.shape.centre;
#endif
    if (t.parent() || !c.known_ || offCentre || !RootShape(c, t, b.shape)) b.shape = c.worldShape();
    t.WatchHooked(slot);  // this world installed the hook
    b.trigger = c.isTrigger;
    layers_[slot] = static_cast<std::uint8_t>(object.layer() & 31);
    bool swept;
#if defined(__SSE2__)
    // The motion, the bounds and the cells in lanes, by the operations the scalar steps take.
    const __m128 centre = TriggerGrid::LoadLanes(b.shape.centre);
    const __m128 motion = b.hasPrevious ? _mm_sub_ps(centre, before) : _mm_setzero_ps();
    TriggerGrid::StoreLanes(motion, b.motion);
    spans_[slot] =
        grid_.Sweep(centre, TriggerGrid::LoadLanes(b.shape.extent), _mm_set1_ps(b.shape.radius), motion, bounds_[slot]);
    swept = (_mm_movemask_ps(_mm_cmpneq_ps(motion, _mm_setzero_ps())) & 7) != 0;
#else
    b.motion = b.hasPrevious ? b.shape.centre - before : Vec3(0.0f);
    Bound(slot);
    swept = b.motion != Vec3(0.0f);
#endif
    b.hasPrevious = true;
    if (b.swept) ++sweptRead_;
    b.swept = swept;
    if (swept) movingNext_.push_back(slot);
}

void PhysicsWorld::Refresh() {
    ++stepCount_;
    movingNext_.clear();
    // The colliders and their objects lie scattered over the heap, and each read waits on
    // both: ask for them a few reads ahead, from arrays that say where they are.
    constexpr std::size_t kAhead = 10;
    const std::size_t queued = stepQueue_.size();
    const std::uint32_t* queue = stepQueue_.data();
    for (std::size_t i = 0; i < queued; ++i) {
        if (i + kAhead < queued) {
            const std::uint32_t ahead = queue[i + kAhead];
            if (const Collider* c = entries_[ahead].collider) {
                // What the read takes lies past the component's own fields, not in the
                // collider's first line: the trigger flag, centre and kind, then the sizes
                // each kind keeps after the slot.
                __builtin_prefetch(&c->isTrigger);
                __builtin_prefetch(&c->slot_);
            }
            if (const GameObject* o = bodies_[ahead].object) o->PrefetchForStep();
        }
        const std::uint32_t slot = queue[i];
        std::uint8_t& f = flags_[slot];
        if (!entries_[slot].collider || !(f & kStale)) continue;
        f &= static_cast<std::uint8_t>(~kStale);
        Read(slot);
    }
    stepQueue_.clear();
    // Nothing to settle when every collider that moved then was read again or has left since
    // (a running crowd, its bullets handed out again).
    if (sweptRead_ + sweptGone_ != moving_.size()) {
        for (const std::uint32_t slot : moving_) {
            Body& b = bodies_[slot];
            if (!entries_[slot].collider || b.readAt == stepCount_) continue;
            b.motion = Vec3(0.0f);
            b.swept = false;
            Bound(slot);
        }
    }
    sweptRead_ = 0;
    sweptGone_ = 0;
    moving_.swap(movingNext_);
}

void PhysicsWorld::Bound(std::uint32_t slot) {
    const Body& b = bodies_[slot];
    spans_[slot] = grid_.Sweep(b.shape.centre, b.shape.extent, b.shape.radius, b.motion, bounds_[slot]);
}

void PhysicsWorld::Consider(std::uint32_t i, std::uint32_t j) {
    const Body& p = bodies_[i];
    const Body& q = bodies_[j];
    if (!p.trigger && !q.trigger) return;
    if (p.object == q.object) return;
    if (!ShapesMet(p.shape, p.motion, q.shape, q.motion)) return;
    // Where the shapes ended up decides whether the next step's meeting is new.
    const bool moved = p.motion != Vec3(0.0f) || q.motion != Vec3(0.0f);
    const bool atEnd = !moved || ShapesMet(p.shape, Vec3(0.0f), q.shape, Vec3(0.0f));
    const std::uint32_t si = entries_[i].serial, sj = entries_[j].serial;
    // (Slots stay far below the top bit: the grid packs them in 25.)
    const std::uint32_t end = atEnd ? Contact::kOverlapsAtEnd : 0u;
    if (si < sj) {
        contacts_.push_back({(std::uint64_t{si} << 32) | sj, i, j | end});
    } else {
        contacts_.push_back({(std::uint64_t{sj} << 32) | si, j, i | end});
    }
}

void PhysicsWorld::SortContacts() {
    const std::size_t n = contacts_.size();
    // A comparison sort mispredicts about every other branch; a radix sort has none to miss.
    // Each pair is found once, so the keys differ and any sort by key gives the same order.
    if (n < 64) {
        std::sort(contacts_.begin(), contacts_.end(), [](const Contact& a, const Contact& b) { return a.key < b.key; });
        return;
    }
    constexpr int kDigits = 8;
    std::array<std::array<std::uint32_t, 256>, kDigits> counts{};
    for (const Contact& c : contacts_) {
        for (int d = 0; d < kDigits; ++d) ++counts[static_cast<std::size_t>(d)][(c.key >> (8 * d)) & 0xFFu];
    }
    if (sortScratch_.size() < n) sortScratch_.resize(n);
    Contact* from = contacts_.data();
    Contact* to = sortScratch_.data();
    for (int d = 0; d < kDigits; ++d) {
        auto& count = counts[static_cast<std::size_t>(d)];
        const int shift = 8 * d;
        // Serials seldom fill their high bytes: a digit that every key shares moves nothing.
        if (count[(from[0].key >> shift) & 0xFFu] == n) continue;
        std::uint32_t sum = 0;
        for (std::uint32_t& c : count) {
            const std::uint32_t here = c;
            c = sum;
            sum += here;
        }
        for (std::size_t i = 0; i < n; ++i) to[count[(from[i].key >> shift) & 0xFFu]++] = from[i];
        std::swap(from, to);
    }
    if (from != contacts_.data()) std::copy(from, from + n, contacts_.data());
}

void PhysicsWorld::Deliver() {
    SortContacts();
    current_.clear();
    for (const Contact& c : contacts_) {
        if (c.overlapsAtEnd()) current_.push_back(c.key);
    }

    std::size_t seen = 0;
    // Telling a contact waits on a chain of scattered lines (the slots, the colliders, the
    // objects): ask for each link some contacts ahead, from the link asked for before it.
    constexpr std::size_t kFar = 8, kNear = 4;
    const std::size_t count = contacts_.size();
    for (std::size_t n = 0; n < count; ++n) {
        if (n + kFar < count) {
            const Contact& f = contacts_[n + kFar];
            __builtin_prefetch(&entries_[f.slotA]);
            __builtin_prefetch(&entries_[f.slotB()]);
            __builtin_prefetch(&bodies_[f.slotA].object);
            __builtin_prefetch(&bodies_[f.slotB()].object);
        }
        if (n + kNear < count) {
            const Contact& f = contacts_[n + kNear];
            for (const std::uint32_t slot : {f.slotA, f.slotB()}) {
                if (const Collider* c = entries_[slot].collider) __builtin_prefetch(c);
                if (const GameObject* o = bodies_[slot].object) o->PrefetchForTell();
            }
        }
        const Contact& c = contacts_[n];
        while (seen < previous_.size() && previous_[seen] < c.key) ++seen;
        if (seen < previous_.size() && previous_[seen] == c.key) continue;  // was overlapping already
        Collider* a = Live(c.slotA, static_cast<std::uint32_t>(c.key >> 32));
        Collider* b = Live(c.slotB(), static_cast<std::uint32_t>(c.key));
        if (!a || !b) continue;  // switched off by an earlier contact
        const Ref<Collider> aRef(a);
        const Ref<Collider> bRef(b);
        const std::uint64_t mark = collidersDestroyed_;
        Tell(*a, *b, aRef, bRef, mark);
        if (collidersDestroyed_ != mark) {
            a = aRef.get();
            b = bRef.get();
            if (!a || !b) continue;
        }
        Tell(*b, *a, bRef, aRef, mark);
    }
    previous_.swap(current_);
}

void PhysicsWorld::Tell(Collider& self, Collider& other, const Ref<Collider>& selfRef, const Ref<Collider>& otherRef,
                        std::uint64_t mark) {
    // Only destruction can pull objects away under us; until one happens, no look-ups.
    GameObject* object = &self.gameObject();
    // No one to tell (a target with only its collider): nothing a call could change either.
    if (!object->hearsTriggers()) return;
    Collider* still = &other;
    for (std::size_t i = 0;; ++i) {
        if (collidersDestroyed_ != mark) {
            const Collider* me = selfRef.get();
            still = otherRef.get();
            if (!me || !still) return;
            object = &me->gameObject();
        }
        if (i >= object->components().size()) return;
        Component& listener = *object->components()[i];
        if (listener.hearsTriggers()) listener.OnTriggerEnter(*still);
    }
}

void PhysicsWorld::RefreshRayIndex() const {
    for (const std::uint32_t slot : ray_.queue) {
        const Entry& e = entries_[slot];
        std::uint8_t& f = flags_[slot];
        if (!e.collider || !(f & kRayQueued)) continue;
        f &= static_cast<std::uint8_t>(~kRayQueued);
        RaySlot& r = ray_.slots[slot];
        // What the step read since the collider last changed serves as it is, and its watch is
        // still armed.
        const bool fresh = !(f & kStale);
        Transform& t = e.collider->transform();
        if (fresh) {
            r.shape = bodies_[slot].shape;
        } else {
            r.shape = e.collider->worldShape();
        }
        const Vec3 reach = glm::abs(r.shape.extent) + Vec3(r.shape.radius);
        const Vec3 lo = r.shape.centre - reach;
        const Vec3 hi = r.shape.centre + reach;
        const std::int32_t x0 = Cell(lo.x), x1 = Cell(hi.x), z0 = Cell(lo.z), z1 = Cell(hi.z);
        // A shape that is not finite goes with the oversized ones, which every ray tests.
        const bool finite = std::isfinite(lo.x) && std::isfinite(lo.z) && std::isfinite(hi.x) && std::isfinite(hi.z);
        const bool same =
            r.listed && finite && r.finite && x0 == r.cellX0 && x1 == r.cellX1 && z0 == r.cellZ0 && z1 == r.cellZ1;
        if (!same) {
            if (r.listed) UnlistCells(slot);
            r.cellX0 = x0;
            r.cellX1 = x1;
            r.cellZ0 = z0;
            r.cellZ1 = z1;
            r.finite = finite;
            if (finite) {
                ListCells(slot);
            } else {
                r.oversizedAt = static_cast<std::int32_t>(ray_.oversized.size());
                ray_.oversized.push_back(slot);
                r.listed = true;
            }
        }
        if (!fresh) t.Watch(slot);
    }
    ray_.queue.clear();
}

std::uint32_t PhysicsWorld::RayBucket(std::uint32_t cell) const { return BucketOf(cell, 64 - ray_.bucketBits); }

void PhysicsWorld::GrowBuckets() const {
    int bits = ray_.bucketBits;
    while ((std::size_t{1} << bits) < ray_.liveNodes) ++bits;
    ray_.bucketBits = bits;
    ray_.buckets.assign(std::size_t{1} << bits, kNone);
    for (std::uint32_t n = 0; n < ray_.nodes.size(); ++n) {
        RayNode& node = ray_.nodes[n];
        if (node.slot == kNone) continue;
        std::uint32_t& head = ray_.buckets[RayBucket(node.cell)];
        node.prev = kNone;
        node.next = head;
        if (head != kNone) ray_.nodes[head].prev = n;
        head = n;
    }
}

void PhysicsWorld::ListCells(std::uint32_t slot) const {
    RaySlot& r = ray_.slots[slot];
    r.listed = true;
    const std::int64_t cells = std::int64_t{r.cellX1 - r.cellX0 + 1} * std::int64_t{r.cellZ1 - r.cellZ0 + 1};
    if (cells > kMaxCellsPerProxy) {
        r.oversizedAt = static_cast<std::int32_t>(ray_.oversized.size());
        ray_.oversized.push_back(slot);
        return;
    }
    for (std::int32_t x = r.cellX0; x <= r.cellX1; ++x) {
        for (std::int32_t z = r.cellZ0; z <= r.cellZ1; ++z) {
            std::uint32_t n = ray_.freeNode;
            if (n != kNone) {
                ray_.freeNode = ray_.nodes[n].next;
            } else {
                n = static_cast<std::uint32_t>(ray_.nodes.size());
                ray_.nodes.emplace_back();
            }
            const std::uint32_t cell = CellId(x, z);
            std::uint32_t& head = ray_.buckets[RayBucket(cell)];
            ray_.nodes[n] = RayNode{cell, slot, head, kNone, r.firstNode};
            if (head != kNone) ray_.nodes[head].prev = n;
            head = n;
            r.firstNode = n;
            ++ray_.liveNodes;
        }
    }
    if (ray_.liveNodes > 2 * ray_.buckets.size()) GrowBuckets();
}

void PhysicsWorld::UnlistCells(std::uint32_t slot) const {
    RaySlot& r = ray_.slots[slot];
    if (r.oversizedAt >= 0) {
        const std::uint32_t last = ray_.oversized.back();
        ray_.oversized[static_cast<std::size_t>(r.oversizedAt)] = last;
        ray_.slots[last].oversizedAt = r.oversizedAt;
        ray_.oversized.pop_back();
        r.oversizedAt = -1;
    }
    for (std::uint32_t n = r.firstNode; n != kNone;) {
        RayNode& node = ray_.nodes[n];
        const std::uint32_t following = node.nextOfSlot;
        if (node.prev != kNone) {
            ray_.nodes[node.prev].next = node.next;
        } else {
            ray_.buckets[RayBucket(node.cell)] = node.next;
        }
        if (node.next != kNone) ray_.nodes[node.next].prev = node.prev;
        node.slot = kNone;
        node.next = ray_.freeNode;
        ray_.freeNode = n;
        --ray_.liveNodes;
        n = following;
    }
    r.firstNode = kNone;
    r.listed = false;
}

void PhysicsWorld::CollectRayCandidates(Vec3 origin, Vec3 unit, float maxDistance) const {
    auto& candidates = ray_.candidates;
    candidates.clear();
    if (++ray_.mark == 0) {
        for (RaySlot& r : ray_.slots) r.mark = 0;
        ray_.mark = 1;
    }
    const std::uint32_t mark = ray_.mark;
    auto take = [&](std::uint32_t slot) {
        RaySlot& r = ray_.slots[slot];
        if (r.mark == mark) return;
        r.mark = mark;
        candidates.push_back(slot);
    };
    for (const std::uint32_t slot : ray_.oversized) take(slot);

    // Every cell within a hair of the segment, column by column over x: the margin covers the
    // rounding in the bounds and in the hit, so no collider the ray meets is left out. A walk
    // longer than the index is big, or a segment that is not finite, tests everything instead.
    const double ax = origin.x, az = origin.z;
    const double bx = ax + double{unit.x} * maxDistance;
    const double bz = az + double{unit.z} * maxDistance;
    bool walked = std::isfinite(ax) && std::isfinite(az) && std::isfinite(bx) && std::isfinite(bz);
    if (walked) {
        const double size = cellSize_;
        const double margin = size * 1e-3 + 1e-6 * std::max({std::abs(ax), std::abs(az), std::abs(bx), std::abs(bz)});
        const double xLo = std::min(ax, bx) - margin, xHi = std::max(ax, bx) + margin;
        const double zLo = std::min(az, bz) - margin, zHi = std::max(az, bz) + margin;
        const std::int32_t cx0 = Cell(static_cast<float>(xLo)), cx1 = Cell(static_cast<float>(xHi));
        const double dx = bx - ax;
        std::size_t budget = ray_.liveNodes + 64;
        for (std::int32_t cx = cx0; cx <= cx1 && walked; ++cx) {
            // The part of the segment over this column (the edge columns reach to infinity).
            const double u0 = cx == -kCellLimit ? xLo : std::max(xLo, cx * size - margin);
            const double u1 = cx == kCellLimit ? xHi : std::min(xHi, (cx + 1) * size + margin);
            double z0 = zLo, z1 = zHi;
            if (dx != 0.0) {
                const double t0 = std::clamp((u0 - ax) / dx, 0.0, 1.0);
                const double t1 = std::clamp((u1 - ax) / dx, 0.0, 1.0);
                const double w0 = az + t0 * (bz - az), w1 = az + t1 * (bz - az);
                z0 = std::min(w0, w1) - margin;
                z1 = std::max(w0, w1) + margin;
            }
            const std::int32_t cz0 = Cell(static_cast<float>(z0)), cz1 = Cell(static_cast<float>(z1));
            const auto span = static_cast<std::size_t>(std::int64_t{cz1} - cz0 + 1);
            if (span > budget) {
                walked = false;
                break;
            }
            budget -= span;
            for (std::int32_t cz = cz0; cz <= cz1; ++cz) {
                const std::uint32_t cell = CellId(cx, cz);
                for (std::uint32_t n = ray_.buckets[RayBucket(cell)]; n != kNone; n = ray_.nodes[n].next) {
                    if (ray_.nodes[n].cell == cell) take(ray_.nodes[n].slot);
                }
            }
        }
    }
    if (!walked) {
        candidates.clear();
        for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
            if (entries_[slot].collider) candidates.push_back(slot);
        }
    }
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, int layerMask) const {
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !(maxDistance >= 0.0f)) return false;
    const Vec3 unit = direction / length;
    RefreshRayIndex();
    CollectRayCandidates(origin, unit, maxDistance);
    bool found = false;
    std::uint32_t foundSlot = 0;
    for (const std::uint32_t slot : ray_.candidates) {
        Collider* collider = entries_[slot].collider;
        if (!collider || !InMask(layerMask, collider->gameObject().layer())) continue;
        const auto h = RayShape(ray_.slots[slot].shape, origin, unit);
        if (!h || h->distance > maxDistance) continue;
        if (found && (h->distance > hit.distance || (h->distance == hit.distance && slot > foundSlot))) continue;
        found = true;
        foundSlot = slot;
        hit = {collider, origin + unit * h->distance, h->normal, h->distance};
    }
    return found;
}

void PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& hits,
                              int layerMask) const {
    hits.clear();
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !(maxDistance >= 0.0f)) return;
    const Vec3 unit = direction / length;
    RefreshRayIndex();
    CollectRayCandidates(origin, unit, maxDistance);
    for (const std::uint32_t slot : ray_.candidates) {
        Collider* collider = entries_[slot].collider;
        if (!collider || !InMask(layerMask, collider->gameObject().layer())) continue;
        const auto h = RayShape(ray_.slots[slot].shape, origin, unit);
        if (h && h->distance <= maxDistance)
            hits.push_back({collider, origin + unit * h->distance, h->normal, h->distance});
    }
    // Nearest first, equal distances by slot; in place, since a stable sort would allocate.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->slot_ < b.collider->slot_;
    });
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, int layerMask) {
    return PhysicsWorld::Of(World::Current()).Raycast(origin, direction, maxDistance, hit, layerMask);
}

void Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& hits, int layerMask) {
    PhysicsWorld::Of(World::Current()).RaycastAll(origin, direction, maxDistance, hits, layerMask);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    PhysicsWorld::Of(World::Current()).IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    return PhysicsWorld::Of(World::Current()).GetIgnoreLayerCollision(a, b);
}

}  // namespace platform
