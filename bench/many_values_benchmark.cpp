// Many values searched over one vector: quorvel::max_le_each against loops
// of one search per value (quorvel::max_le, std::upper_bound, the branchless
// search with prefetch) and, for sorted values, a search that gallops from
// the previous answer, as R's findInterval() does. m = 2^20 values, random
// and then sorted, n from 8 to 2^27 (every power of two). Each timed call
// searches all m values; the methods take turns, in a rotating order, so
// that a slow spell on a shared machine hits them alike, and the median of
// the repetitions is kept. Prints ns per value, the ratios, and how they
// stand against the package's targets (which never fail the run).
//
//   many_values_benchmark [largest n] [repetitions]
#include <quorvel/last_not_greater.h>
#include "branchless_search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t m = std::size_t{1} << 20;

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

struct Named {
    const char *name;
    Method run;
};

const std::vector<Named> random_methods = {{"each", each},
                                {"max_le", max_le_loop},
                                {"upper_bound", upper_bound_loop},
                                {"branchless", branchless_loop}};
const std::vector<Named> sorted_methods = {{"each", each},
                                {"max_le", max_le_loop},
                                {"upper_bound", upper_bound_loop},
                                {"branchless", branchless_loop},
                                {"gallop", gallop_loop}};

// Every method answers as max_le_each does, on every length up to 300, for
// random values (with ties, values beyond both ends and infinities) and the
// same values sorted; the galloping one is checked on the sorted ones only.
// A timing of a wrong method is no use, so a disagreement stops the run.
bool methods_agree()
{
    std::mt19937_64 rng(1);
    std::uniform_int_distribution<int> small(0, 20);
    std::uniform_real_distribution<double> wide(-1.0, 21.0);
    const double inf = std::numeric_limits<double>::infinity();
    for (int n = 0; n <= 300; ++n) {
        std::vector<double> x(n), ys(200);
        for (double &v : x)
            v = small(rng);
        std::sort(x.begin(), x.end());
        for (std::size_t k = 0; k < ys.size(); ++k)
            ys[k] = k % 3 == 0 ? std::floor(wide(rng)) : wide(rng); // ties on every third
        ys[0] = -inf, ys[1] = inf;
        for (int sorted = 0; sorted <= 1; ++sorted) {
            if (sorted)
                std::sort(ys.begin(), ys.end());
            std::vector<int> want(ys.size()), got(ys.size());
            each(x.data(), n, ys.data(), ys.size(), want.data());
            for (const Named &method : sorted ? sorted_methods : random_methods) {
                method.run(x.data(), n, ys.data(), ys.size(), got.data());
                if (got != want) {
                    std::fprintf(stderr, "%s disagrees with max_le_each at n = %d (%s values)\n",
                                 method.name, n, sorted ? "sorted" : "random");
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

// ns per value of each method, the median over the repetitions. The methods
// take turns, starting one further on in each repetition; each call's
// answers are compared with max_le_each's, outside the timing.
std::vector<double> time_methods(const std::vector<Named> &methods, const std::vector<double> &x,
                                 const std::vector<double> &ys, int repetitions, bool &all_agree)
{
    const int n = static_cast<int>(x.size());
    const std::size_t K = methods.size();
    std::vector<int> want(m), got(m);
    each(x.data(), n, ys.data(), m, want.data());
    std::vector<std::vector<double>> ns(K);
    for (int r = 0; r < repetitions; ++r) {
        for (std::size_t t = 0; t < K; ++t) {
            const std::size_t i = (r + t) % K;
            const auto start = std::chrono::steady_clock::now();
            methods[i].run(x.data(), n, ys.data(), m, got.data());
            const auto stop = std::chrono::steady_clock::now();
            ns[i].push_back(std::chrono::duration<double, std::nano>(stop - start).count() / m);
            if (got != want) {
                std::fprintf(stderr, "%s disagrees with max_le_each at n = %d\n", methods[i].name, n);
                all_agree = false;
            }
        }
    }
    std::vector<double> medians;
    for (const std::vector<double> &v : ns)
        medians.push_back(median(v));
    return medians;
}

struct Row {
    long long n;
    std::vector<double> random, sorted; // ns per value, in the order of the method lists
};

// The worst (largest) ratio over the rows with n in [lo, hi], and its n
// (0 when no row is in the range).
struct Worst {
    double ratio = -std::numeric_limits<double>::infinity();
    long long n = 0;
};

template <class Ratio>
Worst worst(const std::vector<Row> &rows, long long lo, long long hi, Ratio ratio)
{
    Worst w;
    for (const Row &row : rows)
        if (row.n >= lo && row.n <= hi && ratio(row) > w.ratio)
            w = {ratio(row), row.n};
    return w;
}

std::string log2_of(long long n)
{
    int e = 0;
    while ((1LL << e) < n)
        ++e;
    return (1LL << e) == n ? "2^" + std::to_string(e) : std::to_string(n);
}

} // namespace

int main(int argc, char **argv)
{
    const long long largest = argc > 1 ? std::atoll(argv[1]) : 1LL << 27;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    if (!methods_agree())
        return 1;
    const auto begun = std::chrono::steady_clock::now();

    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0), wide(-0.01, 1.01);
    std::vector<double> random_ys(m);
    for (double &v : random_ys)
        v = wide(rng);
    std::vector<double> sorted_ys = random_ys;
    std::sort(sorted_ys.begin(), sorted_ys.end());

    bool all_agree = true;
    std::vector<Row> rows;
    for (long long n = 8; n <= largest; n *= 2) {
        // Ascending doubles spread over [0, 1) like sorted uniform ones: one
        // per stratum of width 1/n, made in O(n) rather than sorted.
        std::vector<double> x(n);
        for (long long i = 0; i < n; ++i)
            x[i] = (i + unit(rng)) / n;
        Row row{n, time_methods(random_methods, x, random_ys, repetitions, all_agree),
                time_methods(sorted_methods, x, sorted_ys, repetitions, all_agree)};
        rows.push_back(row);
        std::fprintf(stderr, "n = %lld done\n", n);
    }

    std::printf("m = %zu values per call, median of %d repetitions, ns per value\n\n", m,
                repetitions);
    std::printf("random values\n%10s %8s %10s %14s %13s %11s %11s %9s\n", "n", "each_ns",
                "max_le_ns", "upper_bound_ns", "branchless_ns", "each/max_le", "each/brless",
                "each/min");
    for (const Row &r : rows) {
        const double *t = r.random.data();
        std::printf("%10lld %8.2f %10.2f %14.2f %13.2f %11.3f %11.3f %9.3f\n", r.n, t[0], t[1],
                    t[2], t[3], t[0] / t[1], t[0] / t[3], t[0] / std::min(t[1], t[3]));
    }
    std::printf("\nsorted values\n%10s %8s %10s %14s %13s %9s %11s %11s\n", "n", "each_ns",
                "max_le_ns", "upper_bound_ns", "branchless_ns", "gallop_ns", "each/max_le",
                "gallop/each");
    for (const Row &r : rows) {
        const double *t = r.sorted.data();
        std::printf("%10lld %8.2f %10.2f %14.2f %13.2f %9.2f %11.3f %11.3f\n", r.n, t[0], t[1],
                    t[2], t[3], t[4], t[0] / t[1], t[4] / t[0]);
    }

    struct Target {
        const char *what;
        long long lo, hi;
        double aim; // 0: reported, no aim
        double (*ratio)(const Row &);
    };
    const long long all = std::numeric_limits<long long>::max();
    const Target targets[] = {
        {"random, n >= 2^22: each / max_le loop <= 0.25", 1LL << 22, all, 0.25,
         [](const Row &r) { return r.random[0] / r.random[1]; }},
        {"random, n >= 2^22: each / branchless loop <= 0.5", 1LL << 22, all, 0.5,
         [](const Row &r) { return r.random[0] / r.random[3]; }},
        {"random, 2^17 <= n <= 2^21: each / max_le loop <= 0.5", 1LL << 17, 1LL << 21, 0.5,
         [](const Row &r) { return r.random[0] / r.random[1]; }},
        {"random, n <= 2^16: each / min(max_le, branchless) <= 1", 0, 1LL << 16, 1.0,
         [](const Row &r) { return r.random[0] / std::min(r.random[1], r.random[3]); }},
        {"sorted, every n: each / max_le loop <= 1", 0, all, 1.0,
         [](const Row &r) { return r.sorted[0] / r.sorted[1]; }},
        {"sorted, every n: gallop / each (beside it, no aim)", 0, all, 0,
         [](const Row &r) { return r.sorted[4] / r.sorted[0]; }},
    };
    std::printf("\n%-56s | %-28s | %s\n", "target", "measured (worst, at n)", "met?");
    for (const Target &t : targets) {
        const Worst w = worst(rows, t.lo, t.hi, t.ratio);
        char measured[64];
        if (w.n == 0)
            std::snprintf(measured, sizeof measured, "no n in this run");
        else if (t.aim != 0)
            std::snprintf(measured, sizeof measured, "%.3f at %s", w.ratio, log2_of(w.n).c_str());
        else { // no aim: the range, best to worst
            const Worst b = worst(rows, t.lo, t.hi, [&](const Row &r) { return -t.ratio(r); });
            std::snprintf(measured, sizeof measured, "%.3f at %s to %.3f at %s", -b.ratio,
                          log2_of(b.n).c_str(), w.ratio, log2_of(w.n).c_str());
        }
        std::printf("%-56s | %-28s | %s\n", t.what, measured,
                    w.n == 0 || t.aim == 0 ? "-" : w.ratio <= t.aim ? "yes" : "no");
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    std::printf("\nthe timings took %.0f s\n", seconds);
    if (!all_agree)
        std::printf("some method disagreed with max_le_each at a timed n (see above)\n");
    return 0;
}
