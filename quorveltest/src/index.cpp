// index_build(x) and index_max_le_each(index, x, ys): quorvel's prepared
// index kept in an R raw vector next to x, as a package would keep it. The
// raw vector's data is aligned as a double, as the index needs; R may move
// it (a saved and loaded object), which the index allows. The header comes
// first, R's headers after it under R_NO_REMAP.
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
    const bool built = quorvel::index_build(REAL(x), n, RAW(index));
    UNPROTECT(1);
    if (!built) Rf_error("x must be ascending and hold no NaN");
    return index;
}

// A raw vector shorter than an index of x's length takes no part: the
// header reads index_bytes(n) bytes, so the values are searched in x alone,
// by max_le_each, as they are for an index of another length.
extern "C" SEXP index_max_le_each(SEXP index, SEXP x, SEXP ys)
{
    if (TYPEOF(index) != RAWSXP) Rf_error("index must be a raw vector");
    if (!Rf_isReal(x) || !Rf_isReal(ys)) Rf_error("x and ys must be double vectors");
    const R_xlen_t n = Rf_xlength(x), m = Rf_xlength(ys);
    if (n > R_LEN_T_MAX) Rf_error("x is too long for integer answers");
    SEXP out = PROTECT(Rf_allocVector(INTSXP, m));
    if (static_cast<std::size_t>(Rf_xlength(index)) < quorvel::index_bytes(n))
        quorvel::max_le_each(REAL(x), n, REAL(ys), static_cast<std::size_t>(m), INTEGER(out));
    else
        quorvel::index_max_le_each(RAW(index), REAL(x), n, REAL(ys), m, INTEGER(out));
    UNPROTECT(1);
    return out;
}
