// The package's search against std::upper_bound, a textbook midpoint binary
// search and a branchless binary search that prefetches both positions its
// next probe can take: the same sorted doubles, the same random queries, n
// from 8 to 2^27, in two modes.
//
// Throughput: independent queries back to back, so that a search's loads
// may overlap the next search's. Latency: the next query's index depends on
// the last answer, so that each search waits for the one before, as one
// lookup at a time from R does.
//
// Checks first that all four give the same answers, then prints each
// method's time per search, the median of the repetitions, with its ratios
// to std::upper_bound and to the branchless one, and the ratio of the two
// modes. The repetitions of all methods and modes at one n take turns, so
// that a slow spell on a shared machine hits them alike.
//
//   search_benchmark [largest n] [repetitions] [benchmark flags]
#include <quorvel/last_not_greater.h>
#include "branchless_search.h"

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

int64_t with_branchless(const std::vector<double> &p, double y)
{
    return branchless_count(p.data(), static_cast<int64_t>(p.size()), y);
}

struct Input {
    std::vector<double> p; // ascending doubles spread over [0, 1)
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
        // One element per stratum of width 1/n: spread like sorted uniform
        // doubles, and made in O(n) rather than sorted.
        input->p.resize(n);
        for (int64_t i = 0; i < n; ++i)
            input->p[i] = (i + unit(rng)) / n;
        input->y.resize(query_count);
        for (double &v : input->y)
            v = wide(rng);
        current = n;
    }
    return *input;
}

template <int64_t (*Search)(const std::vector<double> &, double)>
void throughput(benchmark::State &state)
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

// The next query is the one after q, but its index is computed from the
// answer: answer & zero, where zero is 0 though the compiler cannot know it
// (DoNotOptimize may change it) and the processor does not guess it, so
// the next load waits for the answer. Taking the index from the answer
// itself, (q + answer) & mask, would soon fall into a short cycle of
// queries whose paths stay cached. A branchy search may still run ahead on
// predicted branches, as it would between calls from R.
template <int64_t (*Search)(const std::vector<double> &, double)>
void latency(benchmark::State &state)
{
    const Input &in = input_for(state.range(0));
    size_t q = 0;
    int64_t zero = 0;
    benchmark::DoNotOptimize(zero);
    for (auto _ : state) {
        const int64_t answer = Search(in.p, in.y[q]);
        q = (q + 1 + static_cast<size_t>(answer & zero)) & (query_count - 1);
    }
    benchmark::DoNotOptimize(q);
}

const char *const methods[] = {"quorvel", "upper_bound", "midpoint", "branchless"};
const char *const modes[] = {"throughput", "latency"};

// Collects every run's time per search, to print the medians and ratios
// once all have run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // mode -> n -> method -> ns per search, one per repetition
    std::map<std::string, std::map<int64_t, std::map<std::string, std::vector<double>>>> ns;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const std::string &name = r.run_name.function_name; // "mode/method"
            const size_t slash = name.find('/');
            ns[name.substr(0, slash)][std::atoll(r.run_name.args.c_str())][name.substr(slash + 1)]
                .push_back(r.GetAdjustedRealTime());
        }
    }

    static double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        const size_t h = v.size() / 2;
        return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
    }

    double at(const std::string &mode, int64_t n, const std::string &method) const
    {
        return median(ns.at(mode).at(n).at(method));
    }

    void print_ratios(int repetitions) const
    {
        std::printf("\nns per search, median of %d repetitions\n", repetitions);
        for (const char *mode : modes) {
            std::printf("\n%s\n%10s %10s %14s %11s %13s %10s %9s %9s %9s\n", mode, "n",
                        "quorvel_ns", "upper_bound_ns", "midpoint_ns", "branchless_ns",
                        "quorvel/ub", "midpt/ub", "brless/ub", "quorvel/brless");
            for (const auto &by_n : ns.at(mode)) {
                const int64_t n = by_n.first;
                const double qv = at(mode, n, "quorvel"), ub = at(mode, n, "upper_bound"),
                             mp = at(mode, n, "midpoint"), bl = at(mode, n, "branchless");
                std::printf("%10lld %10.2f %14.2f %11.2f %13.2f %10.3f %9.3f %9.3f %9.3f\n",
                            static_cast<long long>(n), qv, ub, mp, bl, qv / ub, mp / ub, bl / ub,
                            qv / bl);
            }
        }
        std::printf("\nlatency / throughput, each method's own\n%10s %10s %14s %11s %13s\n", "n",
                    "quorvel", "upper_bound", "midpoint", "branchless");
        for (const auto &by_n : ns.at("latency")) {
            const int64_t n = by_n.first;
            std::printf("%10lld %10.3f %14.3f %11.3f %13.3f", static_cast<long long>(n),
                        at("latency", n, "quorvel") / at("throughput", n, "quorvel"),
                        at("latency", n, "upper_bound") / at("throughput", n, "upper_bound"),
                        at("latency", n, "midpoint") / at("throughput", n, "midpoint"),
                        at("latency", n, "branchless") / at("throughput", n, "branchless"));
            std::printf("\n");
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
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    using Run = void (*)(benchmark::State &);
    const Run runs[2][4] = {
        {throughput<with_quorvel>, throughput<with_upper_bound>, throughput<with_midpoint>,
         throughput<with_branchless>},
        {latency<with_quorvel>, latency<with_upper_bound>, latency<with_midpoint>,
         latency<with_branchless>}};
    // Registered n by n, so that one vector at a time is alive; within an
    // n the methods and modes take turns, one further on in each repetition.
    for (int64_t n = 8; n <= largest; n *= 2)
        for (int r = 0; r < repetitions; ++r)
            for (int t = 0; t < 8; ++t) {
                const int k = (r + t) % 8, mode = k / 4, method = k % 4;
                const std::string name = std::string(modes[mode]) + "/" + methods[method];
                benchmark::RegisterBenchmark(name.c_str(), runs[mode][method])
                    ->Arg(n)
                    ->MinTime(0.05);
            }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios(repetitions);
    benchmark::Shutdown();
    return 0;
}
