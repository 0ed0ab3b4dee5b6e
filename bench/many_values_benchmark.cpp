// Many values searched over one vector: quorvel::max_le_each against loops
// of one search per value (quorvel::max_le, std::upper_bound, the branchless
// search with prefetch), where the values are sorted or partly sorted a
// search that gallops from the previous answer, as R's findInterval() does,
// and the prepared index of quorvel/index.h, built once for each vector
// (its build time and storage reported on their own).
//
// m = 2^20 values per call, in four orders: random; sorted; nearly sorted
// (sorted, then 10% of the positions, chosen at random, shuffled among
// themselves); sorted in blocks of 64 (each block of 64 consecutive values
// ascends, the blocks are independent). The lengths n run from 8 to 2^26:
// for each k, 2^k, 2^k + 2^k/3 (rounded down: 10, 21, 42, 85, ..., the
// lengths whose n - 1 lacks every other bit) and 3 * 2^(k-1) (12, 24, 48,
// ..., n - 1 with its low bits set); for random values also every n from 8
// to 63. At each n, each (order, method) pair is one job; in each round the
// jobs take turns, starting one further on than in the round before, so
// that a slow spell on a shared machine hits them alike, and the median
// over the rounds is kept.
//
// Every method is checked against the max_le loop before any timing (and
// max_le_each also on unsorted vectors and NaN, where it must still give
// max_le's answers), and every timed call's answers are compared with the
// max_le loop's. The galloping search is only meant for ascending x without
// NaN, which the timed x is. Prints ns per value and ratios per order, then
// the package's targets with the worst measured ratio over each one's range
// of n (a missed target never fails the run).
//
//   many_values_benchmark [largest n] [rounds] [--csv=PATH]
//
// --csv=PATH also writes every median as order,n,method,ns_per_value.
#include <quorvel/index.h>
#include <quorvel/last_not_greater.h>
#include "branchless_search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t m = std::size_t{1} << 20;
constexpr std::size_t block = 64;

using Method = void (*)(const double *x, int n, const double *ys, std::size_t m, int *out);

void each(const double *x, int n, const double *ys, std::size_t m, int *out)
{
    quorvel::max_le_each(x, n, ys, m, out);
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

// The prepared index (quorvel/index.h) of the vector being timed, built by
// prepare_index() before any call of `indexed`, outside the timing; the
// build's own time is reported beside the tables.
struct Prepared {
    std::vector<unsigned char> storage;
    double build_ns_per_element = 0, bytes_per_element = 0;
} prepared;

// Builds the index of x[0..n-1] `rounds` times and keeps the median time;
// each time, builds it again and again over at least 2^16 elements in all,
// so that the clock's own cost does not count at short lengths.
void prepare_index(const double *x, int n, int rounds)
{
    prepared.storage.assign(quorvel::index_bytes(n), 0);
    const int again = n > 0 ? std::max(1, (1 << 16) / n) : 1;
    std::vector<double> ns;
    bool built = true;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int a = 0; a < again; ++a)
            built &= quorvel::index_build(x, n, prepared.storage.data());
        const auto stop = std::chrono::steady_clock::now();
        ns.push_back(std::chrono::duration<double, std::nano>(stop - start).count() / again);
    }
    if (!built)
        std::fprintf(stderr, "the index refused an ascending vector at n = %d\n", n);
    std::sort(ns.begin(), ns.end());
    prepared.build_ns_per_element = ns[ns.size() / 2] / n;
    prepared.bytes_per_element = double(prepared.storage.size()) / n;
}

void indexed(const double *x, int n, const double *ys, std::size_t m, int *out)
{
    quorvel::index_max_le_each(prepared.storage.data(), x, n, ys, m, out);
}

// The methods, in the order of the tables' columns. The galloping search
// is timed on the orders that have ascending runs only.
enum { EACH, MAX_LE, UPPER_BOUND, BRANCHLESS, GALLOP, INDEX, METHODS };
const char *const method_names[METHODS] = {"each", "max_le", "upper_bound", "branchless",
                                           "gallop", "index"};
const Method methods[METHODS] = {each, max_le_loop, upper_bound_loop, branchless_loop,
                                 gallop_loop, indexed};

enum { RANDOM, SORTED, NEARLY, BLOCKS, ORDERS };
const char *const order_names[ORDERS] = {"random", "sorted", "nearly sorted", "blocks of 64"};

bool timed(int order, int method) { return method != GALLOP || order != RANDOM; }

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
// four orders (with ties, values beyond both ends and infinities); and
// max_le_each does also on vectors out of order and with NaN, in x and in
// the values, where the others are not meant to work. A timing of a wrong
// method is no use, so a disagreement stops the run.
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
        prepare_index(x.data(), n, 1);
        for (int order = 0; order < ORDERS; ++order) {
            const double *v = orders[order].data();
            max_le_loop(x.data(), n, v, ys.size(), want.data());
            for (int method = 0; method < METHODS; ++method) {
                if (!timed(order, method))
                    continue;
                methods[method](x.data(), n, v, ys.size(), got.data());
                if (got != want) {
                    std::fprintf(stderr, "%s disagrees with the max_le loop at n = %d (%s values)\n",
                                 method_names[method], n, order_names[order]);
                    return false;
                }
            }
        }
        // max_le_each on any input: x out of order, NaN in x and in the values.
        std::vector<double> hostile = x, values = orders[BLOCKS];
        std::shuffle(hostile.begin(), hostile.begin() + n / 2, rng);
        for (std::size_t k = 0; k < hostile.size(); k += 7)
            hostile[k] = nan;
        for (std::size_t k = 3; k < values.size(); k += 11)
            values[k] = nan;
        for (const std::vector<double> *xs : {&x, &hostile}) {
            max_le_loop(xs->data(), n, values.data(), values.size(), want.data());
            each(xs->data(), n, values.data(), values.size(), got.data());
            if (got != want) {
                std::fprintf(stderr, "each disagrees with the max_le loop at n = %d (%s)\n", n,
                             xs == &x ? "NaN values" : "x out of order, with NaN");
                return false;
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
    bool all_orders;                 // false: random values only (the dense small lengths)
    double ns[ORDERS][METHODS] = {}; // ns per value, the median; 0 where not timed
    double build_ns_per_element = 0, bytes_per_element = 0; // the index's
};

// One row: at this n, every (order, method) job, in rounds that rotate the
// jobs' order; each call's answers are compared with the max_le loop's,
// outside the timing.
Row time_row(long long n, bool all_orders, const std::vector<std::vector<double>> &ys, int rounds,
             std::mt19937_64 &rng, bool &all_agree)
{
    // Ascending doubles spread over [0, 1) like sorted uniform ones: one per
    // stratum of width 1/n, made in O(n) rather than sorted.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> x(n);
    for (long long i = 0; i < n; ++i)
        x[i] = (i + unit(rng)) / n;
    const int len = static_cast<int>(n);
    prepare_index(x.data(), len, rounds);
    struct Job {
        int order, method;
    };
    std::vector<Job> jobs;
    std::vector<std::vector<int>> want(ORDERS);
    for (int order = 0; order < ORDERS; ++order) {
        if (order != RANDOM && !all_orders)
            continue;
        want[order].resize(m);
        max_le_loop(x.data(), len, ys[order].data(), m, want[order].data());
        for (int method = 0; method < METHODS; ++method)
            if (timed(order, method))
                jobs.push_back({order, method});
    }
    std::vector<int> got(m);
    std::vector<std::vector<double>> ns(jobs.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t t = 0; t < jobs.size(); ++t) {
            const std::size_t j = (r + t) % jobs.size();
            const Job job = jobs[j];
            const auto start = std::chrono::steady_clock::now();
            methods[job.method](x.data(), len, ys[job.order].data(), m, got.data());
            const auto stop = std::chrono::steady_clock::now();
            ns[j].push_back(std::chrono::duration<double, std::nano>(stop - start).count() / m);
            if (got != want[job.order]) {
                std::fprintf(stderr, "%s disagrees with the max_le loop at n = %lld (%s values)\n",
                             method_names[job.method], n, order_names[job.order]);
                all_agree = false;
            }
        }
    }
    Row row{n, all_orders};
    for (std::size_t j = 0; j < jobs.size(); ++j)
        row.ns[jobs[j].order][jobs[j].method] = median(ns[j]);
    row.build_ns_per_element = prepared.build_ns_per_element;
    row.bytes_per_element = prepared.bytes_per_element;
    return row;
}

// From 1024 on, 2^k as "2^k", 2^k + 2^k/3 as "2^k+1/3" and 3 * 2^(k-1) as
// "1.5*2^k"; anything else as the number.
std::string label(long long n)
{
    for (int k = 10; k < 62; ++k) {
        const long long p = 1LL << k;
        if (n == p)
            return "2^" + std::to_string(k);
        if (n == p + p / 3)
            return "2^" + std::to_string(k) + "+1/3";
        if (n == 3 * (p / 2))
            return "1.5*2^" + std::to_string(k);
    }
    return std::to_string(n);
}

// A ratio column of a table: its heading and its value in a row.
struct Ratio {
    const char *heading;
    double (*of)(const double *t); // t: the row's ns per value for one order
};

double loop_min(double a, double b) { return std::min(a, b); }

void print_table(const std::vector<Row> &rows, int order, const std::vector<Ratio> &ratios)
{
    std::printf("\n%s values, ns per value\n%10s", order_names[order], "n");
    for (int method = 0; method < METHODS; ++method)
        if (timed(order, method))
            std::printf(" %11s", method_names[method]);
    for (const Ratio &r : ratios)
        std::printf(" %15s", r.heading);
    std::printf("\n");
    for (const Row &row : rows) {
        if (order != RANDOM && !row.all_orders)
            continue;
        const double *t = row.ns[order];
        std::printf("%10lld", row.n);
        for (int method = 0; method < METHODS; ++method)
            if (timed(order, method))
                std::printf(" %11.2f", t[method]);
        for (const Ratio &r : ratios)
            std::printf(" %15.3f", r.of(t));
        std::printf("\n");
    }
}

// The index's build: ns per element (the median of the rounds) and the
// bytes of storage per element, at each n.
void print_index_build(const std::vector<Row> &rows)
{
    std::printf("\nthe index's build\n%10s %15s %15s\n", "n", "ns/element", "bytes/element");
    for (const Row &row : rows)
        std::printf("%10lld %15.3f %15.3f\n", row.n, row.build_ns_per_element,
                    row.bytes_per_element);
}

// The index's targets, each the worst over the timed lengths in its range:
// its time against max_le_each's, its build and its storage.
void print_index_targets(const std::vector<Row> &rows)
{
    struct Target {
        const char *what;
        long long lo, hi;
        double aim;
        bool random_only;
    };
    const long long all = std::numeric_limits<long long>::max();
    const Target targets[] = {
        {"random, >= 2^22: index / each <= 0.3", 1LL << 22, all, 0.3, true},
        {"random, 2^16 to 2^22: index / each <= 0.6", 1LL << 16, 1LL << 22, 0.6, true},
        {"every order, every n: index / each <= 1.0", 0, all, 1.0, false},
        {"build, every n: ns per element <= 3", 0, all, 3.0, false},
        {"storage, every n: bytes <= 1.5 per element + 4 KiB", 0, all, 1.0, false},
    };
    std::printf("\nthe index's targets: the worst over the lengths timed in each range\n");
    std::printf("%-60s | %-30s | %s\n", "target", "measured: worst, at n (lengths)", "met?");
    for (int t = 0; t < 5; ++t) {
        const Target &target = targets[t];
        double worst = -std::numeric_limits<double>::infinity();
        long long at = 0;
        const char *where = "";
        int count = 0;
        for (const Row &row : rows) {
            if (row.n < target.lo || row.n > target.hi)
                continue;
            ++count;
            for (int order = 0; order < ORDERS; ++order) {
                if ((order != RANDOM && (target.random_only || !row.all_orders)) ||
                    (t >= 3 && order != RANDOM))
                    continue;
                const double *ns = row.ns[order];
                const double r = t < 3 ? ns[INDEX] / ns[EACH]
                                 : t == 3 ? row.build_ns_per_element
                                          : row.bytes_per_element * row.n / (1.5 * row.n + 4096);
                if (r > worst)
                    worst = r, at = row.n, where = t < 3 ? order_names[order] : "";
            }
        }
        char measured[80];
        if (count == 0)
            std::snprintf(measured, sizeof measured, "no n in this run");
        else
            std::snprintf(measured, sizeof measured, "%.3f%s at %s%s%s (%d)", worst,
                          t == 4 ? " of the bound" : "", label(at).c_str(), *where ? ", " : "",
                          where, count);
        std::printf("%-60s | %-30s | %s\n", target.what, measured,
                    count == 0 ? "-" : worst <= target.aim ? "met" : "missed");
    }
}

} // namespace

int main(int argc, char **argv)
{
    long long largest = 1LL << 26;
    int rounds = 7;
    const char *csv = nullptr;
    int positional = 0;
    for (int a = 1; a < argc; ++a) {
        if (std::strncmp(argv[a], "--csv=", 6) == 0)
            csv = argv[a] + 6;
        else if (positional++ == 0)
            largest = std::atoll(argv[a]);
        else
            rounds = std::atoi(argv[a]);
    }
    if (largest > std::numeric_limits<int>::max() || largest < 8 || rounds < 1) {
        std::fprintf(stderr, "usage: many_values_benchmark [largest n, 8 to 2^31 - 1] [rounds] "
                             "[--csv=PATH]\n");
        return 2;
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

    // The lengths: 2^k, 2^k + 2^k/3 and 3 * 2^(k-1) in all four orders, and
    // for random values every other n from 8 to 63.
    std::vector<std::pair<long long, bool>> lengths;
    for (long long p = 8; p <= largest; p *= 2)
        for (long long n : {p, p + p / 3, 3 * (p / 2)})
            if (n <= largest)
                lengths.push_back({n, true});
    for (long long n = 8; n <= std::min(63LL, largest); ++n)
        if (std::find_if(lengths.begin(), lengths.end(),
                         [n](const std::pair<long long, bool> &l) { return l.first == n; }) ==
            lengths.end())
            lengths.push_back({n, false});
    std::sort(lengths.begin(), lengths.end());

    bool all_agree = true;
    std::vector<Row> rows;
    for (const auto &l : lengths) {
        const auto started = std::chrono::steady_clock::now();
        rows.push_back(time_row(l.first, l.second, ys, rounds, rng, all_agree));
        std::fprintf(stderr, "n = %lld done (%.1f s)\n", l.first,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                         .count());
    }

    std::printf("m = %zu values per call, median of %d rounds, ns per value; n = 2^k, "
                "2^k + 2^k/3 and 3 * 2^(k-1) up to %lld, and for random values every n "
                "from 8 to 63\n",
                m, rounds, largest);
    print_table(rows, RANDOM,
                {{"each/max_le", [](const double *t) { return t[EACH] / t[MAX_LE]; }},
                 {"each/branchless", [](const double *t) { return t[EACH] / t[BRANCHLESS]; }},
                 {"each/min_loop",
                  [](const double *t) { return t[EACH] / loop_min(t[MAX_LE], t[BRANCHLESS]); }},
                 {"index/each", [](const double *t) { return t[INDEX] / t[EACH]; }}});
    print_table(rows, SORTED,
                {{"each/max_le", [](const double *t) { return t[EACH] / t[MAX_LE]; }},
                 {"each/upper_bnd", [](const double *t) { return t[EACH] / t[UPPER_BOUND]; }},
                 {"each/gallop", [](const double *t) { return t[EACH] / t[GALLOP]; }},
                 {"index/each", [](const double *t) { return t[INDEX] / t[EACH]; }}});
    print_table(rows, NEARLY,
                {{"each/max_le", [](const double *t) { return t[EACH] / t[MAX_LE]; }},
                 {"each/gallop", [](const double *t) { return t[EACH] / t[GALLOP]; }},
                 {"each/min_mx_gl",
                  [](const double *t) { return t[EACH] / loop_min(t[MAX_LE], t[GALLOP]); }},
                 {"index/each", [](const double *t) { return t[INDEX] / t[EACH]; }}});
    print_table(rows, BLOCKS,
                {{"each/max_le", [](const double *t) { return t[EACH] / t[MAX_LE]; }},
                 {"each/gallop", [](const double *t) { return t[EACH] / t[GALLOP]; }},
                 {"index/each", [](const double *t) { return t[INDEX] / t[EACH]; }}});
    print_index_build(rows);

    // The targets, each the worst (largest) ratio over the timed lengths in
    // its range.
    struct Target {
        const char *what;
        int order;
        long long lo, hi;
        double aim;
        double (*ratio)(const double *t);
    };
    const long long all = std::numeric_limits<long long>::max();
    const auto min_loops = [](const double *t) {
        return t[EACH] / loop_min(t[MAX_LE], t[BRANCHLESS]);
    };
    const auto of_max_le = [](const double *t) { return t[EACH] / t[MAX_LE]; };
    const auto of_gallop = [](const double *t) { return t[EACH] / t[GALLOP]; };
    const Target targets[] = {
        {"random, 8 to 63: each / min(max_le, branchless) <= 1.0", RANDOM, 8, 63, 1.0, min_loops},
        {"random, 64 to 2^16: each / min(max_le, branchless) <= 0.75", RANDOM, 64, 1LL << 16, 0.75,
         min_loops},
        {"random, >= 2^22: each / max_le <= 0.25", RANDOM, 1LL << 22, all, 0.25, of_max_le},
        {"sorted, 8 to 2^16: each / gallop <= 0.6", SORTED, 8, 1LL << 16, 0.6, of_gallop},
        {"sorted, 2^17 to 2^22: each / gallop <= 0.8", SORTED, 1LL << 17, 1LL << 22, 0.8,
         of_gallop},
        {"sorted, 2^23 to 2^26: each / gallop <= 1.0", SORTED, 1LL << 23, 1LL << 26, 1.0,
         of_gallop},
        {"nearly sorted, every n: each / min(max_le, gallop) <= 1.0", NEARLY, 0, all, 1.0,
         [](const double *t) { return t[EACH] / loop_min(t[MAX_LE], t[GALLOP]); }},
        {"nearly sorted, >= 2^12: each / max_le <= 0.6", NEARLY, 1LL << 12, all, 0.6, of_max_le},
        {"blocks of 64, every n: each / max_le <= 1.0", BLOCKS, 0, all, 1.0, of_max_le},
    };
    print_index_targets(rows);
    std::printf("\ntargets: the worst ratio over the lengths timed in each range\n");
    std::printf("%-60s | %-30s | %s\n", "target", "measured: worst, at n (lengths)", "met?");
    for (const Target &t : targets) {
        double worst = -std::numeric_limits<double>::infinity();
        long long at = 0;
        int count = 0;
        for (const Row &row : rows) {
            if (row.n < t.lo || row.n > t.hi || (t.order != RANDOM && !row.all_orders))
                continue;
            ++count;
            const double r = t.ratio(row.ns[t.order]);
            if (r > worst)
                worst = r, at = row.n;
        }
        char measured[64];
        if (count == 0)
            std::snprintf(measured, sizeof measured, "no n in this run");
        else
            std::snprintf(measured, sizeof measured, "%.3f at %s (%d)", worst, label(at).c_str(),
                          count);
        std::printf("%-60s | %-30s | %s\n", t.what, measured,
                    count == 0 ? "-" : worst <= t.aim ? "met" : "missed");
    }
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
        std::fprintf(f, "order,n,method,ns_per_value\n");
        for (int order = 0; order < ORDERS; ++order)
            for (const Row &row : rows)
                for (int method = 0; method < METHODS; ++method)
                    if (timed(order, method) && (order == RANDOM || row.all_orders))
                        std::fprintf(f, "%s,%lld,%s,%.4f\n", order_names[order], row.n,
                                     method_names[method], row.ns[order][method]);
        std::fclose(f);
    }
    return all_agree ? 0 : 1;
}
