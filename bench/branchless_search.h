// The strongest drop-in search of the literature (Khuong and Morin, "Array
// layouts for comparison-based searching"; the algorithmica chapter "Binary
// Search"), the peer of the native benchmarks: the interval
// [base, base + len) shrinks by half each step with no branch on the data
// (the comparison feeds the pointer's step), and both positions the next
// probe can take are prefetched. Answers the count of elements of x[0..n-1]
// not above y, for ascending x of any key type (the key types benchmark
// times it over each of them).
#ifndef QUORVEL_BENCH_BRANCHLESS_SEARCH_H
#define QUORVEL_BENCH_BRANCHLESS_SEARCH_H

#include <cstdint>

template <class T>
inline int64_t branchless_count(const T *x, int64_t n, T y)
{
    if (n == 0)
        return 0;
    const T *base = x;
    int64_t len = n;
    while (len > 1) {
        const int64_t half = len / 2;
        len -= half;
        __builtin_prefetch(base + len / 2 - 1);
        __builtin_prefetch(base + half + len / 2 - 1);
        base += (base[half - 1] <= y) * half;
    }
    return (base - x) + (*base <= y);
}

#endif
