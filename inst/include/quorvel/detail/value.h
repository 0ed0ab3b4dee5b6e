// The one value of max_le, max_lt and last_not_greater, of any arithmetic
// type, turned once into the key value with the same answer, so that the
// search compares keys with keys. Not API: see quorvel/last_not_greater.h.
#ifndef QUORVEL_DETAIL_VALUE_H
#define QUORVEL_DETAIL_VALUE_H

#include <cmath>
#include <limits>
#include <type_traits>

#include "config.h"
#include "keys.h"
#include "traits.h"

QUORVEL_BEGIN
namespace detail {

// Where the value falls: below every key of type T (the answer is 0),
// above every one (n), or inside, as key: for max_le the greatest key
// value not greater than y, for max_lt the least one not less than it, so
// that a key counts for key exactly when it counts for y.
enum class side { below, inside, above };

template <class T>
struct bound {
    side where;
    T key;
};

template <class Q>
using rounds_down = std::is_same<Q, not_greater>;

template <class A>
constexpr bool is_negative(A a)
{
    return signed_integer<A>() && !(a > A(0)) && a != A(0); // not a < 0: -Wtype-limits
}

// a < b for integers of any two types, by their values.
template <class A, class B>
constexpr bool int_less(A a, B b)
{
    return is_negative(a) ? !is_negative(b) || widest_signed(a) < widest_signed(b)
                          : !is_negative(b) && widest_unsigned(a) < widest_unsigned(b);
}

// 2^(value_bits<Y>() - 1), exactly: half of Y's range of values.
template <class Y>
constexpr Y half_range()
{
    return Y(Y(1) << (value_bits<Y>() - 1));
}

// The key value after v (before it, unless up), and an infinity past the
// largest finite one.
template <class T>
inline T next_key(T v, bool up)
{
    const T end = up ? (std::numeric_limits<T>::max)() : std::numeric_limits<T>::lowest();
    return v == end ? v * T(2) : std::nextafter(v, end);
}

// y converted to T and held in T's precision, where a compiler may keep a
// floating value wider in a register (x87's, on i686) than its type: only
// where the conversion rounds, as the store and load cost a call of max_le
// over doubles 0.5-1.4 ns (bench/run-versions.sh, 2027-01-04).
template <class T, class Y>
inline T converted(Y y)
{
    const volatile T v = static_cast<T>(y);
    return v;
}

// Integer keys, an integer value: compared by value, never wrapped.
template <class Q, class T, class Y>
inline bound<T> bound_of(Y y, std::true_type /* integer keys */, std::true_type /* integer y */)
{
    if (int_less(y, (std::numeric_limits<T>::min)()))
        return bound<T>{side::below, T()};
    if (int_less((std::numeric_limits<T>::max)(), y))
        return bound<T>{side::above, T()};
    return bound<T>{side::inside, static_cast<T>(y)};
}

// Integer keys, a floating value: its floor for max_le, its ceiling for
// max_lt; NaN above every key, as it is for floating keys.
template <class Q, class T, class Y>
inline bound<T> bound_of(Y y, std::true_type, std::false_type)
{
    const Y r = rounds_down<Q>::value ? std::floor(y) : std::ceil(y);
    if (is_nan(y) || !(r < Y(half_range<T>()) * Y(2)))
        return bound<T>{side::above, T()};
    if (r < Y((std::numeric_limits<T>::min)()))
        return bound<T>{side::below, T()};
    return bound<T>{side::inside, static_cast<T>(r)};
}

// Whether converting y to T may round: Y has more bits than T's fraction,
// or (floating Y) a wider range of exponents.
template <class T, class Y>
constexpr bool may_round(std::true_type /* integer y */)
{
    return value_bits<Y>() > std::numeric_limits<T>::digits;
}
template <class T, class Y>
constexpr bool may_round(std::false_type)
{
    return std::numeric_limits<Y>::digits > std::numeric_limits<T>::digits ||
           std::numeric_limits<Y>::max_exponent > std::numeric_limits<T>::max_exponent ||
           std::numeric_limits<Y>::min_exponent < std::numeric_limits<T>::min_exponent;
}

// Whether v, the key value nearest y, lies above y (below it, unless
// down): an integer-valued v against an integer y by value, and past
// every Y where the conversion went beyond Y's range.
template <class T, class Y>
inline bool passes(T v, Y y, bool down, std::true_type /* integer y */)
{
    const bool past_every_y = !(v < T(half_range<Y>()) * T(2));
    if (past_every_y)
        return down;
    const Y back = static_cast<Y>(v);
    return down ? int_less(y, back) : int_less(back, y);
}
template <class T, class Y>
inline bool passes(T v, Y y, bool down, std::false_type)
{
    return down ? Y(v) > y : Y(v) < y;
}

// Floating keys, a value of any type: the nearest key value, moved by one
// where it passed y (only where the conversion may round). A NaN stays one.
template <class Q, class T, class Y, class IntegerY>
inline bound<T> bound_of(Y y, std::false_type /* floating keys */, IntegerY integer)
{
    if (!may_round<T, Y>(integer))
        return bound<T>{side::inside, static_cast<T>(y)};
    const bool down = rounds_down<Q>::value;
    const T v = converted<T>(y);
    return bound<T>{side::inside, passes(v, y, down, integer) ? next_key(v, !down) : v};
}

template <class Q, class T, class Y>
inline bound<T> bound_of(Y y)
{
    static_assert(is_integer<Y>::value || is_floating<Y>::value, QUORVEL_VALUE_TYPES);
    return bound_of<Q, T>(y, std::is_integral<T>(), is_integer<Y>());
}

} // namespace detail
QUORVEL_END

#endif
