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
    return aLo.x <= bHi.x && bLo.x <= aHi.x && aLo.y <= bHi.y && bLo.y <= aHi.y && aLo.z <= bHi.z &&
           bLo.z <= aHi.z;
}

bool InMask(int layerMask, int layer) { return ((static_cast<std::uint32_t>(layerMask) >> (layer & 31)) & 1u) != 0; }

}  // namespace

PhysicsWorld::PhysicsWorld() { meets_.fill(~0u); }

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
}

void PhysicsWorld::Remove(Collider& collider) {
    if (collider.slot_ < 0) return;
    const auto slot = static_cast<std::uint32_t>(collider.slot_);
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

void PhysicsWorld::FindContacts() {
    contacts_.clear();
    oversized_.clear();

    // The grid's extent; proxies too big for it meet everything directly.
    std::size_t total = 0;
    std::int32_t minX = kCellLimit, minZ = kCellLimit, maxX = -kCellLimit, maxZ = -kCellLimit;
    std::array<std::uint32_t, kLayerCount + 1> layerStart{};
    for (std::uint32_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        const std::int64_t cells = std::int64_t{p.cellX1 - p.cellX0 + 1} * std::int64_t{p.cellZ1 - p.cellZ0 + 1};
        if (cells > kMaxCellsPerProxy) {
            oversized_.push_back(i);
            continue;
        }
        total += static_cast<std::size_t>(cells);
        minX = std::min(minX, p.cellX0);
        maxX = std::max(maxX, p.cellX1);
        minZ = std::min(minZ, p.cellZ0);
        maxZ = std::max(maxZ, p.cellZ1);
        ++layerStart[p.layer + 1];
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
                const auto slot = dense ? static_cast<std::uint32_t>((x - minX) * depth + (z - minZ))
                                        : BucketOf(cell, shift);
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

    for (std::size_t k = 0; k < oversized_.size(); ++k) {
        const std::uint32_t big = oversized_[k];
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
    std::sort(contacts_.begin(), contacts_.end(),
              [](const Contact& a, const Contact& b) { return a.key < b.key; });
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

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, int layerMask) const {
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !(maxDistance >= 0.0f)) return false;
    const Vec3 unit = direction / length;
    bool found = false;
    for (const Entry& e : entries_) {
        if (!e.collider || !InMask(layerMask, e.collider->gameObject().layer())) continue;
        const auto h = RayShape(e.collider->worldShape(), origin, unit);
        if (!h || h->distance > maxDistance || (found && h->distance >= hit.distance)) continue;
        found = true;
        hit = {e.collider, origin + unit * h->distance, h->normal, h->distance};
    }
    return found;
}

void PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& hits,
                              int layerMask) const {
    hits.clear();
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !(maxDistance >= 0.0f)) return;
    const Vec3 unit = direction / length;
    for (const Entry& e : entries_) {
        if (!e.collider || !InMask(layerMask, e.collider->gameObject().layer())) continue;
        const auto h = RayShape(e.collider->worldShape(), origin, unit);
        if (h && h->distance <= maxDistance) hits.push_back({e.collider, origin + unit * h->distance, h->normal, h->distance});
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, int layerMask) {
    return PhysicsWorld::Of(World::Current()).Raycast(origin, direction, maxDistance, hit, layerMask);
}

void Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& hits,
                         int layerMask) {
    PhysicsWorld::Of(World::Current()).RaycastAll(origin, direction, maxDistance, hits, layerMask);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    PhysicsWorld::Of(World::Current()).IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    return PhysicsWorld::Of(World::Current()).GetIgnoreLayerCollision(a, b);
}

}  // namespace platform
