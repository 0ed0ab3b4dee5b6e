// Compiled, never run: the header's templates, called with the length,
// count and answer types that callers use, must build without a warning
// under the strictest flags a package might set (see CMakeLists.txt).
//
// Every template here is instantiated by a call, never by an explicit
// instantiation: where two of these names are one type (on i686,
// std::size_t is unsigned int and std::ptrdiff_t is int), a second call
// instantiates nothing new, where a second explicit instantiation would not
// compile.
#include <quorvel/last_not_greater.h>

#include <cstddef>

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

} // namespace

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
