// Many values searched over one vector: quorvel::max_le_each against loops
// of one search per value (quorvel::max_le, std::upper_bound, the branchless
// search with prefetch), where the values have ascending runs a search that
// gallops from the previous answer, as R's findInterval() does, and the
// prepared index of quorvel/index.h, built once for each vector (its build
// time and storage reported on their own, with its targets); and, as the
// least that any search pays per value once x is out of the caches, one
// random read of x per value ("one_read": positions drawn in advance,
// uniform over 0..n-1 and independent of each other and of the values, so
// that the reads do not wait on one another), shown as the index's time over
// it (index/one_read). Its answers are no search's, so they are checked
// against nothing, and it is none of the loops of max_le_each's floor below.
// And the index's peers, what a C++ user would pick in its place, each
// built once per vector outside the timing: absl::btree_map (btree_count.h)
// and the Eytzinger layout (eytzinger_search.h), one value at a time and 32
// in lockstep; with std::upper_bound's loop, the index's time over theirs
// is a table of its own and a target of the index's.
//
// m = 2^20 values per call, in four orders: random; sorted; nearly sorted
// (sorted, then 10% of the positions, chosen at random, shuffled among
// themselves); sorted in blocks of 64 (each block of 64 consecutive values
// ascends, the blocks are independent). The lengths n: every n from 8 to 64,
// then for each k, 2^k, 2^k + 2^k/3 (rounded down: 85, 170, 341, ..., the
// lengths whose n - 1 lacks every other bit) and 3 * 2^(k-1) (96, 192, ...,
// n - 1 with its low bits set), up to 2^26; every length in all four orders.
// At each n, each (order, method) pair is one job; in each round the jobs
// take turns, starting one further on than in the round before, so that a
// slow spell on a shared machine hits them alike, and the median over the
// rounds is kept. The x of a length is the same in every run (its seed is
// n), so that a row timed again searches the same vector.
//
// Every search is checked against the max_le loop before any timing (and
// those meant for any input, max_le_each, also on unsorted vectors and NaN,
// where they must still give max_le's answers), and every timed call's
// answers are compared with the max_le loop's. The galloping search is only meant for ascending x without
// NaN, which the timed x is. Prints ns per value and ratios per order, then
// the package's targets with the worst measured ratio over each one's range
// of n (a missed target never fails the run).
//
//   many_values_benchmark [largest n] [rounds] [--rounds=R] [--orders=ORDER,...]
//                         [--lengths=N,...] [--only=ORDER:N,...] [--methods=M,...]
//                         [--csv=PATH]
//
// largest n (default 2^26) cuts the usual lengths above it; rounds default
// to 7 (--rounds=R sets them too, without a largest n).
// --orders= times only these orders, each of random, sorted, nearly, blocks.
// --lengths= times only these lengths (from 8 to 2^31 - 1), in place of the
// usual ones. --only= times only these (order, length) rows, and cannot be
// combined with the two before. A length is written as a number or as the
// tables label it (2^k, 2^k+1/3, 1.5*2^k); LO..HI stands for the usual
// lengths from LO to HI. So --only=sorted:8..64,random:98304 times sorted
// values at every n from 8 to 64 and random ones at 3 * 2^15. The tables and
// the targets then hold just the rows timed; a target with no row in the
// run shows "-". After the targets, an --only= flag lists the rows that
// missed one, so that they can be timed a second time.
// --methods= times only these methods (their names in the tables' heads),
// for a comparison of builds, such as bench/run-ablation.sh makes; the
// ratios to the methods left out, and the targets on them, mean nothing.
// --csv=PATH also writes every median as order,n,method,ns_per_value.
#include <quorvel/index.h>
#include <quorvel/last_not_greater.h>
#include "branchless_search.h"
#include "btree_count.h"
#include "eytzinger_search.h"
#include "lengths.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t m = std::size_t{1} << 20;
constexpr std::size_t block = 64;

void each(const double *x, int n, const double *ys, std::size_t m, int *out)
{
    quorvel::max_le_each(x, n, ys, m, out);
}

// The same with the length as R gives it (R_xlen_t, 64 bits), as packages
// call it: the header's 64-bit index must not cost more than an int one.
void each_xlen(const double *x, int n, const double *ys, std::size_t m, int *out)
{
    quorvel::max_le_each(x, static_cast<std::ptrdiff_t>(n), ys, m, out);
}

void max_le_loop(const double *x, int n, const double *ys, std::size_t m, int *out)
{
    for (std::size_t k = 0; k < m; ++k)
        out[k] = quorvel::max_le(x, n, ys[k]);
}

void upper_bound_loop(const double *x, int n, const double *ys, std::size_t m, int *out)
{
    for (std::size_t k = 0; k < m; ++k)
        out[k] = static_cast<int>(std::upper_bound(x, x + n, ys[k]) - x);
}

void branchless_loop(const double *x, int n, const double *ys, std::size_t m, int *out)
{
    for (std::size_t k = 0; k < m; ++k)
        out[k] = static_cast<int>(branchless_count(x, n, ys[k]));
}

// The count of elements not above y, searched from a, the count for the
// previous value: doubling steps forward (or backward, if y is below x[a-1])
// until an element on the far side of y brackets the answer, then a binary
// search inside the bracket. Sorted values close together take a few
// probes near the last answer each. Meant for ascending x without NaN.
inline int gallop(const double *x, int n, double y, int a)
{
    int lo, hi; // the answer lies in [lo, hi]
    if (a > 0 && x[a - 1] > y) {
        hi = a - 1; // x[hi] > y
        for (int step = 1;; step *= 2) {
            lo = hi - step;
            if (lo < 0) {
                lo = 0;
                break;
            }
            if (x[lo] <= y) {
                ++lo;
                break;
            }
            hi = lo;
        }
    } else {
        lo = a; // every element below lo is <= y
        for (int step = 1;; step *= 2) {
            if (step > n - lo) {
                hi = n;
                break;
            }
            hi = lo + step - 1;
            if (x[hi] > y)
                break;
            lo = hi + 1;
        }
    }
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (x[mid] <= y)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void gallop_loop(const double *x, int n, const double *ys, std::size_t m, int *out)
{
    int a = 0;
    for (std::size_t k = 0; k < m; ++k)
        out[k] = a = gallop(x, n, ys[k], a);
}

enum { RANDOM, SORTED, NEARLY, BLOCKS, ORDERS };
const char *const order_names[ORDERS] = {"random", "sorted", "nearly sorted", "blocks of 64"};
const char *const order_keys[ORDERS] = {"random", "sorted", "nearly", "blocks"}; // for the flags
constexpr unsigned bit(int order) { return 1u << order; }
constexpr unsigned every_order = (1u << ORDERS) - 1;
constexpr unsigned ascending_runs = bit(SORTED) | bit(NEARLY) | bit(BLOCKS);

// A method searches all the values over one x. It is prepared for that x
// once per length, outside the timing (the loops only keep x; a method that
// builds something from x builds it there), and its search is what is timed.
using Search = std::function<void(const double *ys, std::size_t m, int *out)>;
using Loop = void (*)(const double *x, int n, const double *ys, std::size_t m, int *out);

template <Loop loop>
Search over(const double *x, int n)
{
    return [x, n](const double *ys, std::size_t count, int *out) { loop(x, n, ys, count, out); };
}

// One random read of x per value: out[k] = x[pos[k]] <= ys[k], with the
// m positions drawn when it is prepared, uniform over 0..n-1, each
// independent of the others (and of the values, the same in every order),
// so that no read waits on another and their misses overlap as far as the
// machine lets them. It reads the values and writes the answers as every
// search does, and reads the positions (4 bytes per value, in order) on
// top; its answers are no search's. Once x is out of the caches, a search
// pays at least this for each value: its last read of x is such a read.
Search one_read(const double *x, int n)
{
    const auto pos = std::make_shared<std::vector<std::uint32_t>>(m);
    std::mt19937_64 rng(static_cast<std::uint64_t>(n) ^ 0x5eedULL);
    std::uniform_int_distribution<std::uint32_t> any(0, static_cast<std::uint32_t>(n > 0 ? n - 1 : 0));
    for (std::uint32_t &p : *pos)
        p = n > 0 ? any(rng) : 0;
    return [pos, x, n](const double *ys, std::size_t count, int *out) {
        const std::uint32_t *p = pos->data();
        const std::size_t c = std::min(count, pos->size());
        if (n > 0)
            for (std::size_t k = 0; k < c; ++k)
                out[k] = x[p[k]] <= ys[k];
    };
}

// The prepared index of quorvel/index.h: built from x when it is prepared,
// in storage that the search keeps. The build is timed there (the median of
// 3, each repeated over at least 2^14 elements, so that the clock's own
// cost does not count at short lengths), with the storage it takes, for the
// table under the others; the last build at each n is the one reported.
struct Build {
    double ns_per_element, bytes_per_element;
};
std::map<long long, Build> builds;

Search indexed(const double *x, int n)
{
    const auto storage = std::make_shared<std::vector<unsigned char>>(quorvel::index_bytes(n));
    const int again = n > 0 ? std::max(1, (1 << 14) / n) : 1;
    std::vector<double> ns;
    bool built = true;
    for (int r = 0; r < 3; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int a = 0; a < again; ++a)
            built &= quorvel::index_build(x, n, storage->data(), storage->size());
        const auto stop = std::chrono::steady_clock::now();
        ns.push_back(std::chrono::duration<double, std::nano>(stop - start).count() / again);
    }
    std::sort(ns.begin(), ns.end());
    if (n > 0)
        builds[n] = {ns[1] / n, double(storage->size()) / n};
    (void)built; // refused for x out of order or with NaN: the search is then max_le_each's
    return [storage, x, n](const double *ys, std::size_t count, int *out) {
        quorvel::index_max_le_each(storage->data(), storage->size(), x, n, ys, count, out);
    };
}

// The peers: a structure built from x when prepared, kept by the search.
Search btree(const double *x, int n)
{
    const auto tree = std::make_shared<BtreeCount<double>>(x, n);
    return [tree](const double *ys, std::size_t count, int *out) { tree->count_each(ys, count, out); };
}

Search eytzinger(const double *x, int n)
{
    const auto tree = std::make_shared<Eytzinger<double>>(x, n);
    return [tree](const double *ys, std::size_t count, int *out) { tree->count_each(ys, count, out); };
}

Search eytzinger32(const double *x, int n)
{
    const auto tree = std::make_shared<Eytzinger<double>>(x, n);
    return [tree](const double *ys, std::size_t count, int *out) {
        tree->count_lockstep(ys, count, out);
    };
}

struct Method {
    const char *name;   // the column's heading, and its name in the CSV and the picture
    unsigned orders;    // the orders it is timed on
    bool floor;         // one of the per-value loops whose fastest is the floor of max_le_each
    bool ratio;         // the tables show max_le_each's time over this one's
    bool any_input;     // must give max_le's answers on x out of order and NaN too
    bool answers;       // gives max_le's answers, checked before and after every timed call
    bool peer;          // one of the index's peers, whose fastest its target is set against
    Search (*prepare)(const double *x, int n);
};

// The methods, in the order of the tables' columns; max_le_each is the
// first, the one that all ratios are of. One more method is one more name
// in the enum and one more line in the table.
// one_read is no search: the tables show the index's time over its own
// (index/one_read), and it is in no ratio of max_le_each's. The peers
// after it are in none either.
enum {
    EACH,
    EACH_XLEN,
    MAX_LE,
    UPPER_BOUND,
    BRANCHLESS,
    GALLOP,
    INDEX,
    ONE_READ,
    BTREE,
    EYTZINGER,
    EYTZINGER32,
    METHODS
};
const Method methods[METHODS] = {
    {"each", every_order, false, false, true, true, false, over<each>},
    {"each_xlen", bit(RANDOM), false, false, true, true, false, over<each_xlen>},
    {"max_le", every_order, true, true, false, true, false, over<max_le_loop>},
    {"upper_bound", every_order, false, false, false, true, true, over<upper_bound_loop>},
    {"branchless", every_order, true, true, false, true, false, over<branchless_loop>},
    {"gallop", ascending_runs, true, true, false, true, false, over<gallop_loop>},
    {"index", every_order, false, true, true, true, false, indexed},
    {"one_read", every_order, false, false, false, false, false, one_read},
    {"btree", every_order, false, false, false, true, true, btree},
    {"eytzinger", every_order, false, false, false, true, true, eytzinger},
    {"eytzinger32", every_order, false, false, false, true, true, eytzinger32},
};

unsigned methods_asked = ~0u; // --methods=

bool timed(int order, int method)
{
    return (methods[method].orders & bit(order)) != 0 && (methods_asked >> method & 1u) != 0;
}

// The floor at one n and order: the time of the fastest per-value loop
// timed on that order. t: the row's ns per value for the order.
double fastest_loop(const double *t, int order)
{
    double fastest = std::numeric_limits<double>::max();
    for (int method = 0; method < METHODS; ++method)
        if (methods[method].floor && timed(order, method))
            fastest = std::min(fastest, t[method]);
    return fastest;
}

// The fastest of the index's peers timed on that order; 0 if none is.
double fastest_peer(const double *t, int order)
{
    double fastest = 0;
    for (int method = 0; method < METHODS; ++method)
        if (methods[method].peer && timed(order, method) && (fastest == 0 || t[method] < fastest))
            fastest = t[method];
    return fastest;
}

bool peers_timed(int order)
{
    for (int method = 0; method < METHODS; ++method)
        if (methods[method].peer && timed(order, method))
            return true;
    return false;
}

// "min(max_le, branchless, gallop)": the loops of the floor on that order.
std::string floor_loops(int order)
{
    std::string s;
    for (int method = 0; method < METHODS; ++method)
        if (methods[method].floor && timed(order, method))
            s += (s.empty() ? "" : ", ") + std::string(methods[method].name);
    return "min(" + s + ")";
}

// The values in each order, from the same random values.
std::vector<std::vector<double>> in_orders(const std::vector<double> &random, std::mt19937_64 &rng)
{
    std::vector<std::vector<double>> v(ORDERS, random);
    std::sort(v[SORTED].begin(), v[SORTED].end());
    v[NEARLY] = v[SORTED];
    std::vector<std::size_t> pos(random.size());
    std::iota(pos.begin(), pos.end(), std::size_t{0});
    std::shuffle(pos.begin(), pos.end(), rng);
    pos.resize(random.size() / 10); // 10% of the positions, at random
    std::vector<double> picked;
    for (std::size_t p : pos)
        picked.push_back(v[NEARLY][p]);
    std::shuffle(picked.begin(), picked.end(), rng);
    for (std::size_t k = 0; k < pos.size(); ++k)
        v[NEARLY][pos[k]] = picked[k];
    for (std::size_t b = 0; b < random.size(); b += block)
        std::sort(v[BLOCKS].begin() + b, v[BLOCKS].begin() + std::min(b + block, random.size()));
    return v;
}

// Every method answers as the max_le loop does, on every length up to 300
// and the lengths next to powers of two up to 2^12 + 1, for values in the
// orders it is timed on (with ties, values beyond both ends and
// infinities); and those meant for any input do also on vectors out of
// order and with NaN, in x and in the values, where the others are not
// meant to work. A timing of a wrong method is no use, so a disagreement
// stops the run.
bool methods_agree()
{
    std::mt19937_64 rng(1);
    std::uniform_int_distribution<int> small(0, 20);
    std::uniform_real_distribution<double> wide(-1.0, 21.0);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<int> lengths;
    for (int n = 0; n <= 300; ++n)
        lengths.push_back(n);
    for (int p = 512; p <= 4096; p *= 2)
        for (int n : {p - 1, p, p + 1, p + p / 3, p + p / 2})
            lengths.push_back(n);
    for (int n : lengths) {
        std::vector<double> x(n), ys(256);
        for (double &v : x)
            v = small(rng);
        std::sort(x.begin(), x.end());
        for (std::size_t k = 0; k < ys.size(); ++k)
            ys[k] = k % 3 == 0 ? std::floor(wide(rng)) : wide(rng); // ties on every third
        ys[5] = -inf, ys[17] = inf;
        const std::vector<std::vector<double>> orders = in_orders(ys, rng);
        std::vector<int> want(ys.size()), got(ys.size());
        for (int method = 0; method < METHODS; ++method) {
            if (!methods[method].answers)
                continue;
            const Search search = methods[method].prepare(x.data(), n);
            for (int order = 0; order < ORDERS; ++order) {
                if (!timed(order, method))
                    continue;
                max_le_loop(x.data(), n, orders[order].data(), ys.size(), want.data());
                search(orders[order].data(), ys.size(), got.data());
                if (got != want) {
                    std::fprintf(stderr, "%s disagrees with the max_le loop at n = %d (%s values)\n",
                                 methods[method].name, n, order_names[order]);
                    return false;
                }
            }
        }
        // Any input: x out of order, NaN in x and in the values.
        std::vector<double> hostile = x, values = orders[BLOCKS];
        std::shuffle(hostile.begin(), hostile.begin() + n / 2, rng);
        for (std::size_t k = 0; k < hostile.size(); k += 7)
            hostile[k] = nan;
        for (std::size_t k = 3; k < values.size(); k += 11)
            values[k] = nan;
        for (const std::vector<double> *xs : {&x, &hostile}) {
            max_le_loop(xs->data(), n, values.data(), values.size(), want.data());
            for (int method = 0; method < METHODS; ++method) {
                if (!methods[method].any_input)
                    continue;
                methods[method].prepare(xs->data(), n)(values.data(), values.size(), got.data());
                if (got != want) {
                    std::fprintf(stderr, "%s disagrees with the max_le loop at n = %d (%s)\n",
                                 methods[method].name, n,
                                 xs == &x ? "NaN values" : "x out of order, with NaN");
                    return false;
                }
            }
        }
    }
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

struct Row {
    long long n;
    unsigned orders;                 // the orders timed at this n
    double ns[ORDERS][METHODS] = {}; // ns per value, the median; 0 where not timed
    bool has(int order) const { return (orders & bit(order)) != 0; }
};

// One row: at this n, every (order, method) job of the orders asked for, in
// rounds that rotate the jobs' order; each call's answers are compared with
// the max_le loop's, outside the timing.
Row time_row(long long n, unsigned orders, const std::vector<std::vector<double>> &ys, int rounds,
             bool &all_agree)
{
    // Ascending doubles spread over [0, 1) like sorted uniform ones: one per
    // stratum of width 1/n, made in O(n) rather than sorted.
    std::mt19937_64 rng(static_cast<std::uint64_t>(n));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> x(n);
    for (long long i = 0; i < n; ++i)
        x[i] = (i + unit(rng)) / n;
    const int len = static_cast<int>(n);
    Row row{n, orders};
    struct Job {
        int order, method;
    };
    std::vector<Job> jobs;
    std::vector<std::vector<int>> want(ORDERS);
    std::vector<Search> searches(METHODS);
    for (int order = 0; order < ORDERS; ++order) {
        if (!row.has(order))
            continue;
        want[order].resize(m);
        max_le_loop(x.data(), len, ys[order].data(), m, want[order].data());
        for (int method = 0; method < METHODS; ++method)
            if (timed(order, method)) {
                jobs.push_back({order, method});
                if (!searches[method])
                    searches[method] = methods[method].prepare(x.data(), len);
            }
    }
    std::vector<int> got(m);
    std::vector<std::vector<double>> ns(jobs.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t t = 0; t < jobs.size(); ++t) {
            const std::size_t j = (r + t) % jobs.size();
            const Job job = jobs[j];
            const Search &search = searches[job.method];
            const auto start = std::chrono::steady_clock::now();
            search(ys[job.order].data(), m, got.data());
            const auto stop = std::chrono::steady_clock::now();
            ns[j].push_back(std::chrono::duration<double, std::nano>(stop - start).count() / m);
            if (methods[job.method].answers && got != want[job.order]) {
                std::fprintf(stderr, "%s disagrees with the max_le loop at n = %lld (%s values)\n",
                             methods[job.method].name, n, order_names[job.order]);
                all_agree = false;
            }
        }
    }
    for (std::size_t j = 0; j < jobs.size(); ++j)
        row.ns[jobs[j].order][jobs[j].method] = median(ns[j]);
    return row;
}

// The usual lengths up to the largest: every n from 8 to 64, then 2^k,
// 2^k + 2^k/3 and 3 * 2^(k-1).
std::vector<long long> usual_lengths(long long largest)
{
    std::vector<long long> lengths;
    for (long long n = 8; n <= std::min(64LL, largest); ++n)
        lengths.push_back(n);
    for (long long p = 64; p <= largest; p *= 2)
        for (long long n : {p + p / 3, 3 * p / 2, 2 * p})
            if (n <= largest)
                lengths.push_back(n);
    return lengths;
}

// One item of a list of lengths: a length, or LO..HI, the usual lengths
// from LO to HI; empty if it is neither (or no usual length is in the range).
std::vector<long long> parse_lengths(const std::string &s)
{
    const std::size_t dots = s.find("..");
    if (dots == std::string::npos) {
        const long long n = parse_length(s, 8);
        return n < 0 ? std::vector<long long>{} : std::vector<long long>{n};
    }
    const long long lo = parse_length(s.substr(0, dots), 8), hi = parse_length(s.substr(dots + 2), 8);
    std::vector<long long> lengths;
    if (lo >= 0 && hi >= lo)
        for (long long n : usual_lengths(hi))
            if (n >= lo)
                lengths.push_back(n);
    return lengths;
}

int parse_order(const std::string &s)
{
    for (int order = 0; order < ORDERS; ++order)
        if (s == order_keys[order])
            return order;
    return -1;
}

std::vector<std::string> split(const char *list)
{
    std::vector<std::string> items;
    std::string item;
    for (const char *c = list;; ++c) {
        if (*c == ',' || *c == '\0') {
            items.push_back(item);
            item.clear();
            if (*c == '\0')
                return items;
        } else {
            item += *c;
        }
    }
}

void print_table(const std::vector<Row> &rows, int order)
{
    if (std::none_of(rows.begin(), rows.end(), [order](const Row &r) { return r.has(order); }))
        return;
    std::printf("\n%s values, ns per value\n%10s", order_names[order], "n");
    for (int method = 0; method < METHODS; ++method)
        if (timed(order, method))
            std::printf(" %11s", methods[method].name);
    for (int method = 0; method < METHODS; ++method)
        if (methods[method].ratio && timed(order, method))
            std::printf(" %15s", ("each/" + std::string(methods[method].name)).c_str());
    std::printf(" %15s", "each/min_loop");
    const bool over_read = timed(order, INDEX) && timed(order, ONE_READ);
    if (over_read)
        std::printf(" %15s", "index/one_read");
    std::printf("\n");
    for (const Row &row : rows) {
        if (!row.has(order))
            continue;
        const double *t = row.ns[order];
        std::printf("%10lld", row.n);
        for (int method = 0; method < METHODS; ++method)
            if (timed(order, method))
                std::printf(" %11.2f", t[method]);
        for (int method = 0; method < METHODS; ++method)
            if (methods[method].ratio && timed(order, method))
                std::printf(" %15.3f", t[EACH] / t[method]);
        std::printf(" %15.3f", t[EACH] / fastest_loop(t, order));
        if (over_read)
            std::printf(" %15.3f", t[INDEX] / t[ONE_READ]);
        std::printf("\n");
    }
}

// The index's time over each of its peers' on random values, and over the
// fastest of them, as its target has it.
void print_peers(const std::vector<Row> &rows)
{
    const bool any = std::any_of(rows.begin(), rows.end(), [](const Row &r) { return r.has(RANDOM); });
    if (!any || !timed(RANDOM, INDEX) || !peers_timed(RANDOM))
        return;
    std::printf("\nthe index over its peers, random values: index / peer\n%10s", "n");
    for (int method = 0; method < METHODS; ++method)
        if (methods[method].peer && timed(RANDOM, method))
            std::printf(" %17s", ("index/" + std::string(methods[method].name)).c_str());
    std::printf(" %17s\n", "index/best_peer");
    for (const Row &row : rows) {
        if (!row.has(RANDOM))
            continue;
        const double *t = row.ns[RANDOM];
        std::printf("%10lld", row.n);
        for (int method = 0; method < METHODS; ++method)
            if (methods[method].peer && timed(RANDOM, method))
                std::printf(" %17.3f", t[INDEX] / t[method]);
        std::printf(" %17.3f\n", t[INDEX] / fastest_peer(t, RANDOM));
    }
}

// A target: max_le_each's time over another's, at most aim at every n of a
// range in one order.
struct Target {
    std::string what;
    int order;
    long long lo, hi;
    double aim;
    int versus; // a method, or FLOOR: the fastest loop of the floor
};
constexpr int FLOOR = -1;

// The floor first, in every order and at every n, then the package's
// targets for some orders and ranges. Where an order has targets of its
// own, their ranges follow one another without a gap.
std::vector<Target> targets()
{
    const long long all = std::numeric_limits<long long>::max();
    std::vector<Target> t;
    for (int order = 0; order < ORDERS; ++order)
        t.push_back({std::string(order_names[order]) + ", every n: each / " + floor_loops(order) +
                         " <= 1.0",
                     order, 0, all, 1.0, FLOOR});
    t.push_back({"random, 64 to 2^16: each / min(max_le, branchless) <= 0.6", RANDOM, 64,
                 1LL << 16, 0.6, FLOOR});
    t.push_back({"random, >= 2^22: each / max_le <= 0.25", RANDOM, 1LL << 22, all, 0.25, MAX_LE});
    t.push_back({"sorted, 8 to 2^16: each / gallop <= 0.6", SORTED, 8, 1LL << 16, 0.6, GALLOP});
    t.push_back({"sorted, above 2^16 to 2^22: each / gallop <= 0.8", SORTED, (1LL << 16) + 1,
                 1LL << 22, 0.8, GALLOP});
    t.push_back({"sorted, above 2^22: each / gallop <= 1.0", SORTED, (1LL << 22) + 1, all, 1.0,
                 GALLOP});
    t.push_back({"nearly sorted, >= 2^12: each / max_le <= 0.6", NEARLY, 1LL << 12, all, 0.6,
                 MAX_LE});
    return t;
}

double ratio(const Target &target, const Row &row)
{
    const double *t = row.ns[target.order];
    return t[EACH] / (target.versus == FLOOR ? fastest_loop(t, target.order) : t[target.versus]);
}

// ",ORDER:N,ORDER:LO..HI...": the rows of one order that missed a target,
// each run of three or more usual lengths, one after the other, as a range.
std::string missed_rows(const std::set<std::pair<int, long long>> &missed, int order)
{
    const std::vector<long long> usual = usual_lengths(std::numeric_limits<int>::max());
    std::vector<long long> ns;
    for (const auto &row : missed)
        if (row.first == order)
            ns.push_back(row.second);
    const auto next_usual = [&usual](long long a, long long b) {
        const auto at = std::find(usual.begin(), usual.end(), a);
        return at != usual.end() && at + 1 != usual.end() && at[1] == b;
    };
    std::string s;
    for (std::size_t i = 0; i < ns.size();) {
        std::size_t j = i;
        while (j + 1 < ns.size() && next_usual(ns[j], ns[j + 1]))
            ++j;
        const std::string key = "," + std::string(order_keys[order]) + ":";
        if (j - i >= 2) {
            s += key + std::to_string(ns[i]) + ".." + std::to_string(ns[j]);
        } else {
            for (std::size_t k = i; k <= j; ++k)
                s += key + std::to_string(ns[k]);
        }
        i = j + 1;
    }
    return s;
}

// Each target's worst ratio over the rows timed in its range, where it is
// worst and whether it is met; then every row where some target is missed,
// as the flag that times just those rows again.
void print_targets(const std::vector<Row> &rows)
{
    std::printf("\ntargets: the worst ratio over the lengths timed in each range\n");
    std::printf("%-72s | %-30s | %s\n", "target", "measured: worst, at n (lengths)", "met?");
    std::set<std::pair<int, long long>> missed; // (order, n)
    for (const Target &t : targets()) {
        double worst = -std::numeric_limits<double>::infinity();
        long long at = 0;
        int count = 0;
        for (const Row &row : rows) {
            if (row.n < t.lo || row.n > t.hi || !row.has(t.order))
                continue;
            ++count;
            const double r = ratio(t, row);
            if (r > worst)
                worst = r, at = row.n;
            if (r > t.aim)
                missed.insert({t.order, row.n});
        }
        char measured[64];
        if (count == 0)
            std::snprintf(measured, sizeof measured, "no n in this run");
        else
            std::snprintf(measured, sizeof measured, "%.3f at %s (%d)", worst, label(at).c_str(),
                          count);
        std::printf("%-72s | %-30s | %s\n", t.what.c_str(), measured,
                    count == 0 ? "-" : worst <= t.aim ? "met" : "missed");
    }
    if (missed.empty()) {
        std::printf("\nno row missed a target\n");
        return;
    }
    std::string only;
    for (int order = 0; order < ORDERS; ++order)
        only += missed_rows(missed, order);
    std::printf("\nthe %zu rows that missed a target, to time again: --only=%s\n", missed.size(),
                only.c_str() + 1);
}

// The index's build at each n: ns per element and bytes of storage per
// element.
void print_index_build(const std::vector<Row> &rows)
{
    std::printf("\nthe index's build\n%10s %15s %15s\n", "n", "ns/element", "bytes/element");
    for (const Row &row : rows) {
        const Build &b = builds[row.n];
        std::printf("%10lld %15.3f %15.3f\n", row.n, b.ns_per_element, b.bytes_per_element);
    }
}

// The index's targets, each the worst over the rows timed in its range: its
// time over max_le_each's (the inverse of the tables' each/index), its
// build, and its storage as a share of 1.5 bytes per element + 4 KiB.
void print_index_targets(const std::vector<Row> &rows)
{
    enum Kind { TIME, BUILD, STORAGE, PEERS };
    struct IndexTarget {
        const char *what;
        unsigned orders;
        long long lo, hi;
        double aim;
        Kind kind;
    };
    const long long all = std::numeric_limits<long long>::max();
    const IndexTarget index_targets[] = {
        {"random, >= 2^22: index / each <= 0.3", bit(RANDOM), 1LL << 22, all, 0.3, TIME},
        {"random, 2^16 to below 2^22: index / each <= 0.55", bit(RANDOM), 1LL << 16,
         (1LL << 22) - 1, 0.55, TIME},
        {"every order, every n: index / each <= 1.0", every_order, 0, all, 1.0, TIME},
        {"random, >= 2^20: index / best peer <= 0.5", bit(RANDOM), 1LL << 20, all, 0.5, PEERS},
        {"build, every n: ns per element <= 3", every_order, 0, all, 3.0, BUILD},
        {"storage, every n: bytes / (1.5 per element + 4 KiB) <= 1", every_order, 0, all, 1.0,
         STORAGE},
    };
    std::printf("\nthe index's targets: the worst over the lengths timed in each range\n");
    std::printf("%-72s | %-30s | %s\n", "target", "measured: worst, at n (lengths)", "met?");
    for (const IndexTarget &t : index_targets) {
        double worst = -std::numeric_limits<double>::infinity();
        long long at = 0;
        const char *where = "";
        int count = 0;
        for (const Row &row : rows) {
            if (row.n < t.lo || row.n > t.hi || (row.orders & t.orders) == 0 ||
                (t.kind == PEERS && !peers_timed(RANDOM)))
                continue;
            ++count;
            const Build &b = builds[row.n];
            for (int order = 0; order < ORDERS; ++order) {
                if (!row.has(order) || (t.orders & bit(order)) == 0 ||
                    (t.kind != TIME && t.kind != PEERS && order > 0))
                    continue;
                const double *ns = row.ns[order];
                const bool time = t.kind == TIME || t.kind == PEERS;
                const double r = t.kind == TIME    ? ns[INDEX] / ns[EACH]
                                 : t.kind == PEERS ? ns[INDEX] / fastest_peer(ns, order)
                                 : t.kind == BUILD ? b.ns_per_element
                                                   : b.bytes_per_element * double(row.n) /
                                                         (1.5 * double(row.n) + 4096);
                if (r > worst)
                    worst = r, at = row.n, where = time ? order_names[order] : "";
            }
        }
        char measured[80];
        if (count == 0)
            std::snprintf(measured, sizeof measured, "no n in this run");
        else
            std::snprintf(measured, sizeof measured, "%.3f at %s%s%s (%d)", worst,
                          label(at).c_str(), *where ? ", " : "", where, count);
        std::printf("%-72s | %-30s | %s\n", t.what, measured,
                    count == 0 ? "-" : worst <= t.aim ? "met" : "missed");
    }
    std::string peers;
    for (int method = 0; method < METHODS; ++method)
        if (methods[method].peer)
            peers += (peers.empty() ? "" : ", ") + std::string(methods[method].name);
    std::printf("best peer: the fastest of %s, timed in the same run\n", peers.c_str());
}

void write_csv(std::FILE *f, const std::vector<Row> &rows)
{
    std::fprintf(f, "order,n,method,ns_per_value\n");
    for (int order = 0; order < ORDERS; ++order)
        for (const Row &row : rows)
            if (row.has(order))
                for (int method = 0; method < METHODS; ++method)
                    if (timed(order, method))
                        std::fprintf(f, "%s,%lld,%s,%.4f\n", order_names[order], row.n,
                                     methods[method].name, row.ns[order][method]);
}

int usage()
{
    std::fprintf(stderr,
                 "usage: many_values_benchmark [largest n, 8 to 2^31 - 1] [rounds] [--rounds=R] "
                 "[--orders=ORDER,...] [--lengths=N,...] [--only=ORDER:N,...] [--methods=M,...] "
                 "[--csv=PATH]\n"
                 "  ORDER: random, sorted, nearly, blocks; N: a number, 2^k, 2^k+1/3 or "
                 "1.5*2^k, or LO..HI: the usual lengths from LO to HI\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    long long largest = 1LL << 26;
    int rounds = 7;
    const char *csv = nullptr;
    const char *orders_flag = nullptr, *lengths_flag = nullptr, *only_flag = nullptr;
    int positional = 0;
    for (int a = 1; a < argc; ++a) {
        if (std::strncmp(argv[a], "--csv=", 6) == 0)
            csv = argv[a] + 6;
        else if (std::strncmp(argv[a], "--orders=", 9) == 0)
            orders_flag = argv[a] + 9;
        else if (std::strncmp(argv[a], "--lengths=", 10) == 0)
            lengths_flag = argv[a] + 10;
        else if (std::strncmp(argv[a], "--only=", 7) == 0)
            only_flag = argv[a] + 7;
        else if (std::strncmp(argv[a], "--rounds=", 9) == 0)
            rounds = std::atoi(argv[a] + 9);
        else if (std::strncmp(argv[a], "--methods=", 10) == 0) {
            methods_asked = 0;
            std::stringstream list(argv[a] + 10);
            for (std::string name; std::getline(list, name, ',');) {
                int method = 0;
                while (method < METHODS && name != methods[method].name)
                    ++method;
                if (method == METHODS)
                    return usage();
                methods_asked |= 1u << method;
            }
        }
        else if (argv[a][0] == '-')
            return usage();
        else if (positional++ == 0)
            largest = parse_length(argv[a], 8); // -1 if it is none
        else
            rounds = std::atoi(argv[a]);
    }
    if (largest < 8 || rounds < 1 ||
        (only_flag && (orders_flag || lengths_flag)))
        return usage();

    // The rows: each length with the orders to time at it.
    std::map<long long, unsigned> chosen;
    if (only_flag) {
        for (const std::string &item : split(only_flag)) {
            const std::size_t colon = item.find(':');
            const int order = parse_order(item.substr(0, colon));
            const std::vector<long long> lengths =
                colon == std::string::npos ? std::vector<long long>{}
                                           : parse_lengths(item.substr(colon + 1));
            if (order < 0 || lengths.empty()) {
                std::fprintf(stderr, "--only: not ORDER:N or ORDER:LO..HI: %s\n", item.c_str());
                return usage();
            }
            for (long long n : lengths)
                chosen[n] |= bit(order);
        }
    } else {
        unsigned orders = every_order;
        if (orders_flag) {
            orders = 0;
            for (const std::string &item : split(orders_flag)) {
                const int order = parse_order(item);
                if (order < 0) {
                    std::fprintf(stderr, "--orders: no such order: %s\n", item.c_str());
                    return usage();
                }
                orders |= bit(order);
            }
        }
        std::vector<long long> lengths = usual_lengths(largest);
        if (lengths_flag) {
            lengths.clear();
            for (const std::string &item : split(lengths_flag)) {
                const std::vector<long long> more = parse_lengths(item);
                if (more.empty()) {
                    std::fprintf(stderr, "--lengths: not a length from 8 to 2^31 - 1 or LO..HI: %s\n",
                                 item.c_str());
                    return usage();
                }
                lengths.insert(lengths.end(), more.begin(), more.end());
            }
        }
        for (long long n : lengths)
            chosen[n] = orders;
    }

    if (!methods_agree())
        return 1;
    const auto begun = std::chrono::steady_clock::now();

    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> wide(-0.01, 1.01); // some values beyond both ends
    std::vector<double> random_ys(m);
    for (double &v : random_ys)
        v = wide(rng);
    const std::vector<std::vector<double>> ys = in_orders(random_ys, rng);

    bool all_agree = true;
    std::vector<Row> rows;
    for (const auto &l : chosen) {
        const auto started = std::chrono::steady_clock::now();
        rows.push_back(time_row(l.first, l.second, ys, rounds, all_agree));
        std::fprintf(stderr, "n = %lld done (%.1f s)\n", l.first,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                         .count());
    }

    std::string asked;
    if (only_flag)
        asked += std::string(" --only=") + only_flag;
    if (orders_flag)
        asked += std::string(" --orders=") + orders_flag;
    if (lengths_flag)
        asked += std::string(" --lengths=") + lengths_flag;
    std::printf("m = %zu values per call, median of %d rounds, ns per value; ", m, rounds);
    if (only_flag || lengths_flag)
        std::printf("the rows asked for:%s\n", asked.c_str());
    else
        std::printf("n = every n from 8 to 64, then 2^k, 2^k + 2^k/3 and 3 * 2^(k-1) up to "
                    "%lld%s%s\n",
                    largest, asked.empty() ? "" : "; asked for:", asked.c_str());
    for (int order = 0; order < ORDERS; ++order)
        print_table(rows, order);
    print_peers(rows);
    print_index_build(rows);
    print_index_targets(rows);
    print_targets(rows);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    std::printf("\nthe timings took %.0f s\n", seconds);
    if (!all_agree)
        std::printf("some method disagreed with the max_le loop at a timed n (see above)\n");

    if (csv) {
        std::FILE *f = std::fopen(csv, "w");
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", csv);
            return 1;
        }
        write_csv(f, rows);
        std::fclose(f);
    }
    return all_agree ? 0 : 1;
}
