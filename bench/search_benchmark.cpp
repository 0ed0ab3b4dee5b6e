// The package's search against std::upper_bound, a textbook midpoint binary
// search and a branchless binary search that prefetches both positions its
// next probe can take: the same sorted doubles, the same random queries, n
// from 8 to 2^27 (or the largest n given as the first argument). Checks
// first that all four give the same answers, then prints each method's time
// per search and its ratios to std::upper_bound and to the branchless one.
#include <quorvel/last_not_greater.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t query_count = size_t{1} << 16; // a power of two, to wrap by mask

// The number of elements not above y in each method's own terms.
int64_t with_quorvel(const std::vector<double> &p, double y)
{
    return quorvel::max_le(p.data(), static_cast<int>(p.size()), y);
}

int64_t with_upper_bound(const std::vector<double> &p, double y)
{
    return std::upper_bound(p.begin(), p.end(), y) - p.begin();
}

int64_t with_midpoint(const std::vector<double> &p, double y)
{
    int64_t lo = 0, hi = static_cast<int64_t>(p.size());
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (p[mid] <= y)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The strongest drop-in search of the literature (Khuong and Morin, "Array
// layouts for comparison-based searching"; the algorithmica chapter "Binary
// Search"): the interval [base, base + len) shrinks by half each step with
// no branch on the data (the comparison feeds the pointer's step), and both
// positions the next probe can take are prefetched.
int64_t with_branchless(const std::vector<double> &p, double y)
{
    const double *base = p.data();
    int64_t len = static_cast<int64_t>(p.size());
    if (len == 0)
        return 0;
    while (len > 1) {
        const int64_t half = len / 2;
        len -= half;
        __builtin_prefetch(base + len / 2 - 1);
        __builtin_prefetch(base + half + len / 2 - 1);
        base += (base[half - 1] <= y) * half;
    }
    return (base - p.data()) + (*base <= y);
}

struct Input {
    std::vector<double> p; // ascending uniform doubles in [0, 1)
    std::vector<double> y; // uniform queries over the same range, a little beyond
};

// Only one n is alive at a time: the benchmarks are registered n by n.
const Input &input_for(int64_t n)
{
    static int64_t current = -1;
    static std::unique_ptr<Input> input;
    if (n != current) {
        input.reset(); // free the last n's vector before making the next
        input = std::make_unique<Input>();
        std::mt19937_64 rng(42 + n);
        std::uniform_real_distribution<double> unit(0.0, 1.0), wide(-0.01, 1.01);
        input->p.resize(n);
        for (double &v : input->p)
            v = unit(rng);
        std::sort(input->p.begin(), input->p.end());
        input->y.resize(query_count);
        for (double &v : input->y)
            v = wide(rng);
        current = n;
    }
    return *input;
}

template <int64_t (*Search)(const std::vector<double> &, double)>
void run(benchmark::State &state)
{
    const Input &in = input_for(state.range(0));
    size_t q = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        sum += Search(in.p, in.y[q]);
        q = (q + 1) & (query_count - 1);
    }
    benchmark::DoNotOptimize(sum);
}

// Collects each run's time, to print the ratios once all have run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<int64_t, std::map<std::string, double>> ns; // n -> method -> ns per search

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            // with --benchmark_repetitions, the median stands for the n
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            const size_t slash = name.find('/');
            ns[std::atoll(name.c_str() + slash + 1)][name.substr(0, slash)] = r.GetAdjustedRealTime();
        }
    }

    void print_ratios() const
    {
        std::printf("\n%10s %10s %14s %11s %13s %10s %9s %9s %9s\n", "n", "quorvel_ns",
                    "upper_bound_ns", "midpoint_ns", "branchless_ns", "quorvel/ub", "midpt/ub",
                    "brless/ub", "quorvel/brless");
        for (const auto &[n, t] : ns) {
            const double ub = t.at("upper_bound"), bl = t.at("branchless");
            std::printf("%10lld %10.2f %14.2f %11.2f %13.2f %10.3f %9.3f %9.3f %9.3f\n",
                        static_cast<long long>(n), t.at("quorvel"), ub, t.at("midpoint"), bl,
                        t.at("quorvel") / ub, t.at("midpoint") / ub, bl / ub, t.at("quorvel") / bl);
        }
    }
};

// Every method gives the count of elements not above y, on every length up
// to 300 and on each query with ties: a timing of a wrong search is no use.
bool methods_agree()
{
    std::mt19937_64 rng(1);
    std::uniform_int_distribution<int> small(0, 20);
    for (size_t n = 0; n <= 300; ++n) {
        std::vector<double> p(n);
        for (double &v : p)
            v = small(rng);
        std::sort(p.begin(), p.end());
        for (double y = -1; y <= 21; y += 0.5) {
            const int64_t want = with_upper_bound(p, y);
            if (with_quorvel(p, y) != want || with_midpoint(p, y) != want ||
                with_branchless(p, y) != want) {
                std::fprintf(stderr, "methods disagree at n = %zu, y = %g\n", n, y);
                return false;
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!methods_agree())
        return 1;
    const int64_t largest = argc > 1 ? std::atoll(argv[1]) : int64_t{1} << 27;
    for (int64_t n = 8; n <= largest; n *= 2) {
        benchmark::RegisterBenchmark("quorvel", run<with_quorvel>)->Arg(n);
        benchmark::RegisterBenchmark("upper_bound", run<with_upper_bound>)->Arg(n);
        benchmark::RegisterBenchmark("midpoint", run<with_midpoint>)->Arg(n);
        benchmark::RegisterBenchmark("branchless", run<with_branchless>)->Arg(n);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
