// absl::btree_map as a peer of the index in the native benchmarks (Debian's
// libabsl-dev): the ordered container a C++ user would reach for, from each
// distinct key of x to the count of elements below it, so that one
// upper_bound(y), the first key above y, holds the count of elements not
// above y (n past the last key). Built once from ascending x, outside the
// timing, as the index is.
#ifndef QUORVEL_BENCH_BTREE_COUNT_H
#define QUORVEL_BENCH_BTREE_COUNT_H

#include <absl/container/btree_map.h>

#include <cstddef>
#include <cstdint>

template <class T>
class BtreeCount {
public:
    // x[0..n-1] ascending, without NaN; each key once, with its first position.
    BtreeCount(const T *x, std::int64_t n) : n_(static_cast<int>(n))
    {
        for (std::int64_t i = 0; i < n; ++i)
            if (i == 0 || x[i] != x[i - 1])
                below_.insert(below_.end(), {x[i], static_cast<int>(i)});
    }

    int count(T y) const
    {
        const auto above = below_.upper_bound(y);
        return above == below_.end() ? n_ : above->second;
    }

    void count_each(const T *ys, std::size_t m, int *out) const
    {
        for (std::size_t i = 0; i < m; ++i)
            out[i] = count(ys[i]);
    }

private:
    int n_;
    absl::btree_map<T, int> below_;
};

#endif
