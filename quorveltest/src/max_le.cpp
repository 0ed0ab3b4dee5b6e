// max_le(x, y): quorvel::max_le on a double vector, 0 when no element
// qualifies. The length is R's long-vector type, R_xlen_t, and so is the
// answer, returned as a double as R returns such positions. The header
// comes before R's headers here, which are read with R_NO_REMAP.
#include <quorvel/last_not_greater.h>

#define R_NO_REMAP
#include <Rinternals.h>

extern "C" SEXP max_le(SEXP x, SEXP y)
{
    if (!Rf_isReal(x)) Rf_error("x must be a double vector");
    const R_xlen_t k = quorvel::max_le(REAL(x), Rf_xlength(x), Rf_asReal(y));
    return Rf_ScalarReal(static_cast<double>(k));
}
