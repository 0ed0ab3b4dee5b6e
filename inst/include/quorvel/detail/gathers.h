// max_le_each's groups on AVX-512: the lockstep steps of groups.h, a
// vector of lanes at a time, each probe a gather. Not API: see
// quorvel/last_not_greater.h.
#ifndef QUORVEL_DETAIL_GATHERS_H
#define QUORVEL_DETAIL_GATHERS_H

#include <cstddef>
#include <cstdint>

#include "avx512.h"
#include "config.h"
#include "groups.h"
#include "tuning.h"

#if QUORVEL_AVX512
QUORVEL_BEGIN
namespace detail {
namespace avx512 {

// One lane's step to j where p[j] counts for y, else to stay at i.
template <class Q, bool nan_free, class L, class T>
QUORVEL_TARGET_AVX512 QUORVEL_HINT __m512i step(const T *p, __m512i i, __m512i j,
                                                typename L::keys y, typename L::mask &nan_met)
{
    const typename L::keys k = L::gather(p, j);
    if (!nan_free && !QUORVEL_FINITE_MATH)
        nan_met |= L::nan(k);
    return L::blend(L::template counts<Q>(k, y), i, j);
}

// search_group's steps for gather_group values at once: in each lane, the
// step i = p[j] counts for y ? j : i with j = i | b, or i where that passes
// d (groups.h says why that is climb() for numbers). A gather from the
// caches takes several cycles, which only many lanes in flight hide
// (tuning.h). The values' setup and the answers are search_group's, a
// vector at a time too (lane by lane, the whole took 1.13 times as long
// over doubles at n = 2^10, 1.06 at 2^16 + 2^16/3); a NaN probe is noted
// as there, and false returned.
template <class Q, bool nan_free, class T, class Index, class Out>
QUORVEL_TARGET_AVX512 QUORVEL_NOINLINE bool search_group(const T *p, Index d, T first,
                                                         const T *ys, Out *out)
{
    using L = lanes<T>;
    using position = typename std::conditional<L::count == 8, std::int64_t, std::int32_t>::type;
    constexpr std::size_t vectors = gather_group / L::count;
    const typename L::keys firsts = L::splat(first);
    typename L::keys y[vectors];
    __m512i i[vectors];
    QUORVEL_UNROLL
    for (std::size_t v = 0; v < vectors; ++v) {
        const typename L::keys values = L::load(ys + v * L::count);
        y[v] = L::blend(L::template counts<Q>(firsts, values), firsts, values);
        i[v] = _mm512_setzero_si512();
    }
    typename L::mask nan_met = 0;
    const __m512i last = L::at(d);
    for (Index b = top_bit(d); b != 0; b >>= 1) {
        const __m512i bit = L::at(b);
        if (d & b) { // two loops, as in groups.h
            QUORVEL_UNROLL
            for (std::size_t v = 0; v < vectors; ++v)
                i[v] = step<Q, nan_free, L>(p, i[v], L::with(i[v], bit), y[v], nan_met);
        } else {
            QUORVEL_UNROLL
            for (std::size_t v = 0; v < vectors; ++v) {
                const __m512i j = L::with(i[v], bit);
                i[v] = step<Q, nan_free, L>(p, i[v], L::blend(L::not_past(j, last), i[v], j), y[v],
                                            nan_met);
            }
        }
    }
    // i + 1 where p[0] counts for y, else 0; n for a NaN value
    const __m512i one = L::at(1), none = _mm512_setzero_si512(), all = L::at(d + 1);
    position at[gather_group];
    QUORVEL_UNROLL
    for (std::size_t v = 0; v < vectors; ++v) {
        const typename L::keys values = L::load(ys + v * L::count);
        __m512i answer = L::blend(L::template counts<Q>(firsts, values), none, L::plus(i[v], one));
        if (!QUORVEL_FINITE_MATH)
            answer = L::blend(L::nan(values), answer, all);
        _mm512_storeu_si512(at + v * L::count, answer);
    }
    for (std::size_t s = 0; s < gather_group; ++s)
        out[s] = static_cast<Out>(at[s]);
    return nan_met == 0;
}

// ys[0..m-1] in groups of gather_group, the rest in the scalar groups of G
// and one by one. 4-byte keys gather by 32-bit positions, which hold n
// too where d < INT32_MAX.
template <class Q, std::size_t G, bool nan_free, class T, class Index, class Out>
inline void search_groups(const T *p, Index d, T first, const T *ys, std::size_t m, Out *out)
{
    std::size_t k = 0;
    if (sizeof(T) == 8 || std::uintmax_t(d) < INT32_MAX)
        for (; m - k >= gather_group && !unordered(first, first); k += gather_group)
            if (!search_group<Q, nan_free>(p, d, first, ys + k, out + k))
                search_each<Q>(p, d, first, ys, k, k + gather_group, out);
    detail::search_groups<Q, G, nan_free>(p, d, first, ys + k, m - k, out + k);
}

} // namespace avx512
} // namespace detail
QUORVEL_END
#endif

#endif
