// The Eytzinger layout, a peer of the index in the native benchmarks: the
// sorted keys laid out in breadth-first order of their implicit binary
// search tree (Khuong and Morin, "Array layouts for comparison-based
// searching"), a[1] the root and a[2k], a[2k + 1] the children of a[k], so
// that each level's nodes sit side by side and the next levels of a search
// are a few cache lines that can be fetched ahead. A search descends with
// no branch on the data, k = 2k + (a[k] <= y), then drops the trailing
// right turns and the last left turn (k >> (trailing ones + 1)) to land on
// the first key above y, whose sorted position, the count of keys not
// above y, a table holds. Ties and values beyond either end answer as
// std::upper_bound does.
//
// Memory: n + 1 keys (a[0] is a sentinel) and n + 1 positions of 4 bytes,
// 12 bytes per element for doubles, 8 for int32, beside x (which the
// layout does not need once built).
#ifndef QUORVEL_BENCH_EYTZINGER_SEARCH_H
#define QUORVEL_BENCH_EYTZINGER_SEARCH_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#if defined(__GNUC__) || defined(__clang__)
#define QUORVEL_BENCH_PREFETCH(address) __builtin_prefetch(address)
#else
#define QUORVEL_BENCH_PREFETCH(address) ((void)(address))
#endif

template <class T>
class Eytzinger {
public:
    // Lays out x[0..n-1], ascending, without NaN.
    Eytzinger(const T *x, std::int64_t n)
        : n_(n), levels_(levels_of(n)), keys_(allocate(n + 1)), rank_(n + 1)
    {
        keys_[0] = std::numeric_limits<T>::lowest(); // read past the last level: "go right"
        if (std::numeric_limits<T>::has_infinity)
            keys_[0] = -std::numeric_limits<T>::infinity();
        rank_[0] = static_cast<std::int32_t>(n); // every key is <= y
        std::int64_t next = 0;
        lay_out(x, 1, next);
    }

    // One value at a time. Each step prefetches the line that holds its
    // node's descendants `ahead_` levels down (three for doubles: 8 of them).
    // On random doubles, the best of 3 alternating runs at 2^20, 2^22 +
    // 2^22/3 and 2^26: 45.5, 148.7 and 286.6 ns per value; two lines four
    // levels down took 41.7, 180.8 and 281.3 (0.92, 1.22 and 0.98 of it),
    // no prefetch 51.2, 243.0 and 472.7. AMD EPYC with AVX-512, 15 cores,
    // GCC 12.2 with R's flags, bench/many_values_benchmark.cpp
    // --methods=eytzinger,eytzinger32 --rounds=5 pinned to core 8, 2027-01-04.
    std::int64_t count(T y) const
    {
        std::uint64_t k = 1;
        int level = 0;
        for (; level + ahead_ <= levels_ - 1; ++level) {
            prefetch_line(k << ahead_);
            k = 2 * k + (keys_[k] <= y);
        }
        for (; level < levels_ - 1; ++level)
            k = 2 * k + (keys_[k] <= y);
        return rank_[finish(last_step(k, y))];
    }

    void count_each(const T *ys, std::size_t m, int *out) const
    {
        for (std::size_t i = 0; i < m; ++i)
            out[i] = static_cast<int>(count(ys[i]));
    }

    // 32 values in lockstep: their descents advance a level at a time
    // together, so that 32 independent reads are in flight at each level;
    // each step also prefetches the line of its node's descendants
    // `ahead_` levels down. In the same runs: 17.0, 43.9 and 78.1 ns per
    // value; two lines four levels down 17.9, 47.8 and 80.2, no prefetch
    // 17.4, 61.2 and 87.3.
    void count_lockstep(const T *ys, std::size_t m, int *out) const
    {
        constexpr std::size_t width = 32;
        std::size_t i = 0;
        for (; i + width <= m; i += width) {
            std::uint64_t k[width];
            for (std::size_t j = 0; j < width; ++j)
                k[j] = 1;
            int level = 0;
            for (; level + ahead_ <= levels_ - 1; ++level)
                for (std::size_t j = 0; j < width; ++j) {
                    prefetch_line(k[j] << ahead_);
                    k[j] = 2 * k[j] + (keys_[k[j]] <= ys[i + j]);
                }
            for (; level < levels_ - 1; ++level)
                for (std::size_t j = 0; j < width; ++j)
                    k[j] = 2 * k[j] + (keys_[k[j]] <= ys[i + j]);
            for (std::size_t j = 0; j < width; ++j)
                out[i + j] = rank_[finish(last_step(k[j], ys[i + j]))];
        }
        count_each(ys + i, m - i, out + i);
    }

private:
    struct Free {
        void operator()(T *p) const { std::free(p); }
    };

    // Line-aligned, so that a block of 64 bytes of descendants starts a line.
    static std::unique_ptr<T[], Free> allocate(std::int64_t count)
    {
        const std::size_t line = 64;
        const std::size_t bytes = (static_cast<std::size_t>(count) * sizeof(T) + line - 1) / line * line;
        T *p = static_cast<T *>(std::aligned_alloc(line, bytes));
        if (!p)
            throw std::bad_alloc();
        return std::unique_ptr<T[], Free>(p);
    }

    // The tree's levels: floor(log2(n)) + 1, the last one perhaps partial.
    static int levels_of(std::int64_t n)
    {
        int levels = 0;
        while (n >> levels)
            ++levels;
        return levels;
    }

    // An in-order walk of the implicit tree takes x in order.
    void lay_out(const T *x, std::int64_t k, std::int64_t &next)
    {
        if (k > n_)
            return;
        lay_out(x, 2 * k, next);
        keys_[k] = x[next];
        rank_[k] = static_cast<std::int32_t>(next++);
        lay_out(x, 2 * k + 1, next);
    }

    // The last level's step, where a node past n reads the sentinel a[0]
    // (not above any y), a right turn that finish() drops again: the
    // descent then ends where the one that stops at k > n ends.
    std::uint64_t last_step(std::uint64_t k, T y) const
    {
        if (levels_ == 0)
            return k;
        // k or 0 by a mask, not a choice, which the compiler may make a branch
        const std::uint64_t at = k & (std::uint64_t{0} - (k <= static_cast<std::uint64_t>(n_)));
        return 2 * k + (keys_[at] <= y);
    }

    // The node of the first key above y (0: none) from where the descent
    // left the tree: the trailing right turns and the left turn before
    // them undone.
    static std::uint64_t finish(std::uint64_t k)
    {
#if defined(__GNUC__) || defined(__clang__)
        return k >> (__builtin_ctzll(~k) + 1);
#else
        while (k & 1)
            k >>= 1;
        return k >> 1;
#endif
    }

    // The line of node `first` (and of the nodes after it in the line),
    // its address formed as a number: the partial last level may leave it
    // past the end, where it is never read, and no pointer out of the array
    // is formed.
    void prefetch_line(std::uint64_t first) const
    {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(keys_.get()) + first * sizeof(T);
        QUORVEL_BENCH_PREFETCH(reinterpret_cast<const void *>(at));
    }

    // The levels down to a node's descendants that fill one line of 64
    // bytes, line-aligned (they start at node k * 2^levels): 3 for doubles,
    // 4 for int32.
    static constexpr int line_levels(std::size_t per_line)
    {
        return per_line > 1 ? 1 + line_levels(per_line / 2) : 0;
    }
    static constexpr int ahead_ = line_levels(64 / sizeof(T));
    std::int64_t n_;
    int levels_;
    std::unique_ptr<T[], Free> keys_;
    std::vector<std::int32_t> rank_;
};

#endif
