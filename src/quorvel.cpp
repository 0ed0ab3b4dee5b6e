// maxLE(Rx, Ry): 1-based position of the last element of the ascending
// double vector Rx that is not greater than Ry, or NULL when there is none.
// R finds it by name through .Call; it is the library's only export.
#define R_NO_REMAP
#include <R_ext/Visibility.h>
#include <Rinternals.h>

#include <quorvel/last_not_greater.h>

// Rf_error leaves this frame by a long jump: nothing here has a destructor.
extern "C" attribute_visible SEXP maxLE(SEXP Rx, SEXP Ry)
{
    if (!Rf_isReal(Rx)) Rf_error("%s:%d: failed check isReal( Rx ). %s", __FILE__, __LINE__,
                                 "x must be a double vector: convert it once with as.double(x).");

    const int n = Rf_length(Rx);
    if (n == 0)
        return R_NilValue; // Ry is never converted for an empty vector

    const double *p = REAL(Rx);
    const double y = Rf_asReal(Ry);
    const int k = quorvel::max_le(p, n, y);
    return k == 0 ? R_NilValue : Rf_ScalarInteger(k);
}
