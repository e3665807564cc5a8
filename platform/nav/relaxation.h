// The steering's relaxation pass: pairs of agents that still overlap after steering move
// apart, half the overlap each.
//
// Each pair sees what the pairs before it moved, so the pass is defined one pair at a time, in
// pair order; done that way each pair waits on the square root and division of the one before
// it whenever they share an agent, which in a crowd is most of the time. A pair depends only on
// the last pair before it that moved one of its two agents, so the pairs are put in waves (each
// one wave after the later of those two) and a wave's pairs, which share no agent, are worked
// out together, four at once where the processor can. Every agent sees the same moves in the
// same order as one by one, so every position comes out the same, bit for bit.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/types.h"

namespace platform {

struct NavPair {
    std::uint32_t a, b;
};

// The way from b to a, of length one; two agents on the very same spot take a fixed way per pair.
[[nodiscard]] Vec2 NavApart(Vec2 d, float distance, std::uint32_t a, std::uint32_t b);

class Relaxation {
public:
    // One pass over `pairs`, with the result of taking them one by one in their order: where
    // next[a] and next[b] lie closer than radius[a] + radius[b], each moves half the overlap away.
    void Run(std::span<const NavPair> pairs, std::span<const float> radius, std::span<Vec2> next);
    // Room for that many agents and pairs, so a pass over them allocates nothing.
    void Reserve(std::size_t agents, std::size_t pairs);

private:
    std::vector<std::uint32_t> agentWave_;  // the wave of the last pair seen to move each agent
    std::vector<std::uint32_t> pairWave_;
    std::vector<std::uint32_t> waveStart_;
    std::vector<NavPair> waves_;  // the pairs wave by wave, in pair order within each
};

}  // namespace platform
