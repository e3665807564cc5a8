#include "platform/physics/trigger_grid.h"

#include <algorithm>
#include <cmath>

namespace platform {

void TriggerGrid::SetCellSize(float size) {
    cellSize_ = std::max(size, 0.01f);
    inverseCellSize_ = 1.0f / cellSize_;
}

void TriggerGrid::Build(std::span<const Span> spans, const Bounds* bounds, const std::uint8_t* layers,
                        const Meets& meets) {
    oversized_.clear();
    indexed_.clear();

    // Counted with the oversized bodies too, so every layer that meets one present is indexed or
    // looks in: a layer that meets nothing present needs no pairs, not even with an oversized
    // body.
    std::array<std::uint32_t, 256> perLayer{};
    for (std::size_t i = 0; i < spans.size(); ++i) ++perLayer[layers[i]];
    // A pair within one layer puts that layer in; otherwise the side with fewer bodies.
    std::uint32_t indexed = 0;
    for (int a = 0; a < kLayers; ++a) {
        if (perLayer[a] == 0) continue;
        for (int b = a; b < kLayers; ++b) {
            if (perLayer[b] == 0 || ((meets[a] >> b) & 1u) == 0) continue;
            if (((indexed >> a) & 1u) || ((indexed >> b) & 1u)) continue;
            indexed |= 1u << (perLayer[a] <= perLayer[b] ? a : b);
        }
    }
    // Layers that meet an indexed one look into the grid; kNoLayer and the rest stay out.
    roles_.fill(kOut);
    for (int a = 0; a < kLayers; ++a) {
        if ((indexed >> a) & 1u) {
            roles_[static_cast<std::size_t>(a)] = kIndexed;
        } else if ((meets[a] & indexed) != 0) {
            roles_[static_cast<std::size_t>(a)] = kQuerying;
        }
    }

    std::size_t total = 0;
    std::int32_t minX = kCellLimit, minZ = kCellLimit, maxX = -kCellLimit, maxZ = -kCellLimit;
    if (indexed != 0) {
        for (std::uint32_t i = 0; i < spans.size(); ++i) {
            if (roles_[layers[i]] != kIndexed) continue;
            const Span& s = spans[i];
            if (Oversized(s)) {
                oversized_.push_back(i);
                continue;
            }
            indexed_.push_back(i);
            total += static_cast<std::size_t>(s.x1 - s.x0 + 1) * static_cast<std::size_t>(s.z1 - s.z0 + 1);
            minX = std::min(minX, s.x0);
            maxX = std::max(maxX, s.x1);
            minZ = std::min(minZ, s.z0);
            maxZ = std::max(maxZ, s.z1);
        }
    }
    // By layer, so each cell's entries come out in runs of one layer.
    std::sort(indexed_.begin(), indexed_.end(), [layers](std::uint32_t a, std::uint32_t b) {
        return layers[a] != layers[b] ? layers[a] < layers[b] : a < b;
    });

    // A dense grid over the occupied area when it is compact (the usual case: everything near
    // the crowd), hashed cells otherwise; a hashed slot may hold several cells.
    const std::int64_t width = total ? std::int64_t{maxX} - minX + 1 : 0;
    const std::int64_t depth = total ? std::int64_t{maxZ} - minZ + 1 : 0;
    dense_ = width * depth <= std::max<std::int64_t>(2 * static_cast<std::int64_t>(total), 1024);
    int bits = 4;
    while (!dense_ && (std::size_t{1} << bits) < total) ++bits;
    shift_ = 64 - bits;
    minX_ = minX;
    maxX_ = maxX;
    minZ_ = minZ;
    maxZ_ = maxZ;
    depth_ = static_cast<std::uint32_t>(depth);
    total_ = total;
    slots_ = dense_ ? static_cast<std::size_t>(width * depth) : std::size_t{1} << bits;
    slotStart_.assign(slots_ + 2, 0);
    cellEntries_.resize(total);
    cellSlots_.resize(total);

    std::size_t k = 0;
    for (const std::uint32_t i : indexed_) {
        const Span& s = spans[i];
        const Bounds& b = bounds[i];
        const std::uint32_t base = i | (std::uint32_t{layers[i]} << kLayerShift);
        for (std::int32_t x = s.x0; x <= s.x1; ++x) {
            for (std::int32_t z = s.z0; z <= s.z1; ++z) {
                const std::uint32_t cell = CellId(x, z);
                const std::uint32_t slot = SlotOf(x, z, cell);
                std::uint32_t packed = base;
                if (x == s.x0) packed |= kFirstColumn;
                if (z == s.z0) packed |= kFirstRow;
                cellEntries_[k] = {{b.lo.x, b.lo.y, b.lo.z}, packed, {b.hi.x, b.hi.y, b.hi.z}, cell};
                cellSlots_[k++] = slot;
                ++slotStart_[slot + 2];
            }
        }
    }
    // Counting sort by slot: linear, and stable, so each slot keeps the layer runs. Counted one
    // place up, so that after the scatter slotStart_[b] is where slot b begins and
    // slotStart_[b + 1] where it ends.
    for (std::size_t b = 0; b <= slots_; ++b) slotStart_[b + 1] += slotStart_[b];
    sorted_.resize(total + kTail);
    for (std::size_t e = 0; e < total; ++e) sorted_[slotStart_[cellSlots_[e] + 1]++] = cellEntries_[e];
}

void TriggerGrid::Reserve(std::size_t bodies) {
    oversized_.reserve(bodies);
    indexed_.reserve(bodies);
    // A body in play covers a few cells; a dense grid has at most twice the cells' slots.
    const std::size_t cells = 4 * bodies;
    cellEntries_.reserve(cells);
    cellSlots_.reserve(cells);
    sorted_.reserve(cells + kTail);
    slotStart_.reserve(2 * cells + 2);
}

}  // namespace platform
