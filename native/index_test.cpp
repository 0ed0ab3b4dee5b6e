// The prepared index against max_le: the same answers on ascending x with
// ties and infinities, for values in every order and NaN; the build refuses
// x out of order or with NaN and leaves nothing usable; and whatever the
// storage holds, the reads stay inside x and the storage (guard pages on
// both sides) and the answers inside 0..n. Lengths of int, of R's
// R_xlen_t, and of 64 bits past 2^32 over computed elements and keys.
#include <quorvel/index.h>
#include "read_counter.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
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

// Memory with a page that traps every access on both sides: a block of
// `bytes` placed against the guard after it (or the guard before it).
class Guarded {
  public:
    Guarded(std::size_t bytes, bool against_end) : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
    {
        inner_ = (bytes + page_ - 1) / page_ * page_;
        if (inner_ == 0)
            inner_ = page_;
        total_ = inner_ + 2 * page_;
        base_ = static_cast<unsigned char *>(
            mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_, page_, PROT_NONE);
        mprotect(base_ + page_ + inner_, page_, PROT_NONE);
        data_ = against_end ? base_ + page_ + inner_ - bytes : base_ + page_;
    }
    ~Guarded() { munmap(base_, total_); }
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;
    unsigned char *data() const { return data_; }

  private:
    std::size_t page_, inner_ = 0, total_ = 0;
    unsigned char *base_ = nullptr, *data_ = nullptr;
};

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
        const Shape<int> shape(static_cast<int>(n), shift_of(word(noisy.data(), 2)));
        const Nodes tree{noisy.data() + nodes_offset(word(noisy.data(), 2))};
        for (const std::vector<double> &ys : columns(x, 1000, rng)) {
            std::vector<int> got(ys.size(), -1);
            lookup_each(tree, shape, counted, static_cast<int>(n), ys.data(), ys.size(), got.data());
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
        double node[keys];
        for (double &k : node)
            k = kinds[pick(rng)];
        if (round % 2 == 0)
            std::sort(node, node + keys, [](double a, double b) { return a < b; });
        double y = kinds[pick(rng)];
        if (std::isnan(y))
            y = 1.0;
        ASSERT_EQ(count_not_greater(node, y), count_plain(node, y)) << "round " << round;
    }
}

// A tree whose keys are computed, as the build would lay them out over
// x[j] = j, and whose every node read is checked to name a node of the
// tree: the lookup's arithmetic at lengths no test can store.
struct ComputedTree {
    const quorvel::detail::index::Shape<int64_t> *shape;
    int64_t n;
    int64_t *outside;

    int count(int64_t j, double y) const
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
        for (int i = 0; i < keys; ++i)
            c += double(key_position(*shape, n, h, j - shape->first[h], i)) <= y ? 1 : 0;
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
        const int shift = static_cast<int>(n % leaf);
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
            lookup_each(tree, own, x, static_cast<Index>(n), column->data(), column->size(),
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
// 2^31 and 2^32 with a 64-bit index. The storage they would take (about n
// bytes) is only computed, and is under 1.5 bytes per element plus 4 KiB.
TEST(IndexLengths, IntAnd64BitLengthsOverComputedElements)
{
    lengths_over_computed_elements<int>({2147483647, 2147483646, 1 << 30, (1 << 30) + 1,
                                         43046721 * 8, 43046721 * 8 + 1});
    const int64_t two32 = int64_t{1} << 32;
    lengths_over_computed_elements<int64_t>({two32 - 1, two32, two32 + 3, (int64_t{1} << 33) + 5,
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

} // namespace
