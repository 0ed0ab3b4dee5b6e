// max_le_each's values out of order: searched in groups that advance in
// lockstep. Not API: see quorvel/last_not_greater.h.
#ifndef QUORVEL_DETAIL_GROUPS_H
#define QUORVEL_DETAIL_GROUPS_H

#include <cstddef>

#include "walk.h"

QUORVEL_BEGIN
namespace detail {

// The G searches for ys[0..G-1] advance together one bit at a time, so
// that their loads are in flight together, each by the step i = p[j]
// counts for y ? j : i with j = i | b, or i where that passes d. For
// numbers (no NaN in x or among the values) that is climb() on any x,
// sorted or not: where d has b it asks climb()'s question; once a search
// has turned, i | b stays below d, as in climb()'s second phase; and where
// d lacks b in the first phase it reads p[i], which the search stepped onto
// because p[i] did not stop it, so p[i] counts and it stays.
// Values that p[0] stops (answered 0) and NaN values (answered n) are
// searched as p[0] meanwhile. An unordered probe, which only a NaN in x gives, is noted,
// and false returned: the caller searches the group again, one by one (it
// has read only inside x meanwhile). nan_free: x has no NaN, so there is
// nothing to note. The lanes' loops are unrolled, so that i and y stay in
// registers: with that and the scan for NaN, random values took 0.58 of
// the time before at n = 64, 0.50 at 2^10, 0.80 at 2^16 + 2^16/3, of which
// the scan alone gives 0.68 and 0.63 (tuning.h), 2026-12-25.
template <class Q, std::size_t G, bool nan_free, class T, class Elements, class Index,
          class Out>
QUORVEL_NOINLINE bool search_group(Elements p, Index d, T first, const T *ys, Out *out)
{
    Index i[G];
    T y[G];
    for (std::size_t s = 0; s < G; ++s) {
        i[s] = 0;
        y[s] = Q::counts(first, ys[s]) ? ys[s] : first;
    }
    bool nan_met = false;
    const Index top = top_bit(d);
    for (Index b = top; b != 0; b >>= 1) {
        if (d & b) { // two loops, so that each sees whether d has b as a constant
            QUORVEL_UNROLL
            for (std::size_t s = 0; s < G; ++s) {
                const Index j = i[s] | b;
                const T v = p[j];
                nan_met |= !nan_free && unordered(y[s], v);
                i[s] = pick<Q>(v, y[s], i[s], j);
            }
        } else {
            QUORVEL_UNROLL
            for (std::size_t s = 0; s < G; ++s) {
                const Index j = (i[s] | b) <= d ? (i[s] | b) : i[s];
                const T v = p[j];
                nan_met |= !nan_free && unordered(y[s], v);
                i[s] = pick<Q>(v, y[s], i[s], j);
            }
        }
    }
    for (std::size_t s = 0; s < G; ++s) {
        const Index answer = keep<Q>(first, ys[s], Index(i[s] + 1));
        out[s] = static_cast<Out>(unordered(ys[s], ys[s]) ? d + 1 : answer);
    }
    return !nan_met;
}

// ys[from..to-1] one by one, as by last_not_greater.
template <class Q, class T, class Elements, class Index, class Out>
inline void search_each(Elements p, Index d, T first, const T *ys, std::size_t from,
                        std::size_t to, Out *out)
{
    const Index top = top_bit(d);
    for (std::size_t k = from; k < to; ++k)
        out[k] = Q::stops(first, ys[k]) ? Out(0)
                                        : static_cast<Out>(climb<Q>(p, d, top, ys[k]) + 1);
}

// ys[0..m-1] in groups of G, and the few left over one by one.
template <class Q, std::size_t G, bool nan_free, class T, class Elements, class Index,
          class Out>
inline void search_groups(Elements p, Index d, T first, const T *ys, std::size_t m, Out *out)
{
    std::size_t k = 0;
    // A NaN p[0] goes one by one: where d = 0, no probe would note it.
    for (; m - k >= G && !unordered(first, first); k += G)
        if (!search_group<Q, G, nan_free>(p, d, first, ys + k, out + k))
            search_each<Q>(p, d, first, ys, k, k + G, out);
    search_each<Q>(p, d, first, ys, k, m, out);
}

} // namespace detail
QUORVEL_END

#endif
