// Compiled, never run: the index's templates, called with the key, length,
// count and answer types that callers use, must build without a warning
// under the strictest flags a package might set (see CMakeLists.txt).
//
// As in header_warnings.cpp, every template is instantiated by a call, not
// by an explicit instantiation, so that where two of these names are one
// type (on i686, std::size_t is unsigned int and std::ptrdiff_t is int)
// the file still compiles.
#include <quorvel/index.h>

#include <cstddef>
#include <cstdint>

namespace {

// index_max_le_each into each answer type: R's INTEGER() and REAL(), a
// float and a std::size_t.
template <class Len, class Count>
void into_every_answer(const void *storage, std::size_t bytes, const double *x, Len n,
                       const double *ys, Count m, void *out)
{
    quorvel::index_max_le_each(storage, bytes, x, n, ys, m, static_cast<int *>(out));
    quorvel::index_max_le_each(storage, bytes, x, n, ys, m, static_cast<double *>(out));
    quorvel::index_max_le_each(storage, bytes, x, n, ys, m, static_cast<float *>(out));
    quorvel::index_max_le_each(storage, bytes, x, n, ys, m, static_cast<std::size_t *>(out));
}

// ... with each count type (an int, an R_xlen_t: Rcpp's ys.size() and R's
// XLENGTH(), a std::size_t and a long long), and the build and the size of
// the storage and the test of its use for the same length type.
template <class Len>
bool with_every_count(const double *x, Len n, void *storage, std::size_t bytes,
                      const double *ys, int m, void *out)
{
    const bool built = quorvel::index_bytes(n) <= bytes &&
                       quorvel::index_build(x, n, storage, bytes) &&
                       quorvel::index_usable(storage, bytes, n);
    into_every_answer(storage, bytes, x, n, ys, m, out);
    into_every_answer(storage, bytes, x, n, ys, static_cast<std::ptrdiff_t>(m), out);
    into_every_answer(storage, bytes, x, n, ys, static_cast<std::size_t>(m), out);
    into_every_answer(storage, bytes, x, n, ys, static_cast<long long>(m), out);
    return built;
}

// Every key type, both questions: the build, the size and the test of use
// for each length type; the lookups with each count type, into int answers
// with int lengths and into double answers with R's R_xlen_t ones (the two
// index types the lookups take). Every answer type with every length is
// above, for double keys.
template <class T, class Len, class Count, class Out>
void both_lookups(const void *storage, std::size_t bytes, const T *x, Len n, const T *ys,
                  Count m, void *out)
{
    quorvel::index_max_le_each(storage, bytes, x, n, ys, m, static_cast<Out *>(out));
    quorvel::index_max_lt_each(storage, bytes, x, n, ys, m, static_cast<Out *>(out));
}

template <class T, class Len>
bool build_for(const T *x, int n, void *storage, std::size_t bytes)
{
    const Len len = static_cast<Len>(n);
    return quorvel::index_bytes<T>(len) <= bytes && quorvel::index_build(x, len, storage, bytes) &&
           quorvel::index_usable<T>(storage, bytes, len);
}

template <class T>
bool every_key_call(const void *x_bytes, int n, void *storage, std::size_t bytes,
                    const void *ys_bytes, int m, void *out)
{
    const T *x = static_cast<const T *>(x_bytes), *ys = static_cast<const T *>(ys_bytes);
    bool built = build_for<T, short>(x, n, storage, bytes);
    built &= build_for<T, int>(x, n, storage, bytes);
    built &= build_for<T, unsigned>(x, n, storage, bytes);
    built &= build_for<T, long>(x, n, storage, bytes);
    built &= build_for<T, long long>(x, n, storage, bytes);
    built &= build_for<T, std::size_t>(x, n, storage, bytes);
    built &= build_for<T, std::ptrdiff_t>(x, n, storage, bytes);
    both_lookups<T, int, int, int>(storage, bytes, x, n, ys, m, out);
    both_lookups<T, int, std::size_t, int>(storage, bytes, x, n, ys, static_cast<std::size_t>(m), out);
    both_lookups<T, int, long long, int>(storage, bytes, x, n, ys, m, out);
    both_lookups<T, std::ptrdiff_t, std::ptrdiff_t, double>(storage, bytes, x, n, ys, m, out);
    return built;
}

} // namespace

// ... for each key type.
bool every_key_type(const void *x, int n, void *storage, std::size_t bytes, const void *ys, int m,
                    void *out)
{
    bool built = every_key_call<double>(x, n, storage, bytes, ys, m, out);
    built &= every_key_call<float>(x, n, storage, bytes, ys, m, out);
    built &= every_key_call<std::int32_t>(x, n, storage, bytes, ys, m, out);
    built &= every_key_call<std::uint32_t>(x, n, storage, bytes, ys, m, out);
    built &= every_key_call<std::int64_t>(x, n, storage, bytes, ys, m, out);
    built &= every_key_call<std::uint64_t>(x, n, storage, bytes, ys, m, out);
    return built;
}

// ... for each length type: R's int and R_xlen_t (Rcpp's x.size()), and the
// other integer types a caller may hold a length in.
bool every_call(const double *x, int n, void *storage, std::size_t bytes, const double *ys, int m,
                void *out)
{
    bool built = with_every_count(x, static_cast<short>(n), storage, bytes, ys, m, out);
    built &= with_every_count(x, n, storage, bytes, ys, m, out);
    built &= with_every_count(x, static_cast<unsigned>(n), storage, bytes, ys, m, out);
    built &= with_every_count(x, static_cast<long>(n), storage, bytes, ys, m, out);
    built &= with_every_count(x, static_cast<long long>(n), storage, bytes, ys, m, out);
    built &= with_every_count(x, static_cast<std::size_t>(n), storage, bytes, ys, m, out);
    built &= with_every_count(x, static_cast<std::ptrdiff_t>(n), storage, bytes, ys, m, out);
    return built;
}
