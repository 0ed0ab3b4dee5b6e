// The prepared index against max_le: the same answers on ascending x with
// ties and infinities, for values in every order and NaN; the build refuses
// x out of order or with NaN and leaves nothing usable; and whatever the
// storage holds, the reads stay inside x and the storage (guard pages on
// both sides) and the answers inside 0..n. Storage of exactly the size
// asked at every place against a cache line, and one byte short; the tree
// shown in use; an index of the other byte order refused; index_bytes
// pinned to what the build writes. Lengths of int, of R's R_xlen_t, and of
// 64 bits past 2^32 over computed elements and keys.
#include <quorvel/index.h>
#include "guarded_memory.h"
#include "read_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Storage of exactly index_bytes(n) bytes on the heap, so that
// AddressSanitizer traps a read past its end.
std::vector<unsigned char> built(const std::vector<double> &x, bool *ok = nullptr)
{
    std::vector<unsigned char> storage(quorvel::index_bytes(x.size()));
    const bool done = quorvel::index_build(x.data(), x.size(), storage.data(), storage.size());
    if (ok != nullptr)
        *ok = done;
    return storage;
}

// Columns of values for x whose elements lie in [lo, hi]: on the elements,
// between them, beyond both ends, infinities and NaN, in the orders values
// come in: random, sorted (NaN last), nearly sorted (a tenth of the
// positions shuffled among themselves), sorted in blocks of 64.
std::vector<std::vector<double>> columns(const std::vector<double> &x, std::size_t m,
                                         std::mt19937_64 &rng)
{
    std::vector<double> random(m);
    std::uniform_int_distribution<std::size_t> at(0, x.empty() ? 0 : x.size() - 1);
    std::uniform_int_distribution<int> kind(0, 24);
    for (double &y : random) {
        const int k = kind(rng);
        const double e = x.empty() ? 0.0 : x[at(rng)];
        y = k == 0 ? nan : k == 1 ? inf : k == 2 ? -inf : k < 12 ? e : k < 18 ? e + 0.5 : e - 0.5;
    }
    auto before = [](double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); };
    std::vector<double> sorted = random;
    std::sort(sorted.begin(), sorted.end(), before);
    std::vector<double> nearly = sorted;
    std::vector<std::size_t> moved;
    for (std::size_t k = 0; k < m; ++k)
        if (rng() % 10 == 0)
            moved.push_back(k);
    for (std::size_t t = moved.size(); t > 1; --t)
        std::swap(nearly[moved[t - 1]], nearly[moved[rng() % t]]);
    std::vector<double> blocks = random;
    for (std::size_t k = 0; k < m; k += 64)
        std::sort(blocks.begin() + k, blocks.begin() + std::min(m, k + 64), before);
    return {random, sorted, nearly, blocks};
}

// The index's answers for ys against max_le's, into int answers (and, when
// asked, double and std::size_t ones with other length types).
::testing::AssertionResult agrees(const std::vector<unsigned char> &storage,
                                  const std::vector<double> &x, const std::vector<double> &ys,
                                  bool every_type = false)
{
    const std::size_t m = ys.size();
    const int n = static_cast<int>(x.size());
    std::vector<int> got(m, -1);
    quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), n, ys.data(), m, got.data());
    std::vector<double> as_double(m, -1);
    std::vector<std::size_t> as_size(m, 7);
    if (every_type) {
        quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), std::ptrdiff_t{n}, ys.data(),
                                   static_cast<int>(m), as_double.data());
        quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), static_cast<std::size_t>(n),
                                   ys.data(), static_cast<long long>(m), as_size.data());
    }
    for (std::size_t k = 0; k < m; ++k) {
        const int want = quorvel::max_le(x.data(), n, ys[k]);
        if (got[k] != want || (every_type && (as_double[k] != want ||
                                              as_size[k] != static_cast<std::size_t>(want))))
            return ::testing::AssertionFailure()
                   << "n = " << n << ", m = " << m << ", value " << k << " = " << ys[k] << ": "
                   << got[k] << " for " << want;
    }
    return ::testing::AssertionSuccess();
}

// Ascending x of length n: ties (runs of `run` equal elements), -inf first
// and +inf last when asked.
std::vector<double> ascending(std::size_t n, int run, bool infinities)
{
    std::vector<double> x(n);
    for (std::size_t k = 0; k < n; ++k)
        x[k] = double(k / static_cast<std::size_t>(run));
    if (infinities && n > 0)
        x[0] = -inf;
    if (infinities && n > 1)
        x[n - 1] = inf;
    return x;
}

TEST(Index, EveryLengthUpTo3000AgreesWithMaxLe)
{
    std::mt19937_64 rng(22);
    for (std::size_t n = 0; n <= 3000; ++n) {
        const int run = 1 + static_cast<int>(n % 3);
        const std::vector<double> x = ascending(n, run, n % 2 == 0);
        bool ok = false;
        const std::vector<unsigned char> storage = built(x, &ok);
        ASSERT_TRUE(ok) << "n = " << n;
        const std::size_t m = n % 97 == 0 ? 1500 : 40 + n % 300;
        for (const std::vector<double> &ys : columns(x, m, rng))
            ASSERT_TRUE(agrees(storage, x, ys, n % 50 == 0));
    }
}

// One shared vector, whose prefixes are the lengths next to each power of
// two up to 2^24 + 1, with ties; every value order, with NaN.
TEST(Index, LengthsAroundPowersOfTwoUpTo2To24)
{
    std::mt19937_64 rng(24);
    const std::vector<double> whole = ascending((std::size_t{1} << 24) + 1, 2, false);
    for (int k = 3; k <= 24; ++k) {
        for (const std::size_t n : {(std::size_t{1} << k) - 1, std::size_t{1} << k,
                                    (std::size_t{1} << k) + 1}) {
            std::vector<double> x(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            x[0] = -inf;
            const std::vector<unsigned char> storage = built(x);
            for (const std::vector<double> &ys : columns(x, k < 20 ? 3000 : 600, rng))
                ASSERT_TRUE(agrees(storage, x, ys));
        }
    }
}

// The storage records n: with another n, or after a refused build, the
// call answers as max_le_each does for that n.
::testing::AssertionResult answers_as_each(const std::vector<unsigned char> &storage,
                                           const std::vector<double> &x, int n,
                                           const std::vector<double> &ys)
{
    std::vector<int> got(ys.size(), -1), want(ys.size(), -2);
    quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), n, ys.data(), ys.size(), got.data());
    quorvel::max_le_each(x.data(), n, ys.data(), ys.size(), want.data());
    if (got != want)
        return ::testing::AssertionFailure() << "not max_le_each's answers at n = " << n;
    return ::testing::AssertionSuccess();
}

TEST(IndexBuild, RefusesXOutOfOrderOrWithNaN)
{
    std::uint64_t bits = 0x7ff0000000000001u; // a signalling NaN
    double signalling;
    std::memcpy(&signalling, &bits, sizeof signalling);
    struct Case {
        std::size_t at; // where the fault goes (modulo n), from the end when `from_end`
        bool from_end;
        double value;
    };
    const Case cases[] = {
        {0, false, nan},  {5, false, nan},      {0, true, nan},     {3, false, -nan},
        {9, false, signalling}, {0, false, 1e300}, {6, false, -1.0}, {0, true, -inf},
        {1, true, 1e300},
    };
    std::mt19937_64 rng(3);
    for (const std::size_t n : {std::size_t{8}, std::size_t{50}, std::size_t{1000}}) {
        for (const Case &c : cases) {
            std::vector<double> x = ascending(n, 2, false);
            x[c.from_end ? n - 1 - c.at : c.at % n] = c.value;
            // storage that held a good index of the same length before
            std::vector<unsigned char> storage = built(ascending(n, 2, false));
            EXPECT_FALSE(quorvel::index_build(x.data(), n, storage.data(), storage.size()))
                << "n = " << n << ", " << c.value << " at " << c.at;
            for (const std::vector<double> &ys : columns(x, 300, rng))
                ASSERT_TRUE(answers_as_each(storage, x, static_cast<int>(n), ys));
        }
    }
    std::vector<unsigned char> storage(quorvel::index_bytes(0));
    const double one = 1;
    EXPECT_FALSE(quorvel::index_build(&one, -1, storage.data(), storage.size()));
    EXPECT_TRUE(quorvel::index_build(static_cast<const double *>(nullptr), 0, storage.data(), storage.size()));
}

TEST(IndexQuery, AnotherLengthAnswersAsMaxLeEach)
{
    std::mt19937_64 rng(4);
    const std::vector<double> x = ascending(5000, 3, true);
    const std::vector<unsigned char> storage = built(x);
    for (const int n : {0, 1, 7, 8, 9, 4999, 4000}) {
        std::vector<double> prefix(x.begin(), x.begin() + n);
        for (const std::vector<double> &ys : columns(x, 700, rng))
            ASSERT_TRUE(answers_as_each(storage, prefix, n, ys));
    }
    // nothing looked up: no answer written, whatever the count's type
    int out = 7;
    const double y = 1;
    quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), 5000, &y, 0, &out);
    quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), 5000, &y, -3, &out);
    EXPECT_EQ(out, 7);
}

// An index keeps working where the storage has moved (an R raw vector saved
// and loaded again lies elsewhere), and where x has moved, at every offset
// a double may have against a cache line: the build lays its leaf blocks
// along x's lines where it finds x, and R's data can be 16 bytes off one.
TEST(IndexQuery, StorageAndXMovedAgainstCacheLines)
{
    std::mt19937_64 rng(5);
    for (const std::size_t n : {std::size_t{100}, std::size_t{70001}}) {
        const std::vector<double> sorted = ascending(n, 2, true);
        std::vector<double> built_over(n + 8), queried_over(n + 8);
        const std::size_t bytes = quorvel::index_bytes(n);
        std::vector<double> first(bytes / 8 + 8), moved(bytes / 8 + 8);
        for (std::size_t built_at = 0; built_at < 8; ++built_at) {
            std::copy(sorted.begin(), sorted.end(), built_over.begin() + std::ptrdiff_t(built_at));
            ASSERT_TRUE(quorvel::index_build(built_over.data() + built_at, n, first.data(), bytes));
            for (std::size_t at = 0; at < 8; ++at) {
                std::memcpy(moved.data() + at, first.data(), bytes);
                const std::size_t x_at = (built_at + at) % 8;
                std::copy(sorted.begin(), sorted.end(), queried_over.begin() + std::ptrdiff_t(x_at));
                const double *x = queried_over.data() + x_at;
                const std::vector<double> ys = columns(sorted, 300, rng)[at % 4];
                std::vector<int> got(ys.size());
                quorvel::index_max_le_each(moved.data() + at, bytes, x, n, ys.data(), ys.size(), got.data());
                for (std::size_t k = 0; k < ys.size(); ++k)
                    ASSERT_EQ(got[k], quorvel::max_le(x, static_cast<int>(n), ys[k]))
                        << "n = " << n << ", x built at " << built_at << ", storage moved by "
                        << at << " doubles";
            }
        }
    }
}

// Whatever the storage holds, the query reads only x and the storage
// (guarded on both sides: an access outside ends the test with a fault)
// and answers inside 0..n; x is read through a counting source too.
TEST(IndexQuery, AnyStorageReadsOnlyInsideAndAnswersInRange)
{
    std::mt19937_64 rng(6);
    for (const std::size_t n : {std::size_t{8}, std::size_t{64}, std::size_t{65}, std::size_t{100},
                                std::size_t{4097}, std::size_t{100003}}) {
        const std::vector<double> x = ascending(n, 1, true);
        std::vector<double> other = ascending(n, 5, false);
        for (double &v : other)
            v = v * 3 - 7;
        const std::size_t bytes = quorvel::index_bytes(n);
        std::vector<unsigned char> real(bytes), foreign(bytes);
        ASSERT_TRUE(quorvel::index_build(x.data(), n, real.data(), bytes));
        ASSERT_TRUE(quorvel::index_build(other.data(), n, foreign.data(), bytes));
        for (int kind = 0; kind < 4; ++kind) {
            for (const bool against_end : {true, false}) {
                Guarded storage(bytes, against_end), elements(n * sizeof(double), against_end);
                unsigned char *s = storage.data();
                if (kind == 0) { // random bytes, its header too
                    for (std::size_t b = 0; b < bytes; ++b)
                        s[b] = static_cast<unsigned char>(rng());
                } else if (kind == 1) { // zeros
                    std::memset(s, 0, bytes);
                } else if (kind == 2) { // another vector's index of the same length
                    std::memcpy(s, foreign.data(), bytes);
                } else { // a good header over random bytes, NaN and infinities among them
                    std::memcpy(s, real.data(), bytes);
                    for (std::size_t b = 32; b < bytes; ++b)
                        s[b] = static_cast<unsigned char>(rng());
                    for (std::size_t b = 40; b + 8 <= bytes; b += 72)
                        std::memcpy(s + b, b % 3 == 0 ? &nan : &inf, 8);
                }
                double *xs = reinterpret_cast<double *>(elements.data());
                std::memcpy(xs, x.data(), n * sizeof(double));
                for (const std::vector<double> &ys : columns(x, 1000, rng)) {
                    std::vector<int> got(ys.size(), -1);
                    quorvel::index_max_le_each(s, bytes, xs, static_cast<int>(n), ys.data(), ys.size(),
                                               got.data());
                    for (const int a : got) {
                        ASSERT_TRUE(a >= 0 && a <= static_cast<int>(n)) << "kind " << kind;
                    }
                    if (kind == 1) {
                        ASSERT_TRUE(answers_as_each(std::vector<unsigned char>(bytes), x,
                                                    static_cast<int>(n), ys));
                    }
                }
            }
        }
        // x through a counting source, over the random-keyed storage
        using namespace quorvel::detail::index;
        std::vector<unsigned char> noisy = real;
        for (std::size_t b = 32; b < bytes; ++b)
            noisy[b] = static_cast<unsigned char>(rng());
        const double *data = x.data();
        auto at = [data](int64_t j) { return data[j]; };
        Reads reads;
        const ReadCounter<decltype(at)> counted{at, static_cast<int64_t>(n), &reads};
        const Shape<int> shape(static_cast<int>(n), shift_of(word(noisy.data(), 2), 8));
        const Nodes<build_tier> tree{noisy.data() + nodes_offset(word(noisy.data(), 2))};
        for (const std::vector<double> &ys : columns(x, 1000, rng)) {
            std::vector<int> got(ys.size(), -1);
            lookup_each<quorvel::detail::not_greater>(tree, shape, counted, static_cast<int>(n), ys.data(), ys.size(), got.data());
            ASSERT_EQ(reads.outside, 0) << "n = " << n;
            for (const int a : got) {
                ASSERT_TRUE(a >= 0 && a <= static_cast<int>(n));
            }
        }
    }
}

// The node search with SIMD, where the target has it, against the plain
// loop: keys of any kind (a node of the storage may hold anything), values
// of every kind but NaN, which the lookup answers before any search.
TEST(NodeSearch, SimdCountsAsThePlainLoop)
{
    using namespace quorvel::detail::index;
    const double kinds[] = {-inf, -1e308, -2.5, -0.0, 0.0, 4.9e-324, 1.0, 2.5, 1e308, inf, nan};
    std::mt19937_64 rng(8);
    std::uniform_int_distribution<int> pick(0, 10);
    for (int round = 0; round < 20000; ++round) {
        constexpr int keys = keys_of<double>();
        double node[keys];
        for (double &k : node)
            k = kinds[pick(rng)];
        if (round % 2 == 0)
            std::sort(node, node + keys, [](double a, double b) { return a < b; });
        double y = kinds[pick(rng)];
        if (std::isnan(y))
            y = 1.0;
        ASSERT_EQ(build_tier::count<quorvel::detail::not_greater>(node, y),
                  plain_tier::count<quorvel::detail::not_greater>(node, y)) << "round " << round;
    }
}

// A tree whose keys are computed, as the build would lay them out over
// x[j] = j, and whose every node read is checked to name a node of the
// tree: the lookup's arithmetic at lengths no test can store.
struct ComputedTree {
    using tier = quorvel::detail::index::build_tier; // for x's blocks
    const quorvel::detail::index::Shape<int64_t> *shape;
    int64_t n;
    int64_t *outside;

    template <class Q, class T>
    int count(int64_t j, T y) const
    {
        using namespace quorvel::detail::index;
        if (j < 0 || j >= shape->nodes) {
            ++*outside;
            return 0;
        }
        int h = shape->levels;
        while (h > 1 && j >= shape->first[h] + shape->count[h])
            --h;
        int c = 0;
        for (int i = 0; i < shape->leaf; ++i)
            c += Q::counts(double(key_position(*shape, n, h, j - shape->first[h], i)), y) ? 1 : 0;
        return c;
    }

    void prefetch(int64_t j) const
    {
        if (j < 0 || j >= shape->nodes)
            ++*outside;
    }
};

// Values on, between and beyond the elements j of x[j] = j: both ends, next
// to powers of two, at random; sorted too.
std::vector<double> values_for_identity(int64_t n, std::mt19937_64 &rng)
{
    std::vector<double> ys = {-inf, -1, -0.5, 0, 0.5, 1, inf, nan, double(n) - 1.5,
                              double(n) - 1, double(n) - 0.5, double(n)};
    for (int64_t p = 1; p < n; p <<= 1)
        for (const double off : {-1.0, -0.5, 0.0, 0.5})
            ys.push_back(double(p) + off);
    std::uniform_int_distribution<int64_t> position(0, n - 1);
    for (int s = 0; s < 600; ++s)
        ys.push_back(double(position(rng)) + (s % 2 == 0 ? 0.0 : 0.5));
    return ys;
}

int64_t count_of_identity(int64_t n, double y)
{
    return std::isnan(y) || y >= double(n - 1) ? n : y < 0 ? 0 : int64_t(std::floor(y)) + 1;
}

template <class Index>
void lengths_over_computed_elements(const std::vector<int64_t> &lengths)
{
    using namespace quorvel::detail::index;
    std::mt19937_64 rng(64);
    auto at = [](int64_t j) { return static_cast<double>(j); };
    for (const int64_t n : lengths) {
        const int shift = static_cast<int>(n % 8);
        const Shape<int64_t> shape(n, shift);
        const Shape<Index> own(static_cast<Index>(n), shift);
        ASSERT_EQ(own.levels, shape.levels);
        ASSERT_EQ(int64_t(own.nodes), shape.nodes);
        int64_t outside = 0;
        const ComputedTree tree{&shape, n, &outside};
        std::vector<double> ys = values_for_identity(n, rng);
        std::vector<double> sorted = ys;
        std::sort(sorted.begin(), sorted.end());
        for (const std::vector<double> *column : {&ys, &sorted}) {
            Reads reads;
            const ReadCounter<decltype(at)> x{at, n, &reads};
            std::vector<double> got(column->size(), -1);
            lookup_each<quorvel::detail::not_greater>(tree, own, x, static_cast<Index>(n), column->data(), column->size(),
                        got.data());
            ASSERT_EQ(reads.outside, 0) << "n = " << n;
            ASSERT_EQ(outside, 0) << "n = " << n;
            for (std::size_t k = 0; k < column->size(); ++k)
                ASSERT_EQ(got[k], double(count_of_identity(n, (*column)[k])))
                    << "n = " << n << ", y = " << (*column)[k];
        }
    }
}

// The longest int lengths (where 9^levels passes INT_MAX), and lengths past
// 2^31 and 2^32 with a 64-bit index, on both sides of the most blocks
// (2^32 - 9) whose positions the descent holds in 32 bits. The storage they
// would take (about n bytes) is only computed, and is under 1.5 bytes per
// element plus 4 KiB.
TEST(IndexLengths, IntAnd64BitLengthsOverComputedElements)
{
    lengths_over_computed_elements<int>({2147483647, 2147483646, 1 << 30, (1 << 30) + 1,
                                         43046721 * 8, 43046721 * 8 + 1});
    const int64_t two32 = int64_t{1} << 32;
    lengths_over_computed_elements<int64_t>({two32 - 1, two32, two32 + 3, (int64_t{1} << 33) + 5,
                                             8 * (two32 - 9), 8 * (two32 - 8),
                                             (int64_t{1} << 40) + 7});
    // index_bytes saturates where a std::size_t cannot hold the size (a
    // 32-bit target)
    for (const int64_t n : {int64_t{1000}, two32 + 3, (int64_t{1} << 40) + 7}) {
        const std::uint64_t bytes = quorvel::detail::index::stored_bytes(n);
        EXPECT_LE(double(bytes), 1.5 * double(n) + 4096) << "n = " << n;
        EXPECT_GE(double(bytes), double(n) / 9) << "n = " << n;
        EXPECT_EQ(quorvel::index_bytes(n), bytes <= SIZE_MAX ? std::size_t(bytes) : SIZE_MAX)
            << "n = " << n;
    }
}

// What an Rcpp caller passes: an R_xlen_t (std::ptrdiff_t) length and count
// into an IntegerVector's int, or a NumericVector's double; and lengths of
// other integer types.
TEST(IndexLengths, EveryLengthAndAnswerType)
{
    const std::vector<double> x = ascending(3000, 2, true);
    const std::vector<unsigned char> storage = built(x);
    std::mt19937_64 rng(9);
    const std::vector<double> ys = columns(x, 2000, rng)[0];
    const std::size_t m = ys.size();
    const std::ptrdiff_t n = 3000;
    std::vector<int> from_xlen(m), from_short(m), from_unsigned(m);
    std::vector<double> as_double(m);
    std::vector<long long> as_long_long(m);
    quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), n, ys.data(), std::ptrdiff_t(m),
                               from_xlen.data());
    quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), static_cast<short>(n), ys.data(), m,
                               from_short.data());
    quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), 3000u, ys.data(), unsigned(m),
                               from_unsigned.data());
    quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), n, ys.data(), std::ptrdiff_t(m),
                               as_double.data());
    quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), 3000LL, ys.data(), m,
                               as_long_long.data());
    for (std::size_t k = 0; k < m; ++k) {
        const int want = quorvel::max_le(x.data(), 3000, ys[k]);
        ASSERT_EQ(from_xlen[k], want);
        ASSERT_EQ(from_short[k], want);
        ASSERT_EQ(from_unsigned[k], want);
        ASSERT_EQ(as_double[k], double(want));
        ASSERT_EQ(as_long_long[k], want);
    }
    EXPECT_EQ(quorvel::index_bytes(3000), quorvel::index_bytes(std::size_t{3000}));
    EXPECT_EQ(quorvel::index_bytes(-5), quorvel::index_bytes(0));
}

// Bytes on the heap at `offset` bytes past a cache line's start, in an
// allocation that ends exactly `bytes` later, so that AddressSanitizer
// traps the first byte past them (nullptr for no bytes at all).
class Placed {
  public:
    Placed(std::size_t offset, std::size_t bytes) : offset_(offset)
    {
        void *base = nullptr;
        if (offset + bytes != 0 && posix_memalign(&base, 64, offset + bytes) != 0)
            base = nullptr;
        base_ = static_cast<unsigned char *>(base);
    }
    ~Placed() { std::free(base_); }
    Placed(const Placed &) = delete;
    Placed &operator=(const Placed &) = delete;
    unsigned char *data() const { return base_ == nullptr ? nullptr : base_ + offset_; }

  private:
    std::size_t offset_;
    unsigned char *base_ = nullptr;
};

// x's elements placed `shift` doubles into a cache line, in an allocation
// of exactly n doubles from there.
struct PlacedX {
    Placed memory;
    PlacedX(const std::vector<double> &x, std::size_t shift) : memory(8 * shift, 8 * x.size())
    {
        if (!x.empty())
            std::memcpy(memory.data(), x.data(), 8 * x.size());
    }
    const double *data() const { return reinterpret_cast<const double *>(memory.data()); }
};

// Where the storage may start against a cache line: every byte offset up
// to 8, every 8-byte one, and a few odd ones; 40 with x 7 doubles into a
// line puts the nodes furthest from the storage's start (56 bytes past the
// header) with the most nodes.
const std::size_t storage_offsets[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 24, 32, 40, 48, 56, 13, 27, 63};

// Lengths whose storage is built here: short ones (which the lookups send
// to max_le_each), powers of two and others.
const std::size_t placed_lengths[] = {0, 1, 2, 7, 63, 64, 65, 100, 1000, 4096, 4097, 65536, 70001};

// The index's answers at (storage, bytes) against max_le's, one per value.
::testing::AssertionResult right_answers(const void *storage, std::size_t bytes, const double *x,
                                         std::size_t n, const std::vector<double> &ys)
{
    std::vector<std::ptrdiff_t> got(ys.size(), -1);
    quorvel::index_max_le_each(storage, bytes, x, n, ys.data(), ys.size(), got.data());
    for (std::size_t k = 0; k < ys.size(); ++k) {
        const std::ptrdiff_t want = quorvel::max_le(x, std::ptrdiff_t(n), ys[k]);
        if (got[k] != want)
            return ::testing::AssertionFailure() << "n = " << n << ", bytes = " << bytes << ", value "
                                                 << ys[k] << ": " << got[k] << " for " << want;
    }
    return ::testing::AssertionSuccess();
}

// Every 8-byte word past the header set to `key`: the keys that the tree,
// if the lookups use it, compares with.
void overwrite_keys(unsigned char *storage, std::size_t bytes, double key)
{
    for (std::size_t b = 32; b + 8 <= bytes; b += 8)
        std::memcpy(storage + b, &key, 8);
}

// Built into exactly index_bytes(n) bytes, at every place of x and of the
// storage against a cache line, the index answers as max_le; index_usable
// says the tree is used from 64 elements on, and not below.
TEST(IndexPlacement, ExactStorageAtEveryPlaceAgreesWithMaxLe)
{
    std::mt19937_64 rng(31);
    for (const std::size_t n : placed_lengths) {
        const std::vector<double> x = ascending(n, 2, true);
        const std::size_t bytes = quorvel::index_bytes(n);
        const std::vector<std::vector<double>> ys = columns(x, 200, rng);
        for (std::size_t shift = 0; shift < 8; ++shift) {
            const PlacedX xs(x, shift);
            for (const std::size_t offset : storage_offsets) {
                const Placed storage(offset, bytes);
                ASSERT_TRUE(quorvel::index_build(xs.data(), n, storage.data(), bytes))
                    << "n = " << n << ", x " << shift << " doubles and storage " << offset
                    << " bytes into a line";
                EXPECT_EQ(quorvel::index_usable(storage.data(), bytes, n), n >= 64) << "n = " << n;
                ASSERT_TRUE(right_answers(storage.data(), bytes, xs.data(), n, ys[(shift + offset) % 4]))
                    << "x " << shift << " doubles and storage " << offset << " bytes into a line";
            }
        }
    }
}

// The nodes over n elements whose x[0] lies `shift` doubles into a cache
// line: leaf blocks of 8 along x's lines, ceil((n + shift) / 8) of them,
// then levels of nodes of 9 children each up to one root.
std::uint64_t nodes_over(std::uint64_t n, std::uint64_t shift)
{
    if (n == 0)
        return 0;
    std::uint64_t below = n / 8 + (n % 8 + shift + 7) / 8, nodes = 0;
    while (below > 1) {
        below = below / 9 + (below % 9 != 0 ? 1 : 0);
        nodes += below;
    }
    return nodes;
}

// What index_bytes(n) must be: the header's 32 bytes, up to 56 more to put
// the nodes on a cache line, and a line for each node at the place of x
// that gives the most nodes; SIZE_MAX past every array or a size_t.
std::size_t bytes_needed(std::uint64_t n)
{
    if (n > std::uint64_t(PTRDIFF_MAX))
        return SIZE_MAX;
    std::uint64_t most = 0;
    for (std::uint64_t shift = 0; shift < 8; ++shift)
        most = std::max(most, nodes_over(n, shift));
    const std::uint64_t bytes = 32 + 56 + 64 * most;
    return bytes > std::uint64_t(SIZE_MAX) ? SIZE_MAX : std::size_t(bytes);
}

// How far into storage of `bytes` bytes the build writes: the end of the
// last byte it changes, over a fill of zeros and one of ones (no byte is
// both).
std::size_t written_extent(const double *x, std::size_t n, std::size_t offset, std::size_t bytes)
{
    std::size_t extent = 0;
    for (const int fill : {0x00, 0xff}) {
        const Placed storage(offset, bytes);
        std::memset(storage.data(), fill, bytes);
        if (!quorvel::index_build(x, n, storage.data(), bytes))
            return 0;
        for (std::size_t b = bytes; b > extent; --b)
            if (storage.data()[b - 1] != fill) {
                extent = b;
                break;
            }
    }
    return extent;
}

// index_bytes(n) is what the build needs, computed here from n, and no
// more: at the worst place of x and storage the build writes up to its
// last byte (beyond the header alone, from n = 2 on).
TEST(IndexPlacement, IndexBytesIsWhatTheBuildWritesAtTheWorstPlace)
{
    for (const std::size_t n : placed_lengths) {
        const std::size_t bytes = quorvel::index_bytes(n);
        ASSERT_EQ(bytes, bytes_needed(n)) << "n = " << n;
        const std::vector<double> x = ascending(n, 1, false);
        std::size_t furthest = 0;
        for (std::size_t shift = 0; shift < 8; ++shift) {
            const PlacedX xs(x, shift);
            for (const std::size_t offset : storage_offsets)
                furthest = std::max(furthest, written_extent(xs.data(), n, offset, bytes));
        }
        EXPECT_EQ(furthest, n >= 2 ? bytes : 32) << "n = " << n;
    }
    for (const std::uint64_t n :
         {std::uint64_t{72}, std::uint64_t{73}, std::uint64_t{577}, (std::uint64_t{1} << 24) + 1,
          std::uint64_t{2147483647}, (std::uint64_t{1} << 40) + 7, std::uint64_t(PTRDIFF_MAX)})
        EXPECT_EQ(quorvel::index_bytes(n), bytes_needed(n)) << "n = " << n;
}

// Storage one byte short of index_bytes(n), in an allocation that ends
// there: the build refuses it and writes only the first word's zeros; an
// index built into enough storage and then cut one byte short (its header
// intact, its keys made wrong) is not used either; and storage too short
// for the header, none at all among them, is never read or written past.
// The lookups answer as max_le_each each time.
TEST(IndexPlacement, StorageShortOfIndexBytesIsRefused)
{
    std::mt19937_64 rng(32);
    struct Place {
        std::size_t shift, offset;
    };
    const Place places[] = {{7, 40}, {0, 0}, {3, 13}, {5, 63}, {1, 1}};
    for (const std::size_t n : {std::size_t{64}, std::size_t{65}, std::size_t{100}, std::size_t{1000},
                                std::size_t{4097}, std::size_t{70001}}) {
        const std::vector<double> x = ascending(n, 1, false);
        const std::size_t bytes = quorvel::index_bytes(n), short_bytes = bytes - 1;
        const std::vector<double> ys = columns(x, 600, rng)[0];
        for (const Place &p : places) {
            const PlacedX xs(x, p.shift);
            const Placed refused(p.offset, short_bytes);
            std::memset(refused.data(), 0xa5, short_bytes);
            EXPECT_FALSE(quorvel::index_build(xs.data(), n, refused.data(), short_bytes)) << "n = " << n;
            const std::vector<unsigned char> after(refused.data(), refused.data() + short_bytes);
            EXPECT_EQ(std::count(after.begin(), after.begin() + 8, 0), 8);
            EXPECT_EQ(std::count(after.begin() + 8, after.end(), 0xa5), std::ptrdiff_t(short_bytes - 8));
            EXPECT_FALSE(quorvel::index_usable(refused.data(), short_bytes, n));
            ASSERT_TRUE(right_answers(refused.data(), short_bytes, xs.data(), n, ys));

            const Placed good(p.offset, bytes), cut(p.offset, short_bytes);
            ASSERT_TRUE(quorvel::index_build(xs.data(), n, good.data(), bytes));
            std::memcpy(cut.data(), good.data(), short_bytes);
            overwrite_keys(cut.data(), short_bytes, inf); // the tree would answer 0..8
            EXPECT_TRUE(quorvel::index_usable(good.data(), bytes, n));
            EXPECT_FALSE(quorvel::index_usable(cut.data(), short_bytes, n));
            ASSERT_TRUE(right_answers(cut.data(), short_bytes, xs.data(), n, ys))
                << "cut short, x " << p.shift << " doubles and storage " << p.offset << " bytes in";
        }
    }
    // shorter than a word, than the header, than the smallest index
    const std::vector<double> x = ascending(1000, 1, false);
    const std::vector<double> ys = columns(x, 300, rng)[0];
    for (const std::size_t n : {std::size_t{0}, std::size_t{64}, std::size_t{1000}}) {
        for (const std::size_t bytes : {0, 1, 7, 8, 9, 31, 32, 33, 87}) {
            for (const std::size_t offset : {0, 3}) {
                const Placed storage(offset, bytes);
                if (bytes != 0)
                    std::memset(storage.data(), 0xa5, bytes);
                EXPECT_FALSE(quorvel::index_build(x.data(), n, storage.data(), bytes));
                for (std::size_t b = 0; b < bytes; ++b)
                    ASSERT_EQ(storage.data()[b], b < 8 && bytes >= 8 ? 0 : 0xa5)
                        << "n = " << n << ", " << bytes << " bytes: byte " << b;
                EXPECT_FALSE(quorvel::index_usable(storage.data(), bytes, n));
                ASSERT_TRUE(right_answers(storage.data(), bytes, x.data(), n, ys));
            }
        }
    }
}

// The lookups use the tree: with its keys changed in place (the header
// kept), random values get other answers, though every one stays in 0..n.
// All keys +inf send every value to the first leaf block, all -inf to the
// last.
TEST(IndexUse, KeysChangedInPlaceChangeTheAnswers)
{
    std::mt19937_64 rng(33);
    for (const std::size_t n : {std::size_t{64}, std::size_t{65}, std::size_t{1000},
                                std::size_t{65536 + 65536 / 3}, std::size_t{131072}}) {
        const std::vector<double> x = ascending(n, 1, false);
        const std::vector<unsigned char> storage = built(x);
        std::uniform_real_distribution<double> anywhere(-1.0, double(n));
        std::vector<double> ys(4096);
        for (double &y : ys)
            y = anywhere(rng);
        for (const double key : {inf, -inf}) {
            std::vector<unsigned char> changed = storage;
            overwrite_keys(changed.data(), changed.size(), key);
            ASSERT_TRUE(quorvel::index_usable(changed.data(), changed.size(), n));
            std::vector<std::ptrdiff_t> got(ys.size(), -1);
            quorvel::index_max_le_each(changed.data(), changed.size(), x.data(), n, ys.data(), ys.size(),
                                       got.data());
            std::size_t other = 0;
            for (std::size_t k = 0; k < ys.size(); ++k) {
                ASSERT_TRUE(got[k] >= 0 && got[k] <= std::ptrdiff_t(n)) << "n = " << n;
                other += got[k] != quorvel::max_le(x.data(), std::ptrdiff_t(n), ys[k]) ? 1 : 0;
            }
            EXPECT_GE(other, ys.size() * 3 / 4) << "n = " << n << ", keys " << key;
        }
    }
}

// The nodes of a built index, each node search counted.
struct CountedNodes {
    using tier = quorvel::detail::index::build_tier;
    quorvel::detail::index::Nodes<tier> nodes;
    std::int64_t *searches;

    template <class Q, class T>
    int count(std::int64_t j, T y) const
    {
        ++*searches;
        return nodes.count<Q>(j, y);
    }
    void prefetch(std::int64_t j) const { nodes.prefetch(j); }
};

// A column whose values ascend close together goes to max_le_each, whose
// path serves it, and searches no node; the same values in descending
// order descend the tree. Columns of two values, of fewer than the sample's
// pairs, of exactly as many and of more.
TEST(IndexUse, CloseAscendingColumnsGoToMaxLeEach)
{
    using namespace quorvel::detail::index;
    const int n = 4097;
    const std::vector<double> x = ascending(n, 1, false);
    const std::vector<unsigned char> storage = built(x);
    const std::uint64_t layout = word(storage.data(), 2);
    const Shape<int> shape(n, shift_of(layout, 8));
    for (const std::size_t m : {std::size_t{2}, std::size_t{40}, std::size_t{65}, std::size_t{1000}}) {
        std::vector<double> ys(m);
        for (std::size_t k = 0; k < m; ++k)
            ys[k] = 100 + 0.5 * double(k);
        for (const bool ascending_order : {true, false}) {
            if (!ascending_order)
                std::reverse(ys.begin(), ys.end());
            std::int64_t searches = 0;
            const CountedNodes tree{{storage.data() + nodes_offset(layout)}, &searches};
            std::vector<int> got(m, -1);
            lookup_each<quorvel::detail::not_greater>(tree, shape, x.data(), n, ys.data(), m, got.data());
            for (std::size_t k = 0; k < m; ++k)
                ASSERT_EQ(got[k], quorvel::max_le(x.data(), n, ys[k])) << "m = " << m << ", y = " << ys[k];
            if (ascending_order)
                EXPECT_EQ(searches, 0) << "m = " << m << ": the tree served an ascending column";
            else
                EXPECT_GT(searches, 0) << "m = " << m << ": the tree not used";
        }
    }
}

// Each 8-byte word reversed: the index as a machine of the other byte
// order reads it (an R raw vector saved on one and loaded on the other).
// It is refused and the lookups answer as max_le_each; reversed again, it
// is the index it was. Under qemu-s390x the harness itself runs big-endian,
// so this covers both ways.
TEST(IndexByteOrder, TheOtherByteOrderIsRefused)
{
    std::mt19937_64 rng(34);
    for (const std::size_t n : {std::size_t{64}, std::size_t{100}, std::size_t{4097}, std::size_t{70001}}) {
        const std::vector<double> x = ascending(n, 2, true);
        std::vector<unsigned char> storage = built(x);
        ASSERT_TRUE(quorvel::index_usable(storage.data(), storage.size(), n));
        for (const bool reversed : {true, false}) {
            for (std::size_t b = 0; b + 8 <= storage.size(); b += 8)
                std::reverse(storage.begin() + std::ptrdiff_t(b), storage.begin() + std::ptrdiff_t(b + 8));
            EXPECT_EQ(quorvel::index_usable(storage.data(), storage.size(), n), !reversed) << "n = " << n;
            for (const std::vector<double> &ys : columns(x, 500, rng))
                ASSERT_TRUE(right_answers(storage.data(), storage.size(), x.data(), n, ys))
                    << (reversed ? "reversed" : "reversed back");
        }
    }
}

// index_bytes at the end of what lengths can be: SIZE_MAX beyond
// PTRDIFF_MAX (no storage is enough, and the build refuses before it reads
// x), and on a 32-bit target past 2^31 and 2^32; exact at PTRDIFF_MAX,
// whose size fits a size_t on 32 and on 64 bits alike.
TEST(IndexLengths, IndexBytesAtTheLimits)
{
    const std::uint64_t beyond = std::uint64_t(PTRDIFF_MAX) + 1u;
    EXPECT_EQ(quorvel::index_bytes(SIZE_MAX), SIZE_MAX);
    EXPECT_EQ(quorvel::index_bytes(std::size_t(PTRDIFF_MAX) + 1u), SIZE_MAX);
    EXPECT_EQ(quorvel::index_bytes(std::uint64_t{1} << 63), SIZE_MAX);
    EXPECT_EQ(quorvel::index_bytes(UINT64_MAX), SIZE_MAX);
    EXPECT_EQ(quorvel::index_bytes(beyond), SIZE_MAX);
    const std::size_t at_most = quorvel::index_bytes(PTRDIFF_MAX);
    EXPECT_EQ(at_most, bytes_needed(std::uint64_t(PTRDIFF_MAX)));
    EXPECT_LT(at_most, SIZE_MAX);
    // about a byte per element: no sum that wrapped around
    EXPECT_GT(double(at_most), double(PTRDIFF_MAX) * 0.99);
    EXPECT_LT(double(at_most), double(PTRDIFF_MAX) * 1.01);
    if (sizeof(std::size_t) < 8) {
        for (const std::int64_t n : {std::int64_t{1} << 31, std::int64_t{1} << 32,
                                     (std::int64_t{1} << 32) + 3, (std::int64_t{1} << 40) + 7}) {
            EXPECT_EQ(quorvel::index_bytes(n), SIZE_MAX) << "n = " << n;
            EXPECT_EQ(quorvel::index_bytes(std::uint64_t(n)), SIZE_MAX) << "n = " << n;
        }
    }
    unsigned char storage[64];
    std::memset(storage, 0xa5, sizeof storage);
    const double one = 1;
    for (const std::uint64_t n : {beyond, UINT64_MAX}) {
        EXPECT_FALSE(quorvel::index_build(&one, n, storage, SIZE_MAX));
        EXPECT_FALSE(quorvel::index_usable(storage, SIZE_MAX, n));
    }
}

} // namespace
