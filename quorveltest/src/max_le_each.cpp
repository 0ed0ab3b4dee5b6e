// max_le_each(x, ys): quorvel::max_le_each, the answer for each value of ys
// into a new integer vector. R's headers come first here, without
// R_NO_REMAP, so their short macros (length, error, ...) are in force when
// the header is read.
#include <Rinternals.h>

#include <quorvel/last_not_greater.h>

extern "C" SEXP max_le_each(SEXP x, SEXP ys)
{
    if (!isReal(x) || !isReal(ys)) error("x and ys must be double vectors");
    SEXP out = PROTECT(allocVector(INTSXP, XLENGTH(ys)));
    quorvel::max_le_each(REAL(x), length(x), REAL(ys), XLENGTH(ys), INTEGER(out));
    UNPROTECT(1);
    return out;
}
