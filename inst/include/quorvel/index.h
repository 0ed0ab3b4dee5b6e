// quorvel's prepared index, header only: many values looked up in one long
// ascending double vector, again and again, faster than max_le_each can
// from the vector alone, after a build that costs a pass over the vector.
//
//     #include <quorvel/index.h>
//
// (which includes quorvel/last_not_greater.h). Like that header it needs
// only the C++ standard library, from C++11 on, no R header and no
// exception, allocates nothing, and keeps no state: the caller owns the
// storage (an R raw vector's RAW(), or any buffer of its own).
//
// std::size_t index_bytes(Len n)
//     The bytes of storage an index over x[0..n-1] takes: a header of 32
//     bytes, room to align the nodes to 64-byte cache lines, and 64 bytes
//     for each node of 8 keys, about one node for every 64 elements over
//     all its levels: about 1 byte per element. Len is any integer type,
//     as for max_le; SIZE_MAX when the size does not fit in a std::size_t
//     or n is beyond what any array holds (PTRDIFF_MAX).
//
// bool index_build(const double *x, Len n, void *storage, std::size_t bytes)
//     Lays the index of x[0..n-1] out in the bytes bytes at storage, at any
//     address (an R raw vector's RAW() and XLENGTH(), say). False when
//     bytes < index_bytes(n), x is not ascending (non-decreasing) or holds
//     a NaN, or n < 0, and then the storage is marked unusable (when it
//     holds at least 8 bytes) and nothing else is written; ties and
//     infinities are allowed. The NaN test looks at the bits, so it holds
//     under -ffast-math too. One pass over x, and for the keys a sparse
//     second one (about one element in 8).
//
// void index_max_le_each(const void *storage, std::size_t bytes,
//                        const double *x, Len n, const double *ys,
//                        Count m, Out *out)
//     out[k] = max_le(x, n, ys[k]) for every k < m, ys in any order, NaN
//     values included (they answer n). Count is any integer type (m <= 0
//     looks up nothing), Out any integer or floating type that holds n (as
//     for max_le_each). out must not overlap x, ys or storage. Where
//     index_usable(storage, bytes, n) is false, this is max_le_each(x, n,
//     ys, m, out).
//
// bool index_usable(const void *storage, std::size_t bytes, Len n)
//     Whether index_max_le_each will use the tree: the bytes hold an index
//     built for n elements on a machine of this byte order, bytes is at
//     least index_bytes(n), and n >= 64 (shorter vectors always go to
//     max_le_each, which is as fast there). An index built on x86-64 or
//     ARM and read on s390x (saveRDS() and readRDS(), say) is refused, and
//     its lookups are still right.
//
// The contract: x, and n, are those the index was built from, and x has not
// changed since. Whatever the storage holds otherwise (the index of another
// vector of the same length, or bytes changed after the build), no index or
// pointer is taken from it, only keys to compare (and, from its header, n
// and where the nodes start, masked to 0..56 bytes past the header, so
// that they start inside whatever it says): every read stays inside
// x[0..n-1] and the first bytes bytes of storage, and every answer is in
// 0..n, though not max_le's. If x changes, build again.
//
// The layout: x's elements in blocks of 8, along x's cache lines where
// the build finds x, are the leaves of a static B+ tree whose inner nodes
// hold 8 keys, the first elements of their 2nd to 9th children, so that
// the number of keys not greater than a value is the child to descend to.
// Nothing but keys is stored: a node's place follows from its level and
// its number, as a heap's does. Values are looked up in groups of 128
// that descend one level at a time, each fetching its next node (or both
// cache lines of its block of x) ahead, so that their misses overlap; a
// node is searched with SSE2 where the compiler says it has it (__SSE2__:
// GCC and clang on x86-64, not MSVC), NEON on 64-bit ARM, and plain C++
// elsewhere or where QUORVEL_INDEX_PLAIN is defined, all with the same
// answers. Keys are read and written with std::memcpy, so that storage of
// any type at any address is read as bytes.
// A short vector, and a block of values that mostly ascend close together
// (which max_le_each's ascending path serves at a probe or two each), go
// to max_le_each.
//
// -ffast-math: the build's NaN test and the tree's answers for values that
// are not NaN stay exact on normal doubles (a -ffast-math program flushes
// subnormals to zero, which then compare as 0); a NaN value that goes to
// max_le_each gets its answer under those flags (see last_not_greater.h),
// still in 0..n. No NaN or infinity is used as a constant here.
//
// Threads: a built index is only read, by any number of threads at once.
#ifndef QUORVEL_INDEX_H
#define QUORVEL_INDEX_H

#include "last_not_greater.h"

#ifdef __cplusplus

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(QUORVEL_INDEX_PLAIN)
#elif defined(__SSE2__)
#define QUORVEL_INDEX_SSE2
#include <emmintrin.h>
#elif defined(__ARM_NEON) && defined(__aarch64__)
#define QUORVEL_INDEX_NEON
#include <arm_neon.h>
#endif

namespace quorvel {
namespace detail {
namespace index {

constexpr int keys = 8;                  // keys in a node, 64 bytes: one cache line
constexpr int fanout = keys + 1;         // children of a node
constexpr int leaf = 8;                  // elements of x in a leaf block
constexpr std::size_t header_bytes = 32; // magic, n, the layout (see shift_of), a check
constexpr std::size_t line = 64;
constexpr std::size_t align_slack = line - sizeof(double);
constexpr int max_levels = 24; // 9^20 blocks of 8 are more than 2^63 elements

// The first word of a built index; a failed build leaves 0 there. The last
// byte is the layout's version.
constexpr std::uint64_t magic = 0x71756f7276656c01u;

// The leaf blocks follow x's cache lines, so that a block is one line to
// fetch, not two: block b >= 1 starts at 8b - shift, where shift (0..7) is
// how many elements into a line x[0] lies, and block 0 holds the elements
// before the first line's start (all 8 when shift is 0). The build records
// shift; where x lies now changes only the speed, never the answers.
//
// The number of nodes (or leaf blocks) at each level over n elements:
// count[0] leaf blocks, count[h] = ceil(count[h-1] / 9), up to a root of
// one node; first[h] is where level h starts among the nodes, stored from
// the root down.
template <class Index>
struct Shape {
    int shift;
    int levels; // inner levels, 0 when x is one block
    Index count[max_levels + 1];
    Index first[max_levels + 1];
    Index nodes;

    Shape(Index n, int shift_) : shift(shift_), levels(0), nodes(0)
    {
        // ceil((n + shift) / 8), without passing what Index holds
        count[0] = n <= 0 ? Index(0)
                          : Index((n - 1) / leaf + ((n - 1) % leaf + shift) / leaf + 1);
        first[0] = 0;
        while (count[levels] > 1) {
            count[levels + 1] = Index((count[levels] - 1) / fanout + 1);
            ++levels;
        }
        for (int h = levels; h >= 1; --h) {
            first[h] = nodes;
            nodes += count[h];
        }
    }
};

// Room for the most nodes that any shift gives.
template <class Index>
inline std::uint64_t stored_bytes(Index n)
{
    const Shape<Index> shape(n, leaf - 1);
    return header_bytes + align_slack + static_cast<std::uint64_t>(shape.nodes) * line;
}

inline std::uint64_t word(const void *storage, int k)
{
    std::uint64_t w;
    std::memcpy(&w, static_cast<const unsigned char *>(storage) + 8 * k, sizeof w);
    return w;
}

inline void set_word(void *storage, int k, std::uint64_t w)
{
    std::memcpy(static_cast<unsigned char *>(storage) + 8 * k, &w, sizeof w);
}

// A check word over n and the layout word, so that random bytes rarely
// pass for a header (and, when they do, still read only inside).
inline std::uint64_t check_of(std::uint64_t n, std::uint64_t layout)
{
    return (n * 0x9e3779b97f4a7c15u) ^ (layout * 0xff51afd7ed558ccdu) ^ ~magic;
}

// The nodes, from where the header says they start: after the header,
// plus at most align_slack bytes (8-byte steps), so that they stay inside
// the storage whatever the word holds. For storage at a multiple of 8 the
// build chose the offset that puts them on a cache line; storage at
// another address, or moved since (an R raw vector saved and loaded),
// still works, only off the line.
inline std::size_t nodes_offset(std::uint64_t stored)
{
    return header_bytes + static_cast<std::size_t>(stored & align_slack);
}

// The third word holds the nodes' offset in its low byte, shift in the next.
inline int shift_of(std::uint64_t stored)
{
    return static_cast<int>((stored >> 8) & (leaf - 1));
}

// NaN by its bits: exponent all ones and a fraction that is not zero. The
// compiler may not fold this away under -ffast-math, as it may x != x.
inline bool is_nan(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7fffffffffffffffu) > 0x7ff0000000000000u;
}

// How many of the 8 doubles at p are not greater than y, for y not NaN:
// 0..8 whatever they hold. p may lie at any address. The plain form, which
// the SIMD forms must equal.
inline int count_plain(const void *p, double y)
{
    double k[keys];
    std::memcpy(k, p, sizeof k);
    int c = 0;
    for (int i = 0; i < keys; ++i)
        c += k[i] <= y ? 1 : 0;
    return c;
}

#if defined(QUORVEL_INDEX_SSE2)
// Two doubles from any address: an unaligned load (movdqu), whatever the
// alignment.
inline __m128d load_pair(const unsigned char *p)
{
    const void *at = p;
    return _mm_castsi128_pd(_mm_loadu_si128(static_cast<const __m128i *>(at)));
}

// Each compare gives all ones (-1) where p[i] <= y; subtracting the masks
// counts them in two 64-bit lanes.
inline int count_not_greater(const void *at, double y)
{
    const unsigned char *p = static_cast<const unsigned char *>(at);
    const __m128d v = _mm_set1_pd(y);
    __m128i c = _mm_castpd_si128(_mm_cmple_pd(load_pair(p), v));
    c = _mm_add_epi64(c, _mm_castpd_si128(_mm_cmple_pd(load_pair(p + 16), v)));
    c = _mm_add_epi64(c, _mm_castpd_si128(_mm_cmple_pd(load_pair(p + 32), v)));
    c = _mm_add_epi64(c, _mm_castpd_si128(_mm_cmple_pd(load_pair(p + 48), v)));
    c = _mm_add_epi64(c, _mm_unpackhi_epi64(c, c));
    return -_mm_cvtsi128_si32(c);
}
#elif defined(QUORVEL_INDEX_NEON)
// Two doubles from any address: a load of bytes has no alignment to keep.
inline float64x2_t load_pair(const unsigned char *p)
{
    return vreinterpretq_f64_u8(vld1q_u8(p));
}

inline int count_not_greater(const void *at, double y)
{
    const unsigned char *p = static_cast<const unsigned char *>(at);
    const float64x2_t v = vdupq_n_f64(y);
    uint64x2_t c = vcleq_f64(load_pair(p), v);
    c = vaddq_u64(c, vcleq_f64(load_pair(p + 16), v));
    c = vaddq_u64(c, vcleq_f64(load_pair(p + 32), v));
    c = vaddq_u64(c, vcleq_f64(load_pair(p + 48), v));
    const std::uint64_t minus = vgetq_lane_u64(c, 0) + vgetq_lane_u64(c, 1);
    return static_cast<int>(0u - minus);
}
#else
inline int count_not_greater(const void *p, double y)
{
    return count_plain(p, y);
}
#endif

// Elements of x as the tree reads them: a block of 8 from s (s + 8 <= n),
// and a hint that it is near, for both cache lines that it may span. A
// plain pointer, or a class of the caller's own as for last_not_greater.
template <class Index>
inline int count_block(const double *x, Index s, double y)
{
    int c = 0;
    for (int i = 0; i < leaf; i += keys)
        c += count_not_greater(x + s + i, y);
    return c;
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
inline void prefetch_block(const Elements &x, Index s)
{
    for (int i = 0; i < leaf; i += keys)
        prefetch(x, Index(s + i));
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
    void prefetch(std::int64_t j) const { detail::prefetch(at, j * std::int64_t(line)); }
};

// The element that key i of node j at level h holds (h >= 1): the first
// element of the node's child i + 1, or x[n - 1] past the end, so that the
// keys ascend and a value at or above the last element goes to the last
// child, where the descent's bound stops it anyway. Unsigned arithmetic:
// 9^(h-1) may pass what Index holds, the position (below n) does not.
template <class Index>
inline Index key_position(const Shape<Index> &shape, Index n, int h, Index j, int i)
{
    const Index child = Index(j * fanout + i + 1);
    if (child >= shape.count[h - 1])
        return Index(n - 1);
    std::uint64_t blocks_per_child = 1;
    for (int q = 1; q < h; ++q)
        blocks_per_child *= fanout;
    return static_cast<Index>(static_cast<std::uint64_t>(child) * blocks_per_child * leaf -
                              static_cast<std::uint64_t>(shape.shift));
}

// The 8 elements read for block b: from its start, or the last 8 of x for
// the last block when it is short, and the first 8 for block 0 (block b
// holds the answer, and those before its start are not above the value,
// as the key at its start was not).
template <class Index>
inline Index block_start(const Shape<Index> &shape, Index n, Index b)
{
    // 8b - shift, below n for every block, where 8b itself may not be
    const Index s = b == 0 ? Index(0) : Index((b - 1) * leaf + (leaf - shape.shift));
    return s < n - leaf ? s : Index(n - leaf);
}

#if defined(__GNUC__) || defined(__clang__)
#define QUORVEL_INDEX_NOINLINE __attribute__((noinline))
#else
#define QUORVEL_INDEX_NOINLINE
#endif

// How many values descend together: enough that the misses of a level are
// all in flight at once, few enough that their state stays in L1.
constexpr std::size_t group = 128;

// The values ys[lane[0..g-1]] (none NaN) descend together, one level at a
// time, each fetching its next node ahead. Out of line, as climb_group is.
template <class Tree, class Elements, class Index, class Out>
QUORVEL_INDEX_NOINLINE void descend_group(const Tree &tree, const Shape<Index> &shape,
                                          Elements x, Index n, const double *ys,
                                          const std::size_t *lane, std::size_t g, Out *out)
{
    Index j[group];
    double y[group];
    for (std::size_t s = 0; s < g; ++s) {
        j[s] = 0;
        y[s] = ys[lane[s]];
    }
    for (int h = shape.levels; h >= 1; --h) {
        const Index first = shape.first[h];
        const Index last_child = Index(shape.count[h - 1] - 1);
        if (h > 1) {
            const Index below = shape.first[h - 1];
            for (std::size_t s = 0; s < g; ++s) {
                const Index child = Index(j[s] * fanout + tree.count(first + j[s], y[s]));
                j[s] = child < last_child ? child : last_child;
                tree.prefetch(below + j[s]);
            }
        } else {
            for (std::size_t s = 0; s < g; ++s) {
                const Index child = Index(j[s] * fanout + tree.count(first + j[s], y[s]));
                j[s] = child < last_child ? child : last_child;
                prefetch_block(x, block_start(shape, n, j[s]));
            }
        }
    }
    for (std::size_t s = 0; s < g; ++s) {
        const Index at = block_start(shape, n, j[s]);
        out[lane[s]] = static_cast<Out>(at + count_block(x, at, y[s]));
    }
}
#undef QUORVEL_INDEX_NOINLINE

// Below 64 elements max_le_each was as fast or faster on random values
// (the tree has one level or none there, and depends on where x lies);
// from 64 to 2^16 the tree took 0.50-0.86 of its time (random values,
// bench/results/native-bench-many.txt, AMD EPYC, 2026-12-24). Sorted
// values go to max_le_each anyway.
constexpr std::int64_t from_length = 64;

// Values are sent in blocks, as max_le_each sends them: a block whose
// values mostly ascend and lie close together in x goes to max_le_each,
// whose path follows them at a probe or two each; any other block descends
// the tree. Mostly ascend: at most a quarter of the values descend from
// the one before, as max_le_each counts them (after a sample of 16 pairs
// of neighbours, which sends random values on without counting them all).
// Close together: the values at the block's two ends, descended as far as
// the tree's small top levels (in cache, so nearly free), land few enough
// nodes apart there that their elements, per value, are at most
// close_per_value, where the path's walk of log2 of that many levels, in
// cache, costs what a descent does.
constexpr std::size_t sampled_pairs = 16;
constexpr std::int64_t top_nodes = 512;       // the levels looked at: 32 KiB of keys at most
constexpr std::int64_t close_per_value = 128; // elements of x per value, at most
constexpr std::size_t path_blocks = 16; // a path block and those that follow it untested
constexpr std::size_t sampled_every = 64; // blocks, for the test of the whole column

inline bool mostly_ascending(const double *ys, std::size_t from, std::size_t to)
{
    const std::size_t len = to - from;
    if (len >= 2 * sampled_pairs) {
        const std::size_t stride = len / sampled_pairs;
        std::size_t down = 0;
        for (std::size_t k = from; k + 1 < to; k += stride)
            down += ys[k + 1] >= ys[k] ? 0 : 1;
        if (down >= sampled_pairs / 2) // as random values are: no need to count them all
            return false;
    }
    return mostly_ascends(ys, from, to);
}

// The middle one of three values (a NaN among them gives some one of them).
inline double middle(double a, double b, double c)
{
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    return c < lo ? lo : c > hi ? hi : c;
}

template <class Tree, class Elements, class Index>
struct Lookup {
    const Tree &tree;
    const Shape<Index> &shape;
    Elements x;
    Index n;
    int top_level; // the lowest level of at most top_nodes nodes (>= 1 when there are levels)

    Lookup(const Tree &t, const Shape<Index> &s, Elements x_, Index n_)
        : tree(t), shape(s), x(x_), n(n_), top_level(s.levels)
    {
        while (top_level > 1 && s.count[top_level - 1] <= top_nodes)
            --top_level;
    }

    // The node at level lowest - 1 (a leaf block when that is 0) under
    // which y falls.
    Index under(double y, int lowest) const
    {
        Index j = 0;
        for (int h = shape.levels; h >= lowest; --h) {
            const Index child = Index(j * fanout + tree.count(shape.first[h] + j, y));
            j = child < shape.count[h - 1] - 1 ? child : Index(shape.count[h - 1] - 1);
        }
        return j;
    }

    bool close_together(const double *ys, std::size_t from, std::size_t to) const
    {
        if (shape.levels == 0 || to - from < 3) // x is one block: the path's walk is 3 probes
            return true;
        // the ends, each the middle of three, so that a value out of place
        // there (a tenth of nearly sorted ones are) does not stretch them
        const double a = middle(ys[from], ys[from + 1], ys[from + 2]);
        const double b = middle(ys[to - 3], ys[to - 2], ys[to - 1]);
        if (is_nan(a) || is_nan(b) || b < a)
            return false;
        const double most = double(close_per_value) * double(to - from);
        const Index span = Index(under(b, top_level) - under(a, top_level) + 1);
        // elements under span nodes of level top_level - 1, about
        const double elements =
            double(span) * (double(n) / double(shape.count[top_level - 1]));
        if (elements <= most || span > 2)
            return elements <= most;
        // Those nodes are too coarse to tell (on a long vector one of them
        // holds more elements than a close block spans): descend the two
        // ends to their leaf blocks, once for the block's 256 values.
        const Index leaves = Index(under(b, 1) - under(a, 1) + 1);
        return double(leaves) * double(leaf) <= most;
    }
};

// Values gathered into groups of 128: a NaN value is answered at once (n),
// the others join the group without a branch.
template <class Tree, class Elements, class Index, class Out>
struct TreeGroups {
    const Tree &tree;
    const Shape<Index> &shape;
    Elements x;
    Index n;
    const double *ys;
    Out *out;
    std::size_t lane[group];
    std::size_t g;

    void take(std::size_t from, std::size_t to)
    {
        const Out all = static_cast<Out>(n);
        for (std::size_t k = from; k < to; ++k) {
            out[k] = all;
            lane[g] = k;
            g += is_nan(ys[k]) ? 0u : 1u;
            if (g == group) {
                descend_group(tree, shape, x, n, ys, lane, g, out);
                g = 0;
            }
        }
    }

    void finish()
    {
        if (g != 0)
            descend_group(tree, shape, x, n, ys, lane, g, out);
        g = 0;
    }
};

// The values in blocks, each to the tree or to max_le_each; consecutive
// blocks for max_le_each go in one call, so that its path runs on. When
// at least 15/16 of a sample of the blocks (every 64th) go to max_le_each,
// so do all the values, in one call: its path sets its window by how many values there
// are, so the same values split into runs between the few blocks for the
// tree went slower (by 5-14% on nearly sorted values, measured).
template <class Tree, class Elements, class Index, class Out>
inline void lookup_each(const Tree &tree, const Shape<Index> &shape, Elements x, Index n,
                        const double *ys, std::size_t m, Out *out)
{
    const Lookup<Tree, Elements, Index> lookup(tree, shape, x, n);
    std::size_t sampled = 0, for_path = 0;
    for (std::size_t k = 0; k < m; k += sampled_every * block_size) {
        const std::size_t end = m - k < block_size ? m : k + block_size;
        ++sampled;
        for_path += mostly_ascending(ys, k, end) && lookup.close_together(ys, k, end) ? 1u : 0u;
    }
    if (for_path * 16 >= sampled * 15) {
        each_not_greater(x, n, ys, m, out);
        return;
    }
    TreeGroups<Tree, Elements, Index, Out> groups{tree, shape, x, n, ys, out, {}, 0};
    std::size_t run = 0; // the first value of blocks waiting for max_le_each
    bool running = false;
    std::size_t untested = 0;
    for (std::size_t k = 0; k < m; k += block_size) {
        const std::size_t end = m - k < block_size ? m : k + block_size;
        // After a block for the path, the next few follow it untested:
        // sorted values cost so little there that even the test would show.
        bool path = untested != 0;
        if (path)
            --untested;
        else if (mostly_ascending(ys, k, end) && lookup.close_together(ys, k, end)) {
            path = true;
            untested = path_blocks - 1;
        }
        if (path && !running) {
            run = k;
            running = true;
        } else if (!path) {
            if (running)
                each_not_greater(x, n, ys + run, k - run, out + run);
            running = false;
            groups.take(k, end);
        }
    }
    if (running)
        each_not_greater(x, n, ys + run, m - run, out + run);
    groups.finish();
}

// Whether n is beyond every array's length (PTRDIFF_MAX), which the
// index type of Len may not hold: SIZE_MAX from index_bytes, so that no
// storage is ever enough.
template <class Len>
inline bool beyond_arrays(Len n)
{
    return n > 0 && static_cast<std::uintmax_t>(n) > static_cast<std::uintmax_t>(PTRDIFF_MAX);
}

template <class Index>
inline std::size_t bytes_for(Index n)
{
    const std::uint64_t bytes = stored_bytes(n < 0 ? Index(0) : n);
    return bytes > std::uint64_t(SIZE_MAX) ? SIZE_MAX : static_cast<std::size_t>(bytes);
}

// Whether the lookups over n elements use the tree, and then its layout
// word. The header is read only once bytes holds all that index_bytes(n)
// asks, and the magic word reads as such only on a machine of the byte
// order that wrote it.
template <class Len>
inline bool usable(const void *storage, std::size_t bytes, Len n, std::uint64_t &layout)
{
    using Index = index_for<Len>;
    if (beyond_arrays(n) || static_cast<Index>(n) < from_length ||
        bytes < bytes_for(static_cast<Index>(n)))
        return false;
    const std::uint64_t n64 = static_cast<std::uint64_t>(n);
    layout = word(storage, 2);
    return word(storage, 0) == magic && word(storage, 1) == n64 &&
           word(storage, 3) == check_of(n64, layout);
}

} // namespace index
} // namespace detail

template <class Len, class = detail::if_length<Len>>
inline std::size_t index_bytes(Len n)
{
    using Index = detail::index_for<Len>;
    if (detail::index::beyond_arrays(n))
        return SIZE_MAX;
    return detail::index::bytes_for(static_cast<Index>(n));
}

template <class Len, class = detail::if_length<Len>>
inline bool index_build(const double *x, Len n, void *storage, std::size_t bytes)
{
    using namespace detail::index;
    using Index = detail::index_for<Len>;
    if (bytes >= sizeof(std::uint64_t))
        set_word(storage, 0, 0); // unusable until the end
    if (beyond_arrays(n) || static_cast<Index>(n) < 0 || bytes < index_bytes(n))
        return false;
    const Index len = static_cast<Index>(n);
    for (Index k = 0; k < len; ++k)
        if (is_nan(x[k]) || (k > 0 && x[k] < x[k - 1]))
            return false;

    const int shift = static_cast<int>(reinterpret_cast<std::uintptr_t>(x) / sizeof(double) % leaf);
    const Shape<Index> shape(len, shift);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(storage) + header_bytes;
    const std::uint64_t layout = (line - address % line) % line |
                                 static_cast<std::uint64_t>(shift) << 8;
    unsigned char *nodes = static_cast<unsigned char *>(storage) + nodes_offset(layout);
    for (int h = shape.levels; h >= 1; --h)
        for (Index j = 0; j < shape.count[h]; ++j) {
            unsigned char *node = nodes + static_cast<std::uint64_t>(shape.first[h] + j) * line;
            for (int i = 0; i < keys; ++i) {
                const double key = x[key_position(shape, len, h, j, i)];
                std::memcpy(node + sizeof key * static_cast<unsigned>(i), &key, sizeof key);
            }
        }

    const std::uint64_t n64 = static_cast<std::uint64_t>(len);
    set_word(storage, 1, n64);
    set_word(storage, 2, layout);
    set_word(storage, 3, check_of(n64, layout));
    set_word(storage, 0, magic);
    return true;
}

template <class Len, class = detail::if_length<Len>>
inline bool index_usable(const void *storage, std::size_t bytes, Len n)
{
    std::uint64_t layout;
    return detail::index::usable(storage, bytes, n, layout);
}

template <class Len, class Count, class Out, class = detail::if_length<Len>,
          class = detail::if_length<Count>, class = detail::if_answer<Out>>
inline void index_max_le_each(const void *storage, std::size_t bytes, const double *x, Len n,
                              const double *ys, Count m, Out *out)
{
    using namespace detail::index;
    using Index = detail::index_for<Len>;
    const std::size_t count = detail::value_count(m);
    if (count == 0)
        return;
    const Index len = static_cast<Index>(n);
    std::uint64_t layout;
    if (!usable(storage, bytes, n, layout)) {
        max_le_each(x, n, ys, count, out);
        return;
    }
    const Shape<Index> shape(len, shift_of(layout));
    const Nodes tree{static_cast<const unsigned char *>(storage) + nodes_offset(layout)};
    lookup_each(tree, shape, x, len, ys, count, out);
}

} // namespace quorvel

#endif // __cplusplus
#endif
