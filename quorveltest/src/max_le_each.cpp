// max_le_each(x, ys): quorvel::max_le for each value of ys. R's headers
// come first here, without R_NO_REMAP, so their short macros (length,
// error, ...) are in force when the header is read.
#include <Rinternals.h>

#include <quorvel/last_not_greater.h>

extern "C" SEXP max_le_each(SEXP x, SEXP ys)
{
    if (!isReal(x) || !isReal(ys)) error("x and ys must be double vectors");
    const double *p = REAL(x), *v = REAL(ys);
    const int n = length(x), m = length(ys);
    SEXP out = PROTECT(allocVector(INTSXP, m));
    int *k = INTEGER(out);
    for (int q = 0; q < m; ++q)
        k[q] = quorvel::max_le(p, n, v[q]);
    UNPROTECT(1);
    return out;
}
