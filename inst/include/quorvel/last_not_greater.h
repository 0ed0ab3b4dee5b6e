// quorvel's search for C++ code, header only: the last element of an
// ascending double vector that is not greater than a value, found by walking
// down the bits of the vector's last index. R's maxLE() answers with it.
//
// A package uses it with `LinkingTo: quorvel (>= 0.7.0)` in its DESCRIPTION
// and
//
//     #include <quorvel/last_not_greater.h>
//
// It needs only the C++ standard library, from C++11 on, and no R header;
// R's headers may come before or after it, with or without R_NO_REMAP, and
// so may <windows.h>, with or without NOMINMAX: no name here is a macro of
// theirs (near, far, small, interface, min, max, length, error, ...).
// Everything here is inline, so any number of translation units may include
// it, and a library built with hidden visibility exports nothing of it.
// QUORVEL_VERSION is 10000 * major + 100 * minor + patch of the package.
// The package, this header included, is under the MIT licence, so that a
// package of any licence may include it.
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
// void max_le_each(const double *x, Len n, const double *ys, Count m,
//                  Out *out)
//     out[k] = max_le(x, n, ys[k]) for every k < m, exactly, whatever x and
//     ys hold (ties, infinities, NaN, either out of order). Count is any
//     integer type, as Len is, and a negative m counts as 0, so that Rcpp's
//     ys.size() and R's XLENGTH(), both R_xlen_t, go in as they are. Out is
//     any integer or floating type, and must hold n: an int for R's
//     INTEGER() (up to 2^31 - 1), a double for REAL() (up to 2^53), but a
//     float only up to 2^24. out must not overlap x or ys. Neither x nor ys
//     is read when n = 0 or m <= 0.
//     How: the values are taken in blocks of 256. A block that mostly
//     ascends follows one path: a value starts from the walk of an earlier
//     one, a few bits above where the two part, so sorted values close
//     together cost a probe or two each, and on long vectors the path
//     fetches the memory ahead of them. Other blocks, and ascending
//     ones spread too far apart to gain, are searched in groups of 16 or
//     32 that advance in lockstep, one bit at a time, so that their loads
//     are in flight together; or, on a vector in the caches where that
//     timed faster (random values on short vectors, short sorted runs), by
//     a plain loop of searches, whose several values the processor runs
//     at once by itself.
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
// for n = 1, none for n = 0. max_le_each reads, for each value, only
// positions that max_le reads for it (a position may be read more than
// once, and p[0] once for many), so at most floor(log2(n - 1)) + 2
// distinct ones. On long vectors both also hint, with prefetches,
// positions that lie inside the vector. Nothing here allocates.
//
// NaN: the comparisons are ordered ones, false when either side is NaN.
// A NaN y gives n. A NaN p[0] does not by itself give "none". A NaN element
// further on is counted as not greater than y while the search still climbs
// the set bits of d, and as greater once it has turned: for (1, NaN, 3) and
// y = 2 the answer is 1, for (1, 2, NaN, 4) and y = 3 it is 3.
//
// Fast-math: nothing here stands for "none" by a NaN or an infinity, so
// code built with -ffast-math or -ffinite-math-only (which lets the
// compiler assume that no value is NaN or infinite) gets, on finite normal
// x and values (zero included), the answers of an IEEE build, from max_le
// and max_le_each alike. Subnormal numbers may compare as zero: a program
// linked with -ffast-math (with GCC 12, a shared library too) runs with the
// processor's flush-to-zero modes, and its answers are then those for x
// and values with every subnormal made zero: max_le({0, 4.9e-324}, 2, 0.0)
// can give 2 (1 where the compiler folds the comparison of constants).
// Where x or the values hold a NaN or an infinity, such a build may answer
// otherwise. Every answer is still in 0..n, and no read leaves x.
//
// Threads: none are needed. The search reads the vector and nothing else,
// keeps no state, and may run on any number of threads at once.
#ifndef QUORVEL_LAST_NOT_GREATER_H
#define QUORVEL_LAST_NOT_GREATER_H

#ifndef __cplusplus
#error "quorvel/last_not_greater.h is a C++ header: a C package includes it in a C++ file of its own that defines a function with C linkage calling quorvel::max_le, and calls that function from C."
#else

#define QUORVEL_VERSION_MAJOR 0
#define QUORVEL_VERSION_MINOR 7
#define QUORVEL_VERSION_PATCH 0
#define QUORVEL_VERSION                                                                  \
    (10000 * QUORVEL_VERSION_MAJOR + 100 * QUORVEL_VERSION_MINOR + QUORVEL_VERSION_PATCH)

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#if defined(__clang__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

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

template <class T, class Index>
inline void prefetch(const T *p, Index j)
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

// j where v <= y, else i (i also when either is a NaN), with no branch.
// GCC makes the plain select a conditional move. clang (14 to 19) makes it
// a compare and a jump, which a random search mispredicts at every other
// probe: there, on x86, SSE2's compare gives a mask that picks j instead.
// A loop of max_le over random values then took 0.40 of a loop of
// std::upper_bound's time at n = 2^10 and 0.73-0.75 at 2^16 + 2^16/3,
// against 1.02-1.09 and 1.10-1.15 with the select (clang 14 and 19 at -O2,
// bench/many_values_benchmark.cpp, AMD EPYC, 2026-12-25; GCC: 0.36-0.42
// and 0.66-0.71). clang keeps its select (csel) on ARM.
template <class Index>
inline Index pick_not_greater(double v, double y, Index i, Index j)
{
#if defined(__clang__) && defined(__SSE2__)
    const __m128d not_greater = _mm_cmple_sd(_mm_set_sd(v), _mm_set_sd(y));
    const Index mask = static_cast<Index>(_mm_cvtsi128_si32(_mm_castpd_si128(not_greater)));
    return static_cast<Index>(i ^ ((i ^ j) & mask));
#else
    return y >= v ? j : i;
#endif
}

// Second phase: i already has a 0 where d has a 1, so i | b < d for every
// remaining bit b and no probe needs a bound test. The select has no
// branch (pick_not_greater), so only the loop's end is a branch on the data. On a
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
        i = pick_not_greater(p[j], y, i, j);
    }
    return i;
}

// The index type of a search over n elements of type Len: int wherever it
// holds every length, as R's own lengths are, and 64 bits otherwise.
template <class Len>
using index_for = typename std::conditional<
    (static_cast<std::uintmax_t>((std::numeric_limits<Len>::max)()) <= INT_MAX), int,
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
    static_assert(sizeof(Index) <= sizeof(std::int64_t),
                  "the last index has at most 64 bits, which top_bit spreads");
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

// max_le_each, in three ways. Values are taken in blocks: a block whose
// values mostly ascend follows a path (a value starts from the walk of an
// earlier one), any other block goes to groups that advance in lockstep;
// both walk with step() below. Values out of place on the path, and the
// few left over by the groups, are searched one by one, as by
// last_not_greater.

#if defined(__GNUC__) || defined(__clang__)
#define QUORVEL_NOINLINE __attribute__((noinline))
#else
#define QUORVEL_NOINLINE
#endif

// d's bits above b: the index of a search that is still in its first phase
// at bit b, since that phase has climbed onto every bit of d so far. A
// search that has turned has a 0 where d has a 1, so the phase needs no
// state of its own.
template <class Index>
inline Index above(Index d, Index b)
{
    return d & ~(b | (b - 1));
}

// Whether y or v is a NaN, in one comparison (GCC makes a pair of them two
// branches). A build that assumes no NaN (-ffinite-math-only) tests
// nothing, and clang would warn of the test there.
inline bool unordered(double y, double v)
{
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
    (void)y, (void)v;
    return false;
#else
    return std::isunordered(y, v);
#endif
}

// One value's search advanced by bit b, from index i. Where d has b, it
// reads p[i | b] and climbs when y >= p[j], as both phases do for numbers;
// only an unordered pair (a NaN) tells them apart: the first phase climbs
// then, since its test is p[j] > y, and the second does not. That rare case
// takes a branch; the common one is a select. Where d lacks b, a search in
// the first phase must not climb (i | b would pass d): it reads p[i], which
// it has read already, and stays, so that it needs no branch either. Each
// value thus reads only what last_not_greater reads for it. least takes the
// probe's value where the search did not climb, if it is smaller: a value
// at least as large as that probe would have climbed there. A NaN probe in
// the second phase stops no value, so it is not taken.
template <class Elements, class Index>
inline Index step(Elements p, Index b, Index above_b, bool d_has_b, double y, Index i,
                  double &least)
{
    const bool first = i == above_b;
    const Index j = (d_has_b | !first) ? (i | b) : i;
    const double v = p[j];
    if (unordered(y, v))
        return (d_has_b & first) ? j : i;
    const bool climbs = y >= v;
    least = climbs ? least : (v < least ? v : least);
    return climbs ? j : i;
}

// The rest of one value's search, from bit b down, at index i.
template <class Elements, class Index>
inline Index walk(Elements p, Index d, Index b, Index i, double y)
{
    double least = 0; // not needed here
    for (; b != 0; b >>= 1)
        i = step(p, b, above(d, b), (d & b) != 0, y, i, least);
    return i;
}

// How many searches advance together: 16 while the vector is in the
// caches, 32 beyond, to keep more misses in flight. A group's loads all
// fit in the processor's window of instructions in flight, and its state
// stays in L1.
constexpr std::size_t group_size = 16;
constexpr std::size_t wide_group_size = 32;
constexpr int wide_group_from = 1 << 16; // last index: 512 KiB of doubles

// The searches for ys[lane[0..G-1]], all past their test of p[0], advanced
// together one bit at a time so that their loads are in flight together.
// Out of line: inlined into the loop that gathers the lanes, GCC keeps less
// of it in registers and runs it at half the speed.
template <std::size_t G, class Elements, class Index, class Out>
QUORVEL_NOINLINE void climb_group(Elements p, Index d, const double *ys,
                                  const std::size_t *lane, Out *out)
{
    Index i[G];
    double y[G];
    for (std::size_t s = 0; s < G; ++s) {
        i[s] = 0;
        y[s] = ys[lane[s]];
    }
    double least = 0; // not needed here
    for (Index b = top_bit(d); b != 0; b >>= 1) {
        // Two loops, so that each sees whether d has b as a constant.
        const Index above_b = above(d, b);
        if (d & b) {
            for (std::size_t s = 0; s < G; ++s)
                i[s] = step(p, b, above_b, true, y[s], i[s], least);
        } else {
            for (std::size_t s = 0; s < G; ++s)
                i[s] = step(p, b, above_b, false, y[s], i[s], least);
        }
    }
    for (std::size_t s = 0; s < G; ++s)
        out[lane[s]] = static_cast<Out>(i[s] + 1);
}

// Values gathered into groups of G. Values below p[0] are answered at
// once; the others join the group without a branch, and a full group is
// searched together. finish() searches the few left one by one.
template <std::size_t G, class Elements, class Index, class Out>
struct Groups {
    Elements p;
    Index d;
    double first; // p[0]
    const double *ys;
    Out *out;
    std::size_t lane[G];
    std::size_t g;

    void take(std::size_t from, std::size_t to)
    {
        for (std::size_t k = from; k < to; ++k) {
            out[k] = 0;
            lane[g] = k;
            g += !(ys[k] < first);
            if (g == G) {
                climb_group<G>(p, d, ys, lane, out);
                g = 0;
            }
        }
    }

    void finish()
    {
        for (std::size_t s = 0; s < g; ++s)
            out[lane[s]] = static_cast<Out>(climb(p, d, top_bit(d), ys[lane[s]]) + 1);
        g = 0;
    }
};

// A plain loop of searches, each as by last_not_greater, beats the groups
// wherever their bookkeeping costs more than the branches that it saves:
// on a short vector where d is a power of two or little more, so that the
// one branch of the first phase mostly goes one way, and, while the vector
// is in the caches, in ascending runs too short for the path, whose
// branches the processor predicts. So on a vector in the caches, blocks
// that rest from the path go to that loop, for plain_rest_blocks blocks.
constexpr int short_below = 128;  // last index
constexpr int plain_below = prefetch_from;
constexpr std::size_t plain_rest_blocks = 64;

template <class Index>
inline bool groups_gain(Index d)
{
    const Index top = top_bit(d);
    return d >= short_below || (d - top) * 8 >= top;
}

// Ascending values follow one path. For y' >= y (neither NaN), the search
// for y' decides as the search for y did at every bit where y climbed, and
// where y did not climb, too, unless the probe there is <= y'. So the two
// agree down to the highest bit whose "missed" probe is <= y', and y' can
// start there from y's index. The path keeps this for y0, the last value
// that walked it: at each level q, the index at[q] that y0's search holds
// once it has taken every bit from 2^q up (before bit 2^(q-1), which
// bit(q) gives; level 0 is past the last bit), and below[q], the least
// probe that it missed among those bits, or the largest double when it
// missed none. Every y in [y0, below[q]) holds at[q] there too. The bounds
// are finite on purpose: a bound below the true one only sends more values
// out of the window, where they walk again, so no infinity or NaN needs to
// stand for "none", and code built with -ffinite-math-only, which may
// assume there are none, decides as an IEEE build does on finite data.
//
// The path is kept only from a level w up: a value inside the window [y0,
// below[w]) walks the w bits below it from at[w], independently of the
// values around it, so that their loads overlap. A value past the window
// resumes the path from a level at which it agrees with y0, and a value
// below y0 (or NaN) walks it anew. w grows with how far apart the values
// fall in x: with log2(n / m), 0 at -5 and below (the window is then the
// answer of y0 itself, which the values inside take without a read), 1 at
// -4 and -3, then one more for each step up to 4 at 0, and more slowly
// above 0, where a longer walk inside the window costs more than leaving
// it; the figures are those that timed best here.
template <class Elements, class Index>
struct Path {
    Elements p;
    Index d;
    double first; // p[0]
    int levels;   // d's bit length: the top level
    int w;
    double y0;
    Index fetched; // see fetch_ahead()
    Index at[64];
    double below[64];

    Path(Elements p_, Index d_, double first_, std::size_t m)
        : p(p_), d(d_), first(first_), levels(0), w(0),
          y0((std::numeric_limits<double>::max)()), fetched(0)
    {
        for (Index t = d; t != 0; t >>= 1)
            ++levels;
        int log_m = 0;
        for (std::size_t t = m; t > 1; t >>= 1)
            ++log_m;
        const int spread = levels - log_m; // about log2(n / m)
        w = spread <= -5  ? 0
            : spread <= 0 ? clamp(spread + 4, 1, 4)
                          : 4 + clamp(spread / 2, 0, 2);
        w = clamp(w, 0, levels);
        // Until a value has walked the path, every level holds an empty
        // window, [the largest double, the lowest), so that none is read
        // unset and every value starts from the top.
        for (int q = 0; q < levels; ++q) {
            at[q] = 0;
            below[q] = (std::numeric_limits<double>::lowest)();
        }
        at[levels] = 0;
        below[levels] = (std::numeric_limits<double>::max)();
    }

    static int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

    // A value that leaves the window walks again from rewalk levels above
    // it, unless it must start higher; and it costs about miss_cost() levels
    // more for the branch that it sends the other way: more on a vector in
    // the caches, where a level costs less and a plain loop of searches is
    // the alternative.
    static constexpr int rewalk = 2;
    std::size_t miss_cost() const { return d < plain_below ? 8 : 3; }

    // Ascending values come to the next windows soon. Their cache lines (8
    // doubles each), fetched from where the last fetch ended up to 16
    // windows ahead, arrive while this one is searched, as a run through
    // memory would have them brought by the processor itself.
    void fetch_ahead()
    {
        if (w < 4 || d < prefetch_from)
            return;
        const Index from = at[w] > fetched ? at[w] : fetched;
        const Index to = d - at[w] > (Index(16) << w) ? at[w] + (Index(16) << w) : d;
        if (from > to)
            return;
        // Counted in lines, so that no index passes d (nor INT_MAX).
        for (Index lines = (to - from) / 8, j = from;; j += 8) {
            prefetch(p, j);
            if (lines-- == 0)
                break;
        }
        fetched = to + 1;
    }

    static Index bit(int q) { return q == 0 ? Index(0) : Index(Index(1) << (q - 1)); }

    // The walk for y from level q down to the window, recorded.
    void walk_from(int q, double y)
    {
        Index i = at[q];
        double least = below[q];
        for (; q > w; --q) {
            const Index b = bit(q);
            i = step(p, b, above(d, b), (d & b) != 0, y, i, least);
            at[q - 1] = i;
            below[q - 1] = least;
        }
        y0 = y;
    }

    // The answers for ys[from..to-1]; returns what those that left the
    // window cost, in levels walked above it, each counted miss_cost levels
    // more for the branch it missed.
    template <class Out>
    std::size_t take(const double *ys, std::size_t from, std::size_t to, Out *out)
    {
        const Elements x = p; // locals, which the stores to out cannot change
        const Index last = d, b = bit(w);
        std::size_t walked = 0;
        for (std::size_t k = from; k < to; ++k) {
            // The values inside the window, first, in a loop of their own.
            const Index i = at[w];
            const double lo = y0, hi = below[w];
            if (b == 0) { // level 0: the window is y0's own answer
                const Out same = static_cast<Out>(i + 1);
                for (; k < to && ys[k] >= lo && ys[k] < hi; ++k)
                    out[k] = same;
            } else if (i == above(last, b)) { // still in the first phase
                for (; k < to && ys[k] >= lo && ys[k] < hi; ++k)
                    out[k] = static_cast<Out>(walk(x, last, b, i, ys[k]) + 1);
            } else if (b == 1) { // turned, one bit left: one probe for all
                if (k < to && ys[k] >= lo && ys[k] < hi) {
                    const double probe = x[i | 1]; // y0 read it too
                    const Out on = static_cast<Out>(i + 2), before = static_cast<Out>(i + 1);
                    for (; k < to && ys[k] >= lo && ys[k] < hi; ++k)
                        out[k] = ys[k] >= probe ? on : before;
                }
            } else { // turned: below the window it is a plain climb
                for (; k < to && ys[k] >= lo && ys[k] < hi; ++k)
                    out[k] = static_cast<Out>(climb_free(x, i, b, ys[k], false) + 1);
            }
            if (k == to)
                break;
            // ys[k] leaves the window.
            const double y = ys[k];
            if (y < first) {
                out[k] = 0;
                continue;
            }
            // A value out of place, above the values after it or below the
            // path's while those after it are not, is searched on its own,
            // as by last_not_greater, and leaves the path to them. That
            // search's branches run ahead of its loads, which a walk of the
            // path, each step waiting for the last, cannot.
            const double next = k + 1 < to ? ys[k + 1] : y;
            if (next < y || (y < lo && next >= lo)) {
                out[k] = static_cast<Out>(climb(x, last, top_bit(last), y) + 1);
                walked += static_cast<std::size_t>(levels) + miss_cost();
                continue;
            }
            // A level above the window that y keeps, or the top: most often
            // the one rewalk levels up, so that the walk from it has the
            // same length each time.
            const int closest = w + rewalk < levels ? w + rewalk : levels;
            int q = levels;
            if (y >= lo)
                for (q = closest; q < levels && !(below[q] > y); ++q) {
                }
            if (q == levels)
                fetched = 0;
            walked += static_cast<std::size_t>(q - w) + miss_cost();
            walk_from(q, y);
            fetch_ahead();
            out[k] = static_cast<Out>(walk(x, last, b, at[w], y) + 1);
        }
        return walked;
    }
};

// Blocks of this many values are sent one way or the other: to the path
// when at most a quarter of them descend from the value before. A group
// costs each value about a third of a walk of the path per level, so after
// a block whose walks on the path cost more (values ascending but far
// apart, as in short sorted runs, or often leaving the window on a short
// vector), the next rest blocks go to the groups.
constexpr std::size_t block_size = 256;
constexpr std::size_t rest_blocks = 16;

inline std::size_t descents(const double *ys, std::size_t from, std::size_t to)
{
    std::size_t count = 0;
    for (std::size_t k = from + 1; k < to; ++k)
        count += !(ys[k] >= ys[k - 1]);
    return count;
}

// A block for the path: at most a quarter of its values descend.
inline bool mostly_ascends(const double *ys, std::size_t from, std::size_t to)
{
    return descents(ys, from, to) <= (to - from) / 4;
}

// A probe of a short vector, by a 64-bit index: an int one would be
// sign-extended at every probe, in the chain that each value waits on.
template <class Index>
inline double probe(const double *p, std::ptrdiff_t j, Index)
{
    return p[j];
}

template <class Elements, class Index,
          class = typename std::enable_if<std::is_class<Elements>::value>::type>
inline double probe(const Elements &p, std::ptrdiff_t j, Index)
{
    return p[static_cast<Index>(j)];
}

// climb() asking every probe the one question y >= p[j], with the bound j
// <= d in place of its test of d's bits: for numbers that is the same
// search, since in the first phase i | b passes d exactly where d lacks b,
// and once turned it never does. The bound is tested only where d lacks b,
// a branch that goes the same way for every value. Only an unordered probe
// (a NaN) sets the phases apart: the search stops there, having read no
// more than climb() does, and answers -1, so that the caller searches that
// value again with climb(). That branch, taken on a NaN alone, is always
// predicted on numbers; the climb is a select.
template <class Elements, class Index>
inline std::ptrdiff_t climb_ordered(Elements p, std::ptrdiff_t d, std::ptrdiff_t top, double y)
{
    std::ptrdiff_t i = 0;
    for (std::ptrdiff_t b = top; b != 0; b >>= 1) {
        std::ptrdiff_t j = i | b;
        if ((d & b) == 0)
            j = j <= d ? j : i;
        const double v = probe(p, j, Index(0));
        if (unordered(y, v))
            return -1;
        i = y >= v ? j : i;
    }
    return i;
}

// A plain loop of climb_ordered() beats the groups where their bookkeeping
// costs each value more than the loop's probes, since the processor runs
// the searches of several values at once by itself: on a vector in L1
// whose last index lacks at most two bits below its top (a lacking bit
// costs the loop a bound test in the chain of loads, and the groups
// nothing).
constexpr int ordered_below = 1 << 10; // last index
constexpr int ordered_lacking = 2;     // bits

template <class Index>
inline bool ordered_gains(Index d)
{
    int lacking = 0;
    for (Index b = top_bit(d) >> 1; b != 0; b >>= 1)
        lacking += (d & b) == 0;
    return d < ordered_below && lacking <= ordered_lacking;
}

// The values below p[0] are answered first and left out of the loop, since
// a test of p[0] inside it would delay every value's first probe, or
// mispredict.
template <class Elements, class Index, class Out>
QUORVEL_NOINLINE void each_ordered(Elements p, Index d, double first, const double *ys,
                                   std::size_t from, std::size_t to, Out *out)
{
    std::size_t lane[block_size];
    std::size_t g = 0;
    for (std::size_t k = from; k < to; ++k) {
        out[k] = 0;
        lane[g] = k;
        g += !(ys[k] < first);
    }
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(d), top = top_bit(last);
    for (std::size_t s = 0; s < g; ++s) {
        const std::size_t k = lane[s];
        const std::ptrdiff_t i = climb_ordered<Elements, Index>(p, last, top, ys[k]);
        out[k] = static_cast<Out>(i + 1);
        if (i < 0)
            out[k] = static_cast<Out>(climb(p, d, static_cast<Index>(top), ys[k]) + 1);
    }
}

#undef QUORVEL_NOINLINE

template <class Elements, class Index, class Out>
inline void each_alone(Elements p, Index d, double first, const double *ys, std::size_t from,
                       std::size_t to, Out *out)
{
    const Index top = top_bit(d);
    for (std::size_t k = from; k < to; ++k)
        out[k] = ys[k] < first ? Out(0) : static_cast<Out>(climb(p, d, top, ys[k]) + 1);
}

template <std::size_t G, class Elements, class Index, class Out>
inline void each_in_blocks(Elements p, Index d, const double *ys, std::size_t m, Out *out)
{
    const double first = p[0];
    Groups<G, Elements, Index, Out> groups{p, d, first, ys, out, {}, 0};
    Path<Elements, Index> path(p, d, first, m);
    const bool plain_rest = d < plain_below, grouped = groups_gain(d),
               ordered = ordered_gains(d);
    std::size_t resting = 0;
    for (std::size_t k = 0; k < m; k += block_size) {
        const std::size_t end = m - k < block_size ? m : k + block_size;
        if (resting == 0 && mostly_ascends(ys, k, end)) {
            if (path.take(ys, k, end, out) * 3 > (end - k) * std::size_t(path.levels))
                resting = plain_rest ? plain_rest_blocks : rest_blocks;
            continue;
        }
        if ((plain_rest && resting != 0) || !grouped)
            each_alone(p, d, first, ys, k, end, out);
        else if (ordered)
            each_ordered(p, d, first, ys, k, end, out);
        else
            groups.take(k, end);
        if (resting != 0)
            --resting;
    }
    groups.finish();
}

// max_le_each over any element source.
template <class Elements, class Index, class Out>
inline void each_not_greater(Elements p, Index n, const double *ys, std::size_t m, Out *out)
{
    if (n <= 0) {
        for (std::size_t k = 0; k < m; ++k)
            out[k] = 0;
    } else if (m != 0) {
        if (n - 1 < wide_group_from)
            each_in_blocks<group_size>(p, Index(n - 1), ys, m, out);
        else
            each_in_blocks<wide_group_size>(p, Index(n - 1), ys, m, out);
    }
}

template <class Out>
using if_answer = typename std::enable_if<
    (std::is_integral<Out>::value && !std::is_same<Out, bool>::value) ||
    std::is_floating_point<Out>::value>::type;

// The number of values that a count of any integer type gives: none when
// it is not positive.
template <class Count>
inline std::size_t value_count(Count m)
{
    return m > Count(0) ? static_cast<std::size_t>(m) : 0;
}

} // namespace detail

// out[k] = max_le(x, n, ys[k]) for every k < m, as a value of type Out,
// which must hold n (out must not overlap x or ys; neither x nor ys is read
// when m <= 0, nor x when n = 0). m is of any integer type, as n is.
template <class Len, class Count, class Out, class = detail::if_length<Len>,
          class = detail::if_length<Count>, class = detail::if_answer<Out>>
inline void max_le_each(const double *x, Len n, const double *ys, Count m, Out *out)
{
    detail::each_not_greater(x, static_cast<detail::index_for<Len>>(n), ys,
                             detail::value_count(m), out);
}

} // namespace quorvel

#endif // __cplusplus
#endif
