// The index's node search, in tiers with the same answers: how many of a
// node's keys (one cache line: 8 of 8 bytes or 16 of 4) count for a value.
// Not API: see quorvel/index.h.
#ifndef QUORVEL_DETAIL_NODE_SEARCH_H
#define QUORVEL_DETAIL_NODE_SEARCH_H

#include <cstdint>
#include <cstring>

#include "compare64.h"
#include "keys.h"

#if defined(QUORVEL_INDEX_PLAIN)
#elif defined(__SSE2__) || defined(_M_X64)
#define QUORVEL_INDEX_SSE2 // every x86-64 compiler has it; MSVC never says __SSE2__
#if !defined(__SSE4_2__) && (defined(__GNUC__) || defined(__clang__)) &&                      \
    !defined(QUORVEL_NO_DISPATCH)
// 64-bit integer keys gain from SSE4.2's compare: a tier chosen at run
// time, with GCC and clang, which compile a function for a CPU of its own.
#define QUORVEL_INDEX_SSE42_AT_RUN_TIME
#define QUORVEL_SSE42 __attribute__((target("sse4.2")))
#endif
#elif defined(__ARM_NEON) && defined(__aarch64__)
#define QUORVEL_INDEX_NEON
#include <arm_neon.h>
#endif

namespace quorvel {
namespace detail {
namespace index {

constexpr int line_bytes = 64;

// Keys in a node of keys of type T: one cache line.
template <class T>
constexpr int keys_of()
{
    return line_bytes / int(sizeof(T));
}

// The plain form, which the others must equal: for y not NaN, 0..keys
// whatever the keys hold. p may lie at any address.
template <class Q, class T>
inline int count_plain(const void *p, T y)
{
    T k[keys_of<T>()];
    std::memcpy(k, p, sizeof k);
    int c = 0;
    for (int i = 0; i < keys_of<T>(); ++i)
        c += Q::counts(k[i], y) ? 1 : 0;
    return c;
}

#if defined(QUORVEL_INDEX_SSE2)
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
inline __m128i counted(not_greater, __m128i k, double y)
{
    return _mm_castpd_si128(_mm_cmple_pd(_mm_castsi128_pd(k), _mm_set1_pd(y)));
}
inline __m128i counted(less, __m128i k, double y)
{
    return _mm_castpd_si128(_mm_cmplt_pd(_mm_castsi128_pd(k), _mm_set1_pd(y)));
}
inline __m128i counted(not_greater, __m128i k, float y)
{
    return _mm_castps_si128(_mm_cmple_ps(_mm_castsi128_ps(k), _mm_set1_ps(y)));
}
inline __m128i counted(less, __m128i k, float y)
{
    return _mm_castps_si128(_mm_cmplt_ps(_mm_castsi128_ps(k), _mm_set1_ps(y)));
}

inline __m128i greater32(__m128i a, __m128i b)
{
    return _mm_cmpgt_epi32(a, b);
}

struct sse2_greater64 {
    static __m128i of(__m128i a, __m128i b) { return greater64(a, b); }
};
using default_greater64 = sse2_greater64;

#if defined(QUORVEL_INDEX_SSE42_AT_RUN_TIME)
// The compare as GCC's and clang's vector types have it, which each
// function compiles for its own CPU: pcmpgtq in the descent compiled for
// SSE4.2 (descend_sse42), which is the only one that takes this tier.
struct sse42_greater64 {
    static __m128i of(__m128i a, __m128i b) { return a > b; }
};

inline bool has_sse42()
{
    return __builtin_cpu_supports("sse4.2");
}
#endif

template <class G64>
inline __m128i greater(__m128i a, __m128i b, bool wide)
{
    return wide ? G64::of(a, b) : greater32(a, b);
}

// For max_le, the keys greater than y: the count is keys less them.
template <class G64>
inline __m128i counted_integers(not_greater, __m128i k, __m128i y, bool wide)
{
    return greater<G64>(k, y, wide);
}
template <class G64>
inline __m128i counted_integers(less, __m128i k, __m128i y, bool wide)
{
    return greater<G64>(y, k, wide);
}

inline __m128i lanes_of(std::int32_t y)
{
    return _mm_set1_epi32(y);
}
inline __m128i lanes_of(std::uint32_t y)
{
    return _mm_set1_epi32(static_cast<int>(y ^ 0x80000000u));
}
inline __m128i lanes_of(std::int64_t y)
{
    return _mm_set1_epi64x(y);
}
inline __m128i lanes_of(std::uint64_t y)
{
    return _mm_set1_epi64x(static_cast<long long>(y ^ 0x8000000000000000u));
}

// The bias that moves unsigned keys into the signed order.
template <class T>
inline __m128i bias_of()
{
    return std::is_same<T, std::uint32_t>::value ? _mm_set1_epi32(INT32_MIN)
           : std::is_same<T, std::uint64_t>::value
               ? _mm_set1_epi64x(INT64_MIN)
               : _mm_setzero_si128();
}

template <class G64, class Q, class T>
inline __m128i counted(Q q, __m128i k, T y, std::true_type /* integer */)
{
    return counted_integers<G64>(q, _mm_xor_si128(k, bias_of<T>()), lanes_of(y),
                                 sizeof(T) == 8);
}

template <class G64, class Q, class T>
inline __m128i counted(Q q, __m128i k, T y, std::false_type)
{
    return counted(q, k, y);
}

// The four 16-byte parts' masks summed lane by lane, then the lanes: minus
// the number of keys that count. G64 is the compare of 64-bit integers.
template <class Q, class G64 = sse2_greater64, class T>
inline int count_keys(const void *at, T y)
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
#elif defined(QUORVEL_INDEX_NEON)
struct default_greater64 {}; // one tier only

// A load of bytes has no alignment to keep; each compare gives all ones
// where the key counts, and the lanes' sum is minus the count.
inline uint64x2_t counted(not_greater, const unsigned char *p, double y)
{
    return vcleq_f64(vreinterpretq_f64_u8(vld1q_u8(p)), vdupq_n_f64(y));
}
inline uint64x2_t counted(less, const unsigned char *p, double y)
{
    return vcltq_f64(vreinterpretq_f64_u8(vld1q_u8(p)), vdupq_n_f64(y));
}
inline uint64x2_t counted(not_greater, const unsigned char *p, std::int64_t y)
{
    return vcleq_s64(vreinterpretq_s64_u8(vld1q_u8(p)), vdupq_n_s64(y));
}
inline uint64x2_t counted(less, const unsigned char *p, std::int64_t y)
{
    return vcltq_s64(vreinterpretq_s64_u8(vld1q_u8(p)), vdupq_n_s64(y));
}
inline uint64x2_t counted(not_greater, const unsigned char *p, std::uint64_t y)
{
    return vcleq_u64(vreinterpretq_u64_u8(vld1q_u8(p)), vdupq_n_u64(y));
}
inline uint64x2_t counted(less, const unsigned char *p, std::uint64_t y)
{
    return vcltq_u64(vreinterpretq_u64_u8(vld1q_u8(p)), vdupq_n_u64(y));
}
inline uint32x4_t counted(not_greater, const unsigned char *p, float y)
{
    return vcleq_f32(vreinterpretq_f32_u8(vld1q_u8(p)), vdupq_n_f32(y));
}
inline uint32x4_t counted(less, const unsigned char *p, float y)
{
    return vcltq_f32(vreinterpretq_f32_u8(vld1q_u8(p)), vdupq_n_f32(y));
}
inline uint32x4_t counted(not_greater, const unsigned char *p, std::int32_t y)
{
    return vcleq_s32(vreinterpretq_s32_u8(vld1q_u8(p)), vdupq_n_s32(y));
}
inline uint32x4_t counted(less, const unsigned char *p, std::int32_t y)
{
    return vcltq_s32(vreinterpretq_s32_u8(vld1q_u8(p)), vdupq_n_s32(y));
}
inline uint32x4_t counted(not_greater, const unsigned char *p, std::uint32_t y)
{
    return vcleq_u32(vreinterpretq_u32_u8(vld1q_u8(p)), vdupq_n_u32(y));
}
inline uint32x4_t counted(less, const unsigned char *p, std::uint32_t y)
{
    return vcltq_u32(vreinterpretq_u32_u8(vld1q_u8(p)), vdupq_n_u32(y));
}

inline std::uint64_t lanes_sum(uint64x2_t c)
{
    return vaddvq_u64(c);
}
inline std::uint64_t lanes_sum(uint32x4_t c)
{
    return vaddvq_u32(c);
}
inline uint64x2_t add(uint64x2_t a, uint64x2_t b)
{
    return vaddq_u64(a, b);
}
inline uint32x4_t add(uint32x4_t a, uint32x4_t b)
{
    return vaddq_u32(a, b);
}

template <class Q, class G64 = default_greater64, class T>
inline int count_keys(const void *at, T y)
{
    const unsigned char *p = static_cast<const unsigned char *>(at);
    const Q q{};
    const auto c = add(add(counted(q, p, y), counted(q, p + 16, y)),
                       add(counted(q, p + 32, y), counted(q, p + 48, y)));
    return static_cast<int>(static_cast<std::uint32_t>(0u - lanes_sum(c)));
}
#else
struct default_greater64 {}; // one tier only

template <class Q, class G64 = default_greater64, class T>
inline int count_keys(const void *p, T y)
{
    return count_plain<Q>(p, y);
}
#endif

} // namespace index
} // namespace detail
} // namespace quorvel

#endif
