// The trigger step's broadphase: which bodies share an x-z cell and have bounds that overlap,
// over cell spans and bounds the caller keeps. The caller tests their shapes.
//
// Only the layers that every meeting pair has a side in go into the grid (the targets:
// enemies, obstacles, gates, track); the rest (members, bullets) look into it from their own
// cells. A body spanning too many cells (a ground plane) skips the grid and meets everything
// directly. A pair sharing several cells is reported in the first it shares, so once.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/math/types.h"

namespace platform {

class TriggerGrid {
public:
    static constexpr int kLayers = 32;
    using Meets = std::array<std::uint32_t, kLayers>;  // bit b of meets[a]: layers a and b meet

    struct Span {
        std::int32_t x0 = 0, z0 = 0, x1 = 0, z1 = 0;  // inclusive cells
    };
    struct Bounds {
        Vec3 lo{0.0f}, hi{0.0f};
    };
    // Closed boxes: touching counts.
    [[nodiscard]] static bool Overlap(const Bounds& a, const Bounds& b) {
        return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y && a.lo.z <= b.hi.z &&
               b.lo.z <= a.hi.z;
    }

    void SetCellSize(float size);
    [[nodiscard]] float cellSize() const { return cellSize_; }
    // The cells a box covers on x-z, clamped to the grid's range (NaN to its low edge).
    [[nodiscard]] Span SpanOf(Vec3 lo, Vec3 hi) const {
#if defined(__SSE2__)
        return SpanOfXZ(_mm_setr_ps(lo.x, lo.z, hi.x, hi.z));
#else
        return {Cell(lo.x), Cell(lo.z), Cell(hi.x), Cell(hi.z)};
#endif
    }
    // The box that holds a shape (a core of half size |extent| grown by radius) all through a
    // step in which its centre moved by `motion` to `centre`, and its cells. The very
    // operations of geometry.h's SweptBounds, three lanes at once, so the very same bits.
    Span Sweep(Vec3 centre, Vec3 extent, float radius, Vec3 motion, Bounds& box) const {
#if defined(__SSE2__)
        return Sweep(_mm_setr_ps(centre.x, centre.y, centre.z, 0.0f), _mm_setr_ps(extent.x, extent.y, extent.z, 0.0f),
                     _mm_set1_ps(radius), _mm_setr_ps(motion.x, motion.y, motion.z, 0.0f), box);
#else
        const Vec3 reach = glm::abs(extent) + Vec3(radius);
        const Vec3 start = centre - motion;
        box.lo = glm::min(start, centre) - reach;
        box.hi = glm::max(start, centre) + reach;
        return SpanOf(box.lo, box.hi);
#endif
    }
#if defined(__SSE2__)
    // The same from vectors in lanes x, y, z (and radius in every lane); the fourth lane is
    // left out of the results.
    Span Sweep(__m128 c, __m128 e, __m128 radius, __m128 motion, Bounds& box) const {
        const __m128 start = _mm_sub_ps(c, motion);
        // glm::abs is x >= 0 ? x : -x, which keeps -0 (and flips a NaN's sign): not a mask.
        const __m128 keep = _mm_cmpge_ps(e, _mm_setzero_ps());
        const __m128 absE = _mm_or_ps(_mm_and_ps(keep, e), _mm_andnot_ps(keep, _mm_xor_ps(e, _mm_set1_ps(-0.0f))));
        const __m128 reach = _mm_add_ps(absE, radius);
        // glm::min(start, c) is c < start ? c : start, which minps(c, start) is, NaN and zeros
        // included; likewise glm::max(start, c) and maxps(c, start).
        const __m128 lo = _mm_sub_ps(_mm_min_ps(c, start), reach);
        const __m128 hi = _mm_add_ps(_mm_max_ps(c, start), reach);
        StoreLanes(lo, box.lo);
        StoreLanes(hi, box.hi);
        return SpanOfXZ(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
    }
    // Lanes x, y, z into a Vec3, and the other way.
    static void StoreLanes(__m128 v, Vec3& out) {
        _mm_storel_pi(reinterpret_cast<__m64*>(&out.x), v);
        _mm_store_ss(&out.z, _mm_movehl_ps(v, v));
    }
    [[nodiscard]] static __m128 LoadLanes(const Vec3& v) {
        return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v.x)), _mm_load_ss(&v.z));
    }
#endif
    [[nodiscard]] std::int32_t Cell(float coordinate) const {
        // floor, clamped; by truncation, as std::floor is a library call on baseline x86-64.
        const float v = coordinate * inverseCellSize_;
        if (!(v >= static_cast<float>(1 - kCellLimit))) return -kCellLimit;  // also catches NaN
        if (v >= static_cast<float>(kCellLimit + 1)) return kCellLimit;
        const auto t = static_cast<std::int32_t>(v);
        return v < static_cast<float>(t) ? t - 1 : t;
    }
    // Cells are clamped to 16 bits each so one fits in 32: beyond ±32k cells the edge cells
    // just get crowded.
    static constexpr std::int32_t kCellLimit = 32767;

    // Marks a body that takes no part.
    static constexpr std::uint8_t kNoLayer = 0xFF;

    // Calls pair(a, b) once for every two bodies (indices into spans, bounds and layers) whose
    // layers meet and whose bounds overlap; bodies on kNoLayer are left out. Each span must be
    // SpanOf its bounds. The order of the calls is not part of the contract.
    template <class Pair>
    void FindPairs(std::span<const Span> spans, const Bounds* bounds, const std::uint8_t* layers, const Meets& meets,
                   Pair&& pair);
    // Room for this many bodies, so a step with as many grows no list.
    void Reserve(std::size_t bodies);

private:
#if defined(__SSE2__)
    // Cell does each of (lo.x, lo.z, hi.x, hi.z) at once: clamped (NaN to the low edge), then
    // floored.
    [[nodiscard]] Span SpanOfXZ(__m128 xzxz) const {
        const __m128 v = _mm_mul_ps(xzxz, _mm_set1_ps(inverseCellSize_));
        const __m128 c = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-static_cast<float>(kCellLimit))),
                                    _mm_set1_ps(static_cast<float>(kCellLimit)));
        const __m128i t = _mm_cvttps_epi32(c);
        const __m128i f = _mm_add_epi32(t, _mm_castps_si128(_mm_cmplt_ps(c, _mm_cvtepi32_ps(t))));
        Span s;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&s), f);
        return s;
    }
    // A box's corners in two registers, in lanes x, y, z (the fourth is left to chance), by two
    // loads that stay inside it.
    static void LoadBounds(const Bounds& b, __m128& lo, __m128& hi) {
        static_assert(sizeof(Bounds) == 6 * sizeof(float));
        const float* f = &b.lo.x;
        lo = _mm_loadu_ps(f);
        hi = _mm_shuffle_ps(_mm_loadu_ps(f + 2), _mm_loadu_ps(f + 2), _MM_SHUFFLE(3, 3, 2, 1));
    }
#endif
    // The body's bounds with its packed word and cell in the spare lanes, so a test loads
    // each half of the box at once.
    struct alignas(16) CellEntry {
        float lo[3];
        std::uint32_t packed;  // body index, layer, and whether the cell starts its column / row
        float hi[3];
        std::uint32_t cell;
    };
    // A querying body's box as the cell tests read it, loaded once for all its entries.
    struct OwnBox {
#if defined(__SSE2__)
        __m128 lo, hi;
        explicit OwnBox(const Bounds& b) { LoadBounds(b, lo, hi); }
        // Overlap's six comparisons at once; the spare lanes are left out.
        [[nodiscard]] bool Meets(const CellEntry& e) const { return (_mm_movemask_ps(Met(e)) & 7) == 7; }
        // Meets for the four entries from e, as bits 0 to 3.
        [[nodiscard]] unsigned MeetsFour(const CellEntry* e) const {
            __m128 m0 = Met(e[0]), m1 = Met(e[1]), m2 = Met(e[2]), m3 = Met(e[3]);
            _MM_TRANSPOSE4_PS(m0, m1, m2, m3);  // now lane j of m0, m1, m2: entry j's x, y, z
            return static_cast<unsigned>(_mm_movemask_ps(_mm_and_ps(_mm_and_ps(m0, m1), m2)));
        }
        [[nodiscard]] __m128 Met(const CellEntry& e) const {
            return _mm_and_ps(_mm_cmple_ps(lo, _mm_load_ps(e.hi)), _mm_cmple_ps(_mm_load_ps(e.lo), hi));
        }
#else
        const Bounds& own;
        explicit OwnBox(const Bounds& b) : own(b) {}
        [[nodiscard]] bool Meets(const CellEntry& e) const {
            return Overlap(own, {Vec3(e.lo[0], e.lo[1], e.lo[2]), Vec3(e.hi[0], e.hi[1], e.hi[2])});
        }
#endif
    };
    static constexpr int kLayerShift = 25;
    static constexpr std::uint32_t kBodyMask = (1u << kLayerShift) - 1;
    static constexpr std::uint32_t kFirstColumn = 1u << 30;
    static constexpr std::uint32_t kFirstRow = 1u << 31;
    static constexpr std::uint32_t kFirstBoth = kFirstColumn | kFirstRow;
    // What a layer's bodies do this call.
    enum Role : std::uint8_t { kOut, kIndexed, kQuerying };
    static constexpr std::int64_t kMaxCellsPerBody = 64;  // Oversized counts on 8 x 8 being within it

    [[nodiscard]] static std::uint32_t CellId(std::int32_t x, std::int32_t z) {
        return (static_cast<std::uint32_t>(x + 32768) << 16) | static_cast<std::uint32_t>(z + 32768);
    }
    [[nodiscard]] static std::uint32_t BucketOf(std::uint32_t cell, int shift) {
        return static_cast<std::uint32_t>((cell * 0x9E3779B97F4A7C15ull) >> shift);
    }
    [[nodiscard]] static bool Oversized(const Span& s) {
        // Under 8 cells each way is at most 64 (the usual body: no multiply).
        const auto w = static_cast<std::uint32_t>(s.x1 - s.x0), d = static_cast<std::uint32_t>(s.z1 - s.z0);
        if ((w | d) < 8) return false;
        return std::int64_t{s.x1 - s.x0 + 1} * std::int64_t{s.z1 - s.z0 + 1} > kMaxCellsPerBody;
    }
    [[nodiscard]] std::uint32_t SlotOf(std::int32_t x, std::int32_t z, std::uint32_t cell) const {
        return dense_ ? static_cast<std::uint32_t>(x - minX_) * depth_ + static_cast<std::uint32_t>(z - minZ_)
                      : BucketOf(cell, shift_);
    }
    // Sets each layer's role, lists the oversized indexed bodies and fills the grid with the
    // others.
    void Build(std::span<const Span> spans, const Bounds* bounds, const std::uint8_t* layers, const Meets& meets);
    // Calls pair(i, body) for each body in entries [k, end) that meets i's layer, is seen by
    // the pair for the first time (`first`: whether this cell starts i's column, row) and whose
    // bounds overlap i's.
    template <class Pair>
    void Test(std::uint32_t i, std::uint32_t meet, std::uint32_t first, const Bounds& own, std::uint32_t k,
              std::uint32_t end, std::uint32_t cell, bool checkCell, Pair& pair) const;

    float cellSize_ = 2.0f;
    float inverseCellSize_ = 0.5f;
    std::array<Role, 256> roles_{};
    // Scratch reused every call.
    std::vector<std::uint32_t> oversized_;
    std::vector<std::uint32_t> indexed_;
    std::vector<CellEntry> cellEntries_;
    std::vector<std::uint32_t> cellSlots_;
    std::vector<std::uint32_t> slotStart_;  // after Build: where each slot begins, and one past the last
    std::vector<CellEntry> sorted_;         // and kTail entries past the last, for the four-at-once test
    static constexpr std::size_t kTail = 3;
    std::size_t slots_ = 0;
    std::size_t total_ = 0;
    bool dense_ = true;
    std::int32_t minX_ = 0, maxX_ = 0, minZ_ = 0, maxZ_ = 0;
    std::uint32_t depth_ = 0;
    int shift_ = 60;
};

template <class Pair>
inline void TriggerGrid::Test(std::uint32_t i, std::uint32_t meet, std::uint32_t first, const Bounds& own,
                              std::uint32_t k, std::uint32_t end, std::uint32_t cell, bool checkCell,
                              Pair& pair) const {
    const OwnBox box(own);
    for (; k < end; ++k) {
        const CellEntry& e = sorted_[k];
        // The box first: it turns away most entries, in fewer steps than the rest.
        if (!box.Meets(e)) continue;
        if (checkCell && e.cell != cell) continue;
        if (((meet >> ((e.packed >> kLayerShift) & 31u)) & 1u) == 0) continue;
        if (((first | e.packed) & kFirstBoth) != kFirstBoth) continue;
        pair(i, e.packed & kBodyMask);
    }
}

template <class Pair>
void TriggerGrid::FindPairs(std::span<const Span> spans, const Bounds* bounds, const std::uint8_t* layers,
                            const Meets& meets, Pair&& pair) {
    Build(spans, bounds, layers, meets);
    const std::size_t indexedOversized = oversized_.size();

    // Within each slot: runs of one layer each, at most one per layer.
    for (std::size_t s = 0; s < slots_; ++s) {
        const std::uint32_t begin = slotStart_[s];
        const std::uint32_t end = slotStart_[s + 1];
        if (end - begin >= 2) {
            std::array<std::uint32_t, kLayers + 1> runStart;
            std::array<std::uint32_t, kLayers> runLayer;
            std::size_t runs = 0;
            for (std::uint32_t k = begin; k < end; ++k) {
                const std::uint32_t layer = (sorted_[k].packed >> kLayerShift) & 31u;
                if (runs == 0 || runLayer[runs - 1] != layer) {
                    runStart[runs] = k;
                    runLayer[runs] = layer;
                    ++runs;
                }
            }
            runStart[runs] = end;
            for (std::size_t a = 0; a < runs; ++a) {
                for (std::size_t b = a; b < runs; ++b) {
                    if (((meets[runLayer[a]] >> runLayer[b]) & 1u) == 0) continue;
                    for (std::uint32_t p = runStart[a]; p < runStart[a + 1]; ++p) {
                        const CellEntry& ep = sorted_[p];
                        const Bounds own{Vec3(ep.lo[0], ep.lo[1], ep.lo[2]), Vec3(ep.hi[0], ep.hi[1], ep.hi[2])};
                        // The first cell the two share: where either starts its column and
                        // either starts its row.
                        Test(ep.packed & kBodyMask, ~0u, ep.packed & kFirstBoth, own, a == b ? p + 1 : runStart[b],
                             runStart[b + 1], ep.cell, true, pair);
                    }
                }
            }
        }
    }

    // The querying bodies, in one walk over all: an oversized one is kept for below, the rest
    // look into the cells they cover.
    const std::uint32_t n = static_cast<std::uint32_t>(spans.size());
    if (dense_) {
        // One cell per slot: no cell to compare, and the span clipped to the grid.
        for (std::uint32_t i = 0; i < n; ++i) {
            if (roles_[layers[i]] != kQuerying) continue;
            const Span p = spans[i];
            if (Oversized(p)) {
                oversized_.push_back(i);
                continue;
            }
            // (Compared by value: std::max's references cost a branch each here.)
            const std::int32_t x0 = p.x0 > minX_ ? p.x0 : minX_, x1 = p.x1 < maxX_ ? p.x1 : maxX_;
            const std::int32_t z0 = p.z0 > minZ_ ? p.z0 : minZ_, z1 = p.z1 < maxZ_ ? p.z1 : maxZ_;
            if (x0 > x1 || z0 > z1) continue;
            const std::uint32_t meet = meets[layers[i]];
            // A column's cells are neighbouring slots, so the span's part of it is one run of
            // entries; each entry's cell says whether it is the span's first row.
            const std::uint32_t firstRow = CellId(0, p.z0) & 0xFFFFu;
            const OwnBox box(bounds[i]);
            for (std::int32_t x = x0; x <= x1; ++x) {
                const std::uint32_t column = kFirstColumn * (x == p.x0);
                const std::uint32_t row =
                    static_cast<std::uint32_t>(x - minX_) * depth_ - static_cast<std::uint32_t>(minZ_);
                const std::uint32_t begin = slotStart_[row + static_cast<std::uint32_t>(z0)];
                const std::uint32_t end = slotStart_[row + static_cast<std::uint32_t>(z1) + 1];
                auto consider = [&](const CellEntry& e) {
                    const std::uint32_t first = column | (kFirstRow * ((e.cell & 0xFFFFu) == firstRow));
                    if (((first | e.packed) & kFirstBoth) != kFirstBoth) return;
                    if (((meet >> ((e.packed >> kLayerShift) & 31u)) & 1u) == 0) return;
                    pair(i, e.packed & kBodyMask);
                };
#if defined(__SSE2__)
                // A column's run is mostly zero to three entries, at random: a loop over it
                // would guess its end wrong about once a column. The first four are tested at
                // once instead (past the run's end the bits are dropped; sorted_ has room), and
                // only the boxes that meet are looked at further.
                const std::uint32_t count = end - begin;
                unsigned met = box.MeetsFour(&sorted_[begin]) & ((1u << std::min(count, 4u)) - 1u);
                while (met != 0) {
                    consider(sorted_[begin + static_cast<std::uint32_t>(std::countr_zero(met))]);
                    met &= met - 1;
                }
                for (std::uint32_t k = begin + 4; k < end; ++k) {
#else
                for (std::uint32_t k = begin; k < end; ++k) {
#endif
                    // The box first: it turns away most entries, in fewer steps than the rest.
                    if (box.Meets(sorted_[k])) consider(sorted_[k]);
                }
            }
        }
    } else {
        for (std::uint32_t i = 0; i < n; ++i) {
            if (roles_[layers[i]] != kQuerying) continue;
            const Span p = spans[i];
            if (Oversized(p)) {
                oversized_.push_back(i);
                continue;
            }
            const std::uint32_t meet = meets[layers[i]];
            for (std::int32_t x = p.x0; x <= p.x1; ++x) {
                const std::uint32_t column = kFirstColumn * (x == p.x0);
                for (std::int32_t z = p.z0; z <= p.z1; ++z) {
                    const std::uint32_t cell = CellId(x, z);
                    const std::uint32_t slot = BucketOf(cell, shift_);
                    const std::uint32_t k = slotStart_[slot], end = slotStart_[slot + 1];
                    if (k == end) continue;
                    Test(i, meet, column | (kFirstRow * (z == p.z0)), bounds[i], k, end, cell, true, pair);
                }
            }
        }
    }

    // Each oversized pair once: from the one listed first, so the list in body order.
    // (A sort in place: a merge would take a buffer.)
    if (indexedOversized != 0 && indexedOversized != oversized_.size()) std::sort(oversized_.begin(), oversized_.end());
    for (std::size_t o = 0; o < oversized_.size(); ++o) {
        const std::uint32_t big = oversized_[o];
        const std::uint32_t meet = meets[layers[big]];
        std::size_t nextBig = 0;
        for (std::uint32_t j = 0; j < spans.size(); ++j) {
            if (nextBig < oversized_.size() && oversized_[nextBig] == j) {
                ++nextBig;
                if (j <= big) continue;
            }
            if (layers[j] == kNoLayer || ((meet >> layers[j]) & 1u) == 0) continue;
            if (!Overlap(bounds[big], bounds[j])) continue;
            pair(big, j);
        }
    }
}

}  // namespace platform
