// AVX-512's lanes of each key type, for the code compiled for it: the
// loads, gathers and compares that the gathered groups (gathers.h) and the
// index's node count (node_search.h) make. Not API: see
// quorvel/last_not_greater.h.
#ifndef QUORVEL_DETAIL_AVX512_H
#define QUORVEL_DETAIL_AVX512_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "config.h"
#include "keys.h"

#if QUORVEL_AVX512
#include <immintrin.h>

QUORVEL_BEGIN
namespace detail {
namespace avx512 {

// One struct a key type: count lanes of keys in a vector, and as many
// positions in a vector of integers of the key's width; blend(m, a, b)
// takes b's lanes where m has a bit, a's elsewhere (gathers take
// positions of their own width only: 4-byte keys need d < 2^31).
// counts<Q>(k, y): the mask of the lanes of k that count for those of y.
// nan(k): the mask of NaN lanes, by their bits, so that -ffast-math keeps it.
// The compares' predicates are literals, as GCC's macros of them need.
// Gathers are the masked form, every lane on, whose source GCC's plain one
// leaves undefined (and warns of, under -Wall).
template <class T>
struct lanes;

struct lanes64 {
    static constexpr std::size_t count = 8;
    using mask = __mmask8;
    QUORVEL_TARGET_AVX512 static __m512i at(std::int64_t i) { return _mm512_set1_epi64(i); }
    QUORVEL_TARGET_AVX512 static __m512i with(__m512i i, __m512i b) { return _mm512_or_si512(i, b); }
    QUORVEL_TARGET_AVX512 static __m512i plus(__m512i i, __m512i j) { return _mm512_add_epi64(i, j); }
    QUORVEL_TARGET_AVX512 static mask not_past(__m512i j, __m512i d)
    {
        return _mm512_cmple_epi64_mask(j, d);
    }
    QUORVEL_TARGET_AVX512 static __m512i blend(mask m, __m512i i, __m512i j)
    {
        return _mm512_mask_blend_epi64(m, i, j);
    }
};

struct lanes32 {
    static constexpr std::size_t count = 16;
    using mask = __mmask16;
    QUORVEL_TARGET_AVX512 static __m512i at(std::int64_t i) { return _mm512_set1_epi32(int(i)); }
    QUORVEL_TARGET_AVX512 static __m512i with(__m512i i, __m512i b) { return _mm512_or_si512(i, b); }
    QUORVEL_TARGET_AVX512 static __m512i plus(__m512i i, __m512i j) { return _mm512_add_epi32(i, j); }
    QUORVEL_TARGET_AVX512 static mask not_past(__m512i j, __m512i d)
    {
        return _mm512_cmple_epi32_mask(j, d);
    }
    QUORVEL_TARGET_AVX512 static __m512i blend(mask m, __m512i i, __m512i j)
    {
        return _mm512_mask_blend_epi32(m, i, j);
    }
};

template <>
struct lanes<double> : lanes64 {
    using keys = __m512d;
    using lanes64::blend;
    QUORVEL_TARGET_AVX512 static keys blend(mask m, keys a, keys b)
    {
        return _mm512_mask_blend_pd(m, a, b);
    }
    QUORVEL_TARGET_AVX512 static keys load(const double *p) { return _mm512_loadu_pd(p); }
    QUORVEL_TARGET_AVX512 static keys splat(double y) { return _mm512_set1_pd(y); }
    QUORVEL_TARGET_AVX512 static keys gather(const double *p, __m512i j)
    {
        return _mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xff, j, p, 8);
    }
    template <class Q>
    QUORVEL_TARGET_AVX512 static mask counts(keys k, keys y)
    {
        return std::is_same<Q, less>::value ? _mm512_cmp_pd_mask(k, y, _CMP_LT_OQ)
                                            : _mm512_cmp_pd_mask(k, y, _CMP_LE_OQ);
    }
    QUORVEL_TARGET_AVX512 static mask nan(keys k)
    {
        const __m512i bits = _mm512_and_si512(_mm512_castpd_si512(k),
                                              _mm512_set1_epi64(0x7fffffffffffffff));
        return _mm512_cmpgt_epu64_mask(bits, _mm512_set1_epi64(0x7ff0000000000000));
    }
};

template <>
struct lanes<float> : lanes32 {
    using keys = __m512;
    using lanes32::blend;
    QUORVEL_TARGET_AVX512 static keys blend(mask m, keys a, keys b)
    {
        return _mm512_mask_blend_ps(m, a, b);
    }
    QUORVEL_TARGET_AVX512 static keys load(const float *p) { return _mm512_loadu_ps(p); }
    QUORVEL_TARGET_AVX512 static keys splat(float y) { return _mm512_set1_ps(y); }
    QUORVEL_TARGET_AVX512 static keys gather(const float *p, __m512i j)
    {
        return _mm512_mask_i32gather_ps(_mm512_setzero_ps(), 0xffff, j, p, 4);
    }
    template <class Q>
    QUORVEL_TARGET_AVX512 static mask counts(keys k, keys y)
    {
        return std::is_same<Q, less>::value ? _mm512_cmp_ps_mask(k, y, _CMP_LT_OQ)
                                            : _mm512_cmp_ps_mask(k, y, _CMP_LE_OQ);
    }
    QUORVEL_TARGET_AVX512 static mask nan(keys k)
    {
        const __m512i bits =
            _mm512_and_si512(_mm512_castps_si512(k), _mm512_set1_epi32(0x7fffffff));
        return _mm512_cmpgt_epu32_mask(bits, _mm512_set1_epi32(0x7f800000));
    }
};

// Integer keys: the compares of their own sign, no NaN.
template <class T, class Lanes>
struct integer_lanes : Lanes {
    using keys = __m512i;
    using mask = typename Lanes::mask;
    QUORVEL_TARGET_AVX512 static keys load(const T *p) { return _mm512_loadu_si512(p); }
    QUORVEL_TARGET_AVX512 static mask nan(keys) { return 0; }
};

template <>
struct lanes<std::int64_t> : integer_lanes<std::int64_t, lanes64> {
    QUORVEL_TARGET_AVX512 static keys splat(std::int64_t y) { return _mm512_set1_epi64(y); }
    QUORVEL_TARGET_AVX512 static keys gather(const std::int64_t *p, __m512i j)
    {
        return _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), 0xff, j, p, 8);
    }
    template <class Q>
    QUORVEL_TARGET_AVX512 static mask counts(keys k, keys y)
    {
        return std::is_same<Q, less>::value ? _mm512_cmplt_epi64_mask(k, y)
                                            : _mm512_cmple_epi64_mask(k, y);
    }
};

template <>
struct lanes<std::uint64_t> : integer_lanes<std::uint64_t, lanes64> {
    QUORVEL_TARGET_AVX512 static keys splat(std::uint64_t y)
    {
        return _mm512_set1_epi64(static_cast<long long>(y));
    }
    QUORVEL_TARGET_AVX512 static keys gather(const std::uint64_t *p, __m512i j)
    {
        return _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), 0xff, j, p, 8);
    }
    template <class Q>
    QUORVEL_TARGET_AVX512 static mask counts(keys k, keys y)
    {
        return std::is_same<Q, less>::value ? _mm512_cmplt_epu64_mask(k, y)
                                            : _mm512_cmple_epu64_mask(k, y);
    }
};

template <>
struct lanes<std::int32_t> : integer_lanes<std::int32_t, lanes32> {
    QUORVEL_TARGET_AVX512 static keys splat(std::int32_t y) { return _mm512_set1_epi32(y); }
    QUORVEL_TARGET_AVX512 static keys gather(const std::int32_t *p, __m512i j)
    {
        return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xffff, j, p, 4);
    }
    template <class Q>
    QUORVEL_TARGET_AVX512 static mask counts(keys k, keys y)
    {
        return std::is_same<Q, less>::value ? _mm512_cmplt_epi32_mask(k, y)
                                            : _mm512_cmple_epi32_mask(k, y);
    }
};

template <>
struct lanes<std::uint32_t> : integer_lanes<std::uint32_t, lanes32> {
    QUORVEL_TARGET_AVX512 static keys splat(std::uint32_t y)
    {
        return _mm512_set1_epi32(static_cast<int>(y));
    }
    QUORVEL_TARGET_AVX512 static keys gather(const std::uint32_t *p, __m512i j)
    {
        return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xffff, j, p, 4);
    }
    template <class Q>
    QUORVEL_TARGET_AVX512 static mask counts(keys k, keys y)
    {
        return std::is_same<Q, less>::value ? _mm512_cmplt_epu32_mask(k, y)
                                            : _mm512_cmple_epu32_mask(k, y);
    }
};

} // namespace avx512
} // namespace detail
QUORVEL_END

#endif
#endif
