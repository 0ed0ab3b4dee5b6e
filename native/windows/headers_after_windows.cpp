// Compiled, never run (tools/check-windows-dll.sh): quorvel's headers after
// <windows.h>, as a package on Windows has them when Rcpp's
// <Rcpp/Benchmark/Timer.h>, say, or its own code includes that first. Its
// headers define names as macros: minwindef.h makes near and far empty,
// rpcndr.h defines small and hyper, objbase.h interface, and more (IN, OUT,
// CONST, ERROR, ...). R's headers come in too, without R_NO_REMAP, so that
// length, error, warning and the rest are macros as well. With
// QUORVEL_MIN_MAX_MACROS, function-like min(a, b) and max(a, b) follow, as
// MSVC's <windows.h> defines them without NOMINMAX (mingw-w64 does not in
// C++); they come after the standard headers, which libstdc++ does not
// guard against them as MSVC's library does.
//
// Every template is instantiated by a call, as in native/header_warnings.cpp.
#include <windows.h>

#include <R.h>
#include <Rinternals.h>

#ifdef QUORVEL_MIN_MAX_MACROS
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#define min(a, b) (((a) < (b)) ? (a) : (b))
#define max(a, b) (((a) > (b)) ? (a) : (b))
#endif

#include <quorvel/index.h>

#include <cstddef>
#include <cstdint>

namespace {

template <class T, class Len, class Out>
Len every_search(const T *x, Len n, const T *ys, std::ptrdiff_t m, Out *out)
{
    quorvel::max_le_each(x, n, ys, m, out);
    quorvel::max_lt_each(x, n, ys, static_cast<int>(m), out);
    return quorvel::max_le(x, n, ys[0]) + quorvel::max_lt(x, n, 3);
}

template <class T, class Len, class Out>
bool every_index_call(const T *x, Len n, void *storage, std::size_t bytes, const T *ys,
                      std::ptrdiff_t m, Out *out)
{
    const bool built = quorvel::index_bytes<T>(n) <= bytes &&
                       quorvel::index_build(x, n, storage, bytes) &&
                       quorvel::index_usable<T>(storage, bytes, n);
    quorvel::index_max_le_each(storage, bytes, x, n, ys, m, out);
    quorvel::index_max_lt_each(storage, bytes, x, n, ys, m, out);
    return built;
}

// Every key type, over storage of the caller's.
template <class T>
bool every_key_type(const void *x, int n, void *storage, std::size_t bytes, const void *ys,
                    int m, int *ints)
{
    const T *keys = static_cast<const T *>(x), *values = static_cast<const T *>(ys);
    return every_search(keys, n, values, m, ints) > 0 &&
           every_index_call(keys, n, storage, bytes, values, m, ints);
}

} // namespace

// R's int and R_xlen_t lengths, a long (32 bits on Windows) and a
// std::size_t; into R's INTEGER() and REAL() answers.
bool windows_calls(const double *x, int n, void *storage, std::size_t bytes, const double *ys,
                   int m, int *ints, double *reals)
{
    const int int_n = every_search(x, n, ys, m, ints);
    const R_xlen_t xlen_n = every_search(x, static_cast<R_xlen_t>(n), ys, m, reals);
    const long long_n = every_search(x, static_cast<long>(n), ys, m, ints);
    const std::size_t size_n = every_search(x, static_cast<std::size_t>(n), ys, m, reals);
    bool built = every_index_call(x, n, storage, bytes, ys, m, ints);
    built &= every_index_call(x, static_cast<R_xlen_t>(n), storage, bytes, ys, m, reals);
    built &= every_key_type<float>(x, n, storage, bytes, ys, m, ints);
    built &= every_key_type<std::int32_t>(x, n, storage, bytes, ys, m, ints);
    built &= every_key_type<std::uint32_t>(x, n, storage, bytes, ys, m, ints);
    built &= every_key_type<std::int64_t>(x, n, storage, bytes, ys, m, ints);
    built &= every_key_type<std::uint64_t>(x, n, storage, bytes, ys, m, ints);
    return built && int_n + xlen_n + long_n + static_cast<R_xlen_t>(size_n) > 0;
}
