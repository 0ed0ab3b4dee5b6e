// Compiled, never run: the index's templates, instantiated for the length,
// count and answer types that callers use, must build without a warning
// under the strictest flags a package might set (see CMakeLists.txt).
#include <quorvel/index.h>

#include <cstddef>

template <class Len, class Count, class Out>
bool all(const double *x, Len n, void *storage, const double *ys, Count m, Out *out)
{
    const std::size_t bytes = quorvel::index_bytes(n);
    const bool built = quorvel::index_build(x, n, storage);
    quorvel::index_max_le_each(storage, x, n, ys, m, out);
    return built && bytes > 0;
}

template bool all(const double *, int, void *, const double *, int, int *);
template bool all(const double *, long, void *, const double *, long, long *);
template bool all(const double *, long long, void *, const double *, std::size_t, double *);
template bool all(const double *, std::size_t, void *, const double *, std::size_t,
                  std::size_t *);
template bool all(const double *, unsigned, void *, const double *, unsigned, unsigned *);
template bool all(const double *, short, void *, const double *, short, short *);

// An Rcpp caller: x.size() and ys.size() are R_xlen_t (std::ptrdiff_t), the
// answers an IntegerVector's int or a NumericVector's double.
template bool all(const double *, std::ptrdiff_t, void *, const double *, std::ptrdiff_t, int *);
template bool all(const double *, std::ptrdiff_t, void *, const double *, std::ptrdiff_t,
                  double *);
