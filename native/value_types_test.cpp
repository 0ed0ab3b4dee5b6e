// The one value of max_le, max_lt and last_not_greater compared by its
// value, whatever its type: every pair of key type and value type, at the
// values that round (a key's neighbours in the value's type, 2^24 +- 1,
// 2^53 +- 1..4, the types' ends, +-0, infinities, NaN, subnormals),
// against a reference that compares the two numbers exactly, as sign,
// integer magnitude and power of two.
#include <quorvel/last_not_greater.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

#if defined(__SIZEOF_INT128__)
using Wide = __int128;
using Magnitude = unsigned __int128;
#else
using Wide = std::int64_t;
using Magnitude = std::uint64_t;
#endif

template <class Y>
constexpr bool is_int = std::is_integral<Y>::value || std::is_same<Y, Wide>::value ||
                        std::is_same<Y, Magnitude>::value;

template <class Y>
constexpr bool is_signed_int = is_int<Y> && Y(-1) < Y(0);

// A number exactly: NaN, or sign * (infinity or magnitude * 2^exponent).
struct Exact {
    bool nan = false, infinite = false;
    int sign = 0;
    Magnitude magnitude = 0;
    int exponent = 0;
};

template <class Y>
Exact exact(Y y)
{
    Exact e;
    if constexpr (is_int<Y>) {
        if (y == Y(0))
            return e;
        bool negative = false;
        if constexpr (is_signed_int<Y>)
            negative = y < Y(0);
        e.sign = negative ? -1 : 1;
        e.magnitude = negative ? Magnitude(0) - Magnitude(y) : Magnitude(y);
    } else {
        if (std::isnan(y)) {
            e.nan = true;
            return e;
        }
        if (y == Y(0))
            return e;
        e.sign = y < Y(0) ? -1 : 1;
        if (std::isinf(y)) {
            e.infinite = true;
            return e;
        }
        int binary;
        const Y fraction = std::frexp(std::fabs(y), &binary); // in [0.5, 1)
        constexpr int digits = std::numeric_limits<Y>::digits;
        e.magnitude = Magnitude(std::ldexp(fraction, digits));
        e.exponent = binary - digits;
    }
    return e;
}

int bit_length(Magnitude m)
{
    int bits = 0;
    for (; m != 0; m >>= 1)
        ++bits;
    return bits;
}

// -1, 0 or 1 as a is below, equal to or above b (neither NaN).
int compare(const Exact &a, const Exact &b)
{
    if (a.sign != b.sign)
        return a.sign < b.sign ? -1 : 1;
    if (a.sign == 0)
        return 0;
    int magnitudes;
    if (a.infinite || b.infinite) {
        magnitudes = a.infinite == b.infinite ? 0 : a.infinite ? 1 : -1;
    } else {
        const int top_a = bit_length(a.magnitude) + a.exponent;
        const int top_b = bit_length(b.magnitude) + b.exponent;
        if (top_a != top_b) {
            magnitudes = top_a < top_b ? -1 : 1;
        } else {
            // Equal tops: shift the one with more bits down to the other's
            // bits, and then its remainder decides a tie.
            const bool a_finer = a.exponent < b.exponent;
            const Exact &fine = a_finer ? a : b, &coarse = a_finer ? b : a;
            const int shift = coarse.exponent - fine.exponent;
            const Magnitude shifted = fine.magnitude >> shift;
            const bool rest = (shifted << shift) != fine.magnitude;
            const int fine_vs_coarse = shifted != coarse.magnitude
                                           ? (shifted < coarse.magnitude ? -1 : 1)
                                           : (rest ? 1 : 0);
            magnitudes = a_finer ? fine_vs_coarse : -fine_vs_coarse;
        }
    }
    return a.sign > 0 ? magnitudes : -magnitudes;
}

// The exact answers: the keys not greater than y (less than it), n for a
// NaN y.
template <class T, class Y>
std::int64_t reference(const std::vector<T> &x, Y y, bool strict)
{
    const Exact v = exact(y);
    if (v.nan)
        return std::int64_t(x.size());
    std::int64_t count = 0;
    for (const T k : x) {
        const int c = compare(exact(k), v);
        count += strict ? c < 0 : c <= 0;
    }
    return count;
}

template <class Y>
std::string text(Y y)
{
    if constexpr (is_int<Y>) {
        const Exact e = exact(y);
        std::string digits;
        for (Magnitude m = e.magnitude; m != 0; m /= 10)
            digits.insert(digits.begin(), char('0' + int(m % 10)));
        return (e.sign < 0 ? "-" : "") + (digits.empty() ? std::string("0") : digits);
    } else {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.21Lg", static_cast<long double>(y));
        return buffer;
    }
}

// Keys worth meeting: the ends, the neighbours of 2^24, 2^53 and 2^63, 0
// and 1; for floating keys the infinities, signed zeros and subnormals too.
template <class T>
std::vector<T> keys()
{
    using L = std::numeric_limits<T>;
    std::vector<long double> wanted = {-1, 0, 1, 3, 16777215, 16777216, 16777217,
                                       9007199254740992.0L, 9007199254740996.0L};
    std::vector<T> x;
    if constexpr (std::is_floating_point<T>::value) {
        x = {-L::infinity(), L::lowest(), -(L::min)(), -L::denorm_min(), T(-0.0), T(0.0),
             L::denorm_min(), (L::min)(), T(0.1), (L::max)(), L::infinity()};
        wanted.push_back(9223372036854775808.0L);
    } else {
        x = {(L::min)(), T((L::min)() + 1), T((L::max)() - 1), (L::max)()};
    }
    for (const long double w : wanted)
        if (w >= static_cast<long double>((L::lowest)()) && w <= static_cast<long double>((L::max)()))
            x.push_back(static_cast<T>(w));
    std::sort(x.begin(), x.end());
    x.erase(std::unique(x.begin(), x.end(), [](T a, T b) { return !(a < b) && !(b < a) && std::signbit(double(a)) == std::signbit(double(b)); }), x.end());
    return x;
}

// Values of type Y that round when compared with keys of type T: each
// key's neighbours in Y, 2^24 +- 1, 2^53 +- 1..4, 2^63 and 2^64 with
// theirs, Y's ends, and for floating Y +-0, infinities, NaN, subnormals,
// 0.1 and +-3.5.
template <class Y, class T>
std::vector<Y> values_for(const std::vector<T> &x)
{
    std::vector<Y> ys;
    if constexpr (is_int<Y>) {
        std::vector<Wide> wanted = {0, 1, -1, 2, -2, 3, -3};
        for (const int p : {24, 31, 32, 53, 63, 64, 100, 126})
            if (p < int(sizeof(Wide) * 8) - 1)
                for (int off = -4; off <= 4; ++off) {
                    wanted.push_back((Wide(1) << p) + off);
                    wanted.push_back(-(Wide(1) << p) + off);
                }
        for (const T k : x) {
            Wide w;
            if constexpr (std::is_floating_point<T>::value) {
                if (!std::isfinite(k) || std::fabs(k) >= 9.0e18)
                    continue;
                w = Wide(std::floor(k));
            } else {
                w = Wide(k);
            }
            for (int off = -1; off <= 2; ++off)
                wanted.push_back(w + off);
        }
        const Exact lowest = exact(std::numeric_limits<Y>::lowest());
        const Exact highest = exact((std::numeric_limits<Y>::max)());
        for (const Wide w : wanted)
            if (compare(exact(w), lowest) >= 0 && compare(exact(w), highest) <= 0)
                ys.push_back(Y(w));
        using L = std::numeric_limits<Y>;
        for (const Y end : {(L::min)(), Y((L::min)() + 1), Y((L::max)() - 1), (L::max)()})
            ys.push_back(end);
    } else {
        using L = std::numeric_limits<Y>;
        ys = {Y(0.0), Y(-0.0), L::denorm_min(), -L::denorm_min(), (L::min)(), -(L::min)(),
              (L::max)(), L::lowest(), L::infinity(), -L::infinity(), L::quiet_NaN(), Y(0.1),
              Y(0.5), Y(3.5), Y(-3.5), Y(16777215), Y(16777217), Y(9007199254740991.0L),
              Y(9007199254740993.0L), Y(9007199254740995.0L), Y(9007199254740997.0L),
              Y(9223372036854775808.0L), Y(18446744073709551616.0L)};
        for (const T k : x) {
            const Y v = static_cast<Y>(k);
            ys.push_back(v);
            ys.push_back(std::nextafter(v, L::infinity()));
            ys.push_back(std::nextafter(v, -L::infinity()));
        }
    }
    return ys;
}

template <class T, class Y>
void check_pair()
{
    const std::vector<T> x = keys<T>();
    const std::int64_t n = std::int64_t(x.size());
    for (const Y y : values_for<Y>(x)) {
        const std::int64_t le = reference(x, y, false), lt = reference(x, y, true);
        const std::string where = std::string("keys ") + typeid(T).name() + ", value " +
                                  typeid(Y).name() + " " + text(y);
        ASSERT_EQ(quorvel::max_le(x.data(), n, y), le) << "max_le, " << where;
        ASSERT_EQ(quorvel::max_lt(x.data(), n, y), lt) << "max_lt, " << where;
        ASSERT_EQ(quorvel::last_not_greater(x.data(), n - 1, y), le - 1)
            << "last_not_greater, " << where;
        // one key at a time: the test of x[0], and the answer 0 or 1
        for (const T k : x) {
            const std::vector<T> one = {k};
            ASSERT_EQ(quorvel::max_le(one.data(), 1, y), reference(one, y, false))
                << "max_le of " << text(k) << ", " << where;
            ASSERT_EQ(quorvel::max_lt(one.data(), 1, y), reference(one, y, true))
                << "max_lt of " << text(k) << ", " << where;
        }
    }
}

template <class T, class... Y>
void check_values()
{
    (check_pair<T, Y>(), ...);
}

template <class T>
class KeyType : public ::testing::Test {};
using KeyTypes =
    ::testing::Types<double, float, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t>;
TYPED_TEST_SUITE(KeyType, KeyTypes);

TYPED_TEST(KeyType, EveryValueTypeIsComparedByItsValue)
{
    using T = TypeParam;
    check_values<T, bool, char, signed char, unsigned char, short, unsigned short, int, unsigned,
                 long, unsigned long, long long, unsigned long long, char16_t, char32_t,
                 wchar_t, float, double>();
#if defined(__SIZEOF_INT128__)
    check_values<T, __int128, unsigned __int128>();
#endif
    // IBM's double-double long double (ppc64le) has no fixed number of
    // digits, which the reference needs.
    if constexpr (std::numeric_limits<long double>::digits != 106)
        check_values<T, long double>();
}

// The cases that rounding got wrong.
TEST(ValueTypes, TheValuesThatRoundedAreComparedExactly)
{
    const float tenth[] = {0.1f};
    EXPECT_EQ(quorvel::max_le(tenth, 1, 0.1), 0); // 0.1f is above 0.1
    EXPECT_EQ(quorvel::max_lt(tenth, 1, 0.1), 0);
    const double big[] = {9007199254740996.0}; // 2^53 + 4
    EXPECT_EQ(quorvel::max_le(big, 1, std::int64_t{9007199254740995}), 0);
    const float floats[] = {-16777216.0f, 0.0f};
    EXPECT_EQ(quorvel::max_le(floats, 2, std::int32_t{-16777217}), 0);
#if defined(__SIZEOF_INT128__)
    const std::int64_t t[] = {0, 5, 9};
    EXPECT_EQ(quorvel::max_le(t, 3, static_cast<__int128>(1) << 64), 3);
    EXPECT_EQ(quorvel::max_lt(t, 3, -(static_cast<__int128>(1) << 64)), 0);
#endif
    const std::uint32_t u[] = {0, 9};
    EXPECT_EQ(quorvel::last_not_greater(u, 1, -1), -1);
    const std::int32_t i[] = {-4, -3, 3, 4};
    EXPECT_EQ(quorvel::last_not_greater(i, 3, std::int64_t{1} << 40), 3);
    EXPECT_EQ(quorvel::max_le(i, 4, 3.5), 3);
    EXPECT_EQ(quorvel::max_lt(i, 4, 3.5), 3);
    EXPECT_EQ(quorvel::max_le(i, 4, -3.5), 1);
    EXPECT_EQ(quorvel::max_lt(i, 4, -3.5), 1);
    EXPECT_EQ(quorvel::max_le(i, 4, std::nan("")), 4);
    EXPECT_EQ(quorvel::max_lt(i, 4, -std::numeric_limits<double>::infinity()), 0);
}

} // namespace
