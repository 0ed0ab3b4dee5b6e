// max_le_int(x, y), max_lt_int(x, y), max_le_int64(x, y) and
// max_lt_int64(x, y): quorvel::max_le and quorvel::max_lt on an R integer
// vector and on a bit64::integer64 vector, with a value of the same kind:
// the number of elements <= y, and < y, as a double, R_xlen_t's answer as
// R returns such positions. The header comes before R's headers here,
// which are read with R_NO_REMAP.
#include <quorvel/last_not_greater.h>

#include "integer_keys.h"

template <class Keys, bool strict>
static SEXP count(SEXP x, SEXP y)
{
    check_keys<Keys>(x, "x");
    check_keys<Keys>(y, "y", true);
    const R_xlen_t n = XLENGTH(x);
    const typename Keys::Key value = Keys::one(y);
    const R_xlen_t k = strict ? quorvel::max_lt(Keys::of(x), n, value)
                              : quorvel::max_le(Keys::of(x), n, value);
    return Rf_ScalarReal(static_cast<double>(k));
}

extern "C" SEXP max_le_int(SEXP x, SEXP y) { return count<Int32Keys, false>(x, y); }
extern "C" SEXP max_lt_int(SEXP x, SEXP y) { return count<Int32Keys, true>(x, y); }
extern "C" SEXP max_le_int64(SEXP x, SEXP y) { return count<Int64Keys, false>(x, y); }
extern "C" SEXP max_lt_int64(SEXP x, SEXP y) { return count<Int64Keys, true>(x, y); }
