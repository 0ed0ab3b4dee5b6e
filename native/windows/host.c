/* Loads quorvel.dll as R for Windows would, finds maxLE by its plain name
 * and calls it through the stand-in R.dll: the documented cases, the NaN
 * rules, each kind of Ry, the rejection of a non-double Rx through R's long
 * jump, and a sweep of lengths; after each call, the calls into R in their
 * order. Ends on "N passed, N failed" and exits non-zero on any failure,
 * or on a crash, which Wine might otherwise end with exit code 0.
 *
 *   host.exe LINE   (LINE: the line of quorvel.cpp that rejects Rx)
 */
#include <windows.h>

#define R_NO_REMAP
#include "stand_in_r.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static stand_in_routine maxLE;
static int passed, failed;
static int rejection_line;

static LONG WINAPI on_crash(EXCEPTION_POINTERS *info)
{
    fprintf(stderr, "crash: exception 0x%08lx\n", info->ExceptionRecord->ExceptionCode);
    fflush(stderr);
    ExitProcess(3);
}

static void check(int ok, const char *what)
{
    if (ok) ++passed;
    else {
        ++failed;
        printf("FAILED: %s\n", what);
    }
}

/* The calls into R that the last call made must be `want`, in its order. */
static int calls_were(const char *const *want, int count)
{
    const char *const *got;
    if (stand_in_calls_into_r(&got) != count) return 0;
    for (int k = 0; k < count; ++k)
        if (strcmp(got[k], want[k]) != 0) return 0;
    return 1;
}

static const char *const longest_path[] = {"Rf_isReal", "Rf_length", "REAL", "Rf_asReal",
                                           "Rf_ScalarInteger"};

/* maxLE(rx, y) for a double rx and a double y must answer `want`, 0
 * standing for NULL, with the calls of the path that answer takes: an empty
 * rx stops after Rf_length, a NULL answer after Rf_asReal with no object
 * made. */
static int answers(SEXP rx, double y, int want)
{
    SEXP ry = stand_in_vector(REALSXP, 1, &y), r;
    int ok = stand_in_call(maxLE, rx, ry, &r) == 0;
    if (ok && want == 0) ok = r == R_NilValue && stand_in_objects_made() == 0;
    if (ok && want != 0)
        ok = r->type == INTSXP && r->length == 1 && *(int *)r->data == want &&
             stand_in_objects_made() == 1;
    if (ok) ok = calls_were(longest_path, rx->length == 0 ? 2 : want == 0 ? 4 : 5);
    if (ok && r != R_NilValue) stand_in_free(r);
    stand_in_free(ry);
    return ok;
}

static void documented_cases(void)
{
    static const struct {
        int n;
        double x[5], y;
        int want;
    } cases[] = {
        {0, {0}, 1, 0},
        {1, {5}, 4, 0}, {1, {5}, 5, 1}, {1, {5}, 6, 1}, {1, {5}, NAN, 1},
        {5, {1, 2, 2, 2, 3}, 0.99, 0}, {5, {1, 2, 2, 2, 3}, 1.5, 1}, {5, {1, 2, 2, 2, 3}, 2, 4},
        {5, {1, 2, 2, 2, 3}, 2.5, 4}, {5, {1, 2, 2, 2, 3}, 3, 5},
        {3, {1, 2, 3}, INFINITY, 3}, {3, {1, 2, 3}, 99, 3}, {3, {1, 2, 3}, -INFINITY, 0},
        {2, {-INFINITY, 2}, -INFINITY, 1},
        /* NaN: a NaN y gives n; a NaN element is stepped onto while the
         * search climbs the set bits of n - 1, not after it has turned */
        {3, {1, 2, 3}, NAN, 3}, {4, {1, 2, 3, 4}, NAN, 4},
        {3, {1, NAN, 3}, 2, 1}, {4, {1, 2, NAN, 4}, 3, 3},
        {3, {NAN, 1, 2}, 0.5, 1}, {3, {NAN, 1, 2}, 1.5, 2},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        SEXP rx = stand_in_vector(REALSXP, cases[k].n, cases[k].x);
        char what[96];
        snprintf(what, sizeof what, "case %u: n = %d, y = %g gives %d", (unsigned)k, cases[k].n,
                 cases[k].y, cases[k].want);
        check(answers(rx, cases[k].y, cases[k].want), what);
        stand_in_free(rx);
    }
}

/* Ry of each kind, for x = (1, 2, 3): converted as R's asReal converts. */
static void kinds_of_y(void)
{
    const double x[] = {1, 2, 3};
    const int two = 2, na = NA_INTEGER, yes = 1, no = 0;
    const unsigned char byte = 2;
    static const char *const raw_path[] = {"Rf_isReal", "Rf_length", "REAL", "Rf_asReal",
                                           "Rf_error"};
    const struct {
        const char *what;
        SEXPTYPE type;
        int length;
        const void *value;
        int want; /* -1: an R error */
    } cases[] = {
        {"integer 2", INTSXP, 1, &two, 2},     {"integer NA", INTSXP, 1, &na, 3},
        {"logical TRUE", LGLSXP, 1, &yes, 1},  {"logical FALSE", LGLSXP, 1, &no, 0},
        {"logical NA", LGLSXP, 1, &na, 3},     {"NULL", NILSXP, 0, NULL, 3},
        {"double(0)", REALSXP, 0, NULL, 3},    {"integer(0)", INTSXP, 0, NULL, 3},
        {"raw(0)", RAWSXP, 0, NULL, 3},        {"raw 2", RAWSXP, 1, &byte, -1},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        SEXP rx = stand_in_vector(REALSXP, 3, x), r;
        SEXP ry = stand_in_vector(cases[k].type, cases[k].length, cases[k].value);
        const int raised = stand_in_call(maxLE, rx, ry, &r);
        int ok;
        if (cases[k].want < 0)
            ok = raised && strstr(stand_in_error_message(), "unimplemented type 'raw'") &&
                 calls_were(raw_path, 5);
        else if (cases[k].want == 0)
            ok = !raised && r == R_NilValue && calls_were(longest_path, 4);
        else
            ok = !raised && r != R_NilValue && r->type == INTSXP &&
                 *(int *)r->data == cases[k].want && calls_were(longest_path, 5);
        if (!raised && r != R_NilValue) stand_in_free(r);
        char what[64];
        snprintf(what, sizeof what, "y = %s", cases[k].what);
        check(ok, what);
        stand_in_free(rx);
        stand_in_free(ry);
    }
}

/* A non-double Rx is rejected through R's long jump, naming the check, the
 * file and the line, before anything else is asked of R; y is a raw value,
 * which would fail to convert if it were looked at. An empty double Rx
 * answers NULL without converting that y. */
static void rejections(void)
{
    static const char *const rejected_path[] = {"Rf_isReal", "Rf_error"};
    const int ints[] = {1, 2, 3};
    const unsigned char byte = 1;
    char where[64];
    snprintf(where, sizeof where, "quorvel.cpp:%d:", rejection_line);
    const struct {
        const char *what;
        SEXPTYPE type;
        int length;
    } cases[] = {{"integer", INTSXP, 3}, {"logical", LGLSXP, 3}, {"NULL", NILSXP, 0},
                 {"raw", RAWSXP, 1}, {"integer(0)", INTSXP, 0}};
    SEXP ry = stand_in_vector(RAWSXP, 1, &byte), r;
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        SEXP rx = stand_in_vector(cases[k].type, cases[k].length, ints);
        const int raised = stand_in_call(maxLE, rx, ry, &r);
        const char *message = stand_in_error_message();
        char what[160];
        snprintf(what, sizeof what, "Rx %s is rejected (message \"%s\")", cases[k].what,
                 raised ? message : "none");
        check(raised && strstr(message, "isReal( Rx )") && strstr(message, where) &&
                  calls_were(rejected_path, 2) && stand_in_objects_made() == 0,
              what);
        if (!raised && r != R_NilValue) stand_in_free(r);
        stand_in_free(rx);
    }
    SEXP empty = stand_in_vector(REALSXP, 0, NULL);
    check(stand_in_call(maxLE, empty, ry, &r) == 0 && r == R_NilValue &&
              calls_were(longest_path, 2),
          "an empty Rx answers NULL without converting Ry");
    stand_in_free(empty);
    stand_in_free(ry);
}

/* x[k] = floor(k / 2), pairs of equal elements; every y from below the
 * first to above the last, in half steps, and the infinities, against the
 * count of elements <= y. One check per length. */
static int sweep_length(int n, long *calls)
{
    double *x = malloc(sizeof(double) * (size_t)n);
    if (!x) abort();
    for (int k = 0; k < n; ++k) x[k] = k / 2;
    SEXP rx = stand_in_vector(REALSXP, n, x);
    int ok = answers(rx, -INFINITY, 0) && answers(rx, INFINITY, n);
    int count = 0;
    for (double y = -0.5; ok && y <= x[n - 1] + 0.5; y += 0.5) {
        while (count < n && x[count] <= y) ++count;
        ok = answers(rx, y, count);
        ++*calls;
    }
    *calls += 2;
    stand_in_free(rx);
    free(x);
    return ok;
}

static void sweep(void)
{
    long calls = 0;
    int lengths = 0;
    for (int n = 1; n <= 300; ++n, ++lengths) {
        char what[48];
        snprintf(what, sizeof what, "sweep n = %d", n);
        check(sweep_length(n, &calls), what);
    }
    for (int k = 9; k <= 16; ++k) /* 2^k - 1 .. 2^k + 1 above 300 */
        for (int n = (1 << k) - 1; n <= (1 << k) + 1; ++n, ++lengths) {
            char what[48];
            snprintf(what, sizeof what, "sweep n = %d", n);
            check(sweep_length(n, &calls), what);
        }
    printf("sweep: %ld calls on %d lengths\n", calls, lengths);
}

int main(int argc, char **argv)
{
    SetUnhandledExceptionFilter(on_crash);
    if (argc != 2 || (rejection_line = atoi(argv[1])) <= 0) {
        fprintf(stderr, "usage: host.exe LINE\n");
        return 2;
    }
    HMODULE dll = LoadLibraryA("quorvel.dll");
    if (!dll) {
        printf("LoadLibrary(quorvel.dll) failed: error %lu\n", GetLastError());
        return 1;
    }
    maxLE = (stand_in_routine)(void (*)(void))GetProcAddress(dll, "maxLE");
    check(maxLE != NULL, "GetProcAddress finds maxLE by its plain name");
    if (maxLE) {
        documented_cases();
        kinds_of_y();
        rejections();
        sweep();
    }
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
