// One value's search down the bits of the last index, and the step that
// the ascending path takes with it. Not API: see quorvel/last_not_greater.h.
#ifndef QUORVEL_DETAIL_WALK_H
#define QUORVEL_DETAIL_WALK_H

#include <type_traits>

#include "compare64.h"
#include "config.h"
#include "keys.h"
#include "traits.h"
#include "tuning.h"

QUORVEL_BEGIN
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

// Always inlined, as is every function that only prefetches: GCC 12 takes
// such a function for one without effects, and drops the calls to it that
// it has not inlined yet (the index's hints for x's blocks were lost so).
template <class T, class Index>
QUORVEL_HINT void prefetch(const T *p, Index j)
{
    QUORVEL_PREFETCH(p + j);
}

// j where v counts for y (v <= y for max_le, v < y for max_lt), else i (i
// also when either is a NaN), with no branch. GCC makes the plain select a
// conditional move; clang on x86 makes it a compare and a jump, which a
// random search mispredicts at every other probe, and so it does with a
// mask made from a compare. clang 19 keeps the select as a conditional move
// when told that it is unpredictable (clang 14 and 16 do not); before it, on
// x86, the mask comes from SSE2's compare, of the keys as doubles for
// 32-bit integer ones, of one 64-bit lane for 64-bit ones (see tuning.h
// for what each form took). clang keeps its select (csel) on ARM.
#if QUORVEL_PICK_SSE2
template <class Q>
inline int mask_of(Q, double v, double y)
{
    const __m128d a = _mm_set_sd(v), b = _mm_set_sd(y);
    return _mm_cvtsi128_si32(_mm_castpd_si128(std::is_same<Q, less>::value ? _mm_cmplt_sd(a, b)
                                                                           : _mm_cmple_sd(a, b)));
}
template <class Q>
inline int mask_of(Q, float v, float y)
{
    const __m128 a = _mm_set_ss(v), b = _mm_set_ss(y);
    return _mm_cvtsi128_si32(_mm_castps_si128(std::is_same<Q, less>::value ? _mm_cmplt_ss(a, b)
                                                                           : _mm_cmple_ss(a, b)));
}

// Integer keys: 32-bit ones as doubles (exact), 64-bit ones by SSE2's
// compare of one 64-bit lane (greater64): clang reads a mask made of the
// sign of their difference as their compare, and makes that a jump again.
template <class Q, class T,
          class = typename std::enable_if<std::is_integral<T>::value && sizeof(T) == 4>::type>
inline int mask_of(Q q, T v, T y)
{
    return mask_of(q, double(v), double(y));
}

template <class Q>
inline int mask_of(Q, std::int64_t v, std::int64_t y)
{
    const __m128i a = _mm_set_epi64x(0, v), b = _mm_set_epi64x(0, y);
    return std::is_same<Q, less>::value ? _mm_cvtsi128_si32(greater64(b, a))
                                        : ~_mm_cvtsi128_si32(greater64(a, b));
}
template <class Q>
inline int mask_of(Q q, std::uint64_t v, std::uint64_t y)
{
    return mask_of(q, signed_order(v), signed_order(y));
}
#endif

template <class Q, class Index, class T>
inline Index pick(T v, T y, Index i, Index j)
{
#if QUORVEL_PICK_SSE2
    const Index mask = static_cast<Index>(mask_of(Q(), v, y));
    return static_cast<Index>(i ^ ((i ^ j) & mask));
#elif QUORVEL_PICK_UNPREDICTABLE
    return __builtin_unpredictable(Q::counts(v, y)) ? j : i;
#else
    return Q::counts(v, y) ? j : i;
#endif
}

// j where v counts for y, else 0: a group's answer. GCC makes the select
// of an answer that is then converted to a double a jump, but not this mask.
template <class Q, class Index, class T>
inline Index keep(T v, T y, Index j)
{
#if QUORVEL_PICK_SSE2 || QUORVEL_PICK_UNPREDICTABLE
    return pick<Q>(v, y, Index(0), j);
#else
    return static_cast<Index>(j & -Index(Q::counts(v, y)));
#endif
}

// d's bits above b: the index of a search that is still in its first phase
// at bit b, since that phase has climbed onto every bit of d so far. A
// search that has turned has a 0 where d has a 1.
template <class Index>
inline Index above(Index d, Index b)
{
    return d & ~(b | (b - 1));
}

// One value's search advanced by bit b from index i, exactly as climb()
// advances it, for the path, whose values start mid-search. Where d has b,
// it climbs when p[i | b] counts for y, as both phases do for numbers; only
// an unordered pair (a NaN) tells them apart, in a branch that numbers
// never take. Where d lacks b, a search in the first phase must not climb:
// it reads p[i], which it has read already, and stays. least takes the
// probe's value where the search did not climb, if it is smaller: a value
// that the probe counts for would have climbed there. A NaN probe in the
// second phase stops no value, so it is not taken.
template <class Q, class T, class Elements, class Index>
inline Index step(Elements p, Index b, Index above_b, bool d_has_b, T y, Index i, T &least)
{
    const bool first = i == above_b;
    const Index j = (d_has_b | !first) ? (i | b) : i;
    const T v = p[j];
    if (unordered(y, v))
        return (d_has_b & first) ? j : i;
    const bool climbs = Q::counts(v, y);
    least = climbs ? least : (v < least ? v : least);
    return climbs ? j : i;
}

// The rest of one value's search, from bit b down, at index i.
template <class Q, class T, class Elements, class Index>
inline Index walk(Elements p, Index d, Index b, Index i, T y)
{
    T least = y; // not needed here
    for (; b != 0; b >>= 1)
        i = step<Q>(p, b, above(d, b), (d & b) != 0, y, i, least);
    return i;
}

// Second phase: i already has a 0 where d has a 1, so i | b < d for every
// remaining bit b and no probe needs a bound test, and only the loop's end
// is a branch on the data. On a large vector the four positions that the
// probe after next can take, all below d too, are fetched ahead to overlap
// their misses with this one.
template <class Q, class T, class Elements, class Index>
inline Index climb_free(Elements p, Index i, Index b, T y, bool large)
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
        i = pick<Q>(p[j], y, i, j);
    }
    return i;
}

// climb_free with its fetches, out of line: inlined too, it made every
// search slower, the many that never fetch included (max_le's loop over
// random values took 0.77-0.94 of the time with it out of line at n = 64 to
// 2^22 + 2^22/3, sorted ones 0.72-0.96, 2026-12-25).
template <class Q, class T, class Elements, class Index>
QUORVEL_NOINLINE Index climb_fetching(Elements p, Index i, Index b, T y)
{
    return climb_free<Q>(p, i, b, y, true);
}

// The search of p[0..d] for y past its test of p[0], top = top_bit(d). The
// first phase climbs only onto bits that d has, so i | b never exceeds d;
// its first probe that stops y hands over to the second phase. Its branch
// is taken once a search, and the processor runs ahead of its loads on the
// guess, which a select, each load waiting for the last, cannot. The two
// phases ask from opposite sides (for max_le p[j] > y, then y >= p[j]; for
// max_lt p[j] >= y, then y > p[j]), so a NaN y never stops the climb and
// ends at d, and a NaN element is stepped onto in the first phase but not
// in the second.
template <class Q = not_greater, class T, class Elements, class Index>
inline Index climb(Elements p, Index d, Index top, T y)
{
    Index i = 0;
    for (Index b = top; b != 0; b >>= 1) {
        if ((d & b) == 0)
            continue;
        if (Q::stops(p[i | b], y))
            return d >= prefetch_from ? climb_fetching<Q>(p, i, Index(b >> 1), y)
                                      : climb_free<Q>(p, i, Index(b >> 1), y, false);
        i |= b;
    }
    return i;
}

} // namespace detail
QUORVEL_END

#endif
