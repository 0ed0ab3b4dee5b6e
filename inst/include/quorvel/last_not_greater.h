// quorvel's search for C++ code, header only: the last element of an
// ascending double vector that is not greater than a value, found by walking
// down the bits of the vector's last index. R's maxLE() answers with it.
//
// A package uses it with `LinkingTo: quorvel` in its DESCRIPTION and
//
//     #include <quorvel/last_not_greater.h>
//
// It needs only the C++ standard library, from C++11 on, and no R header;
// R's headers may come before or after it, with or without R_NO_REMAP.
// Everything here is inline, so any number of translation units may include
// it, and a library built with hidden visibility exports nothing of it.
//
// int quorvel::max_le(const double *x, int n, double y)
//     The 1-based position of the last element of x[0..n-1] that is not
//     greater than y, or 0 when there is none (when n = 0 too, and then x is
//     not read). For ascending x that is std::upper_bound(x, x + n, y) - x,
//     the number of elements <= y. This is what maxLE(x, y) answers in R,
//     with 0 in place of NULL.
//
// int quorvel::last_not_greater(Elements p, int d, double y)
//     The same search over p[0..d], d = n - 1 >= 0, answering the 0-based
//     index, or -1 when y is below p[0]. Elements is anything that answers
//     p[j] with a double for 0 <= j <= d: a plain double pointer, so that
//     every read is one load, or a class of the caller's own (a test
//     harness that counts reads, say), which also answers p.prefetch(j),
//     the hint that a read of p[j] is near.
//
// Preconditions: n >= 0 (d >= 0); ascending (non-decreasing) order is the
// caller's promise and is not checked. For a vector out of order the answer
// is still in 0..n, and no read leaves the vector.
//
// Reads: p[0] once, then at most one element per bit of d, all inside 1..d:
// at most floor(log2(n - 1)) + 2 reads for n >= 2, one for n = 1, none for
// n = 0. On vectors of more than prefetch_from elements it also hints, with
// prefetches, positions that lie inside the vector. It allocates nothing.
//
// NaN: the comparisons are ordered ones, false when either side is NaN.
// A NaN y gives n. A NaN p[0] does not by itself give "none". A NaN element
// further on is counted as not greater than y while the search still climbs
// the set bits of d, and as greater once it has turned: for (1, NaN, 3) and
// y = 2 the answer is 1, for (1, 2, NaN, 4) and y = 3 it is 3.
//
// Threads: none are needed. The search reads the vector and nothing else,
// keeps no state, and may run on any number of threads at once.
#ifndef QUORVEL_LAST_NOT_GREATER_H
#define QUORVEL_LAST_NOT_GREATER_H

#include <type_traits>

namespace quorvel {

// The largest power of two not above d, or 0 for d = 0 (d >= 0). Spreading
// the top bit downwards in five steps covers all 31 value bits of an int.
inline int top_bit(int d)
{
    int t = d | (d >> 1);
    t |= t >> 2;
    t |= t >> 4;
    t |= t >> 8;
    t |= t >> 16;
    return t ^ (t >> 1);
}

// A hint that p[j] is read soon. The harness's element sources check that
// j is inside the vector; a plain pointer, const or not, just prefetches.
template <class Elements,
          class = typename std::enable_if<std::is_class<Elements>::value>::type>
inline void prefetch(const Elements &p, int j)
{
    p.prefetch(j);
}

inline void prefetch(const double *p, int j)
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
template <class Elements>
inline int climb_free(Elements p, int i, int b, double y, bool large)
{
    for (; b != 0; b >>= 1) {
        const int j = i | b;
        const int q = b >> 2;
        if (large && q != 0) {
            const int h = b >> 1;
            prefetch(p, i | q);
            prefetch(p, i | h | q);
            prefetch(p, j | q);
            prefetch(p, j | h | q);
        }
        i = y >= p[j] ? j : i;
    }
    return i;
}

// 0-based index of the last element of p[0..d] not greater than y, or -1
// when y is below p[0] (d >= 0). Reads p[0] once, then at most one element
// per bit of d, all inside 1..d.
//
// The first phase climbs only onto bits that d has, so i | b never exceeds
// d; its first probe greater than y hands over to the second phase. The two
// phases ask from opposite sides (p[j] > y, then y >= p[j]), so a NaN y
// never stops the climb and ends at d, and a NaN element is stepped onto in
// the first phase but not in the second.
template <class Elements>
inline int last_not_greater(Elements p, int d, double y)
{
    if (y < p[0])
        return -1;
    int i = 0;
    for (int b = top_bit(d); b != 0; b >>= 1) {
        if ((d & b) == 0)
            continue;
        if (p[i | b] > y)
            return climb_free(p, i, b >> 1, y, d >= prefetch_from);
        i |= b;
    }
    return i;
}

// 1-based position of the last element of x[0..n-1] not greater than y, or
// 0 when there is none (n >= 0; x is not read when n = 0).
inline int max_le(const double *x, int n, double y)
{
    return n <= 0 ? 0 : last_not_greater(x, n - 1, y) + 1;
}

} // namespace quorvel

#endif
