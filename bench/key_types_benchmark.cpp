// The key types of quorvel's headers timed against one another: for each of
// double, float, std::int32_t, std::uint32_t, std::int64_t and std::uint64_t,
// a loop of std::upper_bound, a loop of the branchless search
// (branchless_search.h), a loop of quorvel::max_le, quorvel::max_le_each and
// quorvel::index_max_le_each over an index built once (its build in ns per
// element and its storage in bytes per element in a table of their own);
// each type's max_le_each and index against the same over the same values
// converted to double; for int32 and double, max_lt_each and
// index_max_lt_each beside the max_le ones, and the index's peers on random
// values, each built once outside the timing: absl::btree_map
// (btree_count.h) and the Eytzinger layout (eytzinger_search.h), one value
// at a time and 32 in lockstep, with the index's time over theirs.
//
// m = 2^20 values per call, random (every method) and sorted (std::upper_bound,
// max_le_each, the index and max_le_each over the doubles). The keys:
//   double, float: ascending values spread over [0, 1), one per stratum of
//     width 1/n (float: the same, rounded to float, so that from 2^24 on
//     neighbours tie); values uniform over [-0.01, 1.01].
//   int32, uint32, int64, uint64: distinct values spread over the whole
//     range of the type, one per stratum of width 2^bits / n; values uniform
//     over the whole range.
//   int32, ties: values uniform over 0..n/16 - 1, so that each key comes
//     about 16 times; values uniform over -1..n/16.
// At each (type, n) every (order, method) pair is one job; in each round
// the jobs take turns, starting one further on than in the round before,
// and the median over the rounds is kept. Before any timing every method is
// checked on every length up to 300, next to powers of two up to 2^12 + 1
// and on a few lengths where the index uses its tree, with ties and the
// type's extremes, against std::upper_bound (std::lower_bound for max_lt);
// then each job's first call at each timed n is checked the same way, and
// every timed call after it. A disagreement stops the run.
//
//   key_types_benchmark [--rounds=R] [--lengths=N,...] [--types=T,...] [--csv=PATH]
//
// --rounds=R: R rounds (default 7). --lengths=: these lengths in place of
// the usual ones (a number, or 2^k, 2^k+1/3, 1.5*2^k, as the tables write
// them). --types=: these types only, of double, float, int32, int32_ties,
// uint32, int64, uint64. --csv=PATH also writes every median as
// type,order,n,method,measure,value (measure ns_per_value, or, for the
// builds, build_ns_per_element and bytes_per_element).
#include <quorvel/index.h>
#include <quorvel/last_not_greater.h>
#include "branchless_search.h"
#include "btree_count.h"
#include "eytzinger_search.h"
#include "lengths.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr std::size_t m = std::size_t{1} << 20;

enum { RANDOM, SORTED, ORDERS };
const char *const order_names[ORDERS] = {"random", "sorted"};
constexpr unsigned bit(int order) { return 1u << order; }

// The methods, in the order of the tables' columns. "_double": the same
// over x and the values converted to double (not timed for double keys);
// "lt": max_lt's question, timed where the key type asks for it.
enum {
    UPPER_BOUND,
    BRANCHLESS,
    MAX_LE,
    EACH,
    INDEX,
    EACH_DOUBLE,
    INDEX_DOUBLE,
    LT_EACH,
    INDEX_LT,
    BTREE,
    EYTZINGER,
    EYTZINGER32,
    METHODS
};
struct MethodInfo {
    const char *name;
    unsigned orders;
};
const MethodInfo methods[METHODS] = {
    {"upper_bound", bit(RANDOM) | bit(SORTED)},
    {"branchless", bit(RANDOM)},
    {"max_le", bit(RANDOM)},
    {"each", bit(RANDOM) | bit(SORTED)},
    {"index", bit(RANDOM) | bit(SORTED)},
    {"each_double", bit(RANDOM) | bit(SORTED)},
    {"index_double", bit(RANDOM)},
    {"lt_each", bit(RANDOM)},
    {"index_lt", bit(RANDOM)},
    {"btree", bit(RANDOM)},
    {"eytzinger", bit(RANDOM)},
    {"eytzinger32", bit(RANDOM)},
};

// How the keys of a type are drawn (see the header comment).
enum Kind { UNIT, SPREAD, TIES };
struct Variant {
    const char *key;   // its name in --types=, the CSV and the picture
    const char *title; // the tables' heading
    Kind kind;
    bool lt;     // max_lt_each and index_max_lt_each are timed too
    bool narrow; // a 4-byte key, whose index's build and storage have targets
    bool peers;  // the index's peers are timed too
};

// One median: ns per value of a method, or a build's figures.
struct Result {
    std::string type;
    int order; // -1 for a build
    long long n;
    std::string method, measure;
    double value;
};
std::vector<Result> results;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// Ascending keys of length n. UNIT: one per stratum of [0, 1), made in
// O(n). SPREAD: one per stratum of the whole range: offsets i * stride +
// a draw below the stride, as unsigned, the sign bit flipped for a signed
// type (which maps the unsigned order onto the signed one). TIES: a
// histogram of n draws over 0..n/16 - 1, laid out in order.
template <class T>
std::vector<T> make_x(Kind kind, long long n, std::mt19937_64 &rng)
{
    std::vector<T> x(static_cast<std::size_t>(n));
    if constexpr (std::is_floating_point<T>::value) {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (long long i = 0; i < n; ++i)
            x[i] = static_cast<T>((i + unit(rng)) / n);
    } else if (kind == SPREAD) {
        using U = typename std::make_unsigned<T>::type;
        const U stride = std::numeric_limits<U>::max() / static_cast<U>(n);
        const U flip = std::is_signed<T>::value ? U(U(1) << (8 * sizeof(U) - 1)) : U(0);
        std::uniform_int_distribution<U> within(0, stride - 1);
        for (long long i = 0; i < n; ++i)
            x[i] = static_cast<T>(static_cast<U>(static_cast<U>(i) * stride + within(rng)) ^ flip);
    } else {
        const long long keys = std::max(1LL, n / 16);
        std::vector<long long> count(keys);
        std::uniform_int_distribution<long long> key(0, keys - 1);
        for (long long i = 0; i < n; ++i)
            ++count[key(rng)];
        std::size_t at = 0;
        for (long long k = 0; k < keys; ++k)
            for (long long c = 0; c < count[k]; ++c)
                x[at++] = static_cast<T>(k);
    }
    return x;
}

// count values looked up, in random order, over the range of the keys of
// length n and a little beyond where the type has room.
template <class T>
std::vector<T> make_values(Kind kind, long long n, std::size_t count, std::mt19937_64 &rng)
{
    std::vector<T> ys(count);
    if constexpr (std::is_floating_point<T>::value) {
        std::uniform_real_distribution<double> wide(-0.01, 1.01);
        for (T &y : ys)
            y = static_cast<T>(wide(rng));
    } else if (kind == SPREAD) {
        std::uniform_int_distribution<T> any(std::numeric_limits<T>::lowest(),
                                             std::numeric_limits<T>::max());
        for (T &y : ys)
            y = any(rng);
    } else {
        std::uniform_int_distribution<long long> near(-1, std::max(1LL, n / 16));
        for (T &y : ys)
            y = static_cast<T>(near(rng));
    }
    return ys;
}

template <class T>
std::vector<double> as_doubles(const std::vector<T> &v)
{
    return std::vector<double>(v.begin(), v.end());
}

template <class T>
void upper_bound_loop(const T *x, int n, const T *ys, std::size_t count, int *out)
{
    for (std::size_t k = 0; k < count; ++k)
        out[k] = static_cast<int>(std::upper_bound(x, x + n, ys[k]) - x);
}

template <class T>
void lower_bound_loop(const T *x, int n, const T *ys, std::size_t count, int *out)
{
    for (std::size_t k = 0; k < count; ++k)
        out[k] = static_cast<int>(std::lower_bound(x, x + n, ys[k]) - x);
}

template <class T>
void branchless_loop(const T *x, int n, const T *ys, std::size_t count, int *out)
{
    for (std::size_t k = 0; k < count; ++k)
        out[k] = static_cast<int>(branchless_count(x, n, ys[k]));
}

template <class T>
void max_le_loop(const T *x, int n, const T *ys, std::size_t count, int *out)
{
    for (std::size_t k = 0; k < count; ++k)
        out[k] = quorvel::max_le(x, n, ys[k]);
}

// The index over x, in storage of its own; its build timed as the median
// of 3, each repeated over at least 2^14 elements, so that the clock's own
// cost does not count at short lengths. A build refused, or an index that
// says it cannot be used, would time the plain search in the index's name,
// so either stops the run.
struct Index {
    std::vector<unsigned char> storage;
    double build_ns_per_element = 0;
};

template <class T>
Index build_index(const T *x, int n, const char *type)
{
    Index index;
    index.storage.resize(quorvel::index_bytes<T>(n));
    const int again = std::max(1, (1 << 14) / std::max(n, 1));
    std::vector<double> ns;
    bool built = true;
    for (int r = 0; r < 3; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int a = 0; a < again; ++a)
            built &= quorvel::index_build(x, n, index.storage.data(), index.storage.size());
        const auto stop = std::chrono::steady_clock::now();
        ns.push_back(std::chrono::duration<double, std::nano>(stop - start).count() / again);
    }
    if (!built ||
        (n >= 64 && !quorvel::index_usable<T>(index.storage.data(), index.storage.size(), n))) {
        std::fprintf(stderr, "the %s index over n = %d was refused\n", type, n);
        std::exit(1);
    }
    index.build_ns_per_element = n > 0 ? median(ns) / n : 0;
    return index;
}

// Every method's answers on short vectors and a few where the index uses
// its tree, with ties and the type's extremes (and infinities for floating
// keys), against std::upper_bound and std::lower_bound. Random values cover
// the rest of the range.
template <class T>
bool agree_on_short_vectors(const Variant &v)
{
    std::mt19937_64 rng(11);
    const T lo = std::numeric_limits<T>::lowest(), hi = std::numeric_limits<T>::max();
    std::vector<T> special = {lo, hi, T(0), T(1), static_cast<T>(hi - 1)};
    if (std::is_floating_point<T>::value)
        special.insert(special.end(),
                       {-std::numeric_limits<T>::infinity(), std::numeric_limits<T>::infinity(),
                        std::numeric_limits<T>::denorm_min(), T(-0.0)});
    else
        special.push_back(static_cast<T>(lo + 1));
    std::vector<int> lengths;
    for (int n = 0; n <= 300; ++n)
        lengths.push_back(n);
    for (int p = 512; p <= 4096; p *= 2)
        for (int n : {p - 1, p, p + 1, p + p / 3})
            lengths.push_back(n);
    for (int n : {20000, 24577, 65536 + 65536 / 3})
        lengths.push_back(n);
    for (int n : lengths) {
        std::vector<T> x = make_x<T>(v.kind, std::max(n, 1), rng);
        x.resize(n);
        // ties and extremes in x, then x ascending again
        for (int k = 0; k < n; k += 13)
            x[k] = special[k % special.size()];
        for (int k = 1; k + 1 < n; k += 7)
            x[k] = x[k + 1];
        std::sort(x.begin(), x.end());
        const Index index = build_index(x.data(), n, v.key);
        const void *s = index.storage.data();
        const std::size_t bytes = index.storage.size();
        const BtreeCount<T> btree(x.data(), n);
        const Eytzinger<T> eytzinger(x.data(), n);
        std::vector<T> ys = make_values<T>(v.kind, std::max(n, 16), 512, rng);
        for (std::size_t k = 0; k < ys.size(); k += 5)
            ys[k] = n > 0 && k % 2 ? x[rng() % n] : special[k / 5 % special.size()];
        for (int order = 0; order < ORDERS; ++order) {
            if (order == SORTED)
                std::sort(ys.begin(), ys.end());
            const std::size_t c = ys.size();
            std::vector<int> le(c), lt(c), got(c);
            upper_bound_loop(x.data(), n, ys.data(), c, le.data());
            lower_bound_loop(x.data(), n, ys.data(), c, lt.data());
            struct Run {
                const char *name;
                bool strict; // max_lt's question
                std::function<void()> run;
            };
            const Run runs[] = {
                {"max_le", false, [&] { max_le_loop(x.data(), n, ys.data(), c, got.data()); }},
                {"branchless", false,
                 [&] { branchless_loop(x.data(), n, ys.data(), c, got.data()); }},
                {"max_le_each", false,
                 [&] { quorvel::max_le_each(x.data(), n, ys.data(), c, got.data()); }},
                {"index_max_le_each", false,
                 [&] {
                     quorvel::index_max_le_each(s, bytes, x.data(), n, ys.data(), c, got.data());
                 }},
                {"max_lt", true,
                 [&] {
                     for (std::size_t k = 0; k < c; ++k)
                         got[k] = quorvel::max_lt(x.data(), n, ys[k]);
                 }},
                {"max_lt_each", true,
                 [&] { quorvel::max_lt_each(x.data(), n, ys.data(), c, got.data()); }},
                {"index_max_lt_each", true,
                 [&] {
                     quorvel::index_max_lt_each(s, bytes, x.data(), n, ys.data(), c, got.data());
                 }},
                {"btree", false, [&] { btree.count_each(ys.data(), c, got.data()); }},
                {"eytzinger", false, [&] { eytzinger.count_each(ys.data(), c, got.data()); }},
                {"eytzinger32", false, [&] { eytzinger.count_lockstep(ys.data(), c, got.data()); }},
            };
            for (const Run &run : runs) {
                run.run();
                if (got != (run.strict ? lt : le)) {
                    std::fprintf(stderr,
                                 "%s over %s keys disagrees with std::%s at n = %d (%s values)\n",
                                 run.name, v.key, run.strict ? "lower_bound" : "upper_bound", n,
                                 order_names[order]);
                    return false;
                }
            }
        }
    }
    return true;
}

// One timed job: a method on one order of the values, and the answers it
// must give.
struct Job {
    int order, method;
    std::function<void(int *out)> run;
    const std::vector<int> *want;
};

// At one n: the keys and values of the type, their doubles, both indexes,
// the answers of std::upper_bound (and std::lower_bound) to check against,
// then the jobs in rounds that rotate their order. Records the medians.
template <class T>
void time_length(const Variant &v, long long n, int rounds)
{
    std::mt19937_64 rng(static_cast<std::uint64_t>(n) * 31 + static_cast<std::uint64_t>(v.kind));
    const std::vector<T> x = make_x<T>(v.kind, n, rng);
    std::vector<T> ys[ORDERS] = {make_values<T>(v.kind, n, m, rng), {}};
    ys[SORTED] = ys[RANDOM];
    std::sort(ys[SORTED].begin(), ys[SORTED].end());
    const bool doubles = !std::is_same<T, double>::value;
    const std::vector<double> xd = doubles ? as_doubles(x) : std::vector<double>();
    const std::vector<double> ysd[ORDERS] = {
        doubles ? as_doubles(ys[RANDOM]) : std::vector<double>(),
        doubles ? as_doubles(ys[SORTED]) : std::vector<double>()};
    const int len = static_cast<int>(n);
    const Index index = build_index(x.data(), len, v.key);
    const Index index_d = doubles ? build_index(xd.data(), len, "double") : Index();
    // the peers, built only for the types that time them
    const std::unique_ptr<const BtreeCount<T>> btree(v.peers ? new BtreeCount<T>(x.data(), len)
                                                             : nullptr);
    const std::unique_ptr<const Eytzinger<T>> eytzinger(v.peers ? new Eytzinger<T>(x.data(), len)
                                                                : nullptr);

    std::vector<int> le[ORDERS], lt, le_d[ORDERS];
    for (int order = 0; order < ORDERS; ++order) {
        le[order].resize(m);
        upper_bound_loop(x.data(), len, ys[order].data(), m, le[order].data());
        if (doubles) {
            le_d[order].resize(m);
            upper_bound_loop(xd.data(), len, ysd[order].data(), m, le_d[order].data());
        }
    }
    if (v.lt) {
        lt.resize(m);
        lower_bound_loop(x.data(), len, ys[RANDOM].data(), m, lt.data());
    }

    std::vector<Job> jobs;
    for (int order = 0; order < ORDERS; ++order) {
        const T *y = ys[order].data();
        const double *yd = doubles ? ysd[order].data() : nullptr;
        const void *s = index.storage.data(), *sd = index_d.storage.data();
        const std::size_t bytes = index.storage.size(), bytes_d = index_d.storage.size();
        const T *xs = x.data();
        const double *xds = xd.data();
        const BtreeCount<T> *bt = btree.get();
        const Eytzinger<T> *ey = eytzinger.get();
        const std::function<void(int *)> run[METHODS] = {
            [=](int *out) { upper_bound_loop(xs, len, y, m, out); },
            [=](int *out) { branchless_loop(xs, len, y, m, out); },
            [=](int *out) { max_le_loop(xs, len, y, m, out); },
            [=](int *out) { quorvel::max_le_each(xs, len, y, m, out); },
            [=](int *out) { quorvel::index_max_le_each(s, bytes, xs, len, y, m, out); },
            [=](int *out) { quorvel::max_le_each(xds, len, yd, m, out); },
            [=](int *out) { quorvel::index_max_le_each(sd, bytes_d, xds, len, yd, m, out); },
            [=](int *out) { quorvel::max_lt_each(xs, len, y, m, out); },
            [=](int *out) { quorvel::index_max_lt_each(s, bytes, xs, len, y, m, out); },
            [=](int *out) { bt->count_each(y, m, out); },
            [=](int *out) { ey->count_each(y, m, out); },
            [=](int *out) { ey->count_lockstep(y, m, out); },
        };
        for (int method = 0; method < METHODS; ++method) {
            if ((methods[method].orders & bit(order)) == 0 ||
                (!doubles && (method == EACH_DOUBLE || method == INDEX_DOUBLE)) ||
                (!v.lt && (method == LT_EACH || method == INDEX_LT)) ||
                (!v.peers && (method == BTREE || method == EYTZINGER || method == EYTZINGER32)))
                continue;
            const bool on_doubles = method == EACH_DOUBLE || method == INDEX_DOUBLE;
            const bool strict = method == LT_EACH || method == INDEX_LT;
            jobs.push_back({order, method, run[method],
                            strict       ? &lt
                            : on_doubles ? &le_d[order]
                                         : &le[order]});
        }
    }

    std::vector<int> got(m);
    std::vector<std::vector<double>> ns(jobs.size());
    for (int r = -1; r < rounds; ++r) { // round -1: the check before any timing
        for (std::size_t t = 0; t < jobs.size(); ++t) {
            const std::size_t j = (r + 1 + t) % jobs.size();
            const auto start = std::chrono::steady_clock::now();
            jobs[j].run(got.data());
            const auto stop = std::chrono::steady_clock::now();
            if (got != *jobs[j].want) {
                std::fprintf(stderr,
                             "%s over %s keys disagrees with std::%s at n = %lld (%s values)\n",
                             methods[jobs[j].method].name, v.key,
                             jobs[j].want == &lt ? "lower_bound" : "upper_bound", n,
                             order_names[jobs[j].order]);
                std::exit(1);
            }
            if (r >= 0)
                ns[j].push_back(std::chrono::duration<double, std::nano>(stop - start).count() / m);
        }
    }
    for (std::size_t j = 0; j < jobs.size(); ++j)
        results.push_back(
            {v.key, jobs[j].order, n, methods[jobs[j].method].name, "ns_per_value", median(ns[j])});
    const auto build = [&](const char *method, const Index &built) {
        results.push_back(
            {v.key, -1, n, method, "build_ns_per_element", built.build_ns_per_element});
        results.push_back(
            {v.key, -1, n, method, "bytes_per_element", double(built.storage.size()) / double(n)});
    };
    build("index", index);
    if (doubles)
        build("index_double", index_d);
}

// The median recorded for (type, order, n, method, measure); -1 if none.
double value(const std::string &type, int order, long long n, const std::string &method,
             const char *measure = "ns_per_value")
{
    for (const Result &r : results)
        if (r.type == type && r.order == order && r.n == n && r.method == method &&
            r.measure == measure)
            return r.value;
    return -1;
}


std::vector<std::string> split(const char *list)
{
    std::vector<std::string> items(1);
    for (const char *c = list; *c; ++c)
        if (*c == ',')
            items.emplace_back();
        else
            items.back() += *c;
    return items;
}

// The ratios of a type's tables, each with the aim the targets set for it
// (blank where none).
struct Ratio {
    const char *head;
    int top, bottom; // methods
    const char *aim;
};

void print_tables(const Variant &v, const std::vector<long long> &lengths)
{
    const bool doubles = std::strcmp(v.key, "double") != 0;
    // the targets' types (see targets())
    const std::string k = v.key;
    const bool small = k == "int32" || k == "float";
    const char *index_aim = small ? "<=0.8 >=2^20" : k == "int64" ? "<=1.1" : "";
    const Ratio random_ratios[] = {
        {"max_le/ub", MAX_LE, UPPER_BOUND, k == "int32" ? "<=0.35 2^10" : ""},
        {"each/ub", EACH, UPPER_BOUND, "<=1.0"},
        {"each/each_dbl", EACH, EACH_DOUBLE, doubles ? "<=1.05" : ""},
        {"index/ub", INDEX, UPPER_BOUND, small ? "<=0.06 >=2^24" : ""},
        {"index/idx_dbl", INDEX, INDEX_DOUBLE, index_aim},
        {"lt_each/each", LT_EACH, EACH, ""},
        {"index_lt/index", INDEX_LT, INDEX, ""},
        {"index/btree", INDEX, BTREE, ""},
        {"index/eytz", INDEX, EYTZINGER, ""},
        {"index/eytz32", INDEX, EYTZINGER32, ""},
    };
    const Ratio sorted_ratios[] = {
        {"each/ub", EACH, UPPER_BOUND, "<=1.0"},
        {"each/each_dbl", EACH, EACH_DOUBLE, doubles ? "<=1.05" : ""},
        {"index/each", INDEX, EACH, ""},
    };
    for (int order = 0; order < ORDERS; ++order) {
        const Ratio *ratios = order == RANDOM ? random_ratios : sorted_ratios;
        const int count = order == RANDOM ? 10 : 3;
        std::vector<int> shown;
        for (int method = 0; method < METHODS; ++method)
            if (value(v.key, order, lengths[0], methods[method].name) >= 0)
                shown.push_back(method);
        std::vector<const Ratio *> kept;
        for (int r = 0; r < count; ++r)
            if (value(v.key, order, lengths[0], methods[ratios[r].top].name) >= 0 &&
                value(v.key, order, lengths[0], methods[ratios[r].bottom].name) >= 0)
                kept.push_back(&ratios[r]);
        std::printf("\n%s, %s values, ns per value\n%10s", v.title, order_names[order], "n");
        for (int method : shown)
            std::printf(" %12s", methods[method].name);
        for (const Ratio *r : kept)
            std::printf(" %14s", r->head);
        std::printf("\n%10s", "aim");
        for (std::size_t k = 0; k < shown.size(); ++k)
            std::printf(" %12s", "");
        for (const Ratio *r : kept)
            std::printf(" %14s", r->aim);
        std::printf("\n");
        for (long long n : lengths) {
            std::printf("%10s", label(n).c_str());
            for (int method : shown)
                std::printf(" %12.2f", value(v.key, order, n, methods[method].name));
            for (const Ratio *r : kept)
                std::printf(" %14.3f", value(v.key, order, n, methods[r->top].name) /
                                           value(v.key, order, n, methods[r->bottom].name));
            std::printf("\n");
        }
    }
    std::printf("\n%s, the index's build%s\n%10s %16s %16s", v.title,
                v.narrow ? " (aim: <= 1.5 ns and <= 0.3 bytes per element)" : "", "n",
                "build ns/elem", "bytes/elem");
    if (doubles)
        std::printf(" %20s %20s", "double: build ns/el", "double: bytes/el");
    std::printf("\n");
    for (long long n : lengths) {
        std::printf("%10s %16.3f %16.3f", label(n).c_str(),
                    value(v.key, -1, n, "index", "build_ns_per_element"),
                    value(v.key, -1, n, "index", "bytes_per_element"));
        if (doubles)
            std::printf(" %20.3f %20.3f",
                        value(v.key, -1, n, "index_double", "build_ns_per_element"),
                        value(v.key, -1, n, "index_double", "bytes_per_element"));
        std::printf("\n");
    }
}

// A target: a ratio (or a build's figure) at most aim, for the types named,
// over the lengths in [lo, hi]; its worst over them is reported, met when
// at most the aim, "within noise" when at most 5% above it.
struct Target {
    std::string what;
    std::vector<std::string> types;
    long long lo, hi;
    double aim;
    std::function<double(const std::string &type, long long n)> measure; // -1: not timed
};

std::vector<Target> targets()
{
    const long long all = std::numeric_limits<long long>::max();
    const auto ratio = [](int top, int bottom, int order) {
        return [=](const std::string &type, long long n) {
            const double a = value(type, order, n, methods[top].name),
                         b = value(type, order, n, methods[bottom].name);
            return a < 0 || b < 0 ? -1 : a / b;
        };
    };
    const auto both_orders = [](int top, int bottom) {
        return [=](const std::string &type, long long n) {
            double worst = -1;
            for (int order = 0; order < ORDERS; ++order) {
                const double a = value(type, order, n, methods[top].name),
                             b = value(type, order, n, methods[bottom].name);
                if (a >= 0 && b >= 0)
                    worst = std::max(worst, a / b);
            }
            return worst;
        };
    };
    // the index over the fastest of its peers timed
    const auto over_peers = [](const std::string &type, long long n) {
        const double index = value(type, RANDOM, n, methods[INDEX].name);
        double fastest = -1;
        for (int peer : {UPPER_BOUND, BTREE, EYTZINGER, EYTZINGER32}) {
            const double t = value(type, RANDOM, n, methods[peer].name);
            if (t >= 0 && (fastest < 0 || t < fastest))
                fastest = t;
        }
        return index < 0 || fastest < 0 ? -1 : index / fastest;
    };
    const auto build = [](const char *measure) {
        return [=](const std::string &type, long long n) {
            return value(type, -1, n, "index", measure);
        };
    };
    const std::vector<std::string> every = {"double", "float", "int32", "int32_ties",
                                            "uint32", "int64", "uint64"};
    std::vector<Target> t = {
        {"random values, n >= 2^20: index / the index over the same values as doubles",
         {"int32", "float"},
         1LL << 20,
         all,
         0.8,
         ratio(INDEX, INDEX_DOUBLE, RANDOM)},
        {"random values, n >= 2^24: index / a loop of std::upper_bound",
         {"int32", "float"},
         1LL << 24,
         all,
         0.06,
         ratio(INDEX, UPPER_BOUND, RANDOM)},
        {"random values, n >= 2^20: index / the fastest of std::upper_bound, btree_map and the "
         "Eytzinger layout (one value and 32 at a time)",
         {"double", "int32"},
         1LL << 20,
         all,
         0.5,
         over_peers},
        {"random values, every n: index / the index over the same values as doubles",
         {"int64"},
         0,
         all,
         1.1,
         ratio(INDEX, INDEX_DOUBLE, RANDOM)},
        {"4-byte keys, every n: the index's build, ns per element",
         {"float", "int32", "int32_ties", "uint32"},
         0,
         all,
         1.5,
         build("build_ns_per_element")},
        {"4-byte keys, every n: the index's storage, bytes per element",
         {"float", "int32", "int32_ties", "uint32"},
         0,
         all,
         0.3,
         build("bytes_per_element")},
        {"random values, n = 2^10: a loop of max_le / a loop of std::upper_bound",
         {"int32"},
         1LL << 10,
         1LL << 10,
         0.35,
         ratio(MAX_LE, UPPER_BOUND, RANDOM)},
    };
    for (const std::string &type : every)
        t.push_back({"random and sorted values, every n: max_le_each / a loop of std::upper_bound",
                     {type},
                     0,
                     all,
                     1.0,
                     both_orders(EACH, UPPER_BOUND)});
    for (const std::string &type : every)
        if (type != "double")
            t.push_back({"random and sorted values, every n: max_le_each / max_le_each over the "
                         "same values as doubles",
                         {type},
                         0,
                         all,
                         1.05,
                         both_orders(EACH, EACH_DOUBLE)});
    return t;
}

// As a markdown table, so that bench/run-key-types.sh copies it into
// bench/README.md as it is.
void print_targets(const std::vector<long long> &lengths)
{
    std::printf("\ntargets: the worst over the lengths timed in each range (up to 5%% above the "
                "aim is \"within noise\")\n\n");
    std::printf("| target | types | aim | worst (type, n) | met? |\n|---|---|---:|---|---|\n");
    for (const Target &t : targets()) {
        double worst = -1;
        std::string at;
        for (const std::string &type : t.types)
            for (long long n : lengths) {
                const double r = n >= t.lo && n <= t.hi ? t.measure(type, n) : -1;
                if (r > worst)
                    worst = r, at = type + ", " + label(n);
            }
        std::string types;
        for (const std::string &type : t.types)
            types += (types.empty() ? "" : ", ") + type;
        char measured[64] = "not timed";
        if (worst >= 0)
            std::snprintf(measured, sizeof measured, "%.3f (%s)", worst, at.c_str());
        std::printf("| %s | %s | %g | %s | %s |\n", t.what.c_str(), types.c_str(), t.aim, measured,
                    worst < 0               ? "-"
                    : worst <= t.aim        ? "met"
                    : worst <= t.aim * 1.05 ? "within noise"
                                            : "missed");
    }
}

void write_csv(std::FILE *f)
{
    std::fprintf(f, "type,order,n,method,measure,value\n");
    for (const Result &r : results)
        std::fprintf(f, "%s,%s,%lld,%s,%s,%.5g\n", r.type.c_str(),
                     r.order < 0 ? "" : order_names[r.order], r.n, r.method.c_str(),
                     r.measure.c_str(), r.value);
}

const Variant variants[] = {
    {"double", "double keys", UNIT, true, false, true},
    {"float", "float keys", UNIT, false, true, false},
    {"int32", "int32 keys over the whole range", SPREAD, true, true, true},
    {"int32_ties", "int32 keys over 0..n/16 - 1 (ties)", TIES, true, true, false},
    {"uint32", "uint32 keys over the whole range", SPREAD, false, true, false},
    {"int64", "int64 keys over the whole range", SPREAD, false, false, false},
    {"uint64", "uint64 keys over the whole range", SPREAD, false, false, false},
};

// The one place where a variant's name meets its C++ type.
template <class Fn>
void with_type(const Variant &v, Fn fn)
{
    const std::string k = v.key;
    if (k == "double")
        fn(double());
    else if (k == "float")
        fn(float());
    else if (k == "int32" || k == "int32_ties")
        fn(std::int32_t());
    else if (k == "uint32")
        fn(std::uint32_t());
    else if (k == "int64")
        fn(std::int64_t());
    else
        fn(std::uint64_t());
}

int usage()
{
    std::fprintf(stderr,
                 "usage: key_types_benchmark [--rounds=R] [--lengths=N,...] [--types=T,...] "
                 "[--csv=PATH]\n  T: double, float, int32, int32_ties, uint32, int64, uint64\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 7;
    const char *csv = nullptr;
    std::vector<long long> lengths;
    for (const char *n : {"2^10", "2^12+1/3", "2^16+1/3", "2^18+1/3", "2^20", "1.5*2^20", "2^22",
                          "2^22+1/3", "2^24+1/3", "2^26"})
        lengths.push_back(parse_length(n, 1));
    std::vector<const Variant *> chosen;
    for (const Variant &v : variants)
        chosen.push_back(&v);
    for (int a = 1; a < argc; ++a) {
        if (std::strncmp(argv[a], "--rounds=", 9) == 0) {
            rounds = std::atoi(argv[a] + 9);
        } else if (std::strncmp(argv[a], "--csv=", 6) == 0) {
            csv = argv[a] + 6;
        } else if (std::strncmp(argv[a], "--lengths=", 10) == 0) {
            lengths.clear();
            for (const std::string &item : split(argv[a] + 10)) {
                if (parse_length(item, 1) < 0)
                    return usage();
                lengths.push_back(parse_length(item, 1));
            }
        } else if (std::strncmp(argv[a], "--types=", 8) == 0) {
            chosen.clear();
            for (const std::string &item : split(argv[a] + 8)) {
                const Variant *v = std::find_if(std::begin(variants), std::end(variants),
                                                [&](const Variant &w) { return item == w.key; });
                if (v == std::end(variants))
                    return usage();
                chosen.push_back(v);
            }
        } else {
            return usage();
        }
    }
    if (rounds < 1)
        return usage();

    for (const Variant *v : chosen) {
        bool agree = false;
        with_type(*v, [&](auto key) { agree = agree_on_short_vectors<decltype(key)>(*v); });
        if (!agree)
            return 1;
    }
    const auto begun = std::chrono::steady_clock::now();
    for (const Variant *v : chosen)
        for (long long n : lengths) {
            const auto started = std::chrono::steady_clock::now();
            with_type(*v, [&](auto key) { time_length<decltype(key)>(*v, n, rounds); });
            std::fprintf(
                stderr, "%s, n = %s done (%.1f s)\n", v->key, label(n).c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        }

    std::printf("m = %zu values per call, median of %d rounds, ns per value; ub: a loop of "
                "std::upper_bound, *_dbl: the same values as doubles\n",
                m, rounds);
    for (const Variant *v : chosen)
        print_tables(*v, lengths);
    print_targets(lengths);
    std::printf("\nthe timings took %.0f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
    if (csv) {
        std::FILE *f = std::fopen(csv, "w");
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", csv);
            return 1;
        }
        write_csv(f);
        std::fclose(f);
    }
    return 0;
}
