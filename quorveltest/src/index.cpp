// index_build(x), index_usable(index, x) and index_max_le_each(index, x,
// ys): quorvel's prepared index kept in an R raw vector next to x, as a
// package would keep it, its size told to the header, which reads no byte
// past it. R may move the raw vector (a saved and loaded object), which
// the index allows. The header comes first, R's headers after it under
// R_NO_REMAP.
#include <quorvel/index.h>

#define R_NO_REMAP
#include <Rinternals.h>

// The build decides before anything can long-jump: R's error comes after
// the raw vector is complete and unprotected.
extern "C" SEXP index_build(SEXP x)
{
    if (!Rf_isReal(x)) Rf_error("x must be a double vector");
    const R_xlen_t n = Rf_xlength(x);
    SEXP index = PROTECT(Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(quorvel::index_bytes(n))));
    const bool built = quorvel::index_build(REAL(x), n, RAW(index),
                                            static_cast<std::size_t>(XLENGTH(index)));
    UNPROTECT(1);
    if (!built) Rf_error("x must be ascending and hold no NaN");
    return index;
}

extern "C" SEXP index_usable(SEXP index, SEXP x)
{
    if (TYPEOF(index) != RAWSXP) Rf_error("index must be a raw vector");
    if (!Rf_isReal(x)) Rf_error("x must be a double vector");
    return Rf_ScalarLogical(quorvel::index_usable(RAW(index), static_cast<std::size_t>(XLENGTH(index)),
                                                  XLENGTH(x)));
}

// A raw vector that holds no usable index of x's length (too short, cut,
// of another length, from a machine of the other byte order) takes no
// part: the values are searched in x alone, by max_le_each.
extern "C" SEXP index_max_le_each(SEXP index, SEXP x, SEXP ys)
{
    if (TYPEOF(index) != RAWSXP) Rf_error("index must be a raw vector");
    if (!Rf_isReal(x) || !Rf_isReal(ys)) Rf_error("x and ys must be double vectors");
    const R_xlen_t n = Rf_xlength(x), m = Rf_xlength(ys);
    if (n > R_LEN_T_MAX) Rf_error("x is too long for integer answers");
    SEXP out = PROTECT(Rf_allocVector(INTSXP, m));
    quorvel::index_max_le_each(RAW(index), static_cast<std::size_t>(XLENGTH(index)), REAL(x), n,
                               REAL(ys), m, INTEGER(out));
    UNPROTECT(1);
    return out;
}
