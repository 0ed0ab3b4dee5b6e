// The search against its promises: the count of elements not above y for
// ascending input, at most floor(log2(n - 1)) + 2 reads, position 0 read
// once, and no read outside the vector whatever the input.
#include <quorvel/last_not_greater.h>
#include "read_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

const double inf = std::numeric_limits<double>::infinity();

// Searches p[0..n-1] for y and checks reads and bounds; returns the count
// the search answers (0 for none, else index + 1).
template <class Value>
::testing::AssertionResult search(Value value, int64_t n, double y, int64_t *answer)
{
    Reads reads;
    const ReadCounter<Value> p{value, n, &reads};
    *answer = quorvel::last_not_greater(p, static_cast<int>(n - 1), y) + 1;
    if (reads.outside != 0 || reads.of_first != 1 || reads.total > read_bound(n) ||
        *answer < 0 || *answer > n)
        return ::testing::AssertionFailure()
               << "n = " << n << ", y = " << y << ": " << reads.total << " reads (bound "
               << read_bound(n) << "), " << reads.of_first << " of position 0, "
               << reads.outside << " outside, answer " << *answer;
    return ::testing::AssertionSuccess();
}

// Expects the search to give want; stops the caller's loop at the first miss.
template <class Value>
bool answers(Value value, int64_t n, double y, int64_t want)
{
    int64_t got = 0;
    const ::testing::AssertionResult ok = search(value, n, y, &got);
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
    EXPECT_EQ(quorvel::top_bit(0), 0);
    EXPECT_EQ(quorvel::top_bit(1), 1);
    EXPECT_EQ(quorvel::top_bit(2147483647), 1073741824);
    for (int d = 2; d < 70000; ++d) {
        const int b = quorvel::top_bit(d);
        ASSERT_TRUE(b <= d && d < 2 * static_cast<int64_t>(b)) << "d = " << d;
        ASSERT_EQ(b & (b - 1), 0) << "d = " << d;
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
            auto at = [data](int j) { return data[j]; };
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

// The longest vectors, with elements computed, not stored: p[k] = k.
TEST(ComputedElements, LengthsAroundPowersOfTwoUpToTheLargest)
{
    auto at = [](int j) { return static_cast<double>(j); };
    std::mt19937_64 rng(20261222);
    for (int k = 1; k <= 31; ++k) {
        for (const int64_t n : {(int64_t{1} << k) - 1, int64_t{1} << k, (int64_t{1} << k) + 1}) {
            if (n > 2147483647)
                continue;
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
            for (const double y : ys) {
                const int64_t want = y < 0 ? 0 : y >= double(n - 1) ? n : int64_t(std::floor(y)) + 1;
                if (!answers(at, n, y, want))
                    return;
            }
        }
    }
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
    const int64_t from = quorvel::prefetch_from;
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
            auto at = [data](int j) { return data[j]; };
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
        answers([data](int j) { return data[j]; }, int64_t(c.p.size()), c.y, c.want);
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

} // namespace
