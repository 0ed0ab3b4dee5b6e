// header_version(): the version of the quorvel header this package was
// built against, QUORVEL_VERSION, as an integer.
#define R_NO_REMAP
#include <Rinternals.h>

#include <quorvel/last_not_greater.h>

extern "C" SEXP header_version()
{
    return Rf_ScalarInteger(QUORVEL_VERSION);
}
