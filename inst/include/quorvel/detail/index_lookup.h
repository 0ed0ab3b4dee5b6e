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

// The count of x's block from s (s + leaf <= n) for y, by the tier's node
// search: straight from x's line when x is a plain pointer, else read as
// the tree reads x (a class of the caller's own, as for last_not_greater).
template <class Q, class Tier, class T, class Elements, class Index>
QUORVEL_HINT int count_block(Elements x, Index s, T y)
{
    T block[keys_of<T>()];
    for (int i = 0; i < keys_of<T>(); ++i)
        block[i] = x[s + i];
    return Tier::template count<Q>(block, y);
}

template <class Q, class Tier, class T, class Index>
QUORVEL_HINT int count_block(const T *x, Index s, T y)
{
    return Tier::template count<Q>(x + s, y);
}

// The inner nodes in storage, at any address: node j's keys are the line
// at line * j, searched by the tier Tier. A tree of the caller's own (a
// harness's) has the same members.
template <class Tier>
struct Nodes {
    using tier = Tier;
    const unsigned char *at;
    template <class Q, class T>
    QUORVEL_HINT int count(std::int64_t j, T y) const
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
template <int keys, class Index, class Pos>
inline Index block_start(int shift, Index n, Pos b)
{
    // leaf * b - shift, below n for every block, where leaf * b may not be
    Index s = Index((Index(b) - 1) * keys + (keys - shift));
    s = s > 0 ? s : Index(0);
    return s < n - keys ? s : Index(n - keys);
}

// Whether a level of the given nodes (or x's blocks, a line each) is
// fetched ahead: only past prefetch_above_bytes, where it leaves the caches.
template <class Index>
inline bool fetched(Index count)
{
    return std::uint64_t(count) > prefetch_above_bytes / line;
}

// A value's child of node j (of the level from first) clamped to the
// level below's last_child, so that forged storage is never read past and
// a value at or past the last key stops at the last child.
template <class Q, class Pos, class T, class Tree>
QUORVEL_HINT Pos child_of(const Tree &tree, std::int64_t first, Pos last_child, Pos j, T y)
{
    constexpr Pos fanout = keys_of<T>() + 1;
    const Pos child = Pos(j * fanout + Pos(tree.template count<Q>(first + std::int64_t(j), y)));
    return child < last_child ? child : last_child;
}

// The lowest inner level walked from the root: the levels whose level
// below (nodes, or x's blocks) is not fetched ahead.
template <class Index, int keys>
inline int lowest_walked(const Shape<Index, keys> &shape)
{
    int h = shape.levels;
    while (h > 1 && !fetched(shape.count[h - 2]))
        --h;
    return h;
}

// lanes values ys[0..lanes-1] walk from the root down to level lowest
// together, their positions in registers; their positions in the level
// below it go to j.
template <std::size_t lanes, class Q, class Pos, class T, class Tree, class Index, int keys>
QUORVEL_HINT void walk_top(const Tree &tree, const Shape<Index, keys> &shape, int lowest,
                           const T *ys, Pos *j)
{
    Pos p[lanes];
    QUORVEL_UNROLL
    for (std::size_t l = 0; l < lanes; ++l)
        p[l] = 0;
    for (int h = shape.levels; h >= lowest; --h) {
        const std::int64_t first = std::int64_t(shape.first[h]);
        const Pos last_child = Pos(shape.count[h - 1] - 1);
        QUORVEL_UNROLL
        for (std::size_t l = 0; l < lanes; ++l)
            p[l] = child_of<Q>(tree, first, last_child, p[l], ys[l]);
    }
    QUORVEL_UNROLL
    for (std::size_t l = 0; l < lanes; ++l)
        j[l] = p[l];
}

// One level's pass below the walked ones: each value's child, whose node
// (or block of x, at level 1) is fetched ahead.
template <class Q, class Pos, class T, class Tree, class Elements, class Index, int keys>
QUORVEL_HINT void descend_level(const Tree &tree, const Shape<Index, keys> &shape, Elements x,
                                Index n, int h, const T *ys, std::size_t g, Pos *j)
{
    const std::int64_t first = std::int64_t(shape.first[h]);
    const std::int64_t next = std::int64_t(shape.first[h - 1]);
    const Pos last_child = Pos(shape.count[h - 1] - 1);
    if (h > 1)
        for (std::size_t s = 0; s < g; ++s) {
            j[s] = child_of<Q>(tree, first, last_child, j[s], ys[s]);
            tree.prefetch(next + std::int64_t(j[s]));
        }
    else
        for (std::size_t s = 0; s < g; ++s) {
            j[s] = child_of<Q>(tree, first, last_child, j[s], ys[s]);
            prefetch(x, block_start<keys>(shape.shift, n, j[s]));
        }
}

// The answers from each value's block of x. Keys past x's end hold last =
// x[n - 1], so a value at or past it (past it, for max_lt) counts every
// key there and goes to the last child; a NaN value counts none. Both are
// answered n.
template <class Q, class Tier, class Pos, class T, class Elements, class Index, int keys, class Out>
QUORVEL_HINT void answer_group(const Shape<Index, keys> &shape, Elements x, Index n, T last,
                               const T *ys, std::size_t g, const Pos *j, Out *out)
{
    const int shift = shape.shift; // not reread after each answer's store
    for (std::size_t s = 0; s < g; ++s) {
        const Index at = block_start<keys>(shift, n, j[s]);
        const Index count = Index(at + count_block<Q, Tier>(x, at, ys[s]));
        out[s] = static_cast<Out>(count + Index(!Q::stops(last, ys[s])) * (n - count)); // no jump
    }
}

// The values ys[0..g-1] descend together, their positions in a level of
// type Pos (32 bits wherever the shape's counts fit them): in lanes of
// walk_lanes from the root through the levels in the caches, then one
// level at a time, each value fetching its next node ahead.
template <class Q, class Pos, class T, class Tree, class Elements, class Index, int keys, class Out>
QUORVEL_HINT void descend_group(const Tree &tree, const Shape<Index, keys> &shape, Elements x,
                                Index n, T last, const T *ys, std::size_t g, Out *out)
{
    Pos j[group];
    if (shape.levels == 0) {
        for (std::size_t s = 0; s < g; ++s)
            j[s] = 0;
    } else {
        const int lowest = lowest_walked(shape);
        std::size_t s = 0;
        for (; s + walk_lanes <= g; s += walk_lanes)
            walk_top<walk_lanes, Q>(tree, shape, lowest, ys + s, j + s);
        for (; s < g; ++s)
            walk_top<1, Q>(tree, shape, lowest, ys + s, j + s);
        for (int h = lowest - 1; h >= 1; --h)
            descend_level<Q>(tree, shape, x, n, h, ys, g, j);
    }
    answer_group<Q, typename Tree::tier>(shape, x, n, last, ys, g, j, out);
}

template <class Q, class Pos, class T, class Tree, class Elements, class Index, int keys, class Out>
QUORVEL_NOINLINE void descend(const Tree &tree, const Shape<Index, keys> &shape, Elements x,
                              Index n, T last, const T *ys, std::size_t g, Out *out)
{
    descend_group<Q, Pos>(tree, shape, x, n, last, ys, g, out);
}

// The descents of the tiers chosen at run time, compiled for their CPU
// with everything in them inlined (see tuning.h for what they gain).
template <class Q, class Pos, class T, class Elements, class Index, int keys, class Out>
QUORVEL_NOINLINE QUORVEL_TARGET_SSE42 void
descend(const Nodes<sse42_tier> &tree, const Shape<Index, keys> &shape, Elements x, Index n,
        T last, const T *ys, std::size_t g, Out *out)
{
    descend_group<Q, Pos>(tree, shape, x, n, last, ys, g, out);
}

#if QUORVEL_NODES_AVX512
template <class Q, class Pos, class T, class Elements, class Index, int keys, class Out>
QUORVEL_NOINLINE QUORVEL_TARGET_AVX512 __attribute__((flatten)) void
descend(const Nodes<avx512_tier> &tree, const Shape<Index, keys> &shape, Elements x, Index n,
        T last, const T *ys, std::size_t g, Out *out)
{
    descend_group<Q, Pos>(tree, shape, x, n, last, ys, g, out);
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

// The groups' descents, their positions of type Pos.
template <class Q, class Pos, class T, class Tree, class Elements, class Index, int keys, class Out>
inline void descend_all(const Tree &tree, const Shape<Index, keys> &shape, Elements x, Index n,
                        const T *ys, std::size_t m, Out *out)
{
    const T last = x[n - 1];
    for (std::size_t k = 0; k < m; k += group) {
        const std::size_t g = m - k < group ? m - k : group;
        descend<Q, Pos>(tree, shape, x, n, last, ys + k, g, out + k);
    }
}

// Whether every position in a level of the shape, and a child's before its
// clamp (at most fanout - 1 past the level's last), fits 32 bits.
template <class Index, int keys>
inline bool fits_32_bits(const Shape<Index, keys> &shape)
{
    return std::uint64_t(shape.count[0]) + keys < (std::uint64_t(1) << 32);
}

// The lookups of ys[0..m-1] over the tree, in 32-bit positions unless a
// level is too long for them (chosen once for the call).
template <class Q, class T, class Tree, class Elements, class Index, int keys, class Out>
inline void lookup_each(const Tree &tree, const Shape<Index, keys> &shape, Elements x, Index n,
                        const T *ys, std::size_t m, Out *out)
{
    if (n < tree_from<T>() || !(x[0] < x[n - 1]) || close_ascending<Q>(x, n, ys, m))
        each_not_greater<Q>(x, n, ys, m, out);
    else if (sizeof(Index) <= 4 || fits_32_bits(shape))
        descend_all<Q, std::uint32_t>(tree, shape, x, n, ys, m, out);
    else
        descend_all<Q, std::uint64_t>(tree, shape, x, n, ys, m, out);
}

} // namespace index
} // namespace detail
QUORVEL_END

#endif
