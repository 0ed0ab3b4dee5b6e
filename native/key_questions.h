// The two questions asked of the keys, max_le (the elements <= y) and
// max_lt (the elements < y): asked of the header's functions, of its search
// over an element source, and of the standard library, whose bounds over
// ascending x are the answers. Shared by key_types_test.cpp and the fuzz
// targets.
#ifndef QUORVEL_KEY_QUESTIONS_H
#define QUORVEL_KEY_QUESTIONS_H

#include <quorvel/index.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

enum Question { le, lt };
constexpr Question questions[] = {le, lt};

inline const char *name_of(Question q)
{
    return q == le ? "max_le" : "max_lt";
}

template <class T>
bool is_nan(T v)
{
    return v != v;
}

template <class A>
bool negative(A a)
{
    if constexpr (std::is_signed<A>::value)
        return a < 0;
    else
        return false;
}

// a < b by value: integers of any two types without a conversion that
// wraps a negative one, floating values of one type as they compare.
template <class A, class B>
bool less_by_value(A a, B b)
{
    if constexpr (std::is_floating_point<A>::value || std::is_floating_point<B>::value) {
        return a < b;
    } else {
        if (negative(a) != negative(b))
            return negative(a);
        return negative(a) ? std::intmax_t(a) < std::intmax_t(b)
                           : std::uintmax_t(a) < std::uintmax_t(b);
    }
}

// The standard library's answer over ascending x[0..n-1]: the count of
// elements <= y (upper_bound) or < y (lower_bound), and n for a NaN y.
template <class T, class Y>
std::int64_t bound(Question q, const T *x, std::int64_t n, Y y)
{
    if (is_nan(y))
        return n;
    const T *at = q == le ? std::upper_bound(x, x + n, y, [](Y v, T e) { return less_by_value(v, e); })
                          : std::lower_bound(x, x + n, y, [](T e, Y v) { return less_by_value(e, v); });
    return at - x;
}

template <class T, class Y>
std::int64_t bound(Question q, const std::vector<T> &x, Y y)
{
    return bound(q, x.data(), std::int64_t(x.size()), y);
}

template <class T, class Len, class Y>
Len ask(Question q, const T *x, Len n, Y y)
{
    return q == le ? quorvel::max_le(x, n, y) : quorvel::max_lt(x, n, y);
}

template <class T, class Len, class Count, class Out>
void ask_each(Question q, const T *x, Len n, const T *ys, Count m, Out *out)
{
    if (q == le)
        quorvel::max_le_each(x, n, ys, m, out);
    else
        quorvel::max_lt_each(x, n, ys, m, out);
}

template <class T, class Len, class Count, class Out>
void ask_index(Question q, const void *storage, std::size_t bytes, const T *x, Len n,
               const T *ys, Count m, Out *out)
{
    if (q == le)
        quorvel::index_max_le_each(storage, bytes, x, n, ys, m, out);
    else
        quorvel::index_max_lt_each(storage, bytes, x, n, ys, m, out);
}

// One search of p[0..d] (d >= 0) through an element source: the 0-based
// index of the last element counted, or -1. max_lt has no entry for an
// element source; this is its search as max_lt calls it.
template <class Elements, class Index, class T>
Index search_through(Question q, Elements p, Index d, T y)
{
    using quorvel::detail::less;
    if (q == le)
        return quorvel::last_not_greater(p, d, y);
    return less::stops(p[0], y) ? Index(-1)
                                : quorvel::detail::climb<less>(p, d, quorvel::detail::top_bit(d), y);
}

// max_le_each or max_lt_each over an element source of n elements.
template <class Elements, class Index, class T, class Out>
void each_through(Question q, Elements p, Index n, const T *ys, std::size_t m, Out *out)
{
    using namespace quorvel::detail;
    if (q == le)
        each_not_greater<not_greater>(p, n, ys, m, out);
    else
        each_not_greater<less>(p, n, ys, m, out);
}

#endif
