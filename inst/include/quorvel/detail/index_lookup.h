// The index's lookups: values in groups that descend the tree together.
// Not API: see quorvel/index.h.
#ifndef QUORVEL_DETAIL_INDEX_LOOKUP_H
#define QUORVEL_DETAIL_INDEX_LOOKUP_H

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "each.h"
#include "index_layout.h"
#include "node_search.h"
#include "tuning.h"
#include "walk.h"

namespace quorvel {
namespace detail {
namespace index {

// Elements of x as the tree reads them: a block of a node's keys from s
// (s + leaf <= n), and a hint that it is near, for both cache lines that it
// may span. A plain pointer, or a class of the caller's own as for
// last_not_greater.
template <class Q, class G64, class T, class Index>
inline int count_block(const T *x, Index s, T y)
{
    return count_keys<Q, G64>(x + s, y);
}

template <class Q, class G64, class T, class Elements, class Index,
          class = typename std::enable_if<std::is_class<Elements>::value>::type>
inline int count_block(const Elements &x, Index s, T y)
{
    int c = 0;
    for (Index i = 0; i < keys_of<T>(); ++i)
        c += Q::counts(x[s + i], y) ? 1 : 0;
    return c;
}

template <class T, class Elements, class Index>
QUORVEL_HINT void prefetch_block(const Elements &x, Index s)
{
    prefetch(x, s);
    prefetch(x, Index(s + keys_of<T>() - 1));
}

// The inner nodes in storage, at any address: node j's keys are the line
// at line * j, searched with the compare of 64-bit integers G64.
template <class G64>
struct NodesOf {
    using greater64 = G64;
    const unsigned char *at;
    template <class Q, class T>
    int count(std::int64_t j, T y) const
    {
        return count_keys<Q, G64>(at + j * std::int64_t(line), y);
    }
    QUORVEL_HINT void prefetch(std::int64_t j) const
    {
        detail::prefetch(at, j * std::int64_t(line));
    }
};
using Nodes = NodesOf<default_greater64>;


// The tier of a tree's searches of x's blocks: its own, or the default one
// for a tree of the caller's (the harness's checked nodes).
template <class>
struct voided {
    using type = void;
};
template <class Tree, class = void>
struct tier_of {
    using type = default_greater64;
};
template <class Tree>
struct tier_of<Tree, typename voided<typename Tree::greater64>::type> {
    using type = typename Tree::greater64;
};

// The leaf elements read for block b: from its start, or the last leaf of
// x for the last block when it is short, and the first for block 0 (block
// b holds the answer, and those before its start count, as the key at its
// start did).
template <class Index, int keys>
inline Index block_start(const Shape<Index, keys> &shape, Index n, Index b)
{
    // leaf * b - shift, below n for every block, where leaf * b may not be
    Index s = Index((b - 1) * keys + (keys - shape.shift));
    s = s > 0 ? s : Index(0);
    return s < n - keys ? s : Index(n - keys);
}

// The key that a value at or past x's last element descends as: one that
// no key past x's end (each holds last) counts for. For max_le the largest
// key below last (first < last), for max_lt last itself.
template <class T>
inline T below_last(T last, T, std::true_type /* integer */)
{
    return T(last - 1);
}
template <class T>
inline T below_last(T last, T first, std::false_type)
{
    return std::nextafter(last, first);
}
template <class T>
inline T cap_of(not_greater, T last, T first)
{
    return below_last(last, first, std::is_integral<T>());
}
template <class T>
inline T cap_of(less, T last, T)
{
    return last;
}

// The values ys[0..g-1] descend together, one level at a time, each
// fetching its next node ahead. Keys past x's end hold last = x[n - 1], so
// a value that last stops never counts one and never passes the last
// child; values that it does not stop and NaN values, answered n at the
// end, descend as cap does meanwhile: the select is the one of minsd, whose
// NaN gives its second operand. The clamp of each child keeps the reads
// inside the storage whatever its keys hold. Out of line, as search_group
// is.
template <class Q, class T, class Tree, class Elements, class Index, int keys, class Out>
QUORVEL_HINT void descend_group(const Tree &tree, const Shape<Index, keys> &shape, Elements x,
                              Index n, T last, T cap, const T *ys, std::size_t g, Out *out)
{
    constexpr int fanout = keys + 1;
    Index j[group];
    T y[group];
    for (std::size_t s = 0; s < g; ++s) {
        j[s] = 0;
        y[s] = Q::stops(cap, ys[s]) ? ys[s] : cap;
    }
    for (int h = shape.levels; h > 1; --h) {
        const Index first = shape.first[h], last_child = Index(shape.count[h - 1] - 1);
        const Index next = shape.first[h - 1];
        for (std::size_t s = 0; s < g; ++s) {
            const Index child =
                Index(j[s] * fanout + tree.template count<Q>(first + j[s], y[s]));
            j[s] = child < last_child ? child : last_child;
            tree.prefetch(next + j[s]);
        }
    }
    if (shape.levels >= 1) {
        const Index first = shape.first[1], last_child = Index(shape.count[0] - 1);
        for (std::size_t s = 0; s < g; ++s) {
            const Index child =
                Index(j[s] * fanout + tree.template count<Q>(first + j[s], y[s]));
            j[s] = child < last_child ? child : last_child;
            prefetch_block<T>(x, block_start(shape, n, j[s]));
        }
    }
    for (std::size_t s = 0; s < g; ++s) {
        const Index at = block_start(shape, n, j[s]);
        const Index count = Index(at + count_block<Q, typename tier_of<Tree>::type>(x, at, y[s]));
        out[s] = static_cast<Out>(count + Index(!Q::stops(last, ys[s])) * (n - count)); // no jump
    }
}

template <class Q, class T, class Tree, class Elements, class Index, int keys, class Out>
QUORVEL_NOINLINE void descend(const Tree &tree, const Shape<Index, keys> &shape, Elements x,
                              Index n, T last, T cap, const T *ys, std::size_t g, Out *out)
{
    descend_group<Q>(tree, shape, x, n, last, cap, ys, g, out);
}

#if defined(QUORVEL_INDEX_SSE42_AT_RUN_TIME)
// The descent compiled for SSE4.2, everything in it inlined, for 64-bit
// integer keys where the CPU has it (see tuning.h for what it gains).
template <class Q, class T, class Elements, class Index, int keys, class Out>
QUORVEL_NOINLINE QUORVEL_SSE42 __attribute__((flatten)) void
descend_sse42(const unsigned char *nodes, const Shape<Index, keys> &shape, Elements x, Index n,
              T last, T cap, const T *ys, std::size_t g, Out *out)
{
    const NodesOf<sse42_greater64> tree{nodes};
    descend_group<Q>(tree, shape, x, n, last, cap, ys, g, out);
}
#endif

// Whether the column goes to max_le_each, decided once from sampled_pairs
// pairs of neighbouring values spread over it, by how many ascend with at
// most close_per_value elements of x between them: all but one in 16, as
// sorted values do, or, on a vector shorter than nearly_to_tree_from, 3/4
// (nearly sorted values). Then the path follows them at a probe or two
// each; on longer vectors, where each value out of place costs a search
// from memory, the tree serves nearly sorted values better.
template <class Q, class T, class Elements, class Index>
inline bool close_ascending(Elements x, Index n, const T *ys, std::size_t m)
{
    if (m < 2)
        return false;
    const std::size_t pairs = m - 1 < sampled_pairs ? m - 1 : sampled_pairs;
    const std::size_t stride = (m - 1) / pairs;
    const Index d = Index(n - 1), top = top_bit(d);
    std::size_t close = 0;
    for (std::size_t k = 0; k < pairs * stride; k += stride) {
        const T a = ys[k], b = ys[k + 1]; // x[0] does not stop a: nor b then
        if (b >= a && !Q::stops(x[0], a) &&
            climb<Q>(x, d, top, b) - climb<Q>(x, d, top, a) <= close_per_value)
            ++close;
    }
    return close * 16 >= pairs * 15 || (n < nearly_to_tree_from && close * 4 >= pairs * 3);
}

// Whether the lookups take the run-time tier: 64-bit integer keys in the
// storage's nodes, on a build that has the tier.
template <class T, class Tree>
using wide_integers = std::integral_constant<
    bool, std::is_integral<T>::value && sizeof(T) == 8 && std::is_same<Tree, Nodes>::value
#if !defined(QUORVEL_INDEX_SSE42_AT_RUN_TIME)
              && false
#endif
    >;

// The lookups of ys[0..m-1] in groups by descend_sse42, where the CPU has
// SSE4.2; false, and nothing done, where it has not.
template <class Q, class T, class Tree, class Elements, class Index, int keys, class Out>
inline bool descend_all_sse42(std::false_type, const Tree &, const Shape<Index, keys> &,
                              Elements, Index, T, T, const T *, std::size_t, Out *)
{
    return false;
}

#if defined(QUORVEL_INDEX_SSE42_AT_RUN_TIME)
template <class Q, class T, class Tree, class Elements, class Index, int keys, class Out>
inline bool descend_all_sse42(std::true_type, const Tree &tree, const Shape<Index, keys> &shape,
                              Elements x, Index n, T last, T cap, const T *ys, std::size_t m,
                              Out *out)
{
    if (!has_sse42())
        return false;
    for (std::size_t k = 0; k < m; k += group) {
        const std::size_t g = m - k < group ? m - k : group;
        descend_sse42<Q>(tree.at, shape, x, n, last, cap, ys + k, g, out + k);
    }
    return true;
}
#endif

// The lookups of ys[0..m-1] over the tree.
template <class Q, class T, class Tree, class Elements, class Index, int keys, class Out>
inline void lookup_each(const Tree &tree, const Shape<Index, keys> &shape, Elements x, Index n,
                        const T *ys, std::size_t m, Out *out)
{
    const T first = x[0], last = x[n - 1];
    if (n < tree_from || !(first < last) || close_ascending<Q>(x, n, ys, m)) {
        each_not_greater<Q>(x, n, ys, m, out);
        return;
    }
    const T cap = cap_of(Q(), last, first);
    if (descend_all_sse42<Q>(wide_integers<T, Tree>(), tree, shape, x, n, last, cap, ys, m, out))
        return;
    for (std::size_t k = 0; k < m; k += group) {
        const std::size_t g = m - k < group ? m - k : group;
        descend<Q>(tree, shape, x, n, last, cap, ys + k, g, out + k);
    }
}

} // namespace index
} // namespace detail
} // namespace quorvel

#endif
