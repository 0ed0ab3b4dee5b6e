// How the fuzz targets turn their input's bytes into vectors and columns of
// values: generated ascending vectors, values in half steps over them, and
// the orders a column is put in. Shared by fuzz_last_not_greater.cpp and
// fuzz_index.cpp.
#ifndef QUORVEL_FUZZ_INPUTS_H
#define QUORVEL_FUZZ_INPUTS_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

// Before, for sorting: NaN last, so that a sort never sees NaN as an order
// (std::sort may read past the buffer then) and the NaN stay in.
inline bool nan_last(double a, double b)
{
    return a < b || (std::isnan(b) && !std::isnan(a));
}

// The column in the order that a 2-bit code asks for: as given (0), sorted
// with NaN last (1), nearly sorted (2: sorted, then every tenth value
// swapped with one the input's own values choose), or sorted in blocks of
// 64 (3), so that the ascending runs and the blocks' dispatch are fuzzed too.
inline void arrange(double *ys, std::size_t m, int order)
{
    if (order == 0 || m == 0)
        return;
    if (order == 3) {
        for (std::size_t k = 0; k < m; k += 64)
            std::sort(ys + k, ys + std::min(m, k + 64), nan_last);
        return;
    }
    std::unique_ptr<std::uint64_t[]> bits(new std::uint64_t[m]);
    for (std::size_t k = 0; k < m; ++k)
        std::memcpy(&bits[k], &ys[k], sizeof(double));
    std::sort(ys, ys + m, nan_last);
    if (order == 2)
        for (std::size_t k = 0; k < m; k += 10)
            std::swap(ys[k], ys[bits[k] % m]);
}

// The ascending elements floor(k / 2^shift) of a generated vector.
inline std::unique_ptr<double[]> generated(std::int64_t n, int shift)
{
    std::unique_ptr<double[]> p(new double[static_cast<std::size_t>(n)]);
    for (std::int64_t k = 0; k < n; ++k)
        p[k] = double(k >> shift);
    return p;
}

// A value in half steps from just below 0 to just above top, from 4 bytes.
inline double half_step(std::uint32_t code, std::int64_t top)
{
    return double(std::int64_t(code % std::uint32_t(2 * top + 5)) - 2) / 2;
}

// A value of a generated column: 1 in 64 NaN, +Inf or -Inf each, else a
// half step over the elements 0..top.
inline double value_of_code(std::uint32_t code, std::int64_t top)
{
    const std::uint32_t special = code % 64;
    return special == 0   ? std::nan("")
           : special == 1 ? HUGE_VAL
           : special == 2 ? -HUGE_VAL
                          : half_step(code / 64, top);
}

#endif
