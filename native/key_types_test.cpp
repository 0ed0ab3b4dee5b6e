// The six key types (double, float, and the 32- and 64-bit integers,
// signed and unsigned) against the standard library: max_le, max_le_each
// and the index's max_le answer std::upper_bound's count, max_lt,
// max_lt_each and the index's max_lt std::lower_bound's, and a NaN value n
// for both. On ties, each type's extremes, signed zeros, infinities,
// subnormals, integers that a double or a float rounds, lengths around
// powers of two and values in random and sorted order; each search reads
// only inside x and at most floor(log2(n - 1)) + 2 elements. Integer values
// of other types compare by value, beyond the keys' range too; floating
// ones are converted to the keys' type. An index built over one key type is
// refused as another, and over forged storage reads only inside.
#include <quorvel/index.h>
#include "guarded_memory.h"
#include "key_questions.h"
#include "read_counter.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using KeyTypes =
    ::testing::Types<double, float, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t>;

struct KeyName {
    template <class T>
    static std::string GetName(int)
    {
        if (std::is_floating_point<T>::value)
            return sizeof(T) == 4 ? "float" : "double";
        return (std::is_signed<T>::value ? "int" : "uint") + std::to_string(8 * sizeof(T));
    }
};

// f(T()) for each key type, for the tests of one type against the others.
template <class F>
void for_each_key_type(F f)
{
    f(double());
    f(float());
    f(std::int32_t());
    f(std::uint32_t());
    f(std::int64_t());
    f(std::uint64_t());
}

// One search of x's elements through a counting source: its answer, with
// the reads checked (none outside x, at most read_bound(n)).
template <class T>
::testing::AssertionResult counted(Question q, const std::vector<T> &x, T y, std::int64_t *answer)
{
    const T *data = x.data();
    const std::int64_t n = std::int64_t(x.size());
    auto at = [data](std::int64_t j) { return data[j]; };
    Reads reads;
    const ReadCounter<decltype(at)> p{at, n, &reads};
    *answer = search_through(q, p, n - 1, y) + 1;
    if (reads.outside != 0 || reads.total > read_bound(n))
        return ::testing::AssertionFailure()
               << name_of(q) << ", n = " << n << ", y = " << +y << ": " << reads.total
               << " reads (bound " << read_bound(n) << "), " << reads.outside << " outside";
    return ::testing::AssertionSuccess();
}

// Draws in 0..count-1 from the engine's own output, so that every standard
// library and CPU draws the same cases.
std::uint64_t draw(std::mt19937_64 &rng, std::uint64_t count)
{
    return rng() % count;
}

// Values worth meeting: each type's ends; for floating types the
// infinities, signed zeros, the smallest subnormal and normal numbers and
// 1 with its successor; for integers 0, +-1 and the neighbours of +-2^24,
// 2^31, 2^32, 2^53 and 2^63 (which a float or a double rounds) that the
// type holds. Ascending, each once.
template <class T, class V>
void add_if_held(std::vector<T> &v, V value)
{
    if (!less_by_value(value, (std::numeric_limits<T>::min)()) &&
        !less_by_value((std::numeric_limits<T>::max)(), value))
        v.push_back(static_cast<T>(value));
}

template <class T>
std::vector<T> notable_values()
{
    using L = std::numeric_limits<T>;
    std::vector<T> v;
    if constexpr (std::is_floating_point<T>::value) {
        v = {-L::infinity(), L::lowest(), T(-1), -(L::min)(), -L::denorm_min(), T(-0.0), T(0.0),
             L::denorm_min(), (L::min)(), T(1), std::nextafter(T(1), T(2)), (L::max)(),
             L::infinity()};
    } else {
        v = {(L::min)(), T((L::min)() + 1), T((L::max)() - 1), (L::max)()};
        for (const std::int64_t small : {-2, -1, 0, 1, 2})
            add_if_held(v, small);
        for (const int p : {24, 31, 32, 53, 63}) {
            const std::uint64_t power = std::uint64_t{1} << p;
            const std::int64_t minus = -std::int64_t(power - 1) - 1; // -2^p
            for (const std::uint64_t off : {0, 1, 2})
                add_if_held(v, power - 1 + off);
            if (p < 63)
                add_if_held(v, minus - 1);
            add_if_held(v, minus);
            add_if_held(v, minus + 1);
        }
    }
    std::sort(v.begin(), v.end(), [](T a, T b) { return less_by_value(a, b); });
    v.erase(std::unique(v.begin(), v.end(),
                        [](T a, T b) { return std::memcmp(&a, &b, sizeof a) == 0; }),
            v.end());
    return v;
}

// Any value of T but NaN: from random bits, so every exponent or every
// magnitude comes up.
template <class T>
T random_value(std::mt19937_64 &rng)
{
    for (;;) {
        const std::uint64_t bits = rng();
        T v;
        std::memcpy(&v, &bits, sizeof v);
        if (!is_nan(v))
            return v;
    }
}

// The next value of T above v and the one below (v itself at the ends).
template <class T>
T above(T v)
{
    if constexpr (std::is_floating_point<T>::value)
        return std::nextafter(v, std::numeric_limits<T>::infinity());
    else
        return v == (std::numeric_limits<T>::max)() ? v : T(v + 1);
}

template <class T>
T below(T v)
{
    if constexpr (std::is_floating_point<T>::value)
        return std::nextafter(v, -std::numeric_limits<T>::infinity());
    else
        return v == (std::numeric_limits<T>::min)() ? v : T(v - 1);
}

// Ascending x of n elements of one of the kinds that a search must get
// right: notable values, values of any size and ties of small ones mixed
// (kind 0); one value throughout (1); two values (2).
template <class T>
std::vector<T> ascending(std::size_t n, int kind, std::mt19937_64 &rng)
{
    const std::vector<T> notable = notable_values<T>();
    auto pick = [&]() -> T {
        switch (draw(rng, 4)) {
        case 0: return notable[draw(rng, notable.size())];
        case 1: return T(draw(rng, 10));
        default: return random_value<T>(rng);
        }
    };
    std::vector<T> x(n);
    const T one = pick(), two = pick();
    for (T &v : x)
        v = kind == 0 ? pick() : kind == 1 || draw(rng, 2) == 0 ? one : two;
    std::sort(x.begin(), x.end(), [](T a, T b) { return a < b; });
    return x;
}

// Values for x: the notable ones, x's elements at random and their
// neighbours on either side, values of any size, and NaN for floating keys.
template <class T>
std::vector<T> values_for(const std::vector<T> &x, std::size_t m, std::mt19937_64 &rng)
{
    std::vector<T> ys = notable_values<T>();
    if (std::numeric_limits<T>::has_quiet_NaN)
        ys.push_back(std::numeric_limits<T>::quiet_NaN());
    while (ys.size() < m) {
        const T e = x.empty() ? T(0) : x[draw(rng, x.size())];
        switch (draw(rng, 4)) {
        case 0: ys.push_back(e); break;
        case 1: ys.push_back(above(e)); break;
        case 2: ys.push_back(below(e)); break;
        default: ys.push_back(random_value<T>(rng));
        }
    }
    return ys;
}

// Lengths 0 to 70 and those next to every power of two to 2^12, past
// which the searches change nothing that depends on the key type.
std::vector<std::size_t> lengths()
{
    std::vector<std::size_t> n;
    for (std::size_t k = 0; k <= 70; ++k)
        n.push_back(k);
    for (int p = 7; p <= 12; ++p)
        for (const std::size_t off : {-1, 0, 1})
            n.push_back((std::size_t{1} << p) + off);
    return n;
}

template <class T>
class KeyType : public ::testing::Test {
};
TYPED_TEST_SUITE(KeyType, KeyTypes, KeyName);

// max_le and max_lt, value by value, through the pointer and through a
// counting source.
TYPED_TEST(KeyType, EachValueAgreesWithTheStandardBounds)
{
    using T = TypeParam;
    std::mt19937_64 rng(1);
    for (const std::size_t n : lengths()) {
        for (int kind = 0; kind < 3; ++kind) {
            const std::vector<T> x = ascending<T>(n, kind, rng);
            for (const T y : values_for(x, 3 * std::min<std::size_t>(n, 40) + 20, rng)) {
                for (const Question q : questions) {
                    const std::int64_t want = bound(q, x, y);
                    ASSERT_EQ(ask(q, x.data(), int(n), y), want)
                        << name_of(q) << ", n = " << n << ", kind " << kind << ", y = " << +y;
                    ASSERT_EQ(ask(q, x.data(), n, y), std::size_t(want));
                    if (n == 0)
                        continue;
                    std::int64_t got = -1;
                    ASSERT_TRUE(counted(q, x, y, &got));
                    ASSERT_EQ(got, want) << name_of(q) << " counted, n = " << n << ", y = " << +y;
                }
            }
        }
    }
}

// Columns of values for x in the orders they come in: random (with NaN for
// floating keys), sorted and sorted in blocks of 64.
template <class T>
std::vector<std::vector<T>> columns(const std::vector<T> &x, std::size_t m, std::mt19937_64 &rng)
{
    std::vector<T> random = values_for(x, m, rng);
    for (std::size_t k = random.size(); k > 1; --k)
        std::swap(random[k - 1], random[draw(rng, k)]);
    auto before = [](T a, T b) { return a < b || (is_nan(b) && !is_nan(a)); };
    std::vector<T> sorted = random, blocks = random;
    std::sort(sorted.begin(), sorted.end(), before);
    for (std::size_t k = 0; k < m; k += 64)
        std::sort(blocks.begin() + std::ptrdiff_t(k),
                  blocks.begin() + std::ptrdiff_t(std::min(random.size(), k + 64)), before);
    return {random, sorted, blocks};
}

// max_le_each and max_lt_each, and the index's lookups over a fresh build,
// column by column, against the bounds; the tree from 64 elements on (see
// CMakeLists.txt), and a long vector past where the searches fetch ahead.
TYPED_TEST(KeyType, ManyValuesAgreeWithTheStandardBounds)
{
    using T = TypeParam;
    std::mt19937_64 rng(2);
    std::vector<std::size_t> ns = lengths();
    ns.push_back(131073);
    for (const std::size_t n : ns) {
        for (int kind = 0; kind < 3; ++kind) {
            const std::vector<T> x = ascending<T>(n, kind, rng);
            std::vector<unsigned char> storage(quorvel::index_bytes<T>(n));
            ASSERT_TRUE(quorvel::index_build(x.data(), n, storage.data(), storage.size()))
                << "n = " << n << ", kind " << kind;
            ASSERT_EQ(quorvel::index_usable<T>(storage.data(), storage.size(), n), n >= 64);
            for (const std::vector<T> &ys : columns(x, n < 1000 ? 300 : 3000, rng)) {
                const std::size_t m = ys.size();
                for (const Question q : questions) {
                    std::vector<std::int64_t> each(m, -1), indexed(m, -1);
                    std::vector<double> as_double(m, -1);
                    ask_each(q, x.data(), n, ys.data(), m, each.data());
                    ask_each(q, x.data(), int(n), ys.data(), int(m), as_double.data());
                    ask_index(q, storage.data(), storage.size(), x.data(), n, ys.data(), m, indexed.data());
                    for (std::size_t k = 0; k < m; ++k) {
                        const std::int64_t want = bound(q, x, ys[k]);
                        ASSERT_TRUE(each[k] == want && as_double[k] == double(want) &&
                                    indexed[k] == want)
                            << name_of(q) << ", n = " << n << ", kind " << kind << ", value " << k
                            << " of " << m << " = " << +ys[k] << ", x[0] = " << +x[0]
                            << ": " << name_of(q) << "_each " << each[k] << ", into double " << as_double[k]
                            << ", index " << indexed[k] << " for " << want;
                    }
                }
            }
        }
    }
}

// Columns of one value and of two, each notable value first: the first
// value of a column meets max_le_each's and max_lt_each's starting state
// (where a value at the type's maximum once found a window not empty for
// max_lt over x of that maximum: n <= 64, x[0] = max, answered 1 for 0).
TYPED_TEST(KeyType, ColumnsOfOneOrTwoValuesAgreeWithTheStandardBounds)
{
    using T = TypeParam;
    std::mt19937_64 rng(3);
    const std::vector<T> notable = notable_values<T>();
    for (std::size_t n = 1; n <= 70; ++n) {
        for (int kind = 0; kind < 3; ++kind) {
            std::vector<T> x = ascending<T>(n, kind, rng);
            if (kind == 1) // one value throughout: each notable one in turn
                std::fill(x.begin(), x.end(), notable[n % notable.size()]);
            for (const T first : notable) {
                for (const T second : {first, above(first), notable[draw(rng, notable.size())]}) {
                    const T ys[] = {first, second};
                    for (const Question q : questions) {
                        for (const std::size_t m : {std::size_t{1}, std::size_t{2}}) {
                            std::int64_t got[2] = {-1, -1};
                            ask_each(q, x.data(), n, ys, m, got);
                            for (std::size_t k = 0; k < m; ++k)
                                ASSERT_EQ(got[k], bound(q, x, ys[k]))
                                    << name_of(q) << "_each, n = " << n << ", x[0] = " << +x[0]
                                    << ", x[n - 1] = " << +x[n - 1] << ", " << m << " of the values "
                                    << +ys[0] << ", " << +ys[1] << ": value " << k;
                        }
                    }
                }
            }
        }
    }
}

// NaN elements, which no ascending vector holds, are met as max_le meets
// them (see last_not_greater.h): counted as not greater than y while the
// search still climbs d's set bits, and as greater once it has turned.
TYPED_TEST(KeyType, NaNElementsFollowTheTwoPhaseRules)
{
    using T = TypeParam;
    if constexpr (std::is_floating_point<T>::value) {
        const T nan = std::numeric_limits<T>::quiet_NaN();
        struct Case {
            std::vector<T> x;
            T y;
            std::int64_t le, lt;
        };
        const Case cases[] = {
            {{1, 2, 3}, nan, 3, 3},    {{1}, nan, 1, 1},         {{1, nan, 3}, 2, 1, 1},
            {{1, 2, nan, 4}, 3, 3, 3}, {{nan, 1, 2}, T(0.5), 1, 1}, {{nan, 1, 2}, T(1.5), 2, 2},
        };
        for (const Case &c : cases) {
            for (const Question q : questions) {
                std::int64_t got = -1;
                ASSERT_TRUE(counted(q, c.x, c.y, &got));
                EXPECT_EQ(got, q == le ? c.le : c.lt) << name_of(q) << ", y = " << c.y;
                EXPECT_EQ(ask(q, c.x.data(), c.x.size(), c.y), std::size_t(q == le ? c.le : c.lt));
            }
        }
    }
}

// A node's count in every tier the build has, against the plain loop: 16
// keys of 4 bytes or 8 of 8, any of them (storage may hold anything, NaN
// too), sorted or not, for each question and values of every kind but NaN,
// which the lookups answer before any node search. The SSE2 tier compares
// 64-bit integers without SSE4.2's pcmpgtq, which x86-64 CPUs without
// SSE4.2, and builds with QUORVEL_NO_DISPATCH, take; the tier chosen at run
// time here has it.
TYPED_TEST(KeyType, NodeSearchCountsAsThePlainLoop)
{
    using T = TypeParam;
    using quorvel::detail::less;
    using quorvel::detail::not_greater;
    using namespace quorvel::detail::index;
    std::mt19937_64 rng(7);
    std::vector<T> kinds = notable_values<T>();
    if (std::numeric_limits<T>::has_quiet_NaN)
        kinds.push_back(std::numeric_limits<T>::quiet_NaN());
    auto any = [&]() { return draw(rng, 2) == 0 ? kinds[draw(rng, kinds.size())] : random_value<T>(rng); };
    for (int round = 0; round < 4000; ++round) {
        T node[keys_of<T>()];
        for (T &k : node)
            k = any();
        if (round % 2 == 0)
            std::sort(node, node + keys_of<T>(), [](T a, T b) { return a < b; });
        T y = any();
        if (is_nan(y))
            y = T(1);
        const int plain_le = plain_tier::count<not_greater>(node, y);
        const int plain_lt = plain_tier::count<less>(node, y);
        ASSERT_EQ(build_tier::count<not_greater>(node, y), plain_le) << "round " << round << ", y = " << +y;
        ASSERT_EQ(build_tier::count<less>(node, y), plain_lt) << "round " << round << ", y = " << +y;
#if QUORVEL_NODES_SSE2
        ASSERT_EQ(sse2_tier::count<not_greater>(node, y), plain_le) << "SSE2, y = " << +y;
        ASSERT_EQ(sse2_tier::count<less>(node, y), plain_lt) << "SSE2, y = " << +y;
#endif
        if (takes_run_time_tier<T>()) {
            ASSERT_EQ(run_time_tier<T>::template count<not_greater>(node, y), plain_le) << "run-time tier";
            ASSERT_EQ(run_time_tier<T>::template count<less>(node, y), plain_lt) << "run-time tier";
        }
#if QUORVEL_NODES_AVX512
        if (takes_avx512_tier()) {
            ASSERT_EQ(avx512_tier::count<not_greater>(node, y), plain_le) << "AVX-512, y = " << +y;
            ASSERT_EQ(avx512_tier::count<less>(node, y), plain_lt) << "AVX-512, y = " << +y;
        }
#endif
    }
}

#if QUORVEL_AVX512
// The groups by AVX-512's gathers against the scalar ones, group by group,
// where the CPU has AVX-512 (the harness built with QUORVEL_NO_DISPATCH
// takes the scalar groups end to end): answers and the note of a NaN
// probe alike, on x with and without NaN elements, over lengths whose
// last index has or lacks each low bit.
TYPED_TEST(KeyType, GatheredGroupsAnswerAsTheScalarOnes)
{
    using T = TypeParam;
    using namespace quorvel::detail;
    if (!has_avx512())
        GTEST_SKIP() << "no AVX-512 on this CPU";
    constexpr std::size_t G = gather_group;
    std::mt19937_64 rng(8);
    for (const std::size_t n : {2, 65, 96, 127, 128, 1000, 4097}) {
        for (int kind = 0; kind < 3; ++kind) {
            std::vector<T> x = ascending<T>(n, kind, rng);
            if (std::numeric_limits<T>::has_quiet_NaN && kind == 2)
                x[n / 2] = std::numeric_limits<T>::quiet_NaN();
            const std::vector<T> ys = values_for(x, 4 * G, rng);
            const std::int64_t d = std::int64_t(n - 1);
            for (std::size_t k = 0; k + G <= ys.size(); k += G) {
                std::int64_t scalar[G], gathered[G];
                const bool nan_free = kind != 2;
                const bool s = nan_free ? search_group<not_greater, G, true>(x.data(), d, x[0], &ys[k], scalar)
                                        : search_group<not_greater, G, false>(x.data(), d, x[0], &ys[k], scalar);
                const bool g = nan_free ? avx512::search_group<not_greater, true>(x.data(), d, x[0], &ys[k], gathered)
                                        : avx512::search_group<not_greater, false>(x.data(), d, x[0], &ys[k], gathered);
                ASSERT_EQ(g, s) << "n = " << n << ", kind " << kind;
                for (std::size_t v = 0; s && v < G; ++v)
                    ASSERT_EQ(gathered[v], scalar[v]) << "n = " << n << ", y = " << +ys[k + v];
                std::int64_t lt_scalar[G], lt_gathered[G];
                ASSERT_EQ((avx512::search_group<less, false>(x.data(), d, x[0], &ys[k], lt_gathered)),
                          (search_group<less, G, false>(x.data(), d, x[0], &ys[k], lt_scalar)));
                for (std::size_t v = 0; s && v < G; ++v)
                    ASSERT_EQ(lt_gathered[v], lt_scalar[v]) << "max_lt, n = " << n << ", y = " << +ys[k + v];
            }
        }
    }
}

#if defined(__linux__) && UINTPTR_MAX > 0xffffffffu
// 4-byte keys at and past 2^31 elements, whose answer n or last index a
// gather's 32-bit lanes would wrap: max_le_each takes the scalar groups
// there. x is zeros but its last element, on pages mapped and not written,
// so that its 8 GiB take a few pages of memory; values out of order, for
// the groups.
template <class T>
void answers_at_gather_positions(std::size_t n)
{
    const std::size_t bytes = n * sizeof(T);
    void *at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED)
        GTEST_SKIP() << "no 8 GiB of address space to map";
    T *x = static_cast<T *>(at);
    x[n - 1] = T(1);
    std::vector<T> ys;
    for (std::size_t k = 0; k < 4 * quorvel::detail::gather_group; ++k)
        ys.push_back(T(int(k % 3) - 1)); // -1, 0, 1, -1, ...: each third descends
    std::vector<std::size_t> got(ys.size());
    quorvel::max_le_each(x, n, ys.data(), ys.size(), got.data());
    for (std::size_t k = 0; k < ys.size(); ++k)
        EXPECT_EQ(got[k], quorvel::max_le(x, n, ys[k]))
            << sizeof(T) << "-byte keys, n = " << n << ", y = " << +ys[k];
    munmap(at, bytes);
}

TEST(GatheredGroups, FourByteKeysAround2To31ElementsAnswerRight)
{
    for (const std::size_t n : {std::size_t{1} << 31, (std::size_t{1} << 31) + 2}) {
        answers_at_gather_positions<float>(n);
        answers_at_gather_positions<std::int32_t>(n);
    }
}
#endif
#endif

#if QUORVEL_AVX512_AT_RUN_TIME
// The CPU check against the compiler's own, which reads XCR0 for the ZMM
// state too: a check that failed on this CPU would leave the AVX-512 tier
// untaken with the same answers, and one that passed wrongly faults only
// on a CPU without it (valgrind's fails at XCR0, before the rest).
TEST(RunTimeTiers, AVX512IsTakenWhereTheCompilerFindsIt)
{
    __builtin_cpu_init();
    const bool found = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                       __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                       __builtin_cpu_supports("popcnt");
    EXPECT_EQ(quorvel::detail::has_avx512(), found);
}
#endif

// An index records its key type: built over T it is refused as any other
// (even one of the same size, over x's very bytes), and the lookups then
// answer as max_le_each and max_lt_each do.
TYPED_TEST(KeyType, AnIndexOfAnotherKeyTypeIsRefused)
{
    using T = TypeParam;
    std::mt19937_64 rng(4);
    for (const std::size_t n : {std::size_t{64}, std::size_t{1000}, std::size_t{70001}}) {
        const std::vector<T> x = ascending<T>(n, 0, rng);
        std::vector<unsigned char> storage(quorvel::index_bytes<T>(n));
        ASSERT_TRUE(quorvel::index_build(x.data(), n, storage.data(), storage.size()));
        for_each_key_type([&](auto other) {
            using O = decltype(other);
            if (std::is_same<O, T>::value)
                return;
            std::vector<O> xo = ascending<O>(n, 0, rng);
            if (sizeof(O) == sizeof(T))
                std::memcpy(xo.data(), x.data(), n * sizeof(T));
            std::vector<unsigned char> room = storage;
            room.resize(std::max(storage.size(), quorvel::index_bytes<O>(n)));
            EXPECT_FALSE(quorvel::index_usable<O>(room.data(), room.size(), n))
                << "built over " << KeyName::GetName<T>(0) << ", asked as " << KeyName::GetName<O>(0);
            const std::vector<O> ys = values_for(xo, 500, rng);
            for (const Question q : questions) {
                std::vector<std::int64_t> got(ys.size(), -1), want(ys.size(), -2);
                ask_index(q, room.data(), room.size(), xo.data(), n, ys.data(), ys.size(), got.data());
                ask_each(q, xo.data(), n, ys.data(), ys.size(), want.data());
                EXPECT_EQ(got, want) << name_of(q) << ": built over " << KeyName::GetName<T>(0)
                                     << ", asked as " << KeyName::GetName<O>(0);
            }
        });
    }
}

// Nodes of one cache line: 16 keys of 4 bytes or 8 of 8 bytes, so about a
// quarter of a byte an element for 4-byte keys and a byte for 8-byte ones
// (no size that wrapped around either).
TYPED_TEST(KeyType, IndexBytesPerElement)
{
    using T = TypeParam;
    const double per_element = sizeof(T) == 4 ? 0.25 : 1.0;
    for (const std::int64_t n : {std::int64_t{1} << 20, (std::int64_t{1} << 24) + 7,
                                 std::int64_t{2147483647}}) {
        const double bytes = double(quorvel::index_bytes<T>(n));
        EXPECT_GT(bytes, 0.99 * per_element * double(n)) << "n = " << n;
        EXPECT_LT(bytes, 1.01 * per_element * double(n) + 4096) << "n = " << n;
    }
    EXPECT_EQ(quorvel::index_bytes<T>(std::size_t(PTRDIFF_MAX) + 1u), SIZE_MAX);
}

// Whatever the storage holds, the lookups read only x and the storage
// (guarded on both sides: an access outside ends the test with a fault)
// and answer inside 0..n: random bytes, zeros, the index of another vector
// of the same length, an index of another key type, and a good header over
// random nodes.
TYPED_TEST(KeyType, AnyStorageReadsOnlyInsideAndAnswersInRange)
{
    using T = TypeParam;
    using Other = typename std::conditional<std::is_same<T, float>::value, std::int32_t, float>::type;
    std::mt19937_64 rng(6);
    for (const std::size_t n : {std::size_t{64}, std::size_t{100}, std::size_t{4097}, std::size_t{70001}}) {
        const std::vector<T> x = ascending<T>(n, 0, rng), another = ascending<T>(n, 0, rng);
        const std::vector<Other> other_keys = ascending<Other>(n, 0, rng);
        const std::size_t bytes = quorvel::index_bytes<T>(n);
        std::vector<unsigned char> real(bytes), foreign(bytes),
            other_type(std::max(bytes, quorvel::index_bytes<Other>(n)));
        ASSERT_TRUE(quorvel::index_build(x.data(), n, real.data(), bytes));
        ASSERT_TRUE(quorvel::index_build(another.data(), n, foreign.data(), bytes));
        ASSERT_TRUE(quorvel::index_build(other_keys.data(), n, other_type.data(), other_type.size()));
        const std::size_t header = quorvel::detail::index::header_bytes;
        for (int kind = 0; kind < 5; ++kind) {
            for (const bool against_end : {true, false}) {
                Guarded storage(bytes, against_end), elements(n * sizeof(T), against_end);
                unsigned char *s = storage.data();
                if (kind == 0) {
                    for (std::size_t b = 0; b < bytes; ++b)
                        s[b] = static_cast<unsigned char>(rng());
                } else if (kind == 1) {
                    std::memset(s, 0, bytes);
                } else if (kind == 2) {
                    std::memcpy(s, foreign.data(), bytes);
                } else if (kind == 3) {
                    std::memcpy(s, other_type.data(), bytes);
                } else {
                    std::memcpy(s, real.data(), bytes);
                    for (std::size_t b = header; b < bytes; ++b)
                        s[b] = static_cast<unsigned char>(rng());
                }
                T *xs = reinterpret_cast<T *>(elements.data());
                std::memcpy(xs, x.data(), n * sizeof(T));
                for (const std::vector<T> &ys : columns(x, 1000, rng)) {
                    for (const Question q : questions) {
                        std::vector<int> got(ys.size(), -1);
                        if (q == le)
                            quorvel::index_max_le_each(s, bytes, xs, int(n), ys.data(), ys.size(), got.data());
                        else
                            quorvel::index_max_lt_each(s, bytes, xs, int(n), ys.data(), ys.size(), got.data());
                        for (const int a : got)
                            ASSERT_TRUE(a >= 0 && a <= int(n)) << name_of(q) << ", kind " << kind;
                    }
                }
            }
        }
    }
}

} // namespace
