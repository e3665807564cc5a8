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
        // The four at once, as Cell does each: clamped (NaN to the low edge), then floored.
        const __m128 v = _mm_mul_ps(_mm_setr_ps(lo.x, lo.z, hi.x, hi.z), _mm_set1_ps(inverseCellSize_));
        const __m128 c = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-static_cast<float>(kCellLimit))),
                                    _mm_set1_ps(static_cast<float>(kCellLimit)));
        const __m128i t = _mm_cvttps_epi32(c);
        const __m128i f = _mm_add_epi32(t, _mm_castps_si128(_mm_cmplt_ps(c, _mm_cvtepi32_ps(t))));
        Span s;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&s), f);
        return s;
#else
        return {Cell(lo.x), Cell(lo.z), Cell(hi.x), Cell(hi.z)};
#endif
    }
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
    struct CellEntry {
        std::uint32_t cell = 0;
        std::uint32_t packed = 0;  // body index, layer, and whether the cell starts its column / row
        Bounds bounds;             // the body's, beside it for the tests
    };
    static constexpr int kLayerShift = 25;
    static constexpr std::uint32_t kBodyMask = (1u << kLayerShift) - 1;
    static constexpr std::uint32_t kFirstColumn = 1u << 30;
    static constexpr std::uint32_t kFirstRow = 1u << 31;
    static constexpr std::uint32_t kFirstBoth = kFirstColumn | kFirstRow;

    [[nodiscard]] static std::uint32_t CellId(std::int32_t x, std::int32_t z) {
        return (static_cast<std::uint32_t>(x + 32768) << 16) | static_cast<std::uint32_t>(z + 32768);
    }
    [[nodiscard]] static std::uint32_t BucketOf(std::uint32_t cell, int shift) {
        return static_cast<std::uint32_t>((cell * 0x9E3779B97F4A7C15ull) >> shift);
    }
    [[nodiscard]] std::uint32_t SlotOf(std::int32_t x, std::int32_t z, std::uint32_t cell) const {
        return dense_ ? static_cast<std::uint32_t>((x - minX_) * depth_ + (z - minZ_)) : BucketOf(cell, shift_);
    }
    // Sorts the bodies into oversized, indexed and querying ones and fills the grid.
    void Build(std::span<const Span> spans, const Bounds* bounds, const std::uint8_t* layers, const Meets& meets);

    float cellSize_ = 2.0f;
    float inverseCellSize_ = 0.5f;
    // Scratch reused every call.
    std::vector<std::uint32_t> oversized_;
    std::vector<std::uint32_t> queries_;
    std::vector<std::uint32_t> indexed_;
    std::vector<CellEntry> cellEntries_;
    std::vector<std::uint32_t> cellSlots_;
    std::vector<std::uint32_t> slotStart_;  // after Build: where each slot begins, and one past the last
    std::vector<CellEntry> sorted_;
    std::size_t slots_ = 0;
    std::size_t total_ = 0;
    bool dense_ = true;
    std::int32_t minX_ = 0, maxX_ = 0, minZ_ = 0, maxZ_ = 0;
    std::int64_t depth_ = 0;
    int shift_ = 60;
};

template <class Pair>
void TriggerGrid::FindPairs(std::span<const Span> spans, const Bounds* bounds, const std::uint8_t* layers,
                            const Meets& meets, Pair&& pair) {
    Build(spans, bounds, layers, meets);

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
                        const CellEntry ep = sorted_[p];
                        for (std::uint32_t q = a == b ? p + 1 : runStart[b]; q < runStart[b + 1]; ++q) {
                            const CellEntry eq = sorted_[q];
                            if (ep.cell != eq.cell) continue;
                            // The first cell the two share: where either starts its column and
                            // either starts its row.
                            if (((ep.packed | eq.packed) & kFirstBoth) != kFirstBoth) continue;
                            if (!Overlap(ep.bounds, eq.bounds)) continue;
                            pair(ep.packed & kBodyMask, eq.packed & kBodyMask);
                        }
                    }
                }
            }
        }
    }

    if (total_ > 0 && dense_) {
        // One cell per slot: no cell to compare, and the span clipped to the grid.
        for (const std::uint32_t i : queries_) {
            const Span& p = spans[i];
            const std::int32_t x0 = std::max(p.x0, minX_), x1 = std::min(p.x1, maxX_);
            const std::int32_t z0 = std::max(p.z0, minZ_), z1 = std::min(p.z1, maxZ_);
            if (x0 > x1 || z0 > z1) continue;
            const std::uint32_t meet = meets[layers[i]];
            const Bounds& own = bounds[i];
            for (std::int32_t x = x0; x <= x1; ++x) {
                const std::uint32_t column = kFirstColumn * (x == p.x0);
                const auto row = static_cast<std::uint32_t>((x - minX_) * depth_ - minZ_);
                for (std::int32_t z = z0; z <= z1; ++z) {
                    const std::uint32_t slot = row + static_cast<std::uint32_t>(z);
                    const std::uint32_t end = slotStart_[slot + 1];
                    const std::uint32_t first = column | (kFirstRow * (z == p.z0));
                    for (std::uint32_t k = slotStart_[slot]; k < end; ++k) {
                        const CellEntry& e = sorted_[k];
                        if (((meet >> ((e.packed >> kLayerShift) & 31u)) & 1u) == 0) continue;
                        if (((first | e.packed) & kFirstBoth) != kFirstBoth) continue;
                        if (!Overlap(own, e.bounds)) continue;
                        pair(i, e.packed & kBodyMask);
                    }
                }
            }
        }
    } else if (total_ > 0) {
        for (const std::uint32_t i : queries_) {
            const Span& p = spans[i];
            const std::uint32_t meet = meets[layers[i]];
            const Bounds& own = bounds[i];
            for (std::int32_t x = p.x0; x <= p.x1; ++x) {
                for (std::int32_t z = p.z0; z <= p.z1; ++z) {
                    const std::uint32_t cell = CellId(x, z);
                    const std::uint32_t slot = BucketOf(cell, shift_);
                    const std::uint32_t end = slotStart_[slot + 1];
                    std::uint32_t first = 0;
                    if (x == p.x0) first |= kFirstColumn;
                    if (z == p.z0) first |= kFirstRow;
                    for (std::uint32_t k = slotStart_[slot]; k < end; ++k) {
                        const CellEntry& e = sorted_[k];
                        if (e.cell != cell || ((meet >> ((e.packed >> kLayerShift) & 31u)) & 1u) == 0) continue;
                        if (((first | e.packed) & kFirstBoth) != kFirstBoth) continue;
                        if (!Overlap(own, e.bounds)) continue;
                        pair(i, e.packed & kBodyMask);
                    }
                }
            }
        }
    }

    // Each oversized pair once: from the one listed first.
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
