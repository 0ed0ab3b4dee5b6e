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
// or sorted in blocks of 64 (see arrange() in fuzz_inputs.h).
//
// Checks the answer's range and the read count on every input and, when the
// vector is ascending with no NaN, that the answer is the count of elements
// not above y (for form 0 without NaN, on the sorted copy as well). For a
// column, checks that max_le_each answers max_le's answer for each value,
// into int, double and std::size_t answers, reads nothing outside the
// vector, and reads no position that no value's own search reads. The
// prepared index (quorvel/index.h) has a target of its own, fuzz_index.cpp.
#include <quorvel/last_not_greater.h>
#include "fuzz_inputs.h"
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

// max_le_each over p[0..n-1] for ys[0..m-1], through the plain pointer into
// answers of three types and through a read counter, against max_le for each
// value: the same answers, no read outside the vector, and at most twice
// max_le's bound of reads a value (a group that meets a NaN element is
// searched again), and n more where the values are as many as the elements
// (the scan for NaN).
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
    const int64_t most = 2 * static_cast<int64_t>(m) * read_bound(n) + n;
    if (each_reads.outside != 0 || (n > 0 && each_reads.total > most))
        fail("max_le_each: reads", n, m > 0 ? ys[0] : 0, static_cast<int64_t>(m));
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

// Overwrites one element of p[0..n-1] with the next 12 bytes.
void patch(double *p, int64_t n, const uint8_t *&data)
{
    const uint32_t at = take<uint32_t>(data);
    p[at % n] = take<double>(data);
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
        ys[k] = value_of_code(code, (n - 1) >> shift);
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
