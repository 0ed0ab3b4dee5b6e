// The index's lookups: values in groups that descend the tree together.
// Not API: see quorvel/index.h.
#ifndef QUORVEL_DETAIL_INDEX_LOOKUP_H
#define QUORVEL_DETAIL_INDEX_LOOKUP_H

#include <cstddef>
#include <cstdint>

#include "config.h"
#include "each.h"
#include "index_layout.h"
#include "node_search.h"
#include "tuning.h"
#include "walk.h"

QUORVEL_BEGIN
namespace detail {
namespace index {

// The elements of x's block from s (s + leaf <= n) that count for y: read
// from x as the tree reads them, a plain pointer or a class of the
// caller's own as for last_not_greater, and counted by the tier's node
// search.
template <class Q, class Tier, class T, class Elements, class Index>
inline int count_block(Elements x, Index s, T y)
{
    T block[keys_of<T>()];
    for (int i = 0; i < keys_of<T>(); ++i)
        block[i] = x[s + i];
    return Tier::template count<Q>(block, y);
}

template <class T, class Elements, class Index>
QUORVEL_HINT void prefetch_block(const Elements &x, Index s)
{
    prefetch(x, s);
    prefetch(x, Index(s + keys_of<T>() - 1));
}

// The inner nodes in storage, at any address: node j's keys are the line
// at line * j, searched by the tier Tier. A tree of the caller's own (a
// harness's) has the same members.
template <class Tier>
struct Nodes {
    using tier = Tier;
    const unsigned char *at;
    template <class Q, class T>
    int count(std::int64_t j, T y) const
    {
        return Tier::template count<Q>(at + j * std::int64_t(line), y);
    }
    QUORVEL_HINT void prefetch(std::int64_t j) const
    {
        detail::prefetch(at, j * std::int64_t(line));
    }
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

// The values ys[0..g-1] descend together, one level at a time, each
// fetching its next node ahead. Keys past x's end hold last = x[n - 1],
// so a value at or past it (past it, for max_lt) counts every key there
// and goes to the last child, as the clamp of each child keeps every
// value, whatever the storage's keys hold; a NaN value counts none. Both
// are answered n at the end. Out of line, as search_group is.
template <class Q, class T, class Tree, class Elements, class Index, int keys, class Out>
QUORVEL_HINT void descend_group(const Tree &tree, const Shape<Index, keys> &shape, Elements x,
                                Index n, T last, const T *ys, std::size_t g, Out *out)
{
    constexpr int fanout = keys + 1;
    Index j[group];
    for (std::size_t s = 0; s < g; ++s)
        j[s] = 0;
    for (int h = shape.levels; h > 1; --h) {
        const Index first = shape.first[h], last_child = Index(shape.count[h - 1] - 1);
        const Index next = shape.first[h - 1];
        for (std::size_t s = 0; s < g; ++s) {
            const Index child = Index(j[s] * fanout + tree.template count<Q>(first + j[s], ys[s]));
            j[s] = child < last_child ? child : last_child;
            tree.prefetch(next + j[s]);
        }
    }
    if (shape.levels >= 1) {
        const Index first = shape.first[1], last_child = Index(shape.count[0] - 1);
        for (std::size_t s = 0; s < g; ++s) {
            const Index child = Index(j[s] * fanout + tree.template count<Q>(first + j[s], ys[s]));
            j[s] = child < last_child ? child : last_child;
            prefetch_block<T>(x, block_start(shape, n, j[s]));
        }
    }
    for (std::size_t s = 0; s < g; ++s) {
        const Index at = block_start(shape, n, j[s]);
        const Index count = Index(at + count_block<Q, typename Tree::tier>(x, at, ys[s]));
        out[s] = static_cast<Out>(count + Index(!Q::stops(last, ys[s])) * (n - count)); // no jump
    }
}

template <class Q, class T, class Tree, class Elements, class Index, int keys, class Out>
QUORVEL_NOINLINE void descend(const Tree &tree, const Shape<Index, keys> &shape, Elements x,
                              Index n, T last, const T *ys, std::size_t g, Out *out)
{
    descend_group<Q>(tree, shape, x, n, last, ys, g, out);
}

// The descents of the tiers chosen at run time, compiled for their CPU
// with everything in them inlined (see tuning.h for what they gain).
template <class Q, class T, class Elements, class Index, int keys, class Out>
QUORVEL_NOINLINE QUORVEL_TARGET_SSE42 void
descend(const Nodes<sse42_tier> &tree, const Shape<Index, keys> &shape, Elements x, Index n,
        T last, const T *ys, std::size_t g, Out *out)
{
    descend_group<Q>(tree, shape, x, n, last, ys, g, out);
}

#if QUORVEL_NODES_AVX512
template <class Q, class T, class Elements, class Index, int keys, class Out>
QUORVEL_NOINLINE QUORVEL_TARGET_AVX512 __attribute__((flatten)) void
descend(const Nodes<avx512_tier> &tree, const Shape<Index, keys> &shape, Elements x, Index n,
        T last, const T *ys, std::size_t g, Out *out)
{
    descend_group<Q>(tree, shape, x, n, last, ys, g, out);
}
#endif

// Whether the column goes to max_le_each, decided once from sampled_pairs
// pairs of neighbouring values spread over it, by how many ascend with at
// most close_per_value elements of x between them: sorted_share, as sorted
// values do, or, on a vector shorter than nearly_to_tree_from,
// nearly_share (nearly sorted values). Then the path follows them at a probe or two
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
    return double(close) >= sorted_share * double(pairs) ||
           (n < nearly_to_tree_from && double(close) >= nearly_share * double(pairs));
}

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
    for (std::size_t k = 0; k < m; k += group) {
        const std::size_t g = m - k < group ? m - k : group;
        descend<Q>(tree, shape, x, n, last, ys + k, g, out + k);
    }
}

} // namespace index
} // namespace detail
QUORVEL_END

#endif
