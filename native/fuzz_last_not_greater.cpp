// libFuzzer target for the search and for max_le_each. Bit 0 of the first
// byte chooses how the rest of the input describes the vector, which is
// always held in a heap buffer of exactly n doubles, so that
// AddressSanitizer traps any read past either end:
//
//  - 0: the next 8 bytes are the value y and the rest are n doubles in
//    whatever order the fuzzer makes them (NaN, infinities, -0 and
//    subnormals included); -max_len bounds n;
//  - 1: a long vector, generated. 2 bytes give n (1 to 2^16, well past the
//    length from which the search prefetches), 1 byte a run length 2^s for
//    the ascending elements floor(k / 2^s), 4 bytes the value y, in half
//    steps from just below the first element to just above the last; then
//    each 12 bytes overwrite one element (4 bytes of position, taken modulo
//    n, and a double), so that a long vector can be unsorted or hold NaN.
//
// Bit 1 set asks for a column of values in place of y, searched by
// max_le_each: in form 0, 1 byte gives their count m and m doubles follow
// before the elements; in form 1, 2 bytes give m (up to 1024), 1 byte the
// count of 12-byte patches, the patches, then 4 bytes a value, each a half
// step, an infinity or NaN, for as long as the input lasts (the rest of the
// column continues from the last of them).
//
// Bits 2 and 3 put the column in an order: as given, sorted, nearly sorted
// or sorted in blocks of 64 (see arrange()).
//
// Checks the answer's range and the read count on every input and, when the
// vector is ascending with no NaN, that the answer is the count of elements
// not above y (for form 0 without NaN, on the sorted copy as well). For a
// column, checks that max_le_each answers max_le's answer for each value,
// into int, double and std::size_t answers, reads nothing outside the
// vector, and reads no position that no value's own search reads; and that
// the prepared index over the vector is built exactly when it is ascending
// without NaN and answers max_le's answers either way, and answers inside
// 0..n over nodes overwritten with the input's bytes.
#include <quorvel/index.h>
#include <quorvel/last_not_greater.h>
#include "read_counter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The longest vector seen and the number of inputs on which the search may
// prefetch, reported at exit to show how far the run reached.
int64_t longest = 0;
int64_t prefetching_inputs = 0;

void report()
{
    std::fprintf(stderr, "longest vector: %lld elements; inputs from %d elements on: %lld\n",
                 static_cast<long long>(longest), quorvel::detail::prefetch_from + 1,
                 static_cast<long long>(prefetching_inputs));
}

[[noreturn]] void fail(const char *what, int64_t n, double y, int64_t got)
{
    std::fprintf(stderr, "%s: n = %lld, y = %a, answer %lld\n", what,
                 static_cast<long long>(n), y, static_cast<long long>(got));
    std::abort();
}

// Searches p[0..n-1] both through the plain pointer, as the package does,
// and through a read counter; returns the count (0 for none, else index + 1).
int64_t search(const double *p, int64_t n, double y)
{
    const int d = static_cast<int>(n - 1);
    const int64_t direct = quorvel::max_le(p, static_cast<int>(n), y);
    Reads reads;
    auto at = [p](int j) { return p[j]; };
    const ReadCounter<decltype(at)> counted{at, n, &reads};
    const int64_t got = quorvel::last_not_greater(counted, d, y) + 1;
    if (got != direct)
        fail("pointer and counter disagree", n, y, got);
    if (got < 0 || got > n)
        fail("answer out of range", n, y, got);
    if (reads.outside != 0 || reads.of_first != 1 || reads.total > read_bound(n))
        fail("reads", n, y, got);
    return got;
}

bool has_nan(const double *p, int64_t n)
{
    return std::any_of(p, p + n, [](double v) { return std::isnan(v); });
}

// Searches, and for an ascending vector without NaN checks the count.
void check(const double *p, int64_t n, double y)
{
    longest = std::max(longest, n);
    prefetching_inputs += n - 1 >= quorvel::detail::prefetch_from;
    const int64_t got = search(p, n, y);
    if (has_nan(p, n) || !std::is_sorted(p, p + n))
        return;
    const int64_t want = std::isnan(y) ? n : std::upper_bound(p, p + n, y) - p;
    if (got != want)
        fail("ascending input: not the count of elements not above y", n, y, got);
}

// The column in the order that bits 2 and 3 of the first byte ask for: as
// given, sorted (NaN last), nearly sorted (sorted, then every tenth value
// swapped with one the input's own values choose), or sorted in blocks of
// 64, so that the ascending runs and the blocks' dispatch are fuzzed too.
void arrange(double *ys, size_t m, int order)
{
    auto before = [](double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); };
    if (order == 0 || m == 0)
        return;
    if (order == 3) {
        for (size_t k = 0; k < m; k += 64)
            std::sort(ys + k, ys + std::min(m, k + 64), before);
        return;
    }
    std::unique_ptr<uint64_t[]> bits(new uint64_t[m]);
    for (size_t k = 0; k < m; ++k)
        std::memcpy(&bits[k], &ys[k], sizeof(double));
    std::sort(ys, ys + m, before);
    if (order == 2)
        for (size_t k = 0; k < m; k += 10)
            std::swap(ys[k], ys[bits[k] % m]);
}

// The prepared index over the same vector, in a heap buffer of exactly
// index_bytes(n): built only when the vector is ascending with no NaN, and
// then answering max_le's answers (want); refused otherwise, and then
// answering as max_le_each does, which is max_le's answers too. Then the
// nodes overwritten with the values' bytes, the header kept: answers
// inside 0..n, and no read outside (AddressSanitizer).
void check_index(const double *p, int64_t n, const double *ys, size_t m, const int *want)
{
    const size_t bytes = quorvel::index_bytes(n);
    std::unique_ptr<unsigned char[]> storage(new unsigned char[bytes]);
    const bool built = quorvel::index_build(p, static_cast<int>(n), storage.get(), bytes);
    if (built != (!has_nan(p, n) && std::is_sorted(p, p + n)))
        fail("index_build: refused an ascending vector or took another", n, 0, built);
    std::unique_ptr<int[]> got(new int[m]);
    quorvel::index_max_le_each(storage.get(), bytes, p, static_cast<int>(n), ys, m, got.get());
    for (size_t k = 0; k < m; ++k)
        if (got[k] != want[k])
            fail("index_max_le_each: not max_le's answer", n, ys[k], got[k]);
    if (!built || bytes <= 32 + 56)
        return;
    const size_t nodes = bytes - 32;
    const size_t given = std::min(nodes, m * sizeof(double));
    if (given == 0)
        return;
    for (size_t b = 0; b < nodes; ++b)
        storage[32 + b] = reinterpret_cast<const unsigned char *>(ys)[b % given];
    quorvel::index_max_le_each(storage.get(), bytes, p, static_cast<int>(n), ys, m, got.get());
    for (size_t k = 0; k < m; ++k)
        if (got[k] < 0 || got[k] > n)
            fail("index_max_le_each on overwritten nodes: answer out of range", n, ys[k], got[k]);
}

// max_le_each over p[0..n-1] for ys[0..m-1], through the plain pointer into
// answers of three types and through a read counter, against max_le for each
// value: the same answers, and no read outside the vector or of a position
// that no value's own search reads.
void check_each(const double *p, int64_t n, const double *ys, size_t m)
{
    longest = std::max(longest, n);
    prefetching_inputs += n - 1 >= quorvel::detail::prefetch_from;
    std::unique_ptr<int[]> out(new int[m]), counted_out(new int[m]);
    std::unique_ptr<double[]> as_double(new double[m]);
    std::unique_ptr<size_t[]> as_size(new size_t[m]);
    quorvel::max_le_each(p, static_cast<int>(n), ys, m, out.get());
    quorvel::max_le_each(p, static_cast<int64_t>(n), ys, m, as_double.get());
    quorvel::max_le_each(p, static_cast<size_t>(n), ys, m, as_size.get());
    auto at = [p](int64_t j) { return p[j]; };
    std::vector<int64_t> each_at(static_cast<size_t>(n)), one_by_one_at(static_cast<size_t>(n));
    Reads each_reads;
    each_reads.at = &each_at;
    const ReadCounter<decltype(at)> each_counted{at, n, &each_reads};
    quorvel::detail::each_not_greater(each_counted, static_cast<int>(n), ys, m, counted_out.get());
    for (size_t k = 0; k < m; ++k) {
        Reads reads;
        reads.at = &one_by_one_at;
        const ReadCounter<decltype(at)> counted{at, n, &reads};
        const int want =
            n == 0 ? 0 : quorvel::last_not_greater(counted, static_cast<int>(n - 1), ys[k]) + 1;
        if (out[k] != want || counted_out[k] != want || as_double[k] != want ||
            as_size[k] != static_cast<size_t>(want))
            fail("max_le_each: not max_le's answer", n, ys[k], out[k]);
    }
    bool foreign = false;
    for (int64_t j = 0; j < n; ++j)
        foreign |= each_at[j] != 0 && one_by_one_at[j] == 0;
    if (each_reads.outside != 0 || foreign)
        fail("max_le_each: reads", n, m > 0 ? ys[0] : 0, static_cast<int64_t>(m));
    check_index(p, n, ys, m, out.get());
}

template <class T>
T take(const uint8_t *&data)
{
    T v;
    std::memcpy(&v, data, sizeof v);
    data += sizeof v;
    return v;
}

void given_elements_and_values(const uint8_t *data, size_t size, int order)
{
    if (size < 1)
        return;
    const size_t m = std::min<size_t>(take<uint8_t>(data), (size - 1) / sizeof(double));
    std::unique_ptr<double[]> ys(new double[m]);
    std::memcpy(ys.get(), data, m * sizeof(double));
    data += m * sizeof(double);
    arrange(ys.get(), m, order);
    const size_t n = (size - 1 - m * sizeof(double)) / sizeof(double);
    std::unique_ptr<double[]> p(new double[n]);
    std::memcpy(p.get(), data, n * sizeof(double));
    check_each(p.get(), static_cast<int64_t>(n), ys.get(), m);
}

void given_elements(const uint8_t *data, size_t size)
{
    if (size < sizeof(double))
        return;
    const double y = take<double>(data);
    const size_t n = (size - sizeof y) / sizeof(double);
    if (n == 0)
        return; // maxLE answers NULL before the search is reached
    std::unique_ptr<double[]> p(new double[n]);
    std::memcpy(p.get(), data, n * sizeof(double));
    check(p.get(), static_cast<int64_t>(n), y);
    // NaN is no order for std::sort, which may then read past the buffer
    if (has_nan(p.get(), static_cast<int64_t>(n)))
        return;
    std::sort(p.get(), p.get() + n);
    check(p.get(), static_cast<int64_t>(n), y);
}

// The ascending elements floor(k / 2^shift) of a generated vector.
std::unique_ptr<double[]> generated(int64_t n, int shift)
{
    std::unique_ptr<double[]> p(new double[n]);
    for (int64_t k = 0; k < n; ++k)
        p[k] = double(k >> shift);
    return p;
}

// Overwrites one element of p[0..n-1] with the next 12 bytes.
void patch(double *p, int64_t n, const uint8_t *&data)
{
    const uint32_t at = take<uint32_t>(data);
    p[at % n] = take<double>(data);
}

// A value in half steps from just below 0 to just above top, from 4 bytes.
double half_step(uint32_t code, int64_t top)
{
    return double(int64_t(code % uint32_t(2 * top + 5)) - 2) / 2;
}

void generated_elements(const uint8_t *data, size_t size)
{
    if (size < 2 + 1 + 4)
        return;
    const uint8_t *end = data + size;
    const int64_t n = 1 + int64_t{take<uint16_t>(data)};
    const int shift = take<uint8_t>(data) & 15;
    const double y = half_step(take<uint32_t>(data), (n - 1) >> shift);
    std::unique_ptr<double[]> p = generated(n, shift);
    while (end - data >= 12)
        patch(p.get(), n, data);
    check(p.get(), n, y);
}

void generated_elements_and_values(const uint8_t *data, size_t size, int order)
{
    if (size < 2 + 1 + 2 + 1)
        return;
    const uint8_t *end = data + size;
    const int64_t n = 1 + int64_t{take<uint16_t>(data)};
    const int shift = take<uint8_t>(data) & 15;
    const size_t m = take<uint16_t>(data) % 1025;
    std::unique_ptr<double[]> p = generated(n, shift);
    for (int patches = take<uint8_t>(data); patches > 0 && end - data >= 12; --patches)
        patch(p.get(), n, data);
    std::unique_ptr<double[]> ys(new double[m]);
    uint32_t code = 0;
    for (size_t k = 0; k < m; ++k) {
        code = end - data >= 4 ? take<uint32_t>(data) : code * 1103515245u + 12345u;
        const uint32_t special = code % 64;
        ys[k] = special == 0 ? std::nan("") : special == 1 ? HUGE_VAL : special == 2 ? -HUGE_VAL
                                                                      : half_step(code / 64, (n - 1) >> shift);
    }
    arrange(ys.get(), m, order);
    check_each(p.get(), n, ys.get(), m);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::atexit(report);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] & 3) {
    case 0:
        given_elements(data + 1, size - 1);
        break;
    case 1:
        generated_elements(data + 1, size - 1);
        break;
    case 2:
        given_elements_and_values(data + 1, size - 1, (data[0] >> 2) & 3);
        break;
    default:
        generated_elements_and_values(data + 1, size - 1, (data[0] >> 2) & 3);
    }
    return 0;
}
