// The key types, the two questions asked of them, and the one value of
// max_le and max_lt brought to the keys' type. Not API: see
// quorvel/last_not_greater.h.
#ifndef QUORVEL_DETAIL_KEYS_H
#define QUORVEL_DETAIL_KEYS_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace quorvel {
namespace detail {

template <class T>
struct is_key
    : std::integral_constant<bool, std::is_same<T, double>::value ||
                                       std::is_same<T, float>::value ||
                                       std::is_same<T, std::int32_t>::value ||
                                       std::is_same<T, std::uint32_t>::value ||
                                       std::is_same<T, std::int64_t>::value ||
                                       std::is_same<T, std::uint64_t>::value> {};

#define QUORVEL_KEY_TYPES                                                                    \
    "quorvel searches keys of type double, float, std::int32_t, std::uint32_t, "             \
    "std::int64_t or std::uint64_t"

// The type that an index records for its keys (0 for double, as the
// indexes of 0.8.0, which held only doubles, recorded nothing).
template <class T>
constexpr unsigned key_code()
{
    return std::is_same<T, double>::value          ? 0u
           : std::is_same<T, float>::value         ? 1u
           : std::is_same<T, std::int32_t>::value  ? 2u
           : std::is_same<T, std::uint32_t>::value ? 3u
           : std::is_same<T, std::int64_t>::value  ? 4u
                                                   : 5u;
}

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

template <class T, class = typename std::enable_if<std::is_integral<T>::value>::type>
inline bool is_nan(T)
{
    return false;
}

// Whether y or v is a NaN, in one comparison. A build that assumes no NaN
// (-ffinite-math-only) tests nothing, and clang would warn of the test there.
template <class T>
inline bool unordered(T y, T v)
{
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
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

// Where the one value of max_le or max_lt falls against the keys' range:
// integer keys take an integer value of any type, compared by its value,
// so that one beyond the range answers 0 or n rather than a wrapped one.
enum class side { below, inside, above };

template <class T, class Y>
inline side side_of(Y y, std::true_type /* integer keys */)
{
    static_assert(std::is_integral<Y>::value,
                  "integer keys take an integer value: floor a floating one first (with "
                  "std::floor, then convert it), since a conversion truncates towards zero and "
                  "would answer wrongly for -3.5");
    // y < 0 without that test, which GCC's -Wtype-limits flags for an
    // unsigned Y
    const bool negative = std::is_signed<Y>::value && !(y > Y(0)) && y != Y(0);
    if (negative)
        return !std::is_signed<T>::value ||
                       static_cast<std::intmax_t>(y) <
                           static_cast<std::intmax_t>((std::numeric_limits<T>::min)())
                   ? side::below
                   : side::inside;
    return static_cast<std::uintmax_t>(y) >
                   static_cast<std::uintmax_t>((std::numeric_limits<T>::max)())
               ? side::above
               : side::inside;
}

// Floating keys take any arithmetic value, converted to their type.
template <class T, class Y>
inline side side_of(Y, std::false_type)
{
    static_assert(std::is_arithmetic<Y>::value, "the value is of an arithmetic type");
    return side::inside;
}

template <class T, class Y>
inline side side_of(Y y)
{
    return side_of<T>(y, std::is_integral<T>());
}

} // namespace detail
} // namespace quorvel

#endif
