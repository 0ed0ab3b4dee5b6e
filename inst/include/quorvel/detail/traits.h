// The types that the API takes: keys, values, lengths, counts, answers.
// Not API: see quorvel/last_not_greater.h.
#ifndef QUORVEL_DETAIL_TRAITS_H
#define QUORVEL_DETAIL_TRAITS_H

#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "config.h"

QUORVEL_BEGIN
namespace detail {

// The position of T among U..., counted from 0; sizeof...(U) when absent.
template <class T, class... U>
struct position_of;
template <class T>
struct position_of<T> : std::integral_constant<unsigned, 0> {};
template <class T, class First, class... U>
struct position_of<T, First, U...>
    : std::integral_constant<unsigned, std::is_same<T, First>::value
                                           ? 0
                                           : 1 + position_of<T, U...>::value> {};

// The key types, in the order of the code that an index records for its
// type (0 for double, as the indexes of 0.8.0, which held only doubles,
// recorded nothing).
template <class T>
using key_code = position_of<T, double, float, std::int32_t, std::uint32_t, std::int64_t,
                             std::uint64_t>;

template <class T>
using is_key = std::integral_constant<bool, (key_code<T>::value < 6)>;

#define QUORVEL_KEY_TYPES                                                                    \
    "quorvel searches keys of type double, float, std::int32_t, std::uint32_t, "             \
    "std::int64_t or std::uint64_t"

// The one value of max_le, max_lt and last_not_greater: any integer type,
// __int128 too where the compiler has it (which strict -std=c++NN does not
// count as integral), or float, double, long double.
#if QUORVEL_HAS_INT128
__extension__ typedef __int128 widest_signed;
__extension__ typedef unsigned __int128 widest_unsigned;
#else
typedef std::intmax_t widest_signed;
typedef std::uintmax_t widest_unsigned;
#endif

template <class Y>
using is_integer =
    std::integral_constant<bool, (std::is_integral<Y>::value ||
                                  position_of<Y, widest_signed, widest_unsigned>::value < 2)>;

template <class Y>
using is_floating =
    std::integral_constant<bool, (position_of<Y, float, double, long double>::value < 3)>;

#define QUORVEL_VALUE_TYPES                                                                  \
    "the value is of an integer type (__int128 included) or float, double or long double"

template <class Y>
constexpr bool signed_integer()
{
    return !(Y(-1) > Y(0)); // not Y(-1) < 0, which GCC's -Wtype-limits flags
}

// The bits of Y's values: 63 for int64_t, 64 for uint64_t.
template <class Y>
constexpr int value_bits()
{
    return int(sizeof(Y) * CHAR_BIT) - (signed_integer<Y>() ? 1 : 0);
}

// T itself, in a parameter that takes no part in deducing T: the values
// have the keys' type, and a null pointer goes in too.
template <class T>
using same = typename std::enable_if<true, T>::type;

template <class Elements>
using key_of = typename std::decay<decltype(std::declval<Elements &>()[0])>::type;

// The index type of a search over n elements of type Len: int wherever it
// holds every length, as R's own lengths are, and 64 bits otherwise.
template <class Len>
using index_for = typename std::conditional<
    (static_cast<std::uintmax_t>((std::numeric_limits<Len>::max)()) <= INT_MAX), int,
    std::int64_t>::type;

template <class Len>
using if_length =
    typename std::enable_if<std::is_integral<Len>::value && !std::is_same<Len, bool>::value>::type;

template <class Out>
using if_answer = typename std::enable_if<
    (std::is_integral<Out>::value && !std::is_same<Out, bool>::value) ||
    std::is_floating_point<Out>::value>::type;

// The number of values that a count of any integer type gives: none when
// it is not positive.
template <class Count>
inline std::size_t value_count(Count m)
{
    return m > Count(0) ? static_cast<std::size_t>(m) : 0;
}

} // namespace detail
QUORVEL_END

#endif
