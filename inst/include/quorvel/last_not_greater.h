// quorvel's search for C++ code, header only: the last element of an
// ascending double vector that is not greater than a value, found by walking
// down the bits of the vector's last index. R's maxLE() answers with it.
//
// A package uses it with `LinkingTo: quorvel (>= 0.3.0)` in its DESCRIPTION
// and
//
//     #include <quorvel/last_not_greater.h>
//
// It needs only the C++ standard library, from C++11 on, and no R header;
// R's headers may come before or after it, with or without R_NO_REMAP.
// Everything here is inline, so any number of translation units may include
// it, and a library built with hidden visibility exports nothing of it.
// QUORVEL_VERSION is 10000 * major + 100 * minor + patch of the package.
//
// Len max_le(const double *x, Len n, double y)
//     The 1-based position of the last element of x[0..n-1] that is not
//     greater than y, or 0 when there is none (when n = 0 too, and then x is
//     not read). For ascending x that is std::upper_bound(x, x + n, y) - x,
//     the number of elements <= y. This is what maxLE(x, y) answers in R,
//     with 0 in place of NULL. Len is any integer type (int, long, long
//     long, std::size_t, std::ptrdiff_t, R_xlen_t, ...), and the answer has
//     the type of n.
//
// void max_le_each(const double *x, Len n, const double *ys, std::size_t m,
//                  Len *out)
//     out[k] = max_le(x, n, ys[k]) for every k < m, exactly, whatever x and
//     ys hold: each value is searched by its own sequence of reads. The
//     searches run interleaved, in groups of 16 or 32, so that their loads
//     are in flight together. out points to the type of n (with R's
//     INTEGER() vector, pass an int length such as Rf_length(x)), and must
//     not overlap x or ys. Neither x nor ys is read when n = 0 or m = 0.
//
// Index last_not_greater(Elements p, Index d, double y)
//     The same search over p[0..d], d = n - 1 >= 0, answering the 0-based
//     index, or -1 when y is below p[0]. Index is a signed integer type.
//     Elements is a const double pointer, so that every read is one load,
//     or a class of the caller's own (a test harness that counts reads,
//     say), taken by value, with const members double operator[](Index j)
//     for 0 <= j <= d and void prefetch(Index j), the hint that a read of
//     p[j] is near.
//
// Preconditions: n >= 0, and n at most PTRDIFF_MAX (true of any array);
// ascending (non-decreasing) order is the caller's promise and is not
// checked. For a vector out of order the answer is still in 0..n, and no
// read leaves the vector.
//
// Reads, for each value: p[0] once, then at most one element per bit of
// d, all inside 1..d: at most floor(log2(n - 1)) + 2 reads for n >= 2, one
// for n = 1, none for n = 0. max_le_each makes the same reads for each
// value, but may read p[0] once for many. On long vectors the search also
// hints, with prefetches, positions that lie inside the vector. Nothing
// here allocates.
//
// NaN: the comparisons are ordered ones, false when either side is NaN.
// A NaN y gives n. A NaN p[0] does not by itself give "none". A NaN element
// further on is counted as not greater than y while the search still climbs
// the set bits of d, and as greater once it has turned: for (1, NaN, 3) and
// y = 2 the answer is 1, for (1, 2, NaN, 4) and y = 3 it is 3. These
// rules, and max_le_each's equality with max_le, hold with IEEE
// comparisons: code built with -ffast-math or -ffinite-math-only may get
// other answers (still in 0..n) wherever a NaN takes part.
//
// Threads: none are needed. The search reads the vector and nothing else,
// keeps no state, and may run on any number of threads at once.
#ifndef QUORVEL_LAST_NOT_GREATER_H
#define QUORVEL_LAST_NOT_GREATER_H

#ifndef __cplusplus
#error "quorvel/last_not_greater.h is a C++ header: a C package includes it in a C++ file of its own that defines a function with C linkage calling quorvel::max_le, and calls that function from C."
#else

#define QUORVEL_VERSION_MAJOR 0
#define QUORVEL_VERSION_MINOR 3
#define QUORVEL_VERSION_PATCH 0
#define QUORVEL_VERSION                                                                  \
    (10000 * QUORVEL_VERSION_MAJOR + 100 * QUORVEL_VERSION_MINOR + QUORVEL_VERSION_PATCH)

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace quorvel {
namespace detail {

// The largest power of two not above d, or 0 for d = 0 (d >= 0). Spreading
// the top bit downwards takes five steps for the 31 value bits of an int,
// and a sixth for a 64-bit index.
template <class Index>
inline Index top_bit(Index d)
{
    Index t = d | (d >> 1);
    t |= t >> 2;
    t |= t >> 4;
    t |= t >> 8;
    t |= t >> 16;
    t |= t >> (sizeof(Index) > 4 ? 32 : 0);
    return t ^ (t >> 1);
}

// A hint that p[j] is read soon. The harness's element sources check that
// j is inside the vector; a plain pointer, const or not, just prefetches.
template <class Elements, class Index,
          class = typename std::enable_if<std::is_class<Elements>::value>::type>
inline void prefetch(const Elements &p, Index j)
{
    p.prefetch(j);
}

template <class Index>
inline void prefetch(const double *p, Index j)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p + j);
#else
    (void)p, (void)j;
#endif
}

// From this last index on (64 KiB of doubles, twice a typical L1 data
// cache) the deep probes of the second phase miss the cache when maxLE is
// called from R, whose work between calls evicts the vector; below it the
// vector stays cached and the hints would only cost.
constexpr int prefetch_from = 1 << 13;

// Second phase: i already has a 0 where d has a 1, so i | b < d for every
// remaining bit b and no probe needs a bound test. The select compiles to a
// conditional move, so only the loop's end is a branch on the data. On a
// large vector the four positions that the probe after next can take, all
// below d too, are fetched ahead to overlap their misses with this one.
template <class Elements, class Index>
inline Index climb_free(Elements p, Index i, Index b, double y, bool large)
{
    for (; b != 0; b >>= 1) {
        const Index j = i | b;
        const Index q = b >> 2;
        if (large && q != 0) {
            const Index h = b >> 1;
            prefetch(p, i | q);
            prefetch(p, i | h | q);
            prefetch(p, j | q);
            prefetch(p, j | h | q);
        }
        i = y >= p[j] ? j : i;
    }
    return i;
}

// The index type of a search over n elements of type Len: int wherever it
// holds every length, as R's own lengths are, and 64 bits otherwise.
template <class Len>
using index_for = typename std::conditional<
    (static_cast<std::uintmax_t>(std::numeric_limits<Len>::max()) <= INT_MAX), int,
    std::int64_t>::type;

template <class Len>
using if_length =
    typename std::enable_if<std::is_integral<Len>::value && !std::is_same<Len, bool>::value>::type;

// last_not_greater past its test of p[0], with top = top_bit(d).
//
// The first phase climbs only onto bits that d has, so i | b never exceeds
// d; its first probe greater than y hands over to the second phase. The two
// phases ask from opposite sides (p[j] > y, then y >= p[j]), so a NaN y
// never stops the climb and ends at d, and a NaN element is stepped onto in
// the first phase but not in the second.
template <class Elements, class Index>
inline Index climb(Elements p, Index d, Index top, double y)
{
    Index i = 0;
    for (Index b = top; b != 0; b >>= 1) {
        if ((d & b) == 0)
            continue;
        if (p[i | b] > y)
            return climb_free(p, i, static_cast<Index>(b >> 1), y, d >= prefetch_from);
        i |= b;
    }
    return i;
}

} // namespace detail

// 0-based index of the last element of p[0..d] not greater than y, or -1
// when y is below p[0] (d >= 0). Reads p[0] once, then at most one element
// per bit of d, all inside 1..d.
template <class Elements, class Index>
inline Index last_not_greater(Elements p, Index d, double y)
{
    static_assert(std::is_integral<Index>::value && std::is_signed<Index>::value,
                  "the last index is of a signed integer type");
    return y < p[0] ? Index(-1) : detail::climb(p, d, detail::top_bit(d), y);
}

// 1-based position of the last element of x[0..n-1] not greater than y, or
// 0 when there is none (n >= 0; x is not read when n = 0).
template <class Len, class = detail::if_length<Len>>
inline Len max_le(const double *x, Len n, double y)
{
    using Index = detail::index_for<Len>;
    if (n <= 0)
        return 0;
    return static_cast<Len>(last_not_greater(x, static_cast<Index>(n - 1), y) + 1);
}

namespace detail {

// How many searches advance together: 16 while the vector is in the
// caches, 32 beyond, to keep more misses in flight. A group's loads all
// fit in the processor's window of instructions in flight, and its state
// stays in L1.
constexpr std::size_t group_size = 16;
constexpr std::size_t wide_group_size = 32;
constexpr int wide_group_from = 1 << 16; // last index: 512 KiB of doubles

// Below this last index a run of ascending values is searched one by one.
constexpr int plain_while_ascending_below = 1 << 10;

// A search at bit b is still in its first phase exactly when its index
// holds every bit of d above b (it has climbed each one so far), so the
// phase needs no state of its own: above_b is d's bits above b.
//
// One search advanced by bit b, which d has. Where p[j] and y compare as
// numbers both phases climb exactly when y >= p[j]. Only an unordered pair
// (a NaN) tells them apart: the first phase climbs then, since p[j] > y is
// false, and the second does not; that rare case takes a branch.
template <class Elements, class Index>
inline Index step_where_d_has(Elements p, Index b, Index above_b, double y, Index i)
{
    const Index j = i | b;
    const double v = p[j];
    if (std::isunordered(y, v))
        return i == above_b ? j : i;
    return y >= v ? j : i;
}

// One search advanced by bit b, which d lacks: a search in the first phase
// skips it without a read (i | b would pass d); one in the second climbs
// if y >= p[j], which is false for a NaN on either side.
template <class Elements, class Index>
inline Index step_where_d_lacks(Elements p, Index b, Index above_b, double y, Index i)
{
    if (i == above_b)
        return i;
    const Index j = i | b;
    return y >= p[j] ? j : i;
}

// The searches for ys[lane[0..G-1]] over p[0..d], each past its test of
// p[0], advanced together one bit of d at a time so that their loads are in
// flight together. Each keeps its own index, and so its own phase, and
// makes exactly the reads that last_not_greater makes for it.
template <std::size_t G, class Elements, class Index, class Len>
inline void climb_group(Elements p, Index d, const double *ys, const std::size_t *lane, Len *out)
{
    Index i[G];
    double y[G];
    for (std::size_t s = 0; s < G; ++s) {
        i[s] = 0;
        y[s] = ys[lane[s]];
    }
    for (Index b = top_bit(d); b != 0; b >>= 1) {
        const Index above_b = d & ~(b | (b - 1));
        if (d & b) {
            for (std::size_t s = 0; s < G; ++s)
                i[s] = step_where_d_has(p, b, above_b, y[s], i[s]);
        } else {
            for (std::size_t s = 0; s < G; ++s)
                i[s] = step_where_d_lacks(p, b, above_b, y[s], i[s]);
        }
    }
    for (std::size_t s = 0; s < G; ++s)
        out[lane[s]] = static_cast<Len>(i[s] + 1);
}

// max_le_each past n = 0 and m = 0, with groups of G. Values below p[0]
// are answered at once; the others are gathered into groups without a
// branch, and each full group is searched together. The few left over at
// the end are searched one by one, as by last_not_greater.
template <std::size_t G, class Elements, class Index, class Len>
inline void each_in_groups(Elements p, Index d, const double *ys, std::size_t m, Len *out)
{
    const double first = p[0];
    std::size_t lane[G];
    std::size_t g = 0;
    for (std::size_t k = 0; k < m; ++k) {
        out[k] = 0;
        lane[g] = k;
        g += !(ys[k] < first);
        if (g == G) {
            climb_group<G>(p, d, ys, lane, out);
            g = 0;
        }
    }
    for (std::size_t s = 0; s < g; ++s)
        out[lane[s]] = static_cast<Len>(climb(p, d, top_bit(d), ys[lane[s]]) + 1);
}

// max_le_each over any element source.
template <class Elements, class Index, class Len>
inline void each_not_greater(Elements p, Index n, const double *ys, std::size_t m, Len *out)
{
    if (n <= 0) {
        for (std::size_t k = 0; k < m; ++k)
            out[k] = 0;
    } else if (m != 0) {
        const Index d = n - 1;
        // Ascending values on a short vector send the plain search's
        // branches the same way from one value to the next, and then it
        // beats a group: it serves for as long as the values ascend.
        std::size_t k = 0;
        if (d < plain_while_ascending_below) {
            double last = -std::numeric_limits<double>::infinity();
            for (; k < m && ys[k] >= last; ++k) {
                last = ys[k];
                out[k] = static_cast<Len>(last_not_greater(p, d, last) + 1);
            }
        }
        if (k == m)
            return;
        if (d < wide_group_from)
            each_in_groups<group_size>(p, d, ys + k, m - k, out + k);
        else
            each_in_groups<wide_group_size>(p, d, ys + k, m - k, out + k);
    }
}

} // namespace detail

// out[k] = max_le(x, n, ys[k]) for every k < m (out must not overlap x or
// ys; neither x nor ys is read when m = 0, nor x when n = 0).
template <class Len, class = detail::if_length<Len>>
inline void max_le_each(const double *x, Len n, const double *ys, std::size_t m, Len *out)
{
    detail::each_not_greater(x, static_cast<detail::index_for<Len>>(n), ys, m, out);
}

} // namespace quorvel

#endif // __cplusplus
#endif
