// The index's node search, in tiers with the same answers: how many of a
// node's 8 keys are not greater than a value. Not API: see quorvel/index.h.
#ifndef QUORVEL_DETAIL_NODE_SEARCH_H
#define QUORVEL_DETAIL_NODE_SEARCH_H

#include <cstdint>
#include <cstring>

#if defined(QUORVEL_INDEX_PLAIN)
#elif defined(__SSE2__) || defined(_M_X64)
#define QUORVEL_INDEX_SSE2 // every x86-64 compiler has it; MSVC never says __SSE2__
#include <emmintrin.h>
#elif defined(__ARM_NEON) && defined(__aarch64__)
#define QUORVEL_INDEX_NEON
#include <arm_neon.h>
#endif

namespace quorvel {
namespace detail {
namespace index {

constexpr int keys = 8; // keys in a node, 64 bytes: one cache line

// The plain form, which the others must equal: for y not NaN, 0..8 whatever
// the keys hold. p may lie at any address.
inline int count_plain(const void *p, double y)
{
    double k[keys];
    std::memcpy(k, p, sizeof k);
    int c = 0;
    for (int i = 0; i < keys; ++i)
        c += k[i] <= y ? 1 : 0;
    return c;
}

#if defined(QUORVEL_INDEX_SSE2)
// Two doubles from any address: an unaligned load (movdqu).
inline __m128d load_pair(const unsigned char *p)
{
    const void *at = p;
    return _mm_castsi128_pd(_mm_loadu_si128(static_cast<const __m128i *>(at)));
}

// Each compare gives all ones (-1) where p[i] <= y; subtracting the masks
// counts them in two 64-bit lanes.
inline int count_not_greater(const void *at, double y)
{
    const unsigned char *p = static_cast<const unsigned char *>(at);
    const __m128d v = _mm_set1_pd(y);
    __m128i c = _mm_castpd_si128(_mm_cmple_pd(load_pair(p), v));
    c = _mm_add_epi64(c, _mm_castpd_si128(_mm_cmple_pd(load_pair(p + 16), v)));
    c = _mm_add_epi64(c, _mm_castpd_si128(_mm_cmple_pd(load_pair(p + 32), v)));
    c = _mm_add_epi64(c, _mm_castpd_si128(_mm_cmple_pd(load_pair(p + 48), v)));
    c = _mm_add_epi64(c, _mm_unpackhi_epi64(c, c));
    return -_mm_cvtsi128_si32(c);
}
#elif defined(QUORVEL_INDEX_NEON)
// Two doubles from any address: a load of bytes has no alignment to keep.
inline float64x2_t load_pair(const unsigned char *p)
{
    return vreinterpretq_f64_u8(vld1q_u8(p));
}

inline int count_not_greater(const void *at, double y)
{
    const unsigned char *p = static_cast<const unsigned char *>(at);
    const float64x2_t v = vdupq_n_f64(y);
    uint64x2_t c = vcleq_f64(load_pair(p), v);
    c = vaddq_u64(c, vcleq_f64(load_pair(p + 16), v));
    c = vaddq_u64(c, vcleq_f64(load_pair(p + 32), v));
    c = vaddq_u64(c, vcleq_f64(load_pair(p + 48), v));
    const std::uint64_t minus = vgetq_lane_u64(c, 0) + vgetq_lane_u64(c, 1);
    return static_cast<int>(0u - minus);
}
#else
inline int count_not_greater(const void *p, double y)
{
    return count_plain(p, y);
}
#endif

} // namespace index
} // namespace detail
} // namespace quorvel

#endif
