// The keys of R's two integer vectors, as quorvel's header takes them: an
// R integer vector's INTEGER() as std::int32_t, and a bit64::integer64
// vector, a double vector whose 8 bytes per element hold an int64, as
// std::int64_t. Each struct checks an argument and hands out its keys, so
// that the routines are written once, as templates over the two. NA is no
// case of its own here: NA_integer_ is INT_MIN and integer64's NA is
// INT64_MIN, plain keys to the header, the smallest of their type.
//
// The integer64 vector is read in place, its REAL() pointer viewed as
// const std::int64_t *, as bit64's own C code reads it ((long long *)
// REAL(x)). The form the C++ standard blesses, std::memcpy of the bytes
// into int64_t storage, would cost a pass over all n elements and an
// n-element buffer on every call, in front of a search that reads
// O(log n) of them, and the index would be of the copy. The view is safe
// here: these routines read that memory only through std::int64_t, never
// through double, and its bytes were written outside this library (by
// bit64's compiled code, or by R copying doubles bit for bit), so no
// type-based alias analysis sees two kinds of access to the same bytes to
// reorder. A single value, y, is one element: that one is copied with
// std::memcpy.
#ifndef QUORVELTEST_INTEGER_KEYS_H
#define QUORVELTEST_INTEGER_KEYS_H

#include <cstdint>
#include <cstring>
#include <type_traits>

#define R_NO_REMAP
#include <Rinternals.h>

struct Int32Keys {
    using Key = std::int32_t;
    static_assert(std::is_same<int, Key>::value, "R's int is std::int32_t");
    static bool is(SEXP v) { return Rf_isInteger(v); }
    static const Key *of(SEXP v) { return INTEGER(v); }
    static Key one(SEXP v) { return INTEGER(v)[0]; }
    static const char *kind() { return "an integer vector"; }
};

struct Int64Keys {
    using Key = std::int64_t;
    static_assert(sizeof(double) == sizeof(Key), "integer64 holds an int64 in a double's bytes");
    static bool is(SEXP v) { return TYPEOF(v) == REALSXP && Rf_inherits(v, "integer64"); }
    static const Key *of(SEXP v)
    {
        return static_cast<const Key *>(static_cast<const void *>(REAL(v)));
    }
    static Key one(SEXP v)
    {
        Key k;
        std::memcpy(&k, REAL(v), sizeof k);
        return k;
    }
    static const char *kind() { return "a bit64::integer64 vector"; }
};

// Stops with R's error, before anything is allocated, unless v is a vector
// of Keys' kind (of length one when one is true).
template <class Keys>
inline void check_keys(SEXP v, const char *name, bool one = false)
{
    if (!Keys::is(v)) Rf_error("%s must be %s", name, Keys::kind());
    if (one && XLENGTH(v) != 1) Rf_error("%s must be of length one", name);
}

#endif
