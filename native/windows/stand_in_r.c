/* A stand-in for R.dll, for running quorvel.dll on Windows without R: the
 * R entry points that the package imports, compiled against R's own headers
 * so that their signatures are R's, over the object model of stand_in_r.h.
 * Each entry point records its name, so that the host can check the order
 * of a routine's calls into R. Rf_error formats its message and long-jumps
 * back into stand_in_call, as R's error does to its top level. */
#define R_DLL_BUILD /* R's variables are defined here, not imported */
#define R_NO_REMAP
#include "stand_in_r.h"

#include <math.h>
#include <setjmp.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static struct SEXPREC nil = {NILSXP, 0, NULL};
SEXP R_NilValue = &nil;
/* NA_INTEGER and NA_REAL expand to these. R's NA_real_ is a NaN with a
 * payload of its own; to the search any NaN is the same. */
int R_NaInt = INT32_MIN;
double R_NaReal = NAN;

enum { max_calls = 16 };
static const char *calls[max_calls];
static int call_count, objects_made;
static char error_message[512];
static jmp_buf *error_exit; /* set while stand_in_call runs a routine */

static void called(const char *name)
{
    if (call_count < max_calls) calls[call_count] = name;
    ++call_count;
}

static size_t element_size(SEXPTYPE type)
{
    switch (type) {
    case REALSXP: return sizeof(double);
    case INTSXP:
    case LGLSXP: return sizeof(int);
    case RAWSXP: return 1;
    default: return 0;
    }
}

SEXP stand_in_vector(SEXPTYPE type, int length, const void *values)
{
    if (type == NILSXP) return R_NilValue;
    if (element_size(type) == 0) abort();
    const size_t bytes = (size_t)length * element_size(type);
    SEXP x = malloc(sizeof *x);
    /* exactly `bytes`, so that a read past the end meets no slack of ours */
    void *data = bytes ? malloc(bytes) : NULL;
    if (!x || (bytes && !data)) abort();
    if (bytes) memcpy(data, values, bytes);
    x->type = type;
    x->length = length;
    x->data = data;
    return x;
}

void stand_in_free(SEXP x)
{
    if (!x || x == R_NilValue) return;
    free(x->data);
    free(x);
}

int stand_in_call(stand_in_routine routine, SEXP x, SEXP y, SEXP *result)
{
    jmp_buf here;
    call_count = objects_made = 0;
    error_message[0] = '\0';
    if (setjmp(here)) {
        error_exit = NULL;
        *result = NULL;
        return 1;
    }
    error_exit = &here;
    *result = routine(x, y);
    error_exit = NULL;
    return 0;
}

const char *stand_in_error_message(void) { return error_message; }

int stand_in_calls_into_r(const char *const **names)
{
    *names = calls;
    return call_count;
}

int stand_in_objects_made(void) { return objects_made; }

void Rf_error(const char *format, ...)
{
    called("Rf_error");
    va_list args;
    va_start(args, format);
    vsnprintf(error_message, sizeof error_message, format, args);
    va_end(args);
    if (!error_exit) {
        fprintf(stderr, "Rf_error outside a .Call: %s\n", error_message);
        abort();
    }
    longjmp(*error_exit, 1);
}

Rboolean Rf_isReal(SEXP s)
{
    called("Rf_isReal");
    return s->type == REALSXP ? TRUE : FALSE;
}

R_len_t Rf_length(SEXP s)
{
    called("Rf_length");
    return s->length;
}

double *REAL(SEXP x)
{
    called("REAL");
    if (x->type != REALSXP) Rf_error("REAL() can only be applied to a 'numeric' vector");
    return x->data;
}

/* As R's asReal: the first element of an atomic vector, NA for anything
 * empty or not atomic, and an error for a type it cannot convert (raw). */
double Rf_asReal(SEXP x)
{
    called("Rf_asReal");
    if (x->length >= 1) {
        switch (x->type) {
        case REALSXP: return ((const double *)x->data)[0];
        case INTSXP:
        case LGLSXP: {
            int v = ((const int *)x->data)[0];
            return v == NA_INTEGER ? NA_REAL : v;
        }
        case RAWSXP: Rf_error("unimplemented type '%s' in '%s'\n", "raw", "asReal");
        default: break;
        }
    }
    return NA_REAL;
}

SEXP Rf_ScalarInteger(int x)
{
    called("Rf_ScalarInteger");
    ++objects_made;
    return stand_in_vector(INTSXP, 1, &x);
}
