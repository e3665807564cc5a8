#include "platform/nav/relaxation.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

Vec2 NavApart(Vec2 d, float distance, std::uint32_t a, std::uint32_t b) {
    if (distance > 1e-5f) return d / distance;
    const float angle = static_cast<float>(a + b) * 2.39996323f;
    return {std::cos(angle), std::sin(angle)};
}

namespace {

// One pair, as the pass is defined. A pair clearly apart is passed over before the square
// root: past (1 + 2^-16) times the least distance squared, the rounded root cannot fall below
// the least distance.
inline void RelaxOne(const NavPair& pair, const float* radius, Vec2* next) {
    constexpr float kClearly = 1.0f + 1.0f / 65536.0f;
    Vec2& a = next[pair.a];
    Vec2& b = next[pair.b];
    const Vec2 d = a - b;
    const float dd = glm::dot(d, d);
    const float least = radius[pair.a] + radius[pair.b];
    if (dd >= least * least * kClearly) return;
    const float distance = std::sqrt(dd);
    if (distance >= least) return;
    const Vec2 fix = NavApart(d, distance, pair.a, pair.b) * (0.5f * (least - distance));
    a += fix;
    b -= fix;
}

#if defined(__SSE2__)
// Both agents' x and z of four pairs, as x0 z0 x1 z1 and x2 z2 x3 z3 (__m64 may alias a Vec2).
inline __m128 LoadTwo(const Vec2& p, const Vec2& q) {
    return _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&p)),
                        reinterpret_cast<const __m64*>(&q));
}

inline void StoreTwo(Vec2& p, Vec2& q, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(&p), v);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&q), v);
}

inline __m128 Pick(__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

// Four pairs with no agent in common, by the very operations of RelaxOne (sqrtps and divps
// round as sqrtss and divss do). Those that do not move are written back as they were.
inline void RelaxFour(const NavPair* pairs, const float* radius, Vec2* next) {
    const NavPair p0 = pairs[0], p1 = pairs[1], p2 = pairs[2], p3 = pairs[3];
    const __m128 a01 = LoadTwo(next[p0.a], next[p1.a]);
    const __m128 a23 = LoadTwo(next[p2.a], next[p3.a]);
    const __m128 b01 = LoadTwo(next[p0.b], next[p1.b]);
    const __m128 b23 = LoadTwo(next[p2.b], next[p3.b]);
    const __m128 ax = _mm_shuffle_ps(a01, a23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 az = _mm_shuffle_ps(a01, a23, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 bx = _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 bz = _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 dx = _mm_sub_ps(ax, bx);
    const __m128 dz = _mm_sub_ps(az, bz);
    const __m128 least = _mm_add_ps(_mm_setr_ps(radius[p0.a], radius[p1.a], radius[p2.a], radius[p3.a]),
                                    _mm_setr_ps(radius[p0.b], radius[p1.b], radius[p2.b], radius[p3.b]));
    const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz)));
    // Not at least apart, which takes in a NaN as RelaxOne does.
    const __m128 close = _mm_cmpnge_ps(distance, least);
    const int moving = _mm_movemask_ps(close);
    if (moving == 0) return;
    if ((_mm_movemask_ps(_mm_cmpgt_ps(distance, _mm_set1_ps(1e-5f))) & moving) != moving) {
        // Agents on the same spot take the fixed way apart; the four are independent.
        for (int l = 0; l < 4; ++l) RelaxOne(pairs[l], radius, next);
        return;
    }
    const __m128 share = _mm_mul_ps(_mm_set1_ps(0.5f), _mm_sub_ps(least, distance));
    const __m128 fx = _mm_mul_ps(_mm_div_ps(dx, distance), share);
    const __m128 fz = _mm_mul_ps(_mm_div_ps(dz, distance), share);
    // Picked, not added as zero: -0 + 0 would come back +0.
    const __m128 nax = Pick(close, _mm_add_ps(ax, fx), ax);
    const __m128 naz = Pick(close, _mm_add_ps(az, fz), az);
    const __m128 nbx = Pick(close, _mm_sub_ps(bx, fx), bx);
    const __m128 nbz = Pick(close, _mm_sub_ps(bz, fz), bz);
    StoreTwo(next[p0.a], next[p1.a], _mm_unpacklo_ps(nax, naz));
    StoreTwo(next[p2.a], next[p3.a], _mm_unpackhi_ps(nax, naz));
    StoreTwo(next[p0.b], next[p1.b], _mm_unpacklo_ps(nbx, nbz));
    StoreTwo(next[p2.b], next[p3.b], _mm_unpackhi_ps(nbx, nbz));
}
#endif

}  // namespace

void Relaxation::Reserve(std::size_t agents, std::size_t pairs) {
    agentWave_.reserve(agents);
    pairWave_.reserve(pairs);
    waveStart_.reserve(pairs);  // there are never more waves than pairs
    waves_.reserve(pairs);
}

void Relaxation::Run(std::span<const NavPair> pairs, std::span<const float> radius, std::span<Vec2> next) {
    const float* const r = radius.data();
    Vec2* const p = next.data();
#if defined(__SSE2__)
    // Each pair one wave after the last that moved either of its agents.
    const std::size_t n = pairs.size();
    agentWave_.resize(radius.size());
    std::fill(agentWave_.begin(), agentWave_.end(), 0u);
    pairWave_.resize(n);
    std::uint32_t waves = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const NavPair pair = pairs[k];
        const std::uint32_t wave = std::max(agentWave_[pair.a], agentWave_[pair.b]);
        agentWave_[pair.a] = agentWave_[pair.b] = wave + 1;
        pairWave_[k] = wave;
        waves = std::max(waves, wave + 1);
    }
    // A counting sort by wave, in pair order within each; waveStart_[w] ends as where wave w ends.
    waveStart_.resize(waves);
    std::fill(waveStart_.begin(), waveStart_.end(), 0u);
    for (std::size_t k = 0; k < n; ++k) ++waveStart_[pairWave_[k]];
    std::uint32_t run = 0;
    for (std::uint32_t& start : waveStart_) {
        const std::uint32_t count = start;
        start = run;
        run += count;
    }
    waves_.resize(n);
    for (std::size_t k = 0; k < n; ++k) waves_[waveStart_[pairWave_[k]]++] = pairs[k];
    std::size_t begin = 0;
    for (const std::uint32_t end : waveStart_) {
        std::size_t k = begin;
        for (; k + 4 <= end; k += 4) RelaxFour(&waves_[k], r, p);
        for (; k < end; ++k) RelaxOne(waves_[k], r, p);
        begin = end;
    }
#else
    for (const NavPair& pair : pairs) RelaxOne(pair, r, p);
#endif
}

}  // namespace platform
