// The package's search against std::upper_bound and a textbook midpoint
// binary search: the same sorted doubles, the same random queries, n from
// 8 to 2^27 (or the largest n given as the first argument). Prints each
// method's time per search and its ratio to std::upper_bound per n.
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
    return quorvel::last_not_greater(p.data(), static_cast<int>(p.size()) - 1, y) + 1;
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
        std::printf("\n%12s %12s %12s %12s %10s %10s\n", "n", "quorvel_ns", "upper_bound_ns",
                    "midpoint_ns", "quorvel/ub", "midpt/ub");
        for (const auto &[n, t] : ns) {
            const double ub = t.at("upper_bound");
            std::printf("%12lld %12.2f %14.2f %12.2f %10.3f %10.3f\n", static_cast<long long>(n),
                        t.at("quorvel"), ub, t.at("midpoint"), t.at("quorvel") / ub,
                        t.at("midpoint") / ub);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const int64_t largest = argc > 1 ? std::atoll(argv[1]) : int64_t{1} << 27;
    for (int64_t n = 8; n <= largest; n *= 2) {
        benchmark::RegisterBenchmark("quorvel", run<with_quorvel>)->Arg(n);
        benchmark::RegisterBenchmark("upper_bound", run<with_upper_bound>)->Arg(n);
        benchmark::RegisterBenchmark("midpoint", run<with_midpoint>)->Arg(n);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
