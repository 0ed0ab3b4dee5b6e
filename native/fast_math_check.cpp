// Built with -ffast-math or -ffinite-math-only (tools/fast-math-check.sh):
// on finite, ascending x with ties and finite values, of doubles and of
// floats, max_le and max_le_each (into int and into double answers) must
// give std::upper_bound's count, and max_lt and max_lt_each
// std::lower_bound's, exactly as an IEEE build does. Those flags let the compiler assume that no
// NaN or infinity exists, so this is what catches a search that steers by
// one. Then x and values with subnormal numbers among them: a program linked
// with -ffast-math compares those as zero, so the answers there must be
// upper_bound's on the same data with every subnormal made zero, and an IEEE
// one's elsewhere. Prints "N cases, K differ" for each (a case: one value in
// one vector and one order, checked through all three calls) and exits
// non-zero on any difference.
#include <quorvel/last_not_greater.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using Random = std::mt19937_64;

// Draws in 0..bound-1 from the engine's raw output, so that every standard
// library and every CPU draws the same cases.
std::size_t draw(Random &random, std::size_t bound)
{
    return static_cast<std::size_t>(random() % bound);
}

template <class T>
void shuffle(std::vector<T> &v, Random &random)
{
    for (std::size_t k = v.size(); k > 1; --k)
        std::swap(v[k - 1], v[draw(random, k)]);
}

// Ascending steps of 0, 1 or 2 from -n / 2, so that x has ties, gaps,
// negatives and zero; with extremes, the ends are the lowest and the largest
// finite doubles, where a search that stands in a finite bound for a missing
// one would tie.
template <class T>
std::vector<T> ascending(std::size_t n, bool extremes, Random &random)
{
    std::vector<T> x(n);
    T at = -static_cast<T>(n / 2);
    for (std::size_t i = 0; i < n; ++i) {
        at += static_cast<T>(draw(random, 3));
        x[i] = at;
    }
    if (extremes && n > 0) {
        x[0] = std::numeric_limits<T>::lowest();
        x[n - 1] = std::numeric_limits<T>::max();
    }
    return x;
}

// Values on, between, below and above the elements, in halves, with the
// extreme finite doubles among them now and then.
template <class T>
std::vector<T> values(const std::vector<T> &x, std::size_t m, Random &random)
{
    const T low = x.size() > 1 ? x[1] - 3 : -3;
    const T high = x.size() > 1 ? x[x.size() - 2] + 3 : 3;
    const std::size_t halves = static_cast<std::size_t>((high - low) * 2) + 1;
    std::vector<T> ys(m);
    for (T &y : ys) {
        const std::size_t pick = draw(random, halves + 2);
        y = pick == halves       ? std::numeric_limits<T>::max()
            : pick == halves + 1 ? std::numeric_limits<T>::lowest()
                                 : low + T(0.5) * static_cast<T>(pick);
    }
    return ys;
}

enum class Order { random, sorted, nearly_sorted, blocks_of_64 };
const Order orders[] = {Order::random, Order::sorted, Order::nearly_sorted,
                        Order::blocks_of_64};
const char *const order_names[] = {"random", "sorted", "nearly sorted", "blocks of 64"};

template <class T>
void arrange(std::vector<T> &ys, Order order, Random &random)
{
    switch (order) {
    case Order::random:
        break;
    case Order::sorted:
        std::sort(ys.begin(), ys.end());
        break;
    case Order::nearly_sorted: {
        // Sorted, then a tenth of the positions shuffled among themselves.
        std::sort(ys.begin(), ys.end());
        std::vector<std::size_t> chosen;
        for (std::size_t k = 0; k < ys.size(); ++k)
            if (draw(random, 10) == 0)
                chosen.push_back(k);
        for (std::size_t k = chosen.size(); k > 1; --k)
            std::swap(ys[chosen[k - 1]], ys[chosen[draw(random, k)]]);
        break;
    }
    case Order::blocks_of_64:
        for (std::size_t b = 0; b < ys.size(); b += 64)
            std::sort(ys.begin() + static_cast<std::ptrdiff_t>(b),
                      ys.begin() + static_cast<std::ptrdiff_t>(std::min(b + 64, ys.size())));
        break;
    }
}

struct Tally {
    long long cases = 0;
    long long differ = 0;
};

// Checks every value of ys against std::upper_bound over expected_x, for
// expected_ys[k] (x and ys themselves unless given), and max_lt against
// std::lower_bound; reports the first few differences.
template <class T>
void check(const std::vector<T> &x, const std::vector<T> &ys, Order order, Tally &tally,
           const std::vector<T> *expected_x = nullptr,
           const std::vector<T> *expected_ys = nullptr)
{
    const std::size_t n = x.size();
    const std::size_t m = ys.size();
    const T *const px = x.empty() ? nullptr : x.data();
    const std::vector<T> &ex = expected_x ? *expected_x : x;
    const std::vector<T> &ey = expected_ys ? *expected_ys : ys;
    std::vector<int> into_int(m, -1), less_int(m, -1);
    std::vector<double> into_double(m, -1);
    quorvel::max_le_each(px, static_cast<int>(n), ys.data(), m, into_int.data());
    quorvel::max_le_each(px, static_cast<std::ptrdiff_t>(n), ys.data(), m,
                         into_double.data());
    quorvel::max_lt_each(px, static_cast<int>(n), ys.data(), m, less_int.data());
    for (std::size_t k = 0; k < m; ++k) {
        const long long want = std::upper_bound(ex.begin(), ex.end(), ey[k]) - ex.begin();
        const long long want_less = std::lower_bound(ex.begin(), ex.end(), ey[k]) - ex.begin();
        const long long one = quorvel::max_le(px, static_cast<long long>(n), ys[k]);
        const long long one_less = quorvel::max_lt(px, static_cast<long long>(n), ys[k]);
        ++tally.cases;
        if (one == want && into_int[k] == want && into_double[k] == static_cast<double>(want) &&
            one_less == want_less && less_int[k] == want_less)
            continue;
        if (++tally.differ <= 5)
            std::printf("n = %zu, %zu-byte keys, %s values, value %zu of %zu (%g): upper_bound "
                        "%lld, max_le %lld, max_le_each %d (int), %.0f (double); lower_bound "
                        "%lld, max_lt %lld, max_lt_each %d\n",
                        n, sizeof(T), order_names[static_cast<int>(order)], k, m,
                        static_cast<double>(ys[k]), want, one, into_int[k], into_double[k],
                        want_less, one_less, less_int[k]);
    }
}

std::vector<std::size_t> lengths()
{
    std::vector<std::size_t> n;
    for (std::size_t k = 0; k <= 300; ++k)
        n.push_back(k);
    for (std::size_t p = 512; p <= (std::size_t{1} << 16); p *= 2)
        for (std::size_t k = p - 1; k <= p + 1; ++k)
            n.push_back(k);
    return n;
}

// Finite data at every length, as doubles and as floats.
template <class T>
void check_finite(Tally &tally)
{
    Random random(20240613);
    for (const std::size_t n : lengths())
        for (const bool extremes : {false, true}) {
            const std::vector<T> x = ascending<T>(n, extremes, random);
            // Twice as many values as elements and a few hundred more, so
            // that sorted values fall both close together and far apart.
            std::vector<T> ys = values(x, 2 * n + 300, random);
            for (const Order order : orders) {
                shuffle(ys, random);
                arrange(ys, order, random);
                check(x, ys, order, tally);
            }
        }
}

// k times the smallest subnormal number (|k| < 2^52), made from its bits:
// arithmetic on subnormals would itself be flushed to zero under -ffast-math.
double subnormal(std::int64_t k)
{
    const std::uint64_t magnitude = static_cast<std::uint64_t>(k < 0 ? -k : k);
    const std::uint64_t bits = k < 0 ? magnitude | (std::uint64_t{1} << 63) : magnitude;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// v, or zero where v is subnormal, told by its bits: under those modes no
// comparison tells a subnormal from zero.
double zero_if_subnormal(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7ff0000000000000u) == 0 ? 0.0 : v;
}

// Whether this program compares subnormal numbers as zero: the start-up
// code that -ffast-math links in (crtfastmath.o) sets the processor's
// flush-to-zero and denormals-are-zero modes; -ffinite-math-only does not.
bool subnormals_compare_as_zero()
{
    volatile double smallest = subnormal(1);
    return !(smallest > 0.0);
}

// x of subnormal numbers and zeros, ascending with ties, between the
// smallest normal numbers of either sign, at lengths 9, 300 and 8195 (past
// the length from which the search prefetches); values among them, normal
// ones, zeros, 1 and -1 included. First the case that the header's comment
// gives: {0, 4.9e-324} and 0.
void check_subnormals(bool as_zero, Tally &tally)
{
    Random random(20260105);
    const double normal = std::numeric_limits<double>::min();
    std::vector<std::vector<double>> xs = {{0.0, subnormal(1)}};
    for (const std::size_t n : {std::size_t{9}, std::size_t{300}, std::size_t{8195}}) {
        std::vector<double> x(n);
        std::int64_t k = -static_cast<std::int64_t>(n / 2);
        for (std::size_t i = 0; i < n; ++i, k += static_cast<std::int64_t>(draw(random, 3)))
            x[i] = k == 0 ? 0.0 : subnormal(k);
        x.front() = -normal;
        x.back() = normal;
        xs.push_back(x);
    }
    for (const std::vector<double> &x : xs) {
        std::vector<double> ys = {0.0, -0.0, normal, -normal, 1.0, -1.0};
        // k times the smallest subnormal, k in -span..span: on, between and
        // beyond the elements
        const std::size_t span = x.size() + 4;
        while (ys.size() < 2 * x.size() + 300) {
            const std::size_t pick = draw(random, 2 * span + 1);
            const auto k = static_cast<std::int64_t>(pick) - static_cast<std::int64_t>(span);
            ys.push_back(k == 0 ? 0.0 : subnormal(k));
        }
        std::vector<double> as_seen_x = x, as_seen_ys;
        if (as_zero)
            std::transform(x.begin(), x.end(), as_seen_x.begin(), zero_if_subnormal);
        for (const Order order : orders) {
            shuffle(ys, random);
            arrange(ys, order, random);
            as_seen_ys = ys;
            if (as_zero)
                std::transform(ys.begin(), ys.end(), as_seen_ys.begin(), zero_if_subnormal);
            check(x, ys, order, tally, &as_seen_x, &as_seen_ys);
        }
    }
}

} // namespace

int main()
{
    Tally tally;
    check_finite<double>(tally);
    check_finite<float>(tally);
    const bool as_zero = subnormals_compare_as_zero();
    Tally subnormals;
    check_subnormals(as_zero, subnormals);
    std::printf("%lld cases, %lld differ; with subnormals (compared %s here): %lld cases, "
                "%lld differ\n",
                tally.cases, tally.differ, as_zero ? "as zero" : "exactly", subnormals.cases,
                subnormals.differ);
    return tally.differ == 0 && subnormals.differ == 0 ? 0 : 1;
}
