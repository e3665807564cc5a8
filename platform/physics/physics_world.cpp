#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/physics/geometry.h"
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

// Grid coordinates are clamped to 16 bits each so a cell fits in 32: beyond ±32k cells the
// edge cells just get crowded.
constexpr std::int32_t kCellLimit = 32767;
// A collider spanning more cells than this (a ground plane) skips the grid and meets
// everything directly.
constexpr std::int64_t kMaxCellsPerProxy = 64;
constexpr int kLayerShift = 25;
constexpr std::uint32_t kProxyMask = (1u << kLayerShift) - 1;
constexpr std::uint32_t kFirstColumn = 1u << 30;
constexpr std::uint32_t kFirstRow = 1u << 31;
constexpr std::uint32_t kFirstBoth = kFirstColumn | kFirstRow;

std::uint32_t CellId(std::int32_t x, std::int32_t z) {
    return (static_cast<std::uint32_t>(x + 32768) << 16) | static_cast<std::uint32_t>(z + 32768);
}

std::uint32_t BucketOf(std::uint32_t cell, int shift) {
    return static_cast<std::uint32_t>((cell * 0x9E3779B97F4A7C15ull) >> shift);
}

bool BoundsOverlap(Vec3 aLo, Vec3 aHi, Vec3 bLo, Vec3 bHi) {
    return aLo.x <= bHi.x && bLo.x <= aHi.x && aLo.y <= bHi.y && bLo.y <= aHi.y && aLo.z <= bHi.z && bLo.z <= aHi.z;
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
    cellSize_ = std::max(size, 0.01f);
    inverseCellSize_ = 1.0f / cellSize_;
    for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
        if (entries_[slot].collider) QueueForRays(slot);  // listed under the old cells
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
        slot = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    entries_[slot] = Entry{&collider, nextSerial_++, false, Vec3(0.0f)};
    collider.slot_ = static_cast<std::int32_t>(slot);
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
        break;
    }
    QueueForRays(slot);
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
    r = RaySlot{};  // a stale queue entry finds it not queued
    entries_[slot] = Entry{};
    freeSlots_.push_back(slot);
    collider.slot_ = -1;
}

Collider* PhysicsWorld::Live(std::uint32_t slot, std::uint32_t serial) const {
    if (slot >= entries_.size()) return nullptr;
    const Entry& e = entries_[slot];
    return e.collider && e.serial == serial ? e.collider : nullptr;
}

std::int32_t PhysicsWorld::Cell(float coordinate) const {
    const float cell = std::floor(coordinate * inverseCellSize_);
    if (!(cell > -kCellLimit)) return -kCellLimit;  // also catches NaN
    if (cell > kCellLimit) return kCellLimit;
    return static_cast<std::int32_t>(cell);
}

void PhysicsWorld::Step() {
    Gather();
    FindContacts();
    Deliver();
}

void PhysicsWorld::Gather() {
    proxies_.clear();
    for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
        Entry& e = entries_[slot];
        if (!e.collider) continue;
        const Collider& c = *e.collider;
        Proxy p;
        p.shape = c.worldShape();
        p.motion = e.hasPrevious ? p.shape.centre - e.previousCentre : Vec3(0.0f);
        e.previousCentre = p.shape.centre;
        e.hasPrevious = true;
        const Vec3 reach = glm::abs(p.shape.extent) + Vec3(p.shape.radius);
        const Vec3 start = p.shape.centre - p.motion;
        p.lo = glm::min(start, p.shape.centre) - reach;
        p.hi = glm::max(start, p.shape.centre) + reach;
        p.object = &c.gameObject();
        p.slot = slot;
        p.serial = e.serial;
        p.layer = static_cast<std::uint8_t>(c.gameObject().layer() & 31);
        p.trigger = c.isTrigger;
        p.cellX0 = Cell(p.lo.x);
        p.cellX1 = Cell(p.hi.x);
        p.cellZ0 = Cell(p.lo.z);
        p.cellZ1 = Cell(p.hi.z);
        proxies_.push_back(p);
    }
}

namespace {

std::int64_t CellCount(std::int32_t x0, std::int32_t x1, std::int32_t z0, std::int32_t z1) {
    return std::int64_t{x1 - x0 + 1} * std::int64_t{z1 - z0 + 1};
}

}  // namespace

void PhysicsWorld::FindContacts() {
    contacts_.clear();
    oversized_.clear();
    queries_.clear();

    // Proxies too big for the grid meet everything directly.
    std::array<std::uint32_t, kLayerCount> perLayer{};
    for (std::uint32_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        if (CellCount(p.cellX0, p.cellX1, p.cellZ0, p.cellZ1) > kMaxCellsPerProxy) {
            oversized_.push_back(i);
            continue;
        }
        ++perLayer[p.layer];
    }
    // Only the layers that every meeting pair has a side in go into the grid (the targets:
    // enemies, obstacles, gates, track); the rest (members, bullets) look into it from their
    // cells. A pair within one layer puts that layer in; otherwise the side with fewer proxies.
    std::uint32_t indexed = 0;
    for (int a = 0; a < kLayerCount; ++a) {
        if (perLayer[a] == 0) continue;
        for (int b = a; b < kLayerCount; ++b) {
            if (perLayer[b] == 0 || ((meets_[a] >> b) & 1u) == 0) continue;
            if (((indexed >> a) & 1u) || ((indexed >> b) & 1u)) continue;
            indexed |= 1u << (perLayer[a] <= perLayer[b] ? a : b);
        }
    }

    // The grid's extent, over what is in it.
    std::size_t total = 0;
    std::int32_t minX = kCellLimit, minZ = kCellLimit, maxX = -kCellLimit, maxZ = -kCellLimit;
    std::array<std::uint32_t, kLayerCount + 1> layerStart{};
    {
        std::size_t nextOversized = 0;
        for (std::uint32_t i = 0; i < proxies_.size(); ++i) {
            if (nextOversized < oversized_.size() && oversized_[nextOversized] == i) {
                ++nextOversized;
                continue;
            }
            const Proxy& p = proxies_[i];
            if (((indexed >> p.layer) & 1u) == 0) {
                if (meets_[p.layer] & indexed) queries_.push_back(i);
                continue;
            }
            total += static_cast<std::size_t>(CellCount(p.cellX0, p.cellX1, p.cellZ0, p.cellZ1));
            minX = std::min(minX, p.cellX0);
            maxX = std::max(maxX, p.cellX1);
            minZ = std::min(minZ, p.cellZ0);
            maxZ = std::max(maxZ, p.cellZ1);
            ++layerStart[p.layer + 1];
        }
    }
    // Proxies by layer, so each cell's entries come out in runs of one layer.
    for (int l = 0; l < kLayerCount; ++l) layerStart[l + 1] += layerStart[l];
    byLayer_.resize(layerStart[kLayerCount]);
    {
        auto cursor = layerStart;
        std::size_t nextOversized = 0;
        for (std::uint32_t i = 0; i < proxies_.size(); ++i) {
            if (nextOversized < oversized_.size() && oversized_[nextOversized] == i) {
                ++nextOversized;
                continue;
            }
            if (((indexed >> proxies_[i].layer) & 1u) == 0) continue;
            byLayer_[cursor[proxies_[i].layer]++] = i;
        }
    }

    // A dense grid over the occupied area when it is compact (the usual case: everything
    // near the crowd), hashed cells otherwise; a hashed slot may hold several cells.
    const std::int64_t width = total ? std::int64_t{maxX} - minX + 1 : 0;
    const std::int64_t depth = total ? std::int64_t{maxZ} - minZ + 1 : 0;
    const bool dense = width * depth <= std::max<std::int64_t>(2 * static_cast<std::int64_t>(total), 1024);
    int bits = 4;
    while (!dense && (std::size_t{1} << bits) < total) ++bits;
    const int shift = 64 - bits;
    const std::size_t slots = dense ? static_cast<std::size_t>(width * depth) : std::size_t{1} << bits;
    slotStart_.assign(slots + 1, 0);
    cellEntries_.resize(total);
    cellSlots_.resize(total);

    std::size_t k = 0;
    for (const std::uint32_t i : byLayer_) {
        const Proxy& p = proxies_[i];
        const std::uint32_t base = i | (std::uint32_t{p.layer} << kLayerShift);
        for (std::int32_t x = p.cellX0; x <= p.cellX1; ++x) {
            for (std::int32_t z = p.cellZ0; z <= p.cellZ1; ++z) {
                const std::uint32_t cell = CellId(x, z);
                const auto slot =
                    dense ? static_cast<std::uint32_t>((x - minX) * depth + (z - minZ)) : BucketOf(cell, shift);
                std::uint32_t packed = base;
                if (x == p.cellX0) packed |= kFirstColumn;
                if (z == p.cellZ0) packed |= kFirstRow;
                cellEntries_[k] = {cell, packed};
                cellSlots_[k++] = slot;
                ++slotStart_[slot];
            }
        }
    }
    // Counting sort by slot: linear, and stable, so each slot keeps the layer runs.
    std::uint32_t run = 0;
    for (std::size_t b = 0; b <= slots; ++b) {
        const std::uint32_t count = slotStart_[b];
        slotStart_[b] = run;
        run += count;
    }
    sortedEntries_.resize(total);
    for (std::size_t e = 0; e < total; ++e) sortedEntries_[slotStart_[cellSlots_[e]]++] = cellEntries_[e];
    // Now slotStart_[b] is where slot b ends.
    std::uint32_t begin = 0;
    for (std::size_t b = 0; b < slots; ++b) {
        const std::uint32_t end = slotStart_[b];
        if (end - begin >= 2) TestSlot(begin, end);
        begin = end;
    }
    if (total > 0) {
        for (const std::uint32_t i : queries_) Query(i, dense, minX, maxX, minZ, maxZ, depth, shift);
    }

    for (std::size_t o = 0; o < oversized_.size(); ++o) {
        const std::uint32_t big = oversized_[o];
        std::size_t nextBig = 0;
        for (std::uint32_t j = 0; j < proxies_.size(); ++j) {
            // Each oversized pair once: from the one listed first.
            if (nextBig < oversized_.size() && oversized_[nextBig] == j) {
                ++nextBig;
                if (j <= big) continue;
            }
            if (j == big || ((meets_[proxies_[big].layer] >> proxies_[j].layer) & 1u) == 0) continue;
            Consider(big, j);
        }
    }
}

void PhysicsWorld::TestSlot(std::size_t begin, std::size_t end) {
    // Runs of one layer each, at most one per layer.
    std::array<std::size_t, kLayerCount + 1> runStart{};
    std::array<std::uint32_t, kLayerCount> runLayer{};
    std::size_t runs = 0;
    for (std::size_t k = begin; k < end; ++k) {
        const std::uint32_t layer = (sortedEntries_[k].packed >> kLayerShift) & 31u;
        if (runs == 0 || runLayer[runs - 1] != layer) {
            runStart[runs] = k;
            runLayer[runs] = layer;
            ++runs;
        }
    }
    runStart[runs] = end;
    for (std::size_t a = 0; a < runs; ++a) {
        for (std::size_t b = a; b < runs; ++b) {
            if (((meets_[runLayer[a]] >> runLayer[b]) & 1u) == 0) continue;
            for (std::size_t p = runStart[a]; p < runStart[a + 1]; ++p) {
                const CellEntry ep = sortedEntries_[p];
                for (std::size_t q = a == b ? p + 1 : runStart[b]; q < runStart[b + 1]; ++q) {
                    const CellEntry eq = sortedEntries_[q];
                    if (ep.cell != eq.cell) continue;
                    // A pair sharing several cells is tested in the first it shares: the one
                    // where either starts its column and either starts its row.
                    if (((ep.packed | eq.packed) & kFirstBoth) != kFirstBoth) continue;
                    Consider(ep.packed & kProxyMask, eq.packed & kProxyMask);
                }
            }
        }
    }
}

void PhysicsWorld::Query(std::uint32_t i, bool dense, std::int32_t minX, std::int32_t maxX, std::int32_t minZ,
                         std::int32_t maxZ, std::int64_t depth, int shift) {
    const Proxy& p = proxies_[i];
    const std::uint32_t meets = meets_[p.layer];
    const std::int32_t x0 = dense ? std::max(p.cellX0, minX) : p.cellX0;
    const std::int32_t x1 = dense ? std::min(p.cellX1, maxX) : p.cellX1;
    const std::int32_t z0 = dense ? std::max(p.cellZ0, minZ) : p.cellZ0;
    const std::int32_t z1 = dense ? std::min(p.cellZ1, maxZ) : p.cellZ1;
    for (std::int32_t x = x0; x <= x1; ++x) {
        for (std::int32_t z = z0; z <= z1; ++z) {
            const std::uint32_t cell = CellId(x, z);
            const auto slot =
                dense ? static_cast<std::uint32_t>((x - minX) * depth + (z - minZ)) : BucketOf(cell, shift);
            std::uint32_t own = 0;
            if (x == p.cellX0) own |= kFirstColumn;
            if (z == p.cellZ0) own |= kFirstRow;
            const std::uint32_t end = slotStart_[slot];
            for (std::uint32_t k = slot == 0 ? 0 : slotStart_[slot - 1]; k < end; ++k) {
                const CellEntry e = sortedEntries_[k];
                if (e.cell != cell || ((meets >> ((e.packed >> kLayerShift) & 31u)) & 1u) == 0) continue;
                // As in TestSlot: the pair is tested in the first cell it shares.
                if (((own | e.packed) & kFirstBoth) != kFirstBoth) continue;
                Consider(i, e.packed & kProxyMask);
            }
        }
    }
}

void PhysicsWorld::Consider(std::uint32_t i, std::uint32_t j) {
    const Proxy& p = proxies_[i];
    const Proxy& q = proxies_[j];
    if (!p.trigger && !q.trigger) return;
    if (p.object == q.object) return;
    if (!BoundsOverlap(p.lo, p.hi, q.lo, q.hi)) return;
    if (!ShapesMet(p.shape, p.motion, q.shape, q.motion)) return;
    // Where the shapes ended up decides whether the next step's meeting is new.
    const bool moved = p.motion != Vec3(0.0f) || q.motion != Vec3(0.0f);
    const bool atEnd = !moved || ShapesMet(p.shape, Vec3(0.0f), q.shape, Vec3(0.0f));
    const bool pFirst = p.serial < q.serial;
    const Proxy& first = pFirst ? p : q;
    const Proxy& second = pFirst ? q : p;
    contacts_.push_back({(std::uint64_t{first.serial} << 32) | second.serial, first.slot, second.slot, atEnd});
}

void PhysicsWorld::Deliver() {
    std::sort(contacts_.begin(), contacts_.end(), [](const Contact& a, const Contact& b) { return a.key < b.key; });
    current_.clear();
    for (const Contact& c : contacts_) {
        if (c.overlapsAtEnd) current_.push_back(c.key);
    }

    std::size_t seen = 0;
    for (const Contact& c : contacts_) {
        while (seen < previous_.size() && previous_[seen] < c.key) ++seen;
        if (seen < previous_.size() && previous_[seen] == c.key) continue;  // was overlapping already
        Collider* a = Live(c.slotA, static_cast<std::uint32_t>(c.key >> 32));
        Collider* b = Live(c.slotB, static_cast<std::uint32_t>(c.key));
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
    Collider* still = &other;
    for (std::size_t i = 0;; ++i) {
        if (collidersDestroyed_ != mark) {
            const Collider* me = selfRef.get();
            still = otherRef.get();
            if (!me || !still) return;
            object = &me->gameObject();
        }
        if (i >= object->components().size()) return;
        object->components()[i]->OnTriggerEnter(*still);
    }
}

void PhysicsWorld::OnTransformChanged(std::uint32_t tag) {
    if (tag >= ray_.slots.size()) return;
    QueueForRays(tag);
    for (std::uint32_t s = ray_.slots[tag].nextOnObject; s != kNone; s = ray_.slots[s].nextOnObject) QueueForRays(s);
    for (std::uint32_t s = ray_.slots[tag].prevOnObject; s != kNone; s = ray_.slots[s].prevOnObject) QueueForRays(s);
}

void PhysicsWorld::QueueForRays(std::uint32_t slot) const {
    RaySlot& r = ray_.slots[slot];
    if (r.queued) return;
    r.queued = true;
    ray_.queue.push_back(slot);
    // Colliders switched on and off with no ray in between leave stale entries: drop them.
    if (ray_.queue.size() > 2 * entries_.size() + 64) {
        ray_.queue.clear();
        for (std::uint32_t s = 0; s < entries_.size(); ++s) {
            if (entries_[s].collider && ray_.slots[s].queued) ray_.queue.push_back(s);
        }
    }
}

void PhysicsWorld::RefreshRayIndex() const {
    for (const std::uint32_t slot : ray_.queue) {
        const Entry& e = entries_[slot];
        RaySlot& r = ray_.slots[slot];
        if (!e.collider || !r.queued) continue;
        r.queued = false;
        r.shape = e.collider->worldShape();
        Transform& t = e.collider->transform();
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
        t.Watch(slot);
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
