#include "platform/nav/nav_system.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/nav/nav_agent.h"
#include "platform/scene/world.h"

namespace platform {

namespace {

constexpr float kReach = 1.4f;             // neighbours closer than this many summed radii steer apart
constexpr float kSeparationWeight = 1.0f;  // share of top speed spent steering apart at full overlap
constexpr float kFacingThreshold = 0.1f;   // share of top speed below which an agent keeps its facing
constexpr float kRadToDeg = 57.29577951308232f;
constexpr std::int32_t kCellLimit = 32767;

struct Installed {
    const World* world;
    std::weak_ptr<NavSystem> nav;
};

// The hook owns each system, so it goes when its World does; this only finds it.
std::vector<Installed>& Installations() {
    static std::vector<Installed> installed;
    return installed;
}

std::int32_t CellOf(float coordinate, float cellSize) {
    const float cell = std::floor(coordinate / cellSize);
    if (!(cell > -kCellLimit)) return -kCellLimit;
    if (cell > kCellLimit) return kCellLimit;
    return static_cast<std::int32_t>(cell);
}

std::uint32_t CellId(std::int32_t x, std::int32_t z) {
    return (static_cast<std::uint32_t>(x + 32768) << 16) | static_cast<std::uint32_t>(z + 32768);
}

std::uint32_t BucketOf(std::uint32_t cell, int shift) {
    return static_cast<std::uint32_t>((cell * 0x9E3779B97F4A7C15ull) >> shift);
}

Vec2 ClampLength(Vec2 v, float most) {
    const float lengthSq = glm::dot(v, v);
    if (lengthSq <= most * most) return v;
    return v * (most / std::sqrt(lengthSq));
}

// Two agents on the very same spot still need a way apart; any fixed one per pair will do.
Vec2 Apart(Vec2 d, float distance, std::uint32_t a, std::uint32_t b) {
    if (distance > 1e-5f) return d / distance;
    const float angle = static_cast<float>(a + b) * 2.39996323f;
    return {std::cos(angle), std::sin(angle)};
}

}  // namespace

NavSystem* NavSystem::Find(const World& world) {
    for (const Installed& i : Installations()) {
        if (i.world != &world) continue;
        if (auto nav = i.nav.lock()) return nav.get();
    }
    return nullptr;
}

NavSystem& NavSystem::Of(World& world) { return InstallNavigation(world); }

NavSystem& InstallNavigation(World& world) {
    if (NavSystem* existing = NavSystem::Find(world)) return *existing;
    auto nav = std::make_shared<NavSystem>();
    world.AddFrameEndHook([nav, &world] { nav->Step(static_cast<float>(world.time().deltaTime)); });
    auto& installed = Installations();
    std::erase_if(installed, [&](const Installed& i) { return i.world == &world || i.nav.expired(); });
    installed.push_back({&world, nav});
    return *nav;
}

void NavSystem::Add(NavAgent& agent) {
    if (agent.slot_ >= 0) return;
    agent.system_ = this;
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(agents_.size());
        agents_.push_back(nullptr);
    }
    agents_[slot] = &agent;
    agent.slot_ = static_cast<std::int32_t>(slot);
}

void NavSystem::Remove(NavAgent& agent) {
    if (agent.slot_ < 0) return;
    agents_[static_cast<std::size_t>(agent.slot_)] = nullptr;
    freeSlots_.push_back(static_cast<std::uint32_t>(agent.slot_));
    agent.slot_ = -1;
}

void NavSystem::Reserve(std::size_t agents) {
    agents_.reserve(agents);
    freeSlots_.reserve(agents);
    moving_.reserve(agents);
    cellOf_.reserve(agents);
    bucketOf_.reserve(agents);
    bucketStart_.reserve(4 * agents + 1);  // a power of two of at least twice the agents
    binned_.reserve(agents);
    pairs_.reserve(16 * agents);
    push_.reserve(agents);
    cellX_.reserve(agents);
    cellZ_.reserve(agents);
}

void NavSystem::FindNeighbours() {
    const std::size_t n = moving_.size();
    cellX_.resize(n);
    cellZ_.resize(n);
    std::int32_t minX = kCellLimit, maxX = -kCellLimit, minZ = kCellLimit, maxZ = -kCellLimit;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = moving_[i].position;
        cellX_[i] = CellOf(p.x, cellSize_);
        cellZ_[i] = CellOf(p.y, cellSize_);
        minX = std::min(minX, cellX_[i]);
        maxX = std::max(maxX, cellX_[i]);
        minZ = std::min(minZ, cellZ_[i]);
        maxZ = std::max(maxZ, cellZ_[i]);
    }
    // A crowd's few hundred cells are a dense grid; agents scattered far apart, or at the
    // clamped edge of the cell range (where a neighbour cell can clamp onto another one), take
    // the hashed buckets instead. Both give the same pairs in the same order.
    const auto width = static_cast<std::size_t>(maxX - minX) + 1;
    const auto height = static_cast<std::size_t>(maxZ - minZ) + 1;
    const bool clamped = minX <= -kCellLimit || maxX >= kCellLimit || minZ <= -kCellLimit || maxZ >= kCellLimit;
    if (!clamped && width * height <= std::max<std::size_t>(4 * n, 1024)) {
        FindNeighboursInGrid(minX, minZ, width, height);
    } else {
        FindNeighboursInBuckets();
    }
}

void NavSystem::FindNeighboursInGrid(std::int32_t minX, std::int32_t minZ, std::size_t width, std::size_t height) {
    // Cells column by column (x), z within a column: the three cells of one neighbour column
    // lie side by side, and so do their agents, in agent order within each cell.
    const std::size_t n = moving_.size();
    const std::size_t cells = width * height;
    cellOf_.resize(n);
    // The crowd's box changes size as it moves: room to spare, or a box a cell wider than any
    // before would allocate again.
    if (bucketStart_.capacity() < cells + 1) bucketStart_.reserve(std::max(2 * bucketStart_.capacity(), cells + 1));
    for (std::size_t i = 0; i < n; ++i) {
        cellOf_[i] = static_cast<std::uint32_t>(static_cast<std::size_t>(cellX_[i] - minX) * height +
                                                static_cast<std::size_t>(cellZ_[i] - minZ));
    }
    BinBySlot(cellOf_, cells);

    // By first agent, then neighbour cell (x, then z), then second agent, as the buckets give.
    // Every candidate is written and only a pair counted: a packed crowd has several times
    // more candidates than pairs, and which ones pair is too irregular for branches.
    std::size_t count = 0;
    const Binned* const all = binned_.data();
    const auto lastColumn = static_cast<std::int32_t>(width) - 1;
    const auto lastRow = static_cast<std::int32_t>(height) - 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Vec2 position = moving_[i].position;
        const float radius = moving_[i].radius;
        const std::int32_t cx = cellX_[i] - minX;
        const std::int32_t cz = cellZ_[i] - minZ;
        const auto z0 = static_cast<std::size_t>(std::max(cz - 1, 0));
        const auto z1 = static_cast<std::size_t>(std::min(cz + 1, lastRow));
        const std::int32_t x0 = std::max(cx - 1, 0);
        const std::int32_t x1 = std::min(cx + 1, lastColumn);
        std::size_t candidates = 0;
        for (std::int32_t x = x0; x <= x1; ++x) {
            const std::size_t column = static_cast<std::size_t>(x) * height;
            candidates += bucketStart_[column + z1 + 1] - bucketStart_[column + z0];
        }
        if (pairs_.size() < count + candidates) {
            // What the last frame cut off is still there to take back; past it, room doubles.
            if (pairs_.capacity() < count + candidates)
                pairs_.reserve(std::max(2 * pairs_.capacity(), count + candidates));
            pairs_.resize(pairs_.capacity());
        }
        Pair* const out = pairs_.data();
        for (std::int32_t x = x0; x <= x1; ++x) {
            const std::size_t column = static_cast<std::size_t>(x) * height;
            const Binned* at = all + bucketStart_[column + z0];
            const Binned* const last = all + bucketStart_[column + z1 + 1];
            for (; at < last; ++at) {
                const float reach = (radius + at->radius) * kReach;
                const Vec2 d = position - at->position;
                out[count] = {i, at->index};
                count += static_cast<std::size_t>((at->index > i) & (glm::dot(d, d) < reach * reach));
            }
        }
    }
    pairs_.resize(count);
}

void NavSystem::BinBySlot(const std::vector<std::uint32_t>& slotOf, std::size_t slots) {
    // A counting sort: agents by slot, in agent order within each slot; bucketStart_[s] is where
    // slot s begins and bucketStart_[slots] the end.
    const std::size_t n = moving_.size();
    bucketStart_.assign(slots + 1, 0);
    for (std::size_t i = 0; i < n; ++i) ++bucketStart_[slotOf[i]];
    std::uint32_t run = 0;
    for (std::size_t s = 0; s <= slots; ++s) {
        const std::uint32_t count = bucketStart_[s];
        bucketStart_[s] = run;
        run += count;
    }
    binned_.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        binned_[bucketStart_[slotOf[i]]++] = {moving_[i].position, moving_[i].radius, cellOf_[i], i};
    }
    // Now bucketStart_[s] is where slot s ends; shift back so it is where it begins.
    for (std::size_t s = slots; s > 0; --s) bucketStart_[s] = bucketStart_[s - 1];
    bucketStart_[0] = 0;
}

void NavSystem::FindNeighboursInBuckets() {
    const std::size_t n = moving_.size();
    int bits = 4;
    while ((std::size_t{1} << bits) < 2 * n) ++bits;
    const int shift = 64 - bits;
    const std::size_t buckets = std::size_t{1} << bits;
    cellOf_.resize(n);
    bucketOf_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        cellOf_[i] = CellId(cellX_[i], cellZ_[i]);
        bucketOf_[i] = BucketOf(cellOf_[i], shift);
    }
    BinBySlot(bucketOf_, buckets);

    // Pairs come out by first agent, then neighbour cell, then second agent: the order the
    // pushes are summed in, so it must not change.
    pairs_.clear();
    const Binned* const all = binned_.data();
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t own = cellOf_[i];
        const Vec2 position = moving_[i].position;
        const float radius = moving_[i].radius;
        const auto cx = static_cast<std::int32_t>(own >> 16) - 32768;
        const auto cz = static_cast<std::int32_t>(own & 0xFFFF) - 32768;
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            for (std::int32_t dz = -1; dz <= 1; ++dz) {
                const std::uint32_t cell =
                    CellId(std::clamp(cx + dx, -kCellLimit, kCellLimit), std::clamp(cz + dz, -kCellLimit, kCellLimit));
                if ((dx != 0 || dz != 0) && cell == own) continue;  // clamped onto itself
                const std::uint32_t b = BucketOf(cell, shift);
                const Binned* last = all + bucketStart_[b + 1];
                // A bucket holds its agents in order: only those after i pair with it from here.
                const Binned* at = std::upper_bound(all + bucketStart_[b], last, i,
                                                    [](std::uint32_t v, const Binned& e) { return v < e.index; });
                for (; at < last; ++at) {
                    if (at->cell != cell) continue;
                    const float reach = (radius + at->radius) * kReach;
                    const Vec2 d = position - at->position;
                    if (glm::dot(d, d) < reach * reach) pairs_.push_back({i, at->index});
                }
            }
        }
    }
}

void NavSystem::Step(float dt) {
    if (!(dt > 0.0f)) return;
    moving_.clear();
    float largest = 0.0f;
    for (NavAgent* agent : agents_) {
        if (!agent) continue;
        const Vec3 p = agent->transform().position();
        const float r = std::max(agent->radius, 0.01f);
        largest = std::max(largest, r);
        moving_.push_back({agent, {p.x, p.z}, {p.x, p.z}, Vec2(0.0f), r});
    }
    if (moving_.empty()) return;
    // Any pair within reach lies in neighbouring cells.
    cellSize_ = 2.0f * largest * kReach;
    FindNeighbours();

    push_.assign(moving_.size(), Vec2(0.0f));
    for (const Pair& pair : pairs_) {
        const Moving& a = moving_[pair.a];
        const Moving& b = moving_[pair.b];
        const Vec2 d = a.position - b.position;
        const float distance = std::sqrt(glm::dot(d, d));
        const float reach = (a.radius + b.radius) * kReach;
        const Vec2 away = Apart(d, distance, pair.a, pair.b) * (1.0f - distance / reach);
        push_[pair.a] += away;
        push_[pair.b] -= away;
    }

    for (std::size_t i = 0; i < moving_.size(); ++i) {
        Moving& m = moving_[i];
        const NavAgent& agent = *m.agent;
        const float top = std::max(agent.speed, 0.0f);
        const float accel = std::max(agent.acceleration, 0.0f);
        Vec2 desired(0.0f);
        Vec2 heading(0.0f);
        float left = 0.0f;
        const bool going = agent.hasDestination_ && !agent.isStopped;
        if (going) {
            const Vec2 to = Vec2(agent.destination_.x, agent.destination_.z) - m.position;
            const float distance = std::sqrt(glm::dot(to, to));
            left = std::max(0.0f, distance - agent.stoppingDistance);
            if (distance > 1e-6f) heading = to / distance;
            // The fastest speed from which it can still brake to a stop in what is left.
            desired = heading * std::min(top, std::sqrt(2.0f * accel * left));
        }
        desired = ClampLength(desired + push_[i] * top * kSeparationWeight, top);
        const Vec2 v = Vec2(agent.velocity_.x, agent.velocity_.z);
        Vec2 steered = v + ClampLength(desired - v, accel * dt);
        // Braking is stepwise: never carry past the stopping point within one frame.
        const float along = glm::dot(steered, heading);
        if (going && along * dt > left) steered -= heading * (along - left / dt);
        m.velocity = steered;
        m.next = m.position + steered * dt;
    }

    // One relaxation pass: overlapping pairs move apart, half the overlap each.
    for (const Pair& pair : pairs_) {
        Moving& a = moving_[pair.a];
        Moving& b = moving_[pair.b];
        const Vec2 d = a.next - b.next;
        const float distance = std::sqrt(glm::dot(d, d));
        const float least = a.radius + b.radius;
        if (distance >= least) continue;
        const Vec2 fix = Apart(d, distance, pair.a, pair.b) * (0.5f * (least - distance));
        a.next += fix;
        b.next -= fix;
    }

    for (const Moving& m : moving_) {
        NavAgent& agent = *m.agent;
        // Velocity is the steered one, less what neighbours blocked; being shoved is not
        // walking, so a push adds nothing.
        Vec2 moved(0.0f);
        const float pace = std::sqrt(glm::dot(m.velocity, m.velocity));
        if (pace > 1e-6f) {
            const Vec2 heading = m.velocity / pace;
            const float blocked = glm::dot(m.next - (m.position + m.velocity * dt), heading) / dt;
            moved = heading * std::clamp(pace + blocked, 0.0f, pace);
        }
        agent.velocity_ = {moved.x, 0.0f, moved.y};
        Transform& t = agent.transform();
        const Vec3 p = t.position();
        t.SetPosition({m.next.x, p.y, m.next.y});
        const float speedSq = glm::dot(moved, moved);
        const float threshold = kFacingThreshold * agent.speed;
        if (!agent.updateRotation || speedSq <= threshold * threshold) continue;
        const Vec3 euler = t.eulerAngles();
        const float want = std::atan2(moved.x, moved.y) * kRadToDeg;
        const float turn = std::remainder(want - euler.y, 360.0f);
        const float most = std::max(agent.angularSpeed, 0.0f) * dt;
        t.SetEulerAngles({euler.x, euler.y + std::clamp(turn, -most, most), euler.z});
    }
}

}  // namespace platform
