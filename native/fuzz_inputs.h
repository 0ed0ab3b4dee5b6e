// How the fuzz targets turn their input's bytes into vectors and columns of
// values of each key type: the type from a code, generated ascending
// vectors, values in half steps over them, and the orders a column is put
// in. Shared by fuzz_last_not_greater.cpp and fuzz_index.cpp.
#ifndef QUORVEL_FUZZ_INPUTS_H
#define QUORVEL_FUZZ_INPUTS_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

// f(T()) for the key type that a 3-bit code names: 0 double (so that the
// inputs from before the other types keep their meaning), 1 float, 2 and 3
// the 32-bit integers, signed and unsigned, 4 and 5 the 64-bit ones; 6 and
// 7 double and float again.
template <class F>
void with_key_type(int code, F &&f)
{
    switch (code & 7) {
    case 1: case 7: return f(float());
    case 2: return f(std::int32_t());
    case 3: return f(std::uint32_t());
    case 4: return f(std::int64_t());
    case 5: return f(std::uint64_t());
    default: return f(double());
    }
}

// A value as text, exactly: floating ones in hexadecimal.
template <class T>
std::string text_of(T v)
{
    if constexpr (std::is_floating_point<T>::value) {
        char s[64];
        std::snprintf(s, sizeof s, "%a", static_cast<double>(v));
        return s;
    } else {
        return std::to_string(v);
    }
}

// Before, for sorting: NaN last, so that a sort never sees NaN as an order
// (std::sort may read past the buffer then) and the NaN stay in.
template <class T>
bool nan_last(T a, T b)
{
    return a < b || (b != b && a == a);
}

// The column in the order that a 2-bit code asks for: as given (0), sorted
// with NaN last (1), nearly sorted (2: sorted, then every tenth value
// swapped with one the input's own values choose), or sorted in blocks of
// 64 (3), so that the ascending runs and the blocks' dispatch are fuzzed too.
template <class T>
void arrange(T *ys, std::size_t m, int order)
{
    if (order == 0 || m == 0)
        return;
    if (order == 3) {
        for (std::size_t k = 0; k < m; k += 64)
            std::sort(ys + k, ys + std::min(m, k + 64), nan_last<T>);
        return;
    }
    std::unique_ptr<std::uint64_t[]> bits(new std::uint64_t[m]());
    for (std::size_t k = 0; k < m; ++k)
        std::memcpy(&bits[k], &ys[k], sizeof(T));
    std::sort(ys, ys + m, nan_last<T>);
    if (order == 2)
        for (std::size_t k = 0; k < m; k += 10)
            std::swap(ys[k], ys[bits[k] % m]);
}

// A generated vector of n keys of type T, ascending, top + 1 distinct
// values in runs of 2^shift, top = (n - 1) >> shift: floating keys are
// floor(k / 2^shift), as doubles always were; integer keys are twice that
// from a base, so that a half step between two keys is an integer too,
// with the base (from a 2-bit code) at 0, just above the type's minimum or
// just below its maximum.
template <class T>
struct Generated {
    std::int64_t top;
    int shift;
    T base;

    Generated(std::int64_t n, int shift_, int base_code)
        : top((n - 1) >> shift_), shift(shift_), base(base_for(top, base_code))
    {
    }

    static T base_for(std::int64_t top, int code)
    {
        using L = std::numeric_limits<T>;
        if constexpr (std::is_floating_point<T>::value) {
            (void)top, (void)code;
            return 0;
        } else if (code == 1) {
            return T((L::min)() + 2);
        } else if (code >= 2) {
            return T((L::max)() - T(2 * top + 2));
        } else {
            return std::is_signed<T>::value ? T(0) : T(2);
        }
    }

    T at(std::int64_t k) const
    {
        if constexpr (std::is_floating_point<T>::value)
            return T(k >> shift);
        else
            return T(base + T(2 * (k >> shift)));
    }

    // The value h half steps above the first key (h >= -2), from 4 bytes:
    // on a key, between two, or just beyond either end.
    T half_step(std::uint32_t code) const
    {
        const std::int64_t h = std::int64_t(code % std::uint32_t(2 * top + 5)) - 2;
        if constexpr (std::is_floating_point<T>::value)
            return T(double(h) / 2);
        else
            return T(base + T(h));
    }

    // A value of a generated column: 1 in 64 NaN, +Inf or -Inf each (for
    // integer keys the type's maximum, its minimum and 0), else a half step.
    T value_of_code(std::uint32_t code) const
    {
        using L = std::numeric_limits<T>;
        const std::uint32_t special = code % 64;
        if constexpr (std::is_floating_point<T>::value)
            return special == 0   ? L::quiet_NaN()
                   : special == 1 ? L::infinity()
                   : special == 2 ? -L::infinity()
                                  : half_step(code / 64);
        else
            return special == 0   ? (L::max)()
                   : special == 1 ? (L::min)()
                   : special == 2 ? T(0)
                                  : half_step(code / 64);
    }

    std::unique_ptr<T[]> keys(std::int64_t n) const
    {
        std::unique_ptr<T[]> p(new T[static_cast<std::size_t>(n)]);
        for (std::int64_t k = 0; k < n; ++k)
            p[k] = at(k);
        return p;
    }
};

#endif
