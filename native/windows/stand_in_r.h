/* The stand-in R.dll: R's entry points that quorvel.dll imports, over a
 * minimal object model of its own, plus the entry points below with which
 * the host makes objects, calls a .Call routine and reads back what the
 * routine asked of R. Include it with R_NO_REMAP defined. */
#ifndef QUORVEL_STAND_IN_R_H
#define QUORVEL_STAND_IN_R_H

#include <Rinternals.h>

/* SEXP is opaque in R's headers; here it is this. `data` holds exactly
 * `length` elements of the type's size (double, int, or one byte for raw). */
struct SEXPREC {
    SEXPTYPE type; /* NILSXP, LGLSXP, INTSXP, REALSXP or RAWSXP */
    int length;
    void *data;
};

/* A new vector of one of the types above holding `length` values copied
 * from `values` (NILSXP: R_NilValue itself). Free it with stand_in_free. */
SEXP stand_in_vector(SEXPTYPE type, int length, const void *values);
void stand_in_free(SEXP x);

/* Calls routine(x, y) as R's .Call would, with a fresh record of calls into
 * R. Answers 0 and sets *result when the routine returns; answers 1 when it
 * raised an error, whose message stand_in_error_message() then gives. */
typedef SEXP (*stand_in_routine)(SEXP, SEXP);
int stand_in_call(stand_in_routine routine, SEXP x, SEXP y, SEXP *result);
const char *stand_in_error_message(void);

/* What the last stand_in_call asked of R: the names of R's entry points
 * in the order called (Rf_error included), and the objects R made. */
int stand_in_calls_into_r(const char *const **names);
int stand_in_objects_made(void);

#endif
