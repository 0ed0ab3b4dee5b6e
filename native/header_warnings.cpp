// Compiled, never run: the header's templates, called with the key, value,
// length, count and answer types that callers use, must build without a warning
// under the strictest flags a package might set (see CMakeLists.txt).
//
// Every template here is instantiated by a call, never by an explicit
// instantiation: where two of these names are one type (on i686,
// std::size_t is unsigned int and std::ptrdiff_t is int), a second call
// instantiates nothing new, where a second explicit instantiation would not
// compile.
#include <quorvel/last_not_greater.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace {

// max_le_each into each answer type: R's INTEGER() and REAL(), a float
// (which holds positions up to 2^24) and a std::size_t.
template <class Len, class Count>
void into_every_answer(const double *x, Len n, const double *ys, Count m, void *out)
{
    quorvel::max_le_each(x, n, ys, m, static_cast<int *>(out));
    quorvel::max_le_each(x, n, ys, m, static_cast<double *>(out));
    quorvel::max_le_each(x, n, ys, m, static_cast<float *>(out));
    quorvel::max_le_each(x, n, ys, m, static_cast<std::size_t *>(out));
}

// ... with each count type: an int, an R_xlen_t (std::ptrdiff_t: Rcpp's
// ys.size() and R's XLENGTH()), a std::size_t (a std::vector's size()) and
// a long long; and max_le, whose answer has the type of n.
template <class Len>
Len with_every_count(const double *x, Len n, const double *ys, int m, void *out)
{
    into_every_answer(x, n, ys, m, out);
    into_every_answer(x, n, ys, static_cast<std::ptrdiff_t>(m), out);
    into_every_answer(x, n, ys, static_cast<std::size_t>(m), out);
    into_every_answer(x, n, ys, static_cast<long long>(m), out);
    return quorvel::max_le(x, n, ys[0]);
}

// Every key type, both questions and last_not_greater. One value of each
// type that a caller may hold, compared by its value whatever the keys.
template <class T, class Len, class Y>
void both_questions(const T *x, Len n, Y y)
{
    (void)quorvel::max_le(x, n, y);
    (void)quorvel::max_lt(x, n, y);
    (void)quorvel::last_not_greater(x, static_cast<std::ptrdiff_t>(n) - 1, y);
}

template <class T, class Len>
void every_value_type(const T *x, Len n)
{
    both_questions(x, n, static_cast<signed char>(1));
    both_questions(x, n, static_cast<unsigned char>(1));
    both_questions(x, n, static_cast<short>(1));
    both_questions(x, n, static_cast<unsigned short>(1));
    both_questions(x, n, 1);
    both_questions(x, n, 1u);
    both_questions(x, n, 1L);
    both_questions(x, n, 1uL);
    both_questions(x, n, 1LL);
    both_questions(x, n, 1uLL);
    both_questions(x, n, true);
    both_questions(x, n, 0.5f);
    both_questions(x, n, 0.5);
    both_questions(x, n, 0.5L);
#if defined(__SIZEOF_INT128__)
    __extension__ typedef __int128 wide;
    __extension__ typedef unsigned __int128 wide_unsigned;
    both_questions(x, n, static_cast<wide>(1));
    both_questions(x, n, static_cast<wide_unsigned>(1));
#endif
}

// ... and many values, max_le_each and max_lt_each, into one answer type.
template <class T, class Len, class Count, class Out>
void both_each(const T *x, Len n, const T *ys, Count m, void *out)
{
    quorvel::max_le_each(x, n, ys, m, static_cast<Out *>(out));
    quorvel::max_lt_each(x, n, ys, m, static_cast<Out *>(out));
}

// The searches of one value with each length type; max_le_each and
// max_lt_each with each count type, into int answers with int lengths and
// into double answers with R's R_xlen_t ones (the two index types the
// searches take). Every answer type with every length is above, for double
// keys; with each length type's calls for every key type too, this file
// compiled in twice the time (32 s, GCC 12 at -O2 -g, 2026-12-25).
template <class T>
void every_key_call(const void *x_bytes, int n, const void *ys_bytes, int m, void *out)
{
    const T *x = static_cast<const T *>(x_bytes), *ys = static_cast<const T *>(ys_bytes);
    every_value_type(x, static_cast<short>(n));
    every_value_type(x, n);
    every_value_type(x, static_cast<unsigned>(n));
    every_value_type(x, static_cast<long>(n));
    every_value_type(x, static_cast<long long>(n));
    every_value_type(x, static_cast<std::size_t>(n));
    every_value_type(x, static_cast<std::ptrdiff_t>(n));
    both_each<T, int, int, int>(x, n, ys, m, out);
    both_each<T, int, std::size_t, int>(x, n, ys, static_cast<std::size_t>(m), out);
    both_each<T, int, long long, int>(x, n, ys, m, out);
    both_each<T, std::ptrdiff_t, std::ptrdiff_t, double>(x, n, ys, m, out);
}

} // namespace

// ... for each key type.
void every_key_type(const void *x, int n, const void *ys, int m, void *out)
{
    every_key_call<double>(x, n, ys, m, out);
    every_key_call<float>(x, n, ys, m, out);
    every_key_call<std::int32_t>(x, n, ys, m, out);
    every_key_call<std::uint32_t>(x, n, ys, m, out);
    every_key_call<std::int64_t>(x, n, ys, m, out);
    every_key_call<std::uint64_t>(x, n, ys, m, out);
}

// ... for each length type: R's int and R_xlen_t (Rcpp's x.size()), and
// the other integer types a caller may hold a length in.
void every_call(const double *x, int n, const double *ys, int m, void *out)
{
    const short short_n = with_every_count(x, static_cast<short>(n), ys, m, out);
    const int int_n = with_every_count(x, n, ys, m, out);
    const unsigned unsigned_n = with_every_count(x, static_cast<unsigned>(n), ys, m, out);
    const long long_n = with_every_count(x, static_cast<long>(n), ys, m, out);
    const long long long_long_n = with_every_count(x, static_cast<long long>(n), ys, m, out);
    const std::size_t size_n = with_every_count(x, static_cast<std::size_t>(n), ys, m, out);
    const std::ptrdiff_t xlen_n =
        with_every_count(x, static_cast<std::ptrdiff_t>(n), ys, m, out);
    (void)short_n, (void)int_n, (void)unsigned_n, (void)long_n, (void)long_long_n, (void)size_n,
        (void)xlen_n;
}
