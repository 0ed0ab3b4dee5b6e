// An element source for the search that counts its reads and records any
// read (or prefetch) outside 0..n-1 instead of making it.
#ifndef QUORVEL_READ_COUNTER_H
#define QUORVEL_READ_COUNTER_H

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

struct Reads {
    int64_t total = 0;
    int64_t of_first = 0; // reads of position 0
    int64_t outside = 0;  // reads and prefetches that would have left the vector
    std::vector<int64_t> *at = nullptr; // when set, the reads of each position
};

// Value is any callable from a position in 0..n-1 to its element, so that
// elements can be stored or computed; T, the key type the search reads, is
// what Value returns unless named, so that a source of 64-bit integers never
// hands the search doubles that round them. A read outside gives NaN for
// floating keys and 0 for integer ones (quiet_NaN() of an integer type).
template <class Value,
          class T = typename std::decay<decltype(std::declval<const Value &>()(int64_t{}))>::type>
struct ReadCounter {
    Value value;
    int64_t n;
    Reads *reads;

    T operator[](int64_t j) const
    {
        ++reads->total;
        if (j == 0)
            ++reads->of_first;
        if (j < 0 || j >= n) {
            ++reads->outside;
            return std::numeric_limits<T>::quiet_NaN();
        }
        if (reads->at != nullptr)
            ++(*reads->at)[j];
        return static_cast<T>(value(j));
    }

    // A prefetch is not a read, but it must name a position inside too.
    void prefetch(int64_t j) const
    {
        if (j < 0 || j >= n)
            ++reads->outside;
    }
};

// The most reads one search may make: floor(log2(n - 1)) + 2, 1 for n = 1.
inline int64_t read_bound(int64_t n)
{
    int64_t bound = 1;
    for (int64_t d = n - 1; d > 0; d >>= 1)
        ++bound;
    return bound;
}

#endif
