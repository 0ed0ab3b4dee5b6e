// max_le_each(x, ys) and max_le_each_real(x, ys): quorvel::max_le_each, the
// answer for each value of ys into a new integer vector, or a double one as
// R holds positions past 2^31 - 1. The length is R's R_xlen_t either way,
// so the first call mixes an R_xlen_t length with int answers, as an Rcpp
// caller's x.size() and IntegerVector do. R's headers come first here,
// without R_NO_REMAP, so their short macros (length, error, ...) are in
// force when the header is read.
#include <Rinternals.h>

#include <quorvel/last_not_greater.h>

static void check(SEXP x, SEXP ys)
{
    if (!isReal(x) || !isReal(ys)) error("x and ys must be double vectors");
}

extern "C" SEXP max_le_each(SEXP x, SEXP ys)
{
    check(x, ys);
    if (XLENGTH(x) > R_LEN_T_MAX) error("x is too long for integer answers");
    SEXP out = PROTECT(allocVector(INTSXP, XLENGTH(ys)));
    quorvel::max_le_each(REAL(x), XLENGTH(x), REAL(ys), XLENGTH(ys), INTEGER(out));
    UNPROTECT(1);
    return out;
}

extern "C" SEXP max_le_each_real(SEXP x, SEXP ys)
{
    check(x, ys);
    SEXP out = PROTECT(allocVector(REALSXP, XLENGTH(ys)));
    quorvel::max_le_each(REAL(x), XLENGTH(x), REAL(ys), XLENGTH(ys), REAL(out));
    UNPROTECT(1);
    return out;
}
