// SSE2's compare of signed 64-bit integers, which the one value's search
// and the index's node search share. Not API: see quorvel/index.h.
#ifndef QUORVEL_DETAIL_COMPARE64_H
#define QUORVEL_DETAIL_COMPARE64_H

#include "config.h"

#if QUORVEL_X86_SSE2
#include <emmintrin.h>
#if QUORVEL_BUILD_SSE42
#include <nmmintrin.h>
#endif

QUORVEL_BEGIN
namespace detail {

// a > b in each 64-bit lane: SSE4.2's pcmpgtq where the build has it;
// with SSE2 alone, by the high halves where they differ, else by the
// borrow of b - a, which is the unsigned order of the low halves.
inline __m128i greater64(__m128i a, __m128i b)
{
#if QUORVEL_BUILD_SSE42
    return _mm_cmpgt_epi64(a, b);
#else
    __m128i r = _mm_and_si128(_mm_cmpeq_epi32(a, b), _mm_sub_epi64(b, a));
    r = _mm_or_si128(r, _mm_cmpgt_epi32(a, b));
    return _mm_shuffle_epi32(r, 0xf5); // each lane's high half into both halves
#endif
}

} // namespace detail
QUORVEL_END

#endif
#endif
