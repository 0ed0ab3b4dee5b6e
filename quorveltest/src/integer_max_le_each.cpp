// max_le_each_int(x, ys), max_lt_each_int(x, ys), max_le_each_int64(x, ys)
// and max_lt_each_int64(x, ys): quorvel::max_le_each and
// quorvel::max_lt_each on an R integer vector and on a bit64::integer64
// vector, for all the values of ys, of the same kind, into a new integer
// vector.
#include <quorvel/last_not_greater.h>

#include "integer_keys.h"

template <class Keys, bool strict>
static SEXP count_each(SEXP x, SEXP ys)
{
    check_keys<Keys>(x, "x");
    check_keys<Keys>(ys, "ys");
    const R_xlen_t n = XLENGTH(x), m = XLENGTH(ys);
    if (n > R_LEN_T_MAX) Rf_error("x is too long for integer answers");
    SEXP out = PROTECT(Rf_allocVector(INTSXP, m));
    if (strict)
        quorvel::max_lt_each(Keys::of(x), n, Keys::of(ys), m, INTEGER(out));
    else
        quorvel::max_le_each(Keys::of(x), n, Keys::of(ys), m, INTEGER(out));
    UNPROTECT(1);
    return out;
}

extern "C" SEXP max_le_each_int(SEXP x, SEXP ys) { return count_each<Int32Keys, false>(x, ys); }
extern "C" SEXP max_lt_each_int(SEXP x, SEXP ys) { return count_each<Int32Keys, true>(x, ys); }
extern "C" SEXP max_le_each_int64(SEXP x, SEXP ys) { return count_each<Int64Keys, false>(x, ys); }
extern "C" SEXP max_lt_each_int64(SEXP x, SEXP ys) { return count_each<Int64Keys, true>(x, ys); }
