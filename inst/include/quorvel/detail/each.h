// max_le_each: each block of values to the path or to the groups. Not API:
// see quorvel/last_not_greater.h.
#ifndef QUORVEL_DETAIL_EACH_H
#define QUORVEL_DETAIL_EACH_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "cpu.h"
#include "gathers.h"
#include "groups.h"
#include "path.h"
#include "tuning.h"

QUORVEL_BEGIN
namespace detail {

// Whether at most one in path_descents of ys[from..to-1] descends from
// the value before. Counted a stretch at a time, so that values out of
// order, half of which descend, end the count about half way.
template <class T>
inline bool mostly_ascends(const T *ys, std::size_t from, std::size_t to)
{
    const std::size_t allowed = (to - from) / path_descents;
    std::size_t descents = 0;
    for (std::size_t k = from + 1; k < to;) {
        const std::size_t stretch = to - k < descents_stretch ? to : k + descents_stretch;
        for (; k < stretch; ++k)
            descents += !(ys[k] >= ys[k - 1]);
        if (descents > allowed)
            return false;
    }
    return true;
}

// A block's groups: by gathers (gathers.h) where Gathered is true, else
// in the scalar groups of G.
template <class Q, std::size_t G, bool nan_free, class T, class Elements, class Index, class Out>
inline void block_groups(std::false_type, Elements p, Index d, T first, const T *ys,
                         std::size_t m, Out *out)
{
    search_groups<Q, G, nan_free>(p, d, first, ys, m, out);
}

#if QUORVEL_AVX512
template <class Q, std::size_t G, bool nan_free, class T, class Index, class Out>
inline void block_groups(std::true_type, const T *p, Index d, T first, const T *ys,
                         std::size_t m, Out *out)
{
    avx512::search_groups<Q, G, nan_free>(p, d, first, ys, m, out);
}
#endif

// A block that mostly ascends follows the path; any other goes to the
// groups, and so do the next path_rest_blocks after a block whose walks on
// the path cost more than 1 / path_rest_cost of a search each (ascending
// values far apart, often leaving the window, or out of order). The block
// after one that the path took at less cost follows it unscanned: the
// path's count of what its values cost sends a block out of order to the
// groups as surely, and the scan, a read and a compare a value, was a third
// of the time of sorted values close together (tuning.h).
template <class Q, std::size_t G, class Gathered, class T, class Elements, class Index, class Out>
inline void each_in_blocks(Elements p, Index d, const T *ys, std::size_t m, Out *out)
{
    const T first = p[0];
    Path<Q, T, Elements, Index> path(p, d, first, m);
    // x without NaN: integer keys, or floating ones scanned where the
    // values are as many as the elements (tuning.h)
    bool nan_free = !std::is_floating_point<T>::value;
    if (!nan_free && std::uintmax_t(m) >= std::uintmax_t(d)) {
        nan_free = true;
        for (Index k = 0; nan_free && k <= d; ++k)
            nan_free = !is_nan(p[k]);
    }
    std::size_t resting = 0;
    bool following = false; // the path took the block before, at less cost
    for (std::size_t k = 0; k < m; k += block_size) {
        const std::size_t end = m - k < block_size ? m : k + block_size;
        if (resting == 0 && (following || mostly_ascends(ys, k, end))) {
            following = path.take(ys, k, end, out) * path_rest_cost <=
                        (end - k) * std::size_t(path.levels);
            if (!following)
                resting = path_rest_blocks;
            continue;
        }
        if (nan_free)
            block_groups<Q, G, true>(Gathered(), p, d, first, ys + k, end - k, out + k);
        else
            block_groups<Q, G, false>(Gathered(), p, d, first, ys + k, end - k, out + k);
        if (resting != 0)
            --resting;
    }
}

// max_le_each, or max_lt_each for Q = less, over any element source.
template <class Q = not_greater, class T, class Elements, class Index, class Out>
inline void each_not_greater(Elements p, Index n, const T *ys, std::size_t m, Out *out)
{
    if (n <= 0) {
        for (std::size_t k = 0; k < m; ++k)
            out[k] = 0;
    } else if (m != 0) {
        using gathered =
            std::integral_constant<bool, QUORVEL_AVX512 && std::is_same<Elements, const T *>::value>;
        using scalar = std::false_type;
        if (gathered::value && has_avx512())
            each_in_blocks<Q, group_size, gathered>(p, Index(n - 1), ys, m, out);
        else if (n - 1 < wide_group_from)
            each_in_blocks<Q, group_size, scalar>(p, Index(n - 1), ys, m, out);
        else
            each_in_blocks<Q, wide_group_size, scalar>(p, Index(n - 1), ys, m, out);
    }
}

} // namespace detail
QUORVEL_END

#endif
