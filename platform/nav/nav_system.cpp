#include "platform/nav/nav_system.h"

#include <algorithm>
#include <cmath>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Three more of each, so that four candidates can be read from the last one on.
void NavSystem::Binned::resize(std::size_t n) {
    ForEachArray([n](auto& a) { a.resize(n + 3); });
}

void NavSystem::Binned::reserve(std::size_t n) {
    ForEachArray([n](auto& a) { a.reserve(n + 3); });
}

void NavSystem::Reserve(std::size_t agents) {
    agents_.reserve(agents);
    freeSlots_.reserve(agents);
    moving_.reserve(agents);
    position_.reserve(agents);
    next_.reserve(agents);
    radius_.reserve(agents);
    cellOf_.reserve(agents);
    bucketOf_.reserve(agents);
    bucketStart_.reserve(4 * agents + 1);  // a power of two of at least twice the agents
    binned_.reserve(agents);
    pairs_.reserve(16 * agents);
    found_.reserve(16 * agents);
    firstPair_.reserve(agents + 1);
    push_.reserve(agents);
    relaxation_.Reserve(agents, 16 * agents);
    cellX_.reserve(agents);
    cellZ_.reserve(agents);
}

void NavSystem::FindNeighbours() {
    const std::size_t n = moving_.size();
    cellX_.resize(n);
    cellZ_.resize(n);
    std::int32_t minX = kCellLimit, maxX = -kCellLimit, minZ = kCellLimit, maxZ = -kCellLimit;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = position_[i];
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

    // Each pair is tested once, from whichever of the two comes first in bucket order: the rest
    // of its own cell and the cell above it in the column, then the three cells of the next
    // column, two runs of neighbours that all come later. The pairs must go out by first agent,
    // then neighbour cell (x, then z), then second agent, as the buckets give them; for one
    // first agent that is the bucket order of the second, and it is the order they are found
    // in here, so sorting them by first agent, stably, is all that is left to do.
    std::size_t count = 0;
    const std::size_t lastRow = height - 1;
    for (std::size_t x = 0; x < width; ++x) {
        const std::size_t column = x * height;
        const std::size_t next = column + height;
        const bool more = x + 1 < width;
        for (std::size_t z = 0; z < height; ++z) {
            const std::size_t begin = bucketStart_[column + z];
            const std::size_t end = bucketStart_[column + z + 1];
            if (begin == end) continue;
            const std::size_t up = bucketStart_[column + std::min(z + 1, lastRow) + 1];
            const std::size_t nextBegin = more ? bucketStart_[next + (z == 0 ? 0 : z - 1)] : 0;
            const std::size_t nextEnd = more ? bucketStart_[next + std::min(z + 1, lastRow) + 1] : 0;
            for (std::size_t p = begin; p < end; ++p) {
                // Three more for each run: four candidates are written at a time, from the last one on.
                const std::size_t room = count + (up - p - 1) + (nextEnd - nextBegin) + 6;
                if (found_.size() < room) {
                    // What the last frame cut off is still there to take back; past it, room doubles,
                    // from enough for a packed crowd.
                    if (found_.capacity() < room) found_.reserve(std::max({2 * found_.capacity(), room, 8 * n}));
                    found_.resize(found_.capacity());
                }
                const auto at = static_cast<std::uint32_t>(p);
                count = Candidates(at, p + 1, up, count);
                count = Candidates(at, nextBegin, nextEnd, count);
            }
        }
    }

    // Found as bucket positions; out as agents, the lower one first, sorted by it.
    const std::uint32_t* const index = binned_.index.data();
    // Resized, not assigned: a crowd that grows by one now and then grows this by doubling.
    firstPair_.resize(n + 1);
    std::fill(firstPair_.begin(), firstPair_.end(), 0u);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t i = index[found_[k].a];
        const std::uint32_t j = index[found_[k].b];
        found_[k] = {std::min(i, j), std::max(i, j)};
        ++firstPair_[found_[k].a + 1];
    }
    for (std::size_t i = 0; i < n; ++i) firstPair_[i + 1] += firstPair_[i];
    if (pairs_.capacity() < found_.capacity()) pairs_.reserve(found_.capacity());
    pairs_.resize(count);
    for (std::size_t k = 0; k < count; ++k) pairs_[firstPair_[found_[k].a]++] = found_[k];
}

std::size_t NavSystem::Candidates(std::uint32_t p, std::size_t begin, std::size_t end, std::size_t count) {
    // Every candidate is written and only a pair counted: a packed crowd has several times more
    // candidates than pairs, and which ones pair is too irregular for branches. Four at a time
    // where the processor can: the same operations on each, so the same pairs. The test is the
    // same both ways round: the sum of the radii and the squares of the differences do not
    // depend on which of the two comes first.
    const float* const bx = binned_.x.data();
    const float* const bz = binned_.z.data();
    const float* const br = binned_.radius.data();
    const Vec2 position(bx[p], bz[p]);
    const float radius = br[p];
    Pair* const out = found_.data();
    std::size_t k = begin;
#if defined(__SSE2__)
    const __m128 px = _mm_set1_ps(position.x);
    const __m128 pz = _mm_set1_ps(position.y);
    const __m128 pr = _mm_set1_ps(radius);
    const __m128 kr = _mm_set1_ps(kReach);
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    for (; k < end; k += 4) {
        const __m128 reach = _mm_mul_ps(_mm_add_ps(pr, _mm_loadu_ps(br + k)), kr);
        const __m128 dx = _mm_sub_ps(px, _mm_loadu_ps(bx + k));
        const __m128 dz = _mm_sub_ps(pz, _mm_loadu_ps(bz + k));
        const __m128 dd = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz));
        const __m128 near = _mm_cmplt_ps(dd, _mm_mul_ps(reach, reach));
        // The last four may run past the end: those lanes are left out.
        const __m128i inside = _mm_cmplt_epi32(lanes, _mm_set1_epi32(static_cast<int>(end - k)));
        const auto mask = static_cast<unsigned>(_mm_movemask_ps(_mm_and_ps(near, _mm_castsi128_ps(inside))));
        for (unsigned lane = 0; lane < 4; ++lane) {
            out[count] = {p, static_cast<std::uint32_t>(k + lane)};
            count += (mask >> lane) & 1u;
        }
    }
#else
    for (; k < end; ++k) {
        const float reach = (radius + br[k]) * kReach;
        const Vec2 d = position - Vec2(bx[k], bz[k]);
        out[count] = {p, static_cast<std::uint32_t>(k)};
        count += static_cast<std::size_t>(glm::dot(d, d) < reach * reach);
    }
#endif
    return count;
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
        const std::uint32_t at = bucketStart_[slotOf[i]]++;
        binned_.x[at] = position_[i].x;
        binned_.z[at] = position_[i].y;
        binned_.radius[at] = radius_[i];
        binned_.cell[at] = cellOf_[i];
        binned_.index[at] = i;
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
    const std::uint32_t* const index = binned_.index.data();
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t own = cellOf_[i];
        const Vec2 position = position_[i];
        const float radius = radius_[i];
        const auto cx = static_cast<std::int32_t>(own >> 16) - 32768;
        const auto cz = static_cast<std::int32_t>(own & 0xFFFF) - 32768;
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            for (std::int32_t dz = -1; dz <= 1; ++dz) {
                const std::uint32_t cell =
                    CellId(std::clamp(cx + dx, -kCellLimit, kCellLimit), std::clamp(cz + dz, -kCellLimit, kCellLimit));
                if ((dx != 0 || dz != 0) && cell == own) continue;  // clamped onto itself
                const std::uint32_t b = BucketOf(cell, shift);
                const std::uint32_t* const last = index + bucketStart_[b + 1];
                // A bucket holds its agents in order: only those after i pair with it from here.
                for (const std::uint32_t* at = std::upper_bound(index + bucketStart_[b], last, i); at < last; ++at) {
                    const auto k = static_cast<std::size_t>(at - index);
                    if (binned_.cell[k] != cell) continue;
                    const float reach = (radius + binned_.radius[k]) * kReach;
                    const Vec2 d = position - Vec2(binned_.x[k], binned_.z[k]);
                    if (glm::dot(d, d) < reach * reach) pairs_.push_back({i, *at});
                }
            }
        }
    }
}

void NavSystem::Push() {
    // Each pair's push depends on nothing but the pair, so four are worked out at once where the
    // processor can (the same operations, so the same bits); they are summed in pair order.
    const std::size_t n = pairs_.size();
    push_.assign(moving_.size(), Vec2(0.0f));
    const Vec2* const position = position_.data();
    const float* const radius = radius_.data();
    auto add = [this](const Pair& pair, Vec2 away) {
        push_[pair.a] += away;
        push_[pair.b] -= away;
    };
    std::size_t k = 0;
#if defined(__SSE2__)
    const Pair* const pairs = pairs_.data();
    const __m128 kr = _mm_set1_ps(kReach);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 tiny = _mm_set1_ps(1e-5f);
    for (; k + 4 <= n; k += 4) {
        const Pair p0 = pairs[k], p1 = pairs[k + 1], p2 = pairs[k + 2], p3 = pairs[k + 3];
        const Vec2 a0 = position[p0.a], a1 = position[p1.a], a2 = position[p2.a], a3 = position[p3.a];
        const Vec2 b0 = position[p0.b], b1 = position[p1.b], b2 = position[p2.b], b3 = position[p3.b];
        const __m128 dx = _mm_sub_ps(_mm_setr_ps(a0.x, a1.x, a2.x, a3.x), _mm_setr_ps(b0.x, b1.x, b2.x, b3.x));
        const __m128 dz = _mm_sub_ps(_mm_setr_ps(a0.y, a1.y, a2.y, a3.y), _mm_setr_ps(b0.y, b1.y, b2.y, b3.y));
        const __m128 reach = _mm_mul_ps(_mm_add_ps(_mm_setr_ps(radius[p0.a], radius[p1.a], radius[p2.a], radius[p3.a]),
                                                   _mm_setr_ps(radius[p0.b], radius[p1.b], radius[p2.b], radius[p3.b])),
                                        kr);
        const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz)));
        const __m128 share = _mm_sub_ps(one, _mm_div_ps(distance, reach));
        alignas(16) float ax[4], az[4];
        _mm_store_ps(ax, _mm_mul_ps(_mm_div_ps(dx, distance), share));
        _mm_store_ps(az, _mm_mul_ps(_mm_div_ps(dz, distance), share));
        if (_mm_movemask_ps(_mm_cmpgt_ps(distance, tiny)) == 0xF) {
            for (std::size_t l = 0; l < 4; ++l) add(pairs[k + l], {ax[l], az[l]});
            continue;
        }
        // Agents on the same spot take the fixed way apart.
        alignas(16) float dist[4], share4[4];
        _mm_store_ps(dist, distance);
        _mm_store_ps(share4, share);
        for (std::size_t l = 0; l < 4; ++l) {
            const Pair& pair = pairs[k + l];
            const Vec2 d = position[pair.a] - position[pair.b];
            add(pair, NavApart(d, dist[l], pair.a, pair.b) * share4[l]);
        }
    }
#endif
    for (; k < n; ++k) {
        const Pair& pair = pairs_[k];
        const Vec2 d = position[pair.a] - position[pair.b];
        const float distance = std::sqrt(glm::dot(d, d));
        const float reach = (radius[pair.a] + radius[pair.b]) * kReach;
        add(pair, NavApart(d, distance, pair.a, pair.b) * (1.0f - distance / reach));
    }
}

void NavSystem::Step(float dt) {
    if (!(dt > 0.0f)) return;
    moving_.clear();
    position_.clear();
    radius_.clear();
    float largest = 0.0f;
    // Agents and their transforms lie scattered over the heap: each walk over them asks for
    // the ones a few places ahead, so it does not wait on each in turn.
    constexpr std::size_t kAhead = 8;
    const std::size_t slots = agents_.size();
    for (std::size_t s = 0; s < slots; ++s) {
        if (s + 2 * kAhead < slots && agents_[s + 2 * kAhead]) __builtin_prefetch(agents_[s + 2 * kAhead]);
        if (s + kAhead < slots && agents_[s + kAhead]) __builtin_prefetch(&agents_[s + kAhead]->transform());
        NavAgent* agent = agents_[s];
        if (!agent) continue;
        const Vec3 p = agent->transform().position();
        const float r = std::max(agent->radius, 0.01f);
        largest = std::max(largest, r);
        moving_.push_back({agent, Vec2(0.0f)});
        position_.emplace_back(p.x, p.z);
        radius_.push_back(r);
    }
    if (moving_.empty()) return;
    // Any pair within reach lies in neighbouring cells.
    cellSize_ = 2.0f * largest * kReach;
    FindNeighbours();

    Push();

    next_.resize(moving_.size());
    for (std::size_t i = 0; i < moving_.size(); ++i) {
        Moving& m = moving_[i];
        const Vec2 position = position_[i];
        const NavAgent& agent = *m.agent;
        const float top = std::max(agent.speed, 0.0f);
        const float accel = std::max(agent.acceleration, 0.0f);
        Vec2 desired(0.0f);
        Vec2 heading(0.0f);
        float left = 0.0f;
        const bool going = agent.hasDestination_ && !agent.isStopped;
        if (going) {
            const Vec2 to = Vec2(agent.destination_.x, agent.destination_.z) - position;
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
        next_[i] = position + steered * dt;
    }

    // Its room grows with that of the agents and the pairs.
    relaxation_.Reserve(moving_.capacity(), pairs_.capacity());
    relaxation_.Run(pairs_, radius_, next_);

    for (std::size_t i = 0; i < moving_.size(); ++i) {
        if (i + kAhead < moving_.size()) __builtin_prefetch(&moving_[i + kAhead].agent->transform());
        const Moving& m = moving_[i];
        const Vec2 next = next_[i];
        NavAgent& agent = *m.agent;
        // Velocity is the steered one, less what neighbours blocked; being shoved is not
        // walking, so a push adds nothing.
        Vec2 moved(0.0f);
        const float pace = std::sqrt(glm::dot(m.velocity, m.velocity));
        if (pace > 1e-6f) {
            const Vec2 heading = m.velocity / pace;
            const float blocked = glm::dot(next - (position_[i] + m.velocity * dt), heading) / dt;
            moved = heading * std::clamp(pace + blocked, 0.0f, pace);
        }
        agent.velocity_ = {moved.x, 0.0f, moved.y};
        Transform& t = agent.transform();
        const Vec3 p = t.position();
        t.SetPosition({next.x, p.y, next.y});
        const float speedSq = glm::dot(moved, moved);
        const float threshold = kFacingThreshold * agent.speed;
        if (!agent.updateRotation || speedSq <= threshold * threshold) continue;
        const Vec3 euler = t.eulerAngles();
        const float want = std::atan2(moved.x, moved.y) * kRadToDeg;
        // remainder is exact and gives back any value within half a turn as it is.
        const float off = want - euler.y;
        const float turn = std::abs(off) <= 180.0f ? off : std::remainder(off, 360.0f);
        const float most = std::max(agent.angularSpeed, 0.0f) * dt;
        t.SetEulerAngles({euler.x, euler.y + std::clamp(turn, -most, most), euler.z});
    }
}

}  // namespace platform
