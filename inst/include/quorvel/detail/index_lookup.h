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

// Elements of x as the tree reads them: a block of 8 from s (s + 8 <= n),
// and a hint that it is near, for both cache lines that it may span. A
// plain pointer, or a class of the caller's own as for last_not_greater.
static_assert(leaf == keys, "a leaf block is searched as a node is");

template <class Index>
inline int count_block(const double *x, Index s, double y)
{
    return count_not_greater(x + s, y);
}

template <class Elements, class Index,
          class = typename std::enable_if<std::is_class<Elements>::value>::type>
inline int count_block(const Elements &x, Index s, double y)
{
    int c = 0;
    for (Index i = 0; i < leaf; ++i)
        c += x[s + i] <= y ? 1 : 0;
    return c;
}

template <class Elements, class Index>
QUORVEL_HINT void prefetch_block(const Elements &x, Index s)
{
    prefetch(x, s);
    prefetch(x, Index(s + leaf - 1));
}

// The inner nodes in storage, at any address: node j's keys are the line
// at line * j.
struct Nodes {
    const unsigned char *at;
    int count(std::int64_t j, double y) const
    {
        return count_not_greater(at + j * std::int64_t(line), y);
    }
    QUORVEL_HINT void prefetch(std::int64_t j) const
    {
        detail::prefetch(at, j * std::int64_t(line));
    }
};

// The 8 elements read for block b: from its start, or the last 8 of x for
// the last block when it is short, and the first 8 for block 0 (block b
// holds the answer, and those before its start are not above the value,
// as the key at its start was not).
template <class Index>
inline Index block_start(const Shape<Index> &shape, Index n, Index b)
{
    // 8b - shift, below n for every block, where 8b itself may not be
    Index s = Index((b - 1) * leaf + (leaf - shape.shift));
    s = s > 0 ? s : Index(0);
    return s < n - leaf ? s : Index(n - leaf);
}

// The values ys[0..g-1] descend together, one level at a time, each
// fetching its next node ahead. Keys past x's end hold last = x[n - 1], so
// a value below it never counts one and never passes the last child;
// values at or past it and NaN values, answered n at the end, descend as
// below (the largest double below last) does meanwhile: the select is the
// one of minsd, whose NaN gives its second operand. The clamp of each child
// keeps the reads inside the storage whatever its keys hold. Out of line,
// as search_group is.
template <class Tree, class Elements, class Index, class Out>
QUORVEL_NOINLINE void descend(const Tree &tree, const Shape<Index> &shape, Elements x,
                              Index n, double last, double below, const double *ys,
                              std::size_t g, Out *out)
{
    Index j[group];
    double y[group];
    for (std::size_t s = 0; s < g; ++s) {
        j[s] = 0;
        y[s] = ys[s] < below ? ys[s] : below;
    }
    for (int h = shape.levels; h > 1; --h) {
        const Index first = shape.first[h], last_child = Index(shape.count[h - 1] - 1);
        const Index next = shape.first[h - 1];
        for (std::size_t s = 0; s < g; ++s) {
            const Index child = Index(j[s] * fanout + tree.count(first + j[s], y[s]));
            j[s] = child < last_child ? child : last_child;
            tree.prefetch(next + j[s]);
        }
    }
    if (shape.levels >= 1) {
        const Index first = shape.first[1], last_child = Index(shape.count[0] - 1);
        for (std::size_t s = 0; s < g; ++s) {
            const Index child = Index(j[s] * fanout + tree.count(first + j[s], y[s]));
            j[s] = child < last_child ? child : last_child;
            prefetch_block(x, block_start(shape, n, j[s]));
        }
    }
    for (std::size_t s = 0; s < g; ++s) {
        const Index at = block_start(shape, n, j[s]);
        const Index count = Index(at + count_block(x, at, y[s]));
        out[s] = static_cast<Out>(count + Index(!(ys[s] < last)) * (n - count)); // no jump
    }
}

// Whether the column goes to max_le_each, decided once from sampled_pairs
// pairs of neighbouring values spread over it, by how many ascend with at
// most close_per_value elements of x between them: all but one in 16, as
// sorted values do, or, on a vector shorter than nearly_to_tree_from, 3/4
// (nearly sorted values). Then the path follows them at a probe or two
// each; on longer vectors, where each value out of place costs a search
// from memory, the tree serves nearly sorted values better.
template <class Elements, class Index>
inline bool close_ascending(Elements x, Index n, const double *ys, std::size_t m)
{
    if (m < 2)
        return false;
    const std::size_t pairs = m - 1 < sampled_pairs ? m - 1 : sampled_pairs;
    const std::size_t stride = (m - 1) / pairs;
    const Index d = Index(n - 1), top = top_bit(d);
    std::size_t close = 0;
    for (std::size_t k = 0; k < pairs * stride; k += stride) {
        const double a = ys[k], b = ys[k + 1]; // a >= x[0]: a close b is too
        if (b >= a && !(a < x[0]) && climb(x, d, top, b) - climb(x, d, top, a) <= close_per_value)
            ++close;
    }
    return close * 16 >= pairs * 15 || (n < nearly_to_tree_from && close * 4 >= pairs * 3);
}

// The lookups of ys[0..m-1] over the tree.
template <class Tree, class Elements, class Index, class Out>
inline void lookup_each(const Tree &tree, const Shape<Index> &shape, Elements x, Index n,
                        const double *ys, std::size_t m, Out *out)
{
    const double first = x[0], last = x[n - 1];
    if (n < tree_from || !(first < last) || close_ascending(x, n, ys, m)) {
        each_not_greater(x, n, ys, m, out);
        return;
    }
    for (std::size_t k = 0; k < m; k += group) {
        const std::size_t g = m - k < group ? m - k : group;
        descend(tree, shape, x, n, last, std::nextafter(last, first), ys + k, g, out + k);
    }
}

} // namespace index
} // namespace detail
} // namespace quorvel

#endif
