// Compiled, never run: the header's templates, instantiated for the length
// types that callers use, must build without a warning under the strictest
// flags a package might set (see CMakeLists.txt).
#include <quorvel/last_not_greater.h>

#include <cstddef>

template <class Len>
Len both(const double *x, Len n, const double *ys, std::size_t m, Len *out)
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
