// libFuzzer target for the search. The first byte chooses how the rest of
// the input describes the vector, which is always held in a heap buffer of
// exactly n doubles, so that AddressSanitizer traps any read past either end:
//
//  - even: the next 8 bytes are the value y and the rest are n doubles in
//    whatever order the fuzzer makes them (NaN, infinities, -0 and
//    subnormals included); -max_len bounds n;
//  - odd: a long vector, generated. 2 bytes give n (1 to 2^16, well past the
//    length from which the search prefetches), 1 byte a run length 2^s for
//    the ascending elements floor(k / 2^s), 4 bytes the value y, in half
//    steps from just below the first element to just above the last; then
//    each 12 bytes overwrite one element (4 bytes of position, taken modulo
//    n, and a double), so that a long vector can be unsorted or hold NaN.
//
// Checks the answer's range and the read count on every input and, when the
// vector is ascending with no NaN, that the answer is the count of elements
// not above y (for the even form without NaN, on the sorted copy as well).
#include <quorvel/last_not_greater.h>
#include "read_counter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The longest vector seen and the number of inputs on which the search may
// prefetch, reported at exit to show how far the run reached.
int64_t longest = 0;
int64_t prefetching_inputs = 0;

void report()
{
    std::fprintf(stderr, "longest vector: %lld elements; inputs from %d elements on: %lld\n",
                 static_cast<long long>(longest), quorvel::prefetch_from + 1,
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
    prefetching_inputs += n - 1 >= quorvel::prefetch_from;
    const int64_t got = search(p, n, y);
    if (has_nan(p, n) || !std::is_sorted(p, p + n))
        return;
    const int64_t want = std::isnan(y) ? n : std::upper_bound(p, p + n, y) - p;
    if (got != want)
        fail("ascending input: not the count of elements not above y", n, y, got);
}

template <class T>
T take(const uint8_t *&data)
{
    T v;
    std::memcpy(&v, data, sizeof v);
    data += sizeof v;
    return v;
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

void generated_elements(const uint8_t *data, size_t size)
{
    if (size < 2 + 1 + 4)
        return;
    const uint8_t *end = data + size;
    const int64_t n = 1 + int64_t{take<uint16_t>(data)};
    const int shift = take<uint8_t>(data) & 15;
    const int64_t top = (n - 1) >> shift;
    const double y = double(int64_t(take<uint32_t>(data) % uint32_t(2 * top + 5)) - 2) / 2;

    std::unique_ptr<double[]> p(new double[n]);
    for (int64_t k = 0; k < n; ++k)
        p[k] = double(k >> shift);
    while (end - data >= 12) {
        const uint32_t at = take<uint32_t>(data);
        p[at % n] = take<double>(data);
    }
    check(p.get(), n, y);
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
    if (data[0] & 1)
        generated_elements(data + 1, size - 1);
    else
        given_elements(data + 1, size - 1);
    return 0;
}
