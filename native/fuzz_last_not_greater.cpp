// libFuzzer target for the search. The first 8 bytes are the value y, the
// rest n doubles in whatever order the fuzzer makes them (NaN, infinities,
// -0 and subnormals included), held in a heap buffer of exactly n doubles so
// that AddressSanitizer traps any read past either end. Checks the answer's
// range and the read count on that input, and on its sorted copy when it
// has no NaN, that the answer is the count of elements not above y.
#include "last_not_greater.h"
#include "read_counter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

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
    const int64_t direct = quorvel::last_not_greater(p, d, y) + 1;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < sizeof(double))
        return 0;
    double y;
    std::memcpy(&y, data, sizeof y);
    const size_t n = (size - sizeof y) / sizeof(double);
    if (n == 0)
        return 0; // maxLE answers NULL before the search is reached

    std::unique_ptr<double[]> p(new double[n]);
    std::memcpy(p.get(), data + sizeof y, n * sizeof(double));
    search(p.get(), static_cast<int64_t>(n), y);

    if (std::any_of(p.get(), p.get() + n, [](double v) { return std::isnan(v); }))
        return 0;
    std::sort(p.get(), p.get() + n);
    const int64_t got = search(p.get(), static_cast<int64_t>(n), y);
    const int64_t want = std::isnan(y) ? static_cast<int64_t>(n)
                                       : std::upper_bound(p.get(), p.get() + n, y) - p.get();
    if (got != want)
        fail("sorted input: not the count of elements not above y", static_cast<int64_t>(n), y, got);
    return 0;
}
