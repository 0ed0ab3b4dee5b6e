// Compiled, never run: the header's templates, instantiated for the length
// and answer types that callers use, must build without a warning under the
// strictest flags a package might set (see CMakeLists.txt).
#include <quorvel/last_not_greater.h>

#include <cstddef>

template <class Len, class Out>
Len both(const double *x, Len n, const double *ys, std::size_t m, Out *out)
{
    quorvel::max_le_each(x, n, ys, m, out);
    return quorvel::max_le(x, n, ys[0]);
}

template int both(const double *, int, const double *, std::size_t, int *);
template long both(const double *, long, const double *, std::size_t, long *);
template long long both(const double *, long long, const double *, std::size_t, long long *);
template std::size_t both(const double *, std::size_t, const double *, std::size_t,
                          std::size_t *);
template unsigned both(const double *, unsigned, const double *, std::size_t, unsigned *);
template short both(const double *, short, const double *, std::size_t, short *);

// What an Rcpp caller writes: x.size() is an R_xlen_t (std::ptrdiff_t), the
// answers go to an IntegerVector's int, or to a NumericVector's double for
// positions past 2^31 - 1; and a std::size_t answer from an int length.
template std::ptrdiff_t both(const double *, std::ptrdiff_t, const double *, std::size_t,
                             int *);
template long long both(const double *, long long, const double *, std::size_t, double *);
template int both(const double *, int, const double *, std::size_t, std::size_t *);
