// The search against its promises: the count of elements not above y for
// ascending input, at most floor(log2(n - 1)) + 2 reads, position 0 read
// once, and no read outside the vector whatever the input, for lengths of
// int and of 64 bits; and max_le_each against one search for each value.
#include <quorvel/last_not_greater.h>
#include "read_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <random>
#include <string>
#include <vector>

namespace {

const double inf = std::numeric_limits<double>::infinity();

// Searches p[0..n-1] for y, with a last index of type Index, and checks
// reads and bounds; returns the count the search answers (0 for none, else
// index + 1).
template <class Index = int, class Value>
::testing::AssertionResult search(Value value, int64_t n, double y, int64_t *answer)
{
    Reads reads;
    const ReadCounter<Value> p{value, n, &reads};
    *answer = quorvel::last_not_greater(p, static_cast<Index>(n - 1), y) + 1;
    if (reads.outside != 0 || reads.of_first != 1 || reads.total > read_bound(n) ||
        *answer < 0 || *answer > n)
        return ::testing::AssertionFailure()
               << "n = " << n << ", y = " << y << ": " << reads.total << " reads (bound "
               << read_bound(n) << "), " << reads.of_first << " of position 0, "
               << reads.outside << " outside, answer " << *answer;
    return ::testing::AssertionSuccess();
}

// Expects the search to give want; stops the caller's loop at the first miss.
template <class Index = int, class Value>
bool answers(Value value, int64_t n, double y, int64_t want)
{
    int64_t got = 0;
    const ::testing::AssertionResult ok = search<Index>(value, n, y, &got);
    EXPECT_TRUE(ok);
    EXPECT_EQ(got, want) << "n = " << n << ", y = " << y;
    return ok && got == want;
}

TEST(ReadBound, MatchesTheFormula)
{
    const int64_t n[] = {1, 2, 3, 4, 5, 8, 9, 1025, 2147483647};
    const int64_t bound[] = {1, 2, 3, 3, 4, 4, 5, 12, 32};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(read_bound(n[k]), bound[k]) << "n = " << n[k];
}

TEST(TopBit, IsTheLargestPowerOfTwoNotAboveD)
{
    using quorvel::detail::top_bit;
    EXPECT_EQ(top_bit(0), 0);
    EXPECT_EQ(top_bit(1), 1);
    EXPECT_EQ(top_bit(2147483647), 1073741824);
    EXPECT_EQ(top_bit(int64_t{0}), 0);
    EXPECT_EQ(top_bit(int64_t{1} << 32), int64_t{1} << 32);
    EXPECT_EQ(top_bit((int64_t{1} << 33) - 1), int64_t{1} << 32);
    EXPECT_EQ(top_bit(std::numeric_limits<int64_t>::max()), int64_t{1} << 62);
    for (int d = 2; d < 70000; ++d) {
        const int b = top_bit(d);
        ASSERT_TRUE(b <= d && d < 2 * static_cast<int64_t>(b)) << "d = " << d;
        ASSERT_EQ(b & (b - 1), 0) << "d = " << d;
        ASSERT_EQ(top_bit(int64_t{d} << 31), int64_t{b} << 31) << "d = " << d;
    }
}

// Stored elements floor(k / run): runs of equal values, or distinct ones
// for run = 1. Every length 0..4097, every value on, between, below and
// above the elements.
TEST(StoredElements, EveryLengthAndEveryValuePosition)
{
    for (const int run : {1, 3}) {
        std::vector<double> stored;
        for (int64_t n = 1; n <= 4097; ++n) {
            stored.push_back(static_cast<double>((n - 1) / run));
            const double *data = stored.data();
            auto at = [data](int64_t j) { return data[j]; };
            const double last = stored.back();
            for (double y = -1; y <= last + 1; y += 0.5) {
                const int64_t want = y < 0 ? 0 : std::min<int64_t>(n, run * (std::floor(y) + 1));
                if (!answers(at, n, y, want))
                    return;
            }
            if (!answers(at, n, -inf, 0) || !answers(at, n, inf, n))
                return;
        }
    }
}

// Values on, between, below and above the elements k of p[k] = k: at both
// ends, next to every power of two and at random.
std::vector<double> values_for_identity(int64_t n, std::mt19937_64 &rng)
{
    std::vector<double> ys = {-inf, -1, -0.5, 0, 0.5, 1, inf,
                              double(n) - 2, double(n) - 1.5, double(n) - 1,
                              double(n) - 0.5, double(n)};
    for (int64_t m = 1; m < n; m <<= 1)
        for (const double off : {-1.5, -1.0, -0.5, 0.0, 0.5, 1.0})
            ys.push_back(double(m) + off);
    std::uniform_int_distribution<int64_t> position(0, n - 1);
    for (int s = 0; s < 200; ++s) {
        const double y = double(position(rng));
        ys.push_back(y);
        ys.push_back(y + 0.5);
    }
    return ys;
}

// The count of elements k of p[k] = k (n of them) not above y.
int64_t count_of_identity(int64_t n, double y)
{
    return y < 0 ? 0 : y >= double(n - 1) ? n : int64_t(std::floor(y)) + 1;
}

// The longest vectors of int lengths, with elements computed, not stored.
TEST(ComputedElements, LengthsAroundPowersOfTwoUpToTheLargest)
{
    auto at = [](int64_t j) { return static_cast<double>(j); };
    std::mt19937_64 rng(20261222);
    for (int k = 1; k <= 31; ++k) {
        for (const int64_t n : {(int64_t{1} << k) - 1, int64_t{1} << k, (int64_t{1} << k) + 1}) {
            if (n > 2147483647)
                continue;
            for (const double y : values_for_identity(n, rng))
                if (!answers(at, n, y, count_of_identity(n, y)))
                    return;
        }
    }
}

// Lengths past what an int holds search with a 64-bit last index, which
// takes a sixth shift step for its top bit and one more bit per read.
TEST(ComputedElements, LengthsPastTwoToThe31And32)
{
    auto at = [](int64_t j) { return static_cast<double>(j); };
    std::mt19937_64 rng(31);
    const int64_t two31 = int64_t{1} << 31, two32 = int64_t{1} << 32;
    for (const int64_t n : {two31 - 1, two31, two31 + 1, two32 - 1, two32, two32 + 1, two32 + 3,
                            (int64_t{1} << 33) + 5, (int64_t{1} << 40) + 3}) {
        for (const double y : values_for_identity(n, rng))
            if (!answers<int64_t>(at, n, y, count_of_identity(n, y)))
                return;
    }
}

// max_le answers in the type of its length, and searches with an int
// index only where the type holds no more than an int does.
TEST(Lengths, EveryIntegerTypeGivesTheSameAnswerInItsOwnType)
{
    using quorvel::max_le;
    using quorvel::detail::index_for;
    static_assert(std::is_same<index_for<int>, int>::value, "int lengths search with int");
    static_assert(std::is_same<index_for<short>, int>::value, "");
    static_assert(std::is_same<index_for<unsigned>, int64_t>::value, "");
    static_assert(std::is_same<index_for<long long>, int64_t>::value, "");
    static_assert(std::is_same<index_for<std::size_t>, int64_t>::value, "");
    const double p[] = {1, 2, 2, 3, 5};
    static_assert(std::is_same<decltype(max_le(p, 5LL, 2.0)), long long>::value, "");
    static_assert(std::is_same<decltype(max_le(p, std::size_t{5}, 2.0)), std::size_t>::value, "");
    for (const double y : {0.5, 1.0, 2.0, 2.5, 4.0, 9.0, std::nan("")}) {
        const int want = max_le(p, 5, y);
        EXPECT_EQ(max_le(p, 5L, y), want);
        EXPECT_EQ(max_le(p, 5LL, y), want);
        EXPECT_EQ(max_le(p, std::size_t{5}, y), std::size_t(want));
        EXPECT_EQ(max_le(p, std::ptrdiff_t{5}, y), want);
        EXPECT_EQ(max_le(p, 5u, y), unsigned(want));
        EXPECT_EQ(max_le(p, static_cast<short>(5), y), want);
    }
    EXPECT_EQ(max_le(static_cast<const double *>(nullptr), std::size_t{0}, 1.0), 0u);
}

// NaN, either side of the comparison, and unsorted input: the answer may
// be anything in 0..n, but the reads (and prefetch hints) stay inside and
// within the bound. Every length up to 600, then lengths on both sides of
// the one from which the search prefetches, and well past it.
TEST(AnyElements, ReadsStayInsideTheVector)
{
    std::vector<int64_t> lengths;
    for (int64_t n = 1; n <= 600; ++n)
        lengths.push_back(n);
    const int64_t from = quorvel::detail::prefetch_from;
    for (const int64_t n : {from - 1, from, from + 1, from + 2, from + 3, 2 * from - 1, 2 * from,
                            2 * from + 1, 3 * from + 5, 8 * from + 1, int64_t{100003}})
        lengths.push_back(n);

    std::mt19937_64 rng(7);
    const double specials[] = {std::nan(""), inf, -inf, -0.0, 0.0, 1.0, 2.0, 4.9e-324};
    std::uniform_int_distribution<int> pick(0, 7);
    std::vector<double> stored;
    for (const int64_t n : lengths) {
        stored.resize(n);
        for (int rounds = 0; rounds < 8; ++rounds) {
            for (double &v : stored)
                v = specials[pick(rng)];
            const double *data = stored.data();
            auto at = [data](int64_t j) { return data[j]; };
            for (const double y : specials) {
                int64_t got = 0;
                ASSERT_TRUE(search(at, n, y, &got));
            }
        }
    }
}

TEST(NaN, FollowsTheTwoPhaseRules)
{
    const double nan = std::nan("");
    struct Case {
        std::vector<double> p;
        double y;
        int64_t want;
    };
    const Case cases[] = {
        {{1, 2, 3}, nan, 3},    {{1, 2, 3, 4}, nan, 4}, {{1}, nan, 1},
        {{1, nan, 3}, 2, 1},    {{1, 2, nan, 4}, 3, 3}, {{nan, 1, 2}, 0.5, 1},
        {{nan, 1, 2}, 1.5, 2},
    };
    for (const Case &c : cases) {
        const double *data = c.p.data();
        answers([data](int64_t j) { return data[j]; }, int64_t(c.p.size()), c.y, c.want);
    }
}

// The package reads through a plain pointer; a mutable one must serve too.
TEST(PlainPointer, AnswersLikeTheCountingSource)
{
    double p[] = {-inf, 1, 2, 2, 2, 3, inf};
    const double *const_p = p;
    const double ys[] = {-inf, 0, 1, 1.5, 2, 2.5, 3, 4, inf};
    const int want[] = {0, 0, 1, 1, 4, 4, 5, 5, 6}; // 0-based indices
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(quorvel::last_not_greater(const_p, 6, ys[k]), want[k]) << "y = " << ys[k];
        EXPECT_EQ(quorvel::last_not_greater(p, 6, ys[k]), want[k]) << "y = " << ys[k];
    }
}

// max_le_each, over a counting source, against one search for each value:
// the same answers, no read outside the vector, and for each value at most
// twice max_le's bound of reads (a group that meets a NaN element is
// searched again). For one value, its own positions, at most read_bound(n).
template <class Index = int, class Value>
::testing::AssertionResult each_matches(Value value, int64_t n, const std::vector<double> &ys)
{
    const size_t m = ys.size();
    std::vector<int64_t> one_by_one_at(n), each_at(n);
    std::vector<int64_t> want(m, 0), got(m, -1);
    for (size_t k = 0; k < m && n > 0; ++k) {
        Reads reads;
        reads.at = &one_by_one_at;
        const ReadCounter<Value> p{value, n, &reads};
        want[k] = quorvel::last_not_greater(p, static_cast<Index>(n - 1), ys[k]) + 1;
        if (reads.total > read_bound(n))
            return ::testing::AssertionFailure() << "one search over its bound";
    }
    Reads reads;
    reads.at = &each_at;
    const ReadCounter<Value> p{value, n, &reads};
    quorvel::detail::each_not_greater(p, static_cast<Index>(n), ys.data(), m, got.data());

    auto failure = [&](const char *what) {
        return ::testing::AssertionFailure() << what << ": n = " << n << ", m = " << m;
    };
    for (size_t k = 0; k < m; ++k)
        if (got[k] != want[k])
            return failure("answer") << ", value " << k << " = " << ys[k] << ": " << got[k]
                                     << " for " << want[k];
    if (reads.outside != 0)
        return failure("read outside the vector");
    if (m == 0 || n == 0)
        return reads.total == 0 ? ::testing::AssertionSuccess() : failure("read with nothing to do");
    if (reads.total > 2 * int64_t(m) * read_bound(n))
        return failure("reads over twice the bound a value") << ": " << reads.total;
    int64_t distinct = 0;
    for (int64_t j = 0; j < n; ++j) {
        if (m == 1 && each_at[j] != 0 && one_by_one_at[j] == 0)
            return failure("read of a position that the value's search does not read") << ": " << j;
        distinct += each_at[j] != 0;
    }
    if (m == 1 && distinct > read_bound(n))
        return failure("distinct reads over the bound") << ": " << distinct;
    return ::testing::AssertionSuccess();
}

// Columns of m values for a vector whose last element is top: half steps
// from below the first to above the last, with NaN and the infinities, in
// the orders values come in: random; sorted (with a NaN at the end); nearly
// sorted (a tenth of the positions shuffled among themselves); sorted in
// blocks of 64; and all one value.
std::vector<std::vector<double>> columns(size_t m, double top, std::mt19937_64 &rng)
{
    std::uniform_int_distribution<int64_t> step(-2, static_cast<int64_t>(2 * top) + 2);
    std::uniform_int_distribution<int> special(0, 19);
    std::vector<double> random(m);
    for (double &y : random) {
        const int s = special(rng);
        y = s == 0 ? std::nan("") : s == 1 ? inf : s == 2 ? -inf : double(step(rng)) / 2;
    }
    std::vector<double> sorted;
    for (const double y : random)
        if (!std::isnan(y))
            sorted.push_back(y);
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> nearly = sorted;
    if (!sorted.empty())
        sorted.back() = std::nan("");
    std::vector<size_t> moved;
    for (size_t k = 0; k < nearly.size(); ++k)
        if (rng() % 10 == 0)
            moved.push_back(k);
    for (size_t t = moved.size(); t > 1; --t)
        std::swap(nearly[moved[t - 1]], nearly[moved[rng() % t]]);
    std::vector<double> blocks = random;
    for (size_t k = 0; k < m; k += 64)
        std::sort(blocks.begin() + k, blocks.begin() + std::min(m, k + 64),
                  [](double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); });
    const std::vector<double> same(m, m == 0 ? 0.0 : random[0]);
    return {random, sorted, nearly, blocks, same};
}

// Every length 0..4097 (on ties, floor(k / 3)), with a group's size and the
// wide group's, one fewer and one more, and other counts of values.
TEST(ManyValues, EveryLengthAgreesWithOneSearchEach)
{
    const size_t counts[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 100, 255, 256, 257, 513};
    std::mt19937_64 rng(12);
    std::vector<double> stored;
    for (int64_t n = 0; n <= 4097; ++n) {
        if (n > 0)
            stored.push_back(static_cast<double>((n - 1) / 3));
        const double *data = stored.data();
        auto at = [data](int64_t j) { return data[j]; };
        const size_t m = n % 257 == 0 ? 3000 : counts[n % 14];
        for (const std::vector<double> &ys : columns(m, n > 0 ? stored.back() : 0, rng))
            ASSERT_TRUE(each_matches(at, n, ys));
    }
}

// A NaN first element on short vectors, n = 1 above all, where a group of
// searches makes no probe that would meet it: values in descending order
// (which the groups take), sorted and random.
TEST(ManyValues, NaNFirstElementOnShortVectors)
{
    std::mt19937_64 rng(21);
    for (int64_t n = 1; n <= 40; ++n) {
        std::vector<double> stored(n);
        for (int64_t k = 0; k < n; ++k)
            stored[k] = k == 0 ? std::nan("") : double(k);
        const double *data = stored.data();
        auto at = [data](int64_t j) { return data[j]; };
        std::vector<double> down(600);
        for (size_t k = 0; k < down.size(); ++k)
            down[k] = double(n) + 1 - double(k) * (double(n) + 2) / 600;
        ASSERT_TRUE(each_matches(at, n, down)) << "n = " << n;
        for (const std::vector<double> &ys : columns(600, double(n), rng))
            ASSERT_TRUE(each_matches(at, n, ys)) << "n = " << n;
    }
}

// A NaN in the last element alone, where the values are at least as many
// as the elements (so that max_le_each scans x for NaN first) and out of
// order (so that they go to the groups): the scan must reach the last
// element, or the groups take x for NaN-free and climb past the NaN.
TEST(ManyValues, NaNInTheLastElementOnly)
{
    for (const int64_t n : {int64_t{2}, int64_t{3}, int64_t{16}, int64_t{17}, int64_t{100}}) {
        std::vector<double> x(n);
        for (int64_t k = 0; k < n; ++k)
            x[k] = k + 1 == n ? std::nan("") : double(k + 1);
        std::vector<double> ys(std::max<int64_t>(16, 2 * n));
        for (size_t k = 0; k < ys.size(); ++k)
            ys[k] = k % 2 == 0 ? 0.5 : double(n) + 2; // alternating: out of order
        std::vector<int> le(ys.size()), lt(ys.size());
        quorvel::max_le_each(x.data(), n, ys.data(), ys.size(), le.data());
        quorvel::max_lt_each(x.data(), n, ys.data(), ys.size(), lt.data());
        for (size_t k = 0; k < ys.size(); ++k) {
            ASSERT_EQ(le[k], quorvel::max_le(x.data(), int(n), ys[k])) << "n = " << n << ", y = " << ys[k];
            ASSERT_EQ(lt[k], quorvel::max_lt(x.data(), int(n), ys[k])) << "n = " << n << ", y = " << ys[k];
        }
    }
}

// Long vectors past every length at which max_le_each or the search
// changes how it works, of any contents: ascending, with ties, with NaN
// elements, out of order.
TEST(ManyValues, AnyContentsOnLongVectors)
{
    using namespace quorvel::detail;
    std::vector<int64_t> lengths = {int64_t{100003}};
    for (const int64_t from : {int64_t{prefetch_from}, int64_t{wide_group_from}})
        for (const int64_t off : {-1, 0, 1, 2, 3})
            lengths.push_back(from + off);
    std::mt19937_64 rng(13);
    std::uniform_int_distribution<int> pick(0, 7);
    const double specials[] = {std::nan(""), inf, -inf, -0.0, 0.0, 1.0, 2.0, 4.9e-324};
    std::vector<double> stored;
    for (const int64_t n : lengths) {
        stored.resize(n);
        const double *data = stored.data();
        auto at = [data](int64_t j) { return data[j]; };
        for (int kind = 0; kind < 4; ++kind) {
            for (int64_t k = 0; k < n; ++k)
                stored[k] = kind == 0 ? double(k) : kind == 1 ? double(k / 5) : specials[pick(rng)];
            if (kind == 2) { // ascending with NaN elements here and there
                std::sort(stored.begin(), stored.end(), [](double a, double b) {
                    return std::isnan(a) ? false : std::isnan(b) ? true : a < b;
                });
                for (int s = 0; s < 50; ++s)
                    stored[std::uniform_int_distribution<int64_t>(0, n - 1)(rng)] = std::nan("");
            }
            for (const size_t m : {size_t{1}, size_t{40}, size_t{3000}})
                for (const std::vector<double> &ys : columns(m, kind < 2 ? double(n) : 2, rng)) {
                    ASSERT_TRUE(each_matches(at, n, ys)) << "kind " << kind;
                    ASSERT_TRUE(each_matches<int64_t>(at, n, ys)) << "kind " << kind;
                }
        }
    }
}

// The public function on plain pointers, with lengths of other types, and
// with nothing to search: no read of x when n = 0, none of either when m = 0.
// Past what an int holds, max_le_each searches with a 64-bit index too,
// into answers of 64 bits or doubles (R's positions past 2^31 - 1): values
// next to the powers of two, at random, sorted and in random order.
TEST(ManyValues, LengthsPastTwoToThe31And32)
{
    auto at = [](int64_t j) { return static_cast<double>(j); };
    std::mt19937_64 rng(41);
    for (const int64_t n : {(int64_t{1} << 31) + 1, (int64_t{1} << 32) + 3, (int64_t{1} << 40) + 7}) {
        std::vector<double> ys = values_for_identity(n, rng);
        std::vector<double> sorted = ys;
        std::sort(sorted.begin(), sorted.end());
        for (const std::vector<double> *column : {&ys, &sorted}) {
            const size_t m = column->size();
            std::vector<int64_t> as_int64(m, -1);
            std::vector<double> as_double(m, -1);
            Reads reads;
            const ReadCounter<decltype(at)> p{at, n, &reads};
            quorvel::detail::each_not_greater(p, n, column->data(), m, as_int64.data());
            quorvel::detail::each_not_greater(p, n, column->data(), m, as_double.data());
            ASSERT_EQ(reads.outside, 0) << "n = " << n;
            for (size_t k = 0; k < m; ++k) {
                const int64_t want = count_of_identity(n, (*column)[k]);
                ASSERT_EQ(as_int64[k], want) << "n = " << n << ", y = " << (*column)[k];
                ASSERT_EQ(as_double[k], double(want)) << "n = " << n << ", y = " << (*column)[k];
            }
        }
    }
}

// Sorted values near the top of x, on its elements and between them, some
// repeated: the path's windows there are still in the first phase, and a
// value equal to a probe that the window's first value missed must leave
// the window.
TEST(ManyValues, SortedValuesNearTheTopOfX)
{
    std::vector<double> stored;
    for (const int64_t n : {int64_t{2}, int64_t{3}, int64_t{63}, int64_t{64}, int64_t{65},
                            int64_t{1000}, int64_t{4095}, int64_t{4096}, int64_t{4097},
                            int64_t{100003}}) {
        stored.resize(n);
        for (int64_t k = 0; k < n; ++k)
            stored[k] = double(k / 2);
        const double *data = stored.data();
        auto at = [data](int64_t j) { return data[j]; };
        const double top = stored.back();
        for (const size_t copies : {size_t{1}, size_t{3}, size_t{40}}) {
            std::vector<double> ys;
            for (double y = top - 40; y <= top + 1; y += 0.5)
                ys.insert(ys.end(), copies, y);
            ASSERT_TRUE(each_matches(at, n, ys)) << copies << " copies";
        }
    }
}

// Sorted values at the end of the longest vector an int holds: the path
// fetches ahead up to the last element, and no index may pass INT_MAX on
// the way (the harness's source counts any prefetch outside the vector).
TEST(ManyValues, SortedValuesAtTheEndOfTheLongestIntVector)
{
    auto at = [](int64_t j) { return static_cast<double>(j); };
    const int n = 2147483647;
    const std::vector<double> ys = {n - 9.5, n - 6.0, n - 5.0, n - 3.0, n - 1.0, inf};
    std::vector<int> got(ys.size(), -1);
    Reads reads;
    const ReadCounter<decltype(at)> p{at, n, &reads};
    quorvel::detail::each_not_greater(p, n, ys.data(), ys.size(), got.data());
    EXPECT_EQ(reads.outside, 0);
    for (size_t k = 0; k < ys.size(); ++k)
        EXPECT_EQ(got[k], count_of_identity(n, ys[k])) << "y = " << ys[k];
}

// Sorted values, at least one for every few elements, follow the ascending
// path, each from where the one before parted: under half of one search's
// reads a value, where the groups (which take blocks out of order) read
// once for every bit of n - 1. The narrow groups and the wide ones.
TEST(ManyValues, SortedValuesCloseTogetherTakeFewReads)
{
    struct Case {
        int64_t n;
        size_t m;
    };
    const Case cases[] = {{1000, 4000}, {4097, 4097}, {100003, 100003}};
    auto at = [](int64_t j) { return static_cast<double>(j); };
    std::mt19937_64 rng(42);
    for (const Case &c : cases) {
        std::uniform_int_distribution<int64_t> half_steps(-2, 2 * c.n);
        std::vector<double> ys(c.m);
        for (double &y : ys)
            y = double(half_steps(rng)) / 2; // on the elements and between, ties among them
        std::sort(ys.begin(), ys.end());
        std::vector<int64_t> got(c.m, -1);
        Reads reads;
        const ReadCounter<decltype(at)> p{at, c.n, &reads};
        quorvel::detail::each_not_greater(p, c.n, ys.data(), c.m, got.data());
        for (size_t k = 0; k < c.m; ++k)
            ASSERT_EQ(got[k], count_of_identity(c.n, ys[k])) << "n = " << c.n << ", y = " << ys[k];
        EXPECT_EQ(reads.outside, 0);
        EXPECT_LE(2 * reads.total, int64_t(c.m) * read_bound(c.n))
            << "n = " << c.n << ", m = " << c.m << ": " << reads.total << " reads";
    }
}

// The public function on plain pointers, with lengths and answers of other
// types (as an Rcpp caller passes them: an R_xlen_t length, an int answer),
// and with nothing to search: no read of x when n = 0, none of either when
// m = 0.
TEST(ManyValues, PlainPointersLengthAndAnswerTypes)
{
    const double x[] = {-inf, 1, 2, 2, 2, 3, inf};
    std::vector<double> ys;
    for (double y = -1; y <= 4; y += 0.25)
        ys.push_back(y);
    ys.insert(ys.end(), {inf, -inf, std::nan("")});
    const size_t m = ys.size();
    std::vector<int> as_int(m), from_ptrdiff(m);
    std::vector<long long> as_long_long(m);
    std::vector<std::size_t> as_size(m), size_from_int(m);
    std::vector<double> as_double(m);
    quorvel::max_le_each(x, 7, ys.data(), m, as_int.data());
    quorvel::max_le_each(x, std::ptrdiff_t{7}, ys.data(), m, from_ptrdiff.data());
    quorvel::max_le_each(x, 7LL, ys.data(), m, as_long_long.data());
    quorvel::max_le_each(x, std::size_t{7}, ys.data(), m, as_size.data());
    quorvel::max_le_each(x, 7, ys.data(), m, size_from_int.data());
    quorvel::max_le_each(x, 7LL, ys.data(), m, as_double.data());
    // The count of values as Rcpp's ys.size() and XLENGTH() give it, and as an int.
    std::vector<int> count_ptrdiff(m), count_int(m);
    quorvel::max_le_each(x, 7, ys.data(), static_cast<std::ptrdiff_t>(m), count_ptrdiff.data());
    quorvel::max_le_each(x, 7, ys.data(), static_cast<int>(m), count_int.data());
    EXPECT_EQ(count_ptrdiff, as_int);
    EXPECT_EQ(count_int, as_int);
    for (size_t k = 0; k < m; ++k) {
        const int want = quorvel::max_le(x, 7, ys[k]);
        EXPECT_EQ(as_int[k], want) << "y = " << ys[k];
        EXPECT_EQ(from_ptrdiff[k], want) << "y = " << ys[k];
        EXPECT_EQ(as_long_long[k], want) << "y = " << ys[k];
        EXPECT_EQ(as_size[k], std::size_t(want)) << "y = " << ys[k];
        EXPECT_EQ(size_from_int[k], std::size_t(want)) << "y = " << ys[k];
        EXPECT_EQ(as_double[k], double(want)) << "y = " << ys[k];
    }

    int out[3] = {7, 7, 7};
    quorvel::max_le_each(static_cast<const double *>(nullptr), 0, ys.data(), 3, out);
    EXPECT_EQ(std::vector<int>(out, out + 3), std::vector<int>(3, 0));
    out[0] = 7;
    quorvel::max_le_each(static_cast<const double *>(nullptr), 5, nullptr, 0, out);
    EXPECT_EQ(out[0], 7);
    // A negative count is no value at all: nothing read, nothing written.
    quorvel::max_le_each(static_cast<const double *>(nullptr), 5, nullptr, -3, out);
    quorvel::max_le_each(static_cast<const double *>(nullptr), 5, nullptr, std::ptrdiff_t{-1}, out);
    EXPECT_EQ(out[0], 7);
}

// max_lt_each where x ends at the largest key and sorted values are that
// key: before any value has walked the ascending path, its window must hold
// nothing, though [largest, largest] holds the largest key (at n = 1 the
// window is at the top level, where no p[0] test is made).
TEST(ManyValues, StrictQuestionAtTheLargestKeyOnShortVectors)
{
    const double top = std::numeric_limits<double>::max();
    const int32_t itop = std::numeric_limits<int32_t>::max();
    for (int n = 1; n <= 9; ++n) {
        const std::vector<double> x(n, top);
        const std::vector<double> ys(300, top);
        std::vector<int> got(ys.size(), -1);
        quorvel::max_lt_each(x.data(), n, ys.data(), ys.size(), got.data());
        EXPECT_EQ(got, std::vector<int>(ys.size(), 0)) << "n = " << n;
        const std::vector<int32_t> xi(n, itop), yi(300, itop);
        quorvel::max_lt_each(xi.data(), n, yi.data(), yi.size(), got.data());
        EXPECT_EQ(got, std::vector<int>(yi.size(), 0)) << "int32, n = " << n;
        quorvel::max_le_each(xi.data(), n, yi.data(), yi.size(), got.data());
        EXPECT_EQ(got, std::vector<int>(yi.size(), n)) << "int32, n = " << n;
    }
}

} // namespace
