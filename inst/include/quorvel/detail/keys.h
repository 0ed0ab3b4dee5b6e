// The two questions asked of keys, and NaN among them. Not API: see
// quorvel/last_not_greater.h.
#ifndef QUORVEL_DETAIL_KEYS_H
#define QUORVEL_DETAIL_KEYS_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "config.h"

QUORVEL_BEGIN
namespace detail {

// The two questions. max_le counts an element v when v <= y, max_lt when
// v < y; stops(v, y) is the test that ends the climb of the first phase.
// Both are ordered comparisons, false when either side is NaN, and each
// question asks them from opposite sides (see climb()).
struct not_greater {
    template <class T>
    static bool counts(T v, T y)
    {
        return y >= v;
    }
    template <class T>
    static bool stops(T v, T y)
    {
        return v > y;
    }
};

struct less {
    template <class T>
    static bool counts(T v, T y)
    {
        return y > v;
    }
    template <class T>
    static bool stops(T v, T y)
    {
        return v >= y;
    }
};

// NaN by its bits: exponent all ones and a fraction that is not zero. The
// compiler may not fold this away under -ffast-math, as it may x != x.
inline bool is_nan(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7fffffffffffffffu) > 0x7ff0000000000000u;
}

inline bool is_nan(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7fffffffu) > 0x7f800000u;
}

inline bool is_nan(long double v) // a value only: under finite-math no NaN is assumed
{
#if QUORVEL_FINITE_MATH
    (void)v;
    return false;
#else
    return v != v;
#endif
}

template <class T, class = typename std::enable_if<!std::is_floating_point<T>::value>::type>
inline bool is_nan(T)
{
    return false;
}

// Whether y or v is a NaN, in one comparison. A build that assumes no NaN
// tests nothing, and clang would warn of the test there.
template <class T>
inline bool unordered(T y, T v)
{
#if QUORVEL_FINITE_MATH
    (void)y, (void)v;
    return false;
#else
    return std::is_floating_point<T>::value && std::isunordered(y, v);
#endif
}

// A key in the signed order: an unsigned one moved by its top bit.
template <class T>
inline typename std::make_signed<T>::type signed_order(T v)
{
    using S = typename std::make_signed<T>::type;
    return std::is_signed<T>::value ? static_cast<S>(v)
                                    : static_cast<S>(v ^ (T(1) << (8 * sizeof(T) - 1)));
}

} // namespace detail
QUORVEL_END

#endif
