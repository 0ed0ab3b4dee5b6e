// The index's node search, in tiers with the same answers, and the choice
// among them: how many of a node's keys (one cache line: 8 of 8 bytes or
// 16 of 4) count for a value. Not API: see quorvel/index.h.
#ifndef QUORVEL_DETAIL_NODE_SEARCH_H
#define QUORVEL_DETAIL_NODE_SEARCH_H

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "avx512.h"
#include "compare64.h"
#include "config.h"
#include "cpu.h"
#include "keys.h"
#include "tuning.h"

#if QUORVEL_NODES_NEON
#include <arm_neon.h>
#endif

QUORVEL_BEGIN
namespace detail {
namespace index {

// Keys in a node of keys of type T: one cache line.
template <class T>
constexpr int keys_of()
{
    return line_bytes / int(sizeof(T));
}

// Each tier is a struct whose count<Q>(p, y) is the number of the keys at
// p (any address) that count for y, for y not NaN: 0..keys whatever the
// keys hold. The plain form, which the others must equal:
struct plain_tier {
    template <class Q, class T>
    static int count(const void *p, T y)
    {
        T k[keys_of<T>()];
        std::memcpy(k, p, sizeof k);
        int c = 0;
        for (int i = 0; i < keys_of<T>(); ++i)
            c += Q::counts(k[i], y) ? 1 : 0;
        return c;
    }
};

#if QUORVEL_NODES_SSE2
// 16 bytes from any address: an unaligned load (movdqu).
inline __m128i load16(const unsigned char *p)
{
    const void *at = p;
    return _mm_loadu_si128(static_cast<const __m128i *>(at));
}

// Each lane all ones (-1) where the key counts for y. Integer keys: SSE2
// compares signed integers for "greater" only, so unsigned ones are moved
// by their top bit first, int64's compare is made of 32-bit ones, and
// max_le counts the keys not greater than y as those that are, taken from
// all (a complement of each mask cost 4 instructions a node).
template <class Q>
inline __m128i counted(Q, __m128i k, double y)
{
    const __m128d a = _mm_castsi128_pd(k), b = _mm_set1_pd(y);
    return _mm_castpd_si128(std::is_same<Q, less>::value ? _mm_cmplt_pd(a, b) : _mm_cmple_pd(a, b));
}
template <class Q>
inline __m128i counted(Q, __m128i k, float y)
{
    const __m128 a = _mm_castsi128_ps(k), b = _mm_set1_ps(y);
    return _mm_castps_si128(std::is_same<Q, less>::value ? _mm_cmplt_ps(a, b) : _mm_cmple_ps(a, b));
}

struct sse2_greater64 {
    static __m128i of(__m128i a, __m128i b) { return greater64(a, b); }
};

// The compare as GCC's and clang's vector types have it, which each
// function compiles for its own CPU: pcmpgtq in the descent compiled for
// SSE4.2 (index_lookup.h), the only one that takes this tier.
struct sse42_greater64 {
    static __m128i of(__m128i a, __m128i b) { return a > b; }
};

// y's bits in each lane, and the bias that moves unsigned keys into the
// signed order.
template <class T>
inline __m128i lanes_of(T y)
{
    return sizeof(T) == 8 ? _mm_set1_epi64x(static_cast<long long>(y))
                          : _mm_set1_epi32(static_cast<int>(y));
}
template <class T>
inline __m128i bias_of()
{
    return std::is_signed<T>::value ? _mm_setzero_si128()
           : sizeof(T) == 8         ? _mm_set1_epi64x(INT64_MIN)
                                    : _mm_set1_epi32(INT32_MIN);
}

// For max_le, the keys greater than y: the count is keys less them.
template <class G64, class Q, class T>
inline __m128i counted(Q, __m128i k, T y, std::true_type /* integer */)
{
    const __m128i key = _mm_xor_si128(k, bias_of<T>());
    const __m128i value = _mm_xor_si128(lanes_of(y), bias_of<T>());
    const __m128i a = std::is_same<Q, less>::value ? value : key;
    const __m128i b = std::is_same<Q, less>::value ? key : value;
    return sizeof(T) == 8 ? G64::of(a, b) : _mm_cmpgt_epi32(a, b);
}

template <class G64, class Q, class T>
inline __m128i counted(Q q, __m128i k, T y, std::false_type)
{
    return counted(q, k, y);
}

// The four 16-byte parts' masks summed lane by lane, then the lanes: minus
// the number of keys that count. G64 is the compare of 64-bit integers.
template <class G64>
struct sse2_counts {
    template <class Q, class T>
    static int count(const void *at, T y)
    {
        const unsigned char *p = static_cast<const unsigned char *>(at);
        const std::integral_constant<bool, std::is_integral<T>::value> integer{};
        __m128i c = counted<G64>(Q(), load16(p), y, integer);
        if (sizeof(T) == 8) {
            c = _mm_add_epi64(c, counted<G64>(Q(), load16(p + 16), y, integer));
            c = _mm_add_epi64(c, counted<G64>(Q(), load16(p + 32), y, integer));
            c = _mm_add_epi64(c, counted<G64>(Q(), load16(p + 48), y, integer));
            c = _mm_add_epi64(c, _mm_unpackhi_epi64(c, c));
        } else {
            c = _mm_add_epi32(c, counted<G64>(Q(), load16(p + 16), y, integer));
            c = _mm_add_epi32(c, counted<G64>(Q(), load16(p + 32), y, integer));
            c = _mm_add_epi32(c, counted<G64>(Q(), load16(p + 48), y, integer));
            c = _mm_add_epi32(c, _mm_unpackhi_epi64(c, c));
            c = _mm_add_epi32(c, _mm_shuffle_epi32(c, 0x55)); // lane 1 onto lane 0
        }
        const int sum = -_mm_cvtsi128_si32(c);
        return std::is_integral<T>::value && std::is_same<Q, not_greater>::value
                   ? keys_of<T>() - sum
                   : sum;
    }
};

using sse2_tier = sse2_counts<sse2_greater64>;
using build_tier = sse2_tier;
#if QUORVEL_SSE42_AT_RUN_TIME
using sse42_tier = sse2_counts<sse42_greater64>;
#else
using sse42_tier = build_tier;
#endif
#elif QUORVEL_NODES_NEON
// NEON, through GCC's and clang's vector types: the compares of each key
// type (vcleq_f64, vcltq_u32, ...), each lane all ones where the key
// counts, so that the lanes' sum is minus the count.
struct neon_tier {
    template <class Q, class T>
    static int count(const void *at, T y)
    {
        typedef T lanes __attribute__((vector_size(16)));
        lanes k[4];
        std::memcpy(k, at, sizeof k);
        const lanes v = y - lanes{};
        const auto c = std::is_same<Q, not_greater>::value
                           ? (v >= k[0]) + (v >= k[1]) + (v >= k[2]) + (v >= k[3])
                           : (v > k[0]) + (v > k[1]) + (v > k[2]) + (v > k[3]);
        int sum = 0;
        for (int i = 0; i < int(16 / sizeof(T)); ++i)
            sum -= int(c[i]);
        return sum;
    }
};
using build_tier = neon_tier;
using sse42_tier = build_tier;
#else
using build_tier = plain_tier;
using sse42_tier = build_tier;
#endif

#if QUORVEL_NODES_AVX512
// AVX-512: the whole line in one compare, into a mask of the keys that
// count, and its popcount.
struct avx512_tier {
    template <class Q, class T>
    QUORVEL_TARGET_AVX512 static int count(const void *at, T y)
    {
        using L = avx512::lanes<T>;
        const auto counted = L::template counts<Q>(L::load(static_cast<const T *>(at)), L::splat(y));
        return int(_mm_popcnt_u32(unsigned(counted)));
    }
};
#endif

// The chooser of the tiers chosen at run time: the tier of the lookups of
// keys of type T that the SSE4.2 descent takes (for 64-bit integer keys),
// and whether the CPU running the code has it and not AVX-512, which
// index.h asks first.
template <class T>
using run_time_tier =
    typename std::conditional<std::is_integral<T>::value && sizeof(T) == 8, sse42_tier,
                              build_tier>::type;

template <class T>
inline bool takes_run_time_tier()
{
    return QUORVEL_SSE42_AT_RUN_TIME && std::is_integral<T>::value && sizeof(T) == 8 &&
           has_sse42();
}

inline bool takes_avx512_tier()
{
    return QUORVEL_NODES_AVX512 && has_avx512();
}

} // namespace index
} // namespace detail
QUORVEL_END

#endif
