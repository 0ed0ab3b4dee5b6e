// index_build_int(x), index_usable_int(index, x),
// index_max_le_each_int(index, x, ys), index_max_lt_each_int(index, x, ys)
// and the same four with _int64: quorvel's prepared index over an R
// integer vector's std::int32_t keys (16 to a node) and over a
// bit64::integer64 vector's std::int64_t keys (8 to a node), kept in an R
// raw vector as index.cpp keeps the index of doubles. The storage records
// its key type, so an index of one kind given with a vector of another is
// not used: the values are then searched in x alone.
#include <quorvel/index.h>

#include "integer_keys.h"

#include <cstddef>

// The build decides before anything can long-jump: R's error comes after
// the raw vector is complete and unprotected.
template <class Keys>
static SEXP build(SEXP x)
{
    check_keys<Keys>(x, "x");
    const R_xlen_t n = XLENGTH(x);
    const std::size_t bytes = quorvel::index_bytes<typename Keys::Key>(n);
    SEXP index = PROTECT(Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(bytes)));
    const bool built = quorvel::index_build(Keys::of(x), n, RAW(index), bytes);
    UNPROTECT(1);
    if (!built) Rf_error("x must be ascending (NA, the smallest key, first)");
    return index;
}

template <class Keys>
static SEXP usable(SEXP index, SEXP x)
{
    if (TYPEOF(index) != RAWSXP) Rf_error("index must be a raw vector");
    check_keys<Keys>(x, "x");
    return Rf_ScalarLogical(quorvel::index_usable<typename Keys::Key>(
        RAW(index), static_cast<std::size_t>(XLENGTH(index)), XLENGTH(x)));
}

template <class Keys, bool strict>
static SEXP lookup(SEXP index, SEXP x, SEXP ys)
{
    if (TYPEOF(index) != RAWSXP) Rf_error("index must be a raw vector");
    check_keys<Keys>(x, "x");
    check_keys<Keys>(ys, "ys");
    const R_xlen_t n = XLENGTH(x), m = XLENGTH(ys);
    if (n > R_LEN_T_MAX) Rf_error("x is too long for integer answers");
    const std::size_t bytes = static_cast<std::size_t>(XLENGTH(index));
    SEXP out = PROTECT(Rf_allocVector(INTSXP, m));
    if (strict)
        quorvel::index_max_lt_each(RAW(index), bytes, Keys::of(x), n, Keys::of(ys), m, INTEGER(out));
    else
        quorvel::index_max_le_each(RAW(index), bytes, Keys::of(x), n, Keys::of(ys), m, INTEGER(out));
    UNPROTECT(1);
    return out;
}

extern "C" SEXP index_build_int(SEXP x) { return build<Int32Keys>(x); }
extern "C" SEXP index_build_int64(SEXP x) { return build<Int64Keys>(x); }
extern "C" SEXP index_usable_int(SEXP index, SEXP x) { return usable<Int32Keys>(index, x); }
extern "C" SEXP index_usable_int64(SEXP index, SEXP x) { return usable<Int64Keys>(index, x); }
extern "C" SEXP index_max_le_each_int(SEXP index, SEXP x, SEXP ys)
{
    return lookup<Int32Keys, false>(index, x, ys);
}
extern "C" SEXP index_max_lt_each_int(SEXP index, SEXP x, SEXP ys)
{
    return lookup<Int32Keys, true>(index, x, ys);
}
extern "C" SEXP index_max_le_each_int64(SEXP index, SEXP x, SEXP ys)
{
    return lookup<Int64Keys, false>(index, x, ys);
}
extern "C" SEXP index_max_lt_each_int64(SEXP index, SEXP x, SEXP ys)
{
    return lookup<Int64Keys, true>(index, x, ys);
}
