// Registers the routines, as a package that links to quorvel would.
#define R_NO_REMAP
#include <R_ext/Rdynload.h>
#include <R_ext/Visibility.h>
#include <Rinternals.h>

// Gives R the name, address and argument count of each .Call routine when the package's library is
// loaded. The routines are declared here by hand and defined in other source files; C linkage
// leaves the parameters out of the symbol, so the linker does not notice a declaration that
// disagrees with its definition. Each address goes through routine() into one table, which
// R_init_quorveltest passes to R. A new routine needs both a declaration and a row.
extern "C" SEXP max_le(SEXP, SEXP);
extern "C" SEXP max_le_each(SEXP, SEXP);
extern "C" SEXP max_le_each_real(SEXP, SEXP);
extern "C" SEXP header_version();
extern "C" SEXP index_build(SEXP);
extern "C" SEXP index_usable(SEXP, SEXP);
extern "C" SEXP index_max_le_each(SEXP, SEXP, SEXP);
// Integer keys: R integer vectors (std::int32_t) and bit64::integer64
// (std::int64_t), integer_*.cpp.
extern "C" SEXP max_le_int(SEXP, SEXP);
extern "C" SEXP max_lt_int(SEXP, SEXP);
extern "C" SEXP max_le_int64(SEXP, SEXP);
extern "C" SEXP max_lt_int64(SEXP, SEXP);
extern "C" SEXP max_le_each_int(SEXP, SEXP);
extern "C" SEXP max_lt_each_int(SEXP, SEXP);
extern "C" SEXP max_le_each_int64(SEXP, SEXP);
extern "C" SEXP max_lt_each_int64(SEXP, SEXP);
extern "C" SEXP index_build_int(SEXP);
extern "C" SEXP index_build_int64(SEXP);
extern "C" SEXP index_usable_int(SEXP, SEXP);
extern "C" SEXP index_usable_int64(SEXP, SEXP);
// Every parameter is a SEXP, so the compiler cannot catch swapped arguments: the index comes
// first, then x, then ys.
extern "C" SEXP index_max_le_each_int(SEXP, SEXP, SEXP);
extern "C" SEXP index_max_lt_each_int(SEXP, SEXP, SEXP);
extern "C" SEXP index_max_le_each_int64(SEXP, SEXP, SEXP);
extern "C" SEXP index_max_lt_each_int64(SEXP, SEXP, SEXP);

// The table takes every routine as a DL_FUNC; going through void (*)() says
// that the cast is meant, which keeps -Wcast-function-type quiet.
template <class Routine>
static DL_FUNC routine(Routine *f)
{
    return reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(f));
}

// The count in each row must equal the number of SEXP parameters declared above, since the cast
// has erased the type: index_max_le_each(index, x, ys) has 3. The null row ends the table, as R is
// given no length.
static const R_CallMethodDef routines[] = {
    {"max_le", routine(&max_le), 2},
    {"max_le_each", routine(&max_le_each), 2},
    {"max_le_each_real", routine(&max_le_each_real), 2},
    {"header_version", routine(&header_version), 0},
    {"index_build", routine(&index_build), 1},
    {"index_usable", routine(&index_usable), 2},
    {"index_max_le_each", routine(&index_max_le_each), 3},
    {"max_le_int", routine(&max_le_int), 2},
    {"max_lt_int", routine(&max_lt_int), 2},
    {"max_le_int64", routine(&max_le_int64), 2},
    {"max_lt_int64", routine(&max_lt_int64), 2},
    {"max_le_each_int", routine(&max_le_each_int), 2},
    {"max_lt_each_int", routine(&max_lt_each_int), 2},
    {"max_le_each_int64", routine(&max_le_each_int64), 2},
    {"max_lt_each_int64", routine(&max_lt_each_int64), 2},
    {"index_build_int", routine(&index_build_int), 1},
    {"index_build_int64", routine(&index_build_int64), 1},
    {"index_usable_int", routine(&index_usable_int), 2},
    {"index_usable_int64", routine(&index_usable_int64), 2},
    {"index_max_le_each_int", routine(&index_max_le_each_int), 3},
    {"index_max_lt_each_int", routine(&index_max_lt_each_int), 3},
    {"index_max_le_each_int64", routine(&index_max_le_each_int64), 3},
    {"index_max_lt_each_int64", routine(&index_max_lt_each_int64), 3},
    {nullptr, nullptr, 0}};

// R looks this function up by name, R_init_ plus the library's name, so it needs C linkage and a
// visible symbol.
extern "C" attribute_visible void R_init_quorveltest(DllInfo *dll)
{
    // The null tables are those for .C, .Fortran and .External.
    R_registerRoutines(dll, nullptr, routines, nullptr, nullptr);
    // With FALSE, a routine left out of the table is not found by its name, even if the library
    // exports it.
    R_useDynamicSymbols(dll, FALSE);
}
