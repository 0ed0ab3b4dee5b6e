// quorvel's search for C++ code, header only: the last element of an
// ascending vector that is not greater than a value (or less than it),
// found by walking down the bits of the vector's last index. R's maxLE()
// answers with it over doubles.
//
// A package uses it with `LinkingTo: quorvel (>= 0.11.0)` in its DESCRIPTION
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
// Units built with different flags may each include it: one file built with
// -msse4.2, -mavx2, -march=native or -ffast-math for a kernel of its own, and
// the others plainly. Everything here lives in an inline namespace named
// after the settings that change its code (quorvel::v0_11_avx2_fma, say:
// the instruction sets up to AVX-512 and SVE, -ffast-math and
// -ffinite-math-only, and this package's macros), so that such units share
// no symbol and each runs the code built for it; the names to use stay
// quorvel::max_le and so on. Other flags (-O levels, -fpic, ...) do not
// change the answers. An index built by one unit is read by any other, as
// its storage does not depend on the flags. What the standard library's own
// inline functions do in such a program is its own matter (at -O0 a unit
// may call another's copy of them).
// QUORVEL_VERSION is 10000 * major + 100 * minor + patch of the package.
// The package, this header included, is under the MIT licence, so that a
// package of any licence may include it.
//
// Keys: x is a const T * with T one of double, float, std::int32_t (R's
// INTEGER()), std::uint32_t, std::int64_t (bit64's integer64, whose bits R
// keeps in a double vector) and std::uint64_t; any other T stops the
// compile at an assertion that names these. The values ys of the *_each
// functions are a const T * too.
//
//     const double d[] = {1, 2, 2, 3};     max_le(d, 4, 2.5)        == 3
//     const float f[] = {0.5f, 1.5f};      max_le(f, 2, 1)          == 1
//     const std::int32_t i[] = {-3, 0, 7}; max_lt(i, 3, 0)          == 1
//     const std::uint32_t u[] = {0, 9};    max_le(u, 2, -1)         == 0
//     const float g[] = {0.1f};            max_le(g, 1, 0.1)        == 0
//     const std::int32_t k[] = {1, 3, 5};  max_le(k, 3, 3.5)        == 2
//     const std::int64_t t[] = {1766620800000000000, 1766620800000000001};
//                                          max_le(t, 2, t[0])       == 1
//     const std::uint64_t w[] = {0, UINT64_MAX}; max_lt(w, 2, UINT64_MAX) == 1
//
// Len max_le(const T *x, Len n, Y y)
//     The 1-based position of the last element of x[0..n-1] that is not
//     greater than y, or 0 when there is none (when n = 0 too, and then x is
//     not read). For ascending x that is std::upper_bound(x, x + n, y) - x,
//     the number of elements <= y. This is what maxLE(x, y) answers in R,
//     with 0 in place of NULL. Len is any integer type (int, long, long
//     long, std::size_t, std::ptrdiff_t, R_xlen_t, ...), and the answer has
//     the type of n. y is of any integer type (__int128 too, where the
//     compiler has it) or float, double or long double, and is compared
//     with the keys by its value, exactly, as if both were widened until
//     nothing rounds: a double 0.1 over float keys counts 0.1f only if it
//     is not above 0.1 (it is above), as std::upper_bound does; the int64
//     2^53 + 3 over double keys does not count 2^53 + 4; 3.5 over integer
//     keys counts those <= 3 and -3.5 those <= -4; a y beyond T's range
//     gives 0 or n, never a wrapped answer; a NaN y gives n for integer
//     keys too, and an infinite one 0 or n. The value is turned once, before
//     the search, into the key value with the same answer, so that no read
//     costs more. Any other type of y stops the compile with a message.
//
// Len max_lt(const T *x, Len n, Y y)
//     The number of elements of x[0..n-1] less than y before the first that
//     is not: for ascending x, std::lower_bound(x, x + n, y) - x. The same
//     search with the strict question, the same rules for y and the same
//     reads; a NaN y gives n here too (see NaN below), so that max_le -
//     max_lt counts the elements equal to y, none for NaN. No nudging of y
//     (std::nextafter, y - 1) is needed, which is wrong at -infinity, at
//     NaN and for integers at their minimum.
//
// void max_le_each(const T *x, Len n, const T *ys, Count m, Out *out)
// void max_lt_each(const T *x, Len n, const T *ys, Count m, Out *out)
//     out[k] = max_le(x, n, ys[k]) (max_lt's for max_lt_each) for every
//     k < m, exactly, whatever x and ys hold (ties, infinities, NaN, either
//     out of order). Count is any integer type, as Len is, and a negative m
//     counts as 0, so that Rcpp's ys.size() and R's XLENGTH(), both
//     R_xlen_t, go in as they are. Out is
//     any integer or floating type, and must hold n: an int for R's
//     INTEGER() (up to 2^31 - 1), a double for REAL() (up to 2^53), but a
//     float only up to 2^24. out must not overlap x or ys. Neither x nor ys
//     is read when n = 0 or m <= 0.
//     How: the values are taken in blocks of 256. A block that mostly
//     ascends follows one path: a value starts from the walk of an earlier
//     one, a few bits above where the two part, so sorted values close
//     together cost a probe or two each, and on long vectors the path
//     fetches the memory ahead of them. The values of other blocks are
//     searched in groups of 16 (32 beyond 2^16 elements) that advance in
//     lockstep, one bit at a time, with no branch, so that their loads are
//     in flight together. Each such step asks max_le's question (max_lt's)
//     at its position, which gives its answer on any x without NaN, sorted
//     or not. Where the values are at least as many as x's elements, x is
//     first scanned for NaN (one read of each); otherwise each step also
//     notes an unordered probe, and a group that meets a NaN element is
//     searched again, value by value, as by max_le. Integer keys have no
//     NaN, and neither scan nor note. On x86-64 CPUs with AVX-512 (F, DQ,
//     BW, VL) whose OS saves its registers, the groups are of 64 values,
//     each step a gather of 8 or 16 positions: with GCC and clang (not on
//     Windows) that code is compiled for AVX-512 function by function and
//     chosen at run time, once a process, from CPUID and XGETBV; a build
//     for such a CPU (-march=native there) has it built in. GCC without
//     optimizing (-O0) builds none of it, whose intrinsics are then macros
//     that -Wsign-conversion warns of. QUORVEL_NO_DISPATCH keeps to the
//     build's own instructions.
//
// Index last_not_greater(Elements p, Index d, Y y)
//     The same search over p[0..d], d = n - 1 >= 0, answering the 0-based
//     index, or -1 when y is below p[0]; y of any type, as for max_le.
//     Index is a signed integer type.
//     Elements is a const T pointer, so that every read is one load, or a
//     class of the caller's own (a test harness that counts reads, say),
//     taken by value, with const members T operator[](Index j) for 0 <= j
//     <= d and void prefetch(Index j), the hint that a read of p[j] is
//     near; T, the key type, is what operator[] returns.
//
// Preconditions: n >= 0, and n at most PTRDIFF_MAX (true of any array);
// ascending (non-decreasing) order is the caller's promise and is not
// checked. For a vector out of order the answer is still in 0..n, and no
// read leaves the vector.
//
// Reads, for each value: p[0] once, then at most one element per bit of
// d, all inside 1..d: at most floor(log2(n - 1)) + 2 reads for n >= 2, one
// for n = 1, none for n = 0. max_le_each reads only inside x: on the path
// and one by one, the positions that max_le reads for each value; in a
// group, one position per bit of d, max_le's where it reads one and p[i]
// again where it skips a bit, except that values that p[0] stops (below
// it; for max_lt, at or below it), and NaN values, are searched as p[0] is, and a group that meets a NaN element
// is searched again; and where the values are at least as many as the
// elements, each element once for the scan. On long vectors both also hint,
// with prefetches, positions that lie inside the vector. Nothing here
// allocates.
//
// NaN (float and double keys): the comparisons are ordered ones, false
// when either side is NaN. A NaN y gives n, from max_le and max_lt alike:
// the climb never stops for it, and so both place NaN after every number,
// as R's sort() does. A NaN p[0] does not by itself give "none". A NaN
// element further on is counted as not greater than y (or less, for
// max_lt) while the search still climbs the set bits of d, and as greater
// once it has turned: for (1, NaN, 3) and y = 2 the answer is 1, for (1, 2,
// NaN, 4) and y = 3 it is 3, from both. Integer keys have no NaN; R's
// NA_integer_ (INT_MIN) and integer64's NA (INT64_MIN) are plain keys to
// this header, the smallest ones: see the package's vignette for a guard.
//
// Fast-math: nothing here stands for "none" by a NaN or an infinity, so
// code built with -ffast-math or -ffinite-math-only (which lets the
// compiler assume that no value is NaN or infinite) gets, on finite normal
// x and values (zero included), the answers of an IEEE build, from every
// function here, for float keys as for double ones (integer keys are not
// touched by these flags). Subnormal numbers may compare as zero: a program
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

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "detail/config.h"
#include "detail/each.h"
#include "detail/keys.h"
#include "detail/traits.h"
#include "detail/value.h"
#include "detail/walk.h"

QUORVEL_BEGIN

namespace detail {
// max_le or max_lt of one value.
template <class Q, class T, class Len, class Y>
inline Len count_one(const T *x, Len n, Y y)
{
    static_assert(is_key<T>::value, QUORVEL_KEY_TYPES);
    const bound<T> v = bound_of<Q, T>(y);
    if (n <= 0 || v.where == side::below)
        return 0;
    if (v.where == side::above)
        return n;
    using Index = index_for<Len>;
    const Index d = static_cast<Index>(n - 1);
    return static_cast<Len>(Q::stops(x[0], v.key) ? 0 : climb<Q>(x, d, top_bit(d), v.key) + 1);
}

template <class Q, class T, class Len, class Count, class Out>
inline void count_each(const T *x, Len n, const T *ys, Count m, Out *out)
{
    static_assert(is_key<T>::value, QUORVEL_KEY_TYPES);
    each_not_greater<Q>(x, static_cast<index_for<Len>>(n), ys, value_count(m), out);
}
} // namespace detail

// 0-based index of the last element of p[0..d] not greater than y, or -1
// when y is below p[0] (d >= 0). Reads p[0] once, then at most one element
// per bit of d, all inside 1..d.
template <class Elements, class Index, class Y>
inline Index last_not_greater(Elements p, Index d, Y y)
{
    static_assert(std::is_integral<Index>::value && std::is_signed<Index>::value,
                  "the last index is of a signed integer type");
    static_assert(sizeof(Index) <= sizeof(std::int64_t),
                  "the last index has at most 64 bits, which top_bit spreads");
    using T = detail::key_of<Elements>;
    static_assert(detail::is_key<T>::value, QUORVEL_KEY_TYPES);
    const detail::bound<T> v = detail::bound_of<detail::not_greater, T>(y);
    if (v.where != detail::side::inside)
        return v.where == detail::side::below ? Index(-1) : d;
    return v.key < p[0] ? Index(-1) : detail::climb(p, d, detail::top_bit(d), v.key);
}

// The number of elements of ascending x[0..n-1] not greater than y (0 when
// n <= 0; x is not read then).
template <class T, class Len, class Y, class = detail::if_length<Len>>
inline Len max_le(const T *x, Len n, Y y)
{
    return detail::count_one<detail::not_greater>(x, n, y);
}

// The number of elements of ascending x[0..n-1] less than y.
template <class T, class Len, class Y, class = detail::if_length<Len>>
inline Len max_lt(const T *x, Len n, Y y)
{
    return detail::count_one<detail::less>(x, n, y);
}

// out[k] = max_le(x, n, ys[k]) for every k < m, as a value of type Out,
// which must hold n (out must not overlap x or ys; neither x nor ys is read
// when m <= 0, nor x when n = 0). m is of any integer type, as n is.
template <class T, class Len, class Count, class Out, class = detail::if_length<Len>,
          class = detail::if_length<Count>, class = detail::if_answer<Out>>
inline void max_le_each(const T *x, Len n, const detail::same<T> *ys, Count m, Out *out)
{
    detail::count_each<detail::not_greater>(x, n, ys, m, out);
}

// out[k] = max_lt(x, n, ys[k]) for every k < m, as max_le_each.
template <class T, class Len, class Count, class Out, class = detail::if_length<Len>,
          class = detail::if_length<Count>, class = detail::if_answer<Out>>
inline void max_lt_each(const T *x, Len n, const detail::same<T> *ys, Count m, Out *out)
{
    detail::count_each<detail::less>(x, n, ys, m, out);
}

QUORVEL_END

#endif // __cplusplus
#endif
