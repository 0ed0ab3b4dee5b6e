// Lookups per second from 1, 2, 4 and 8 threads at once over ONE shared x
// (and ONE shared index storage, built once): each thread looks up a column
// of m = 2^20 random values of its own, one call per thread, and the call of
// every thread is timed from the first thread's start to the last one's end.
// The columns:
//   lookups/s, speed-up   threads * m / that time, the median over the
//                         rounds, and its ratio to one thread's;
//   best, speed-up        the same of the best round;
//   ns per value          that time / m (median): what each thread took per
//                         value of its own column, flat while nothing slows
//                         the threads down;
//   slowest/fastest       the slowest thread's own time over the fastest
//                         one's (median): near 1 where the threads share a
//                         limit (the memory, the L3) alike, near 2 where one
//                         thread shared its core with another program;
//   CPU ns/value          the threads' mean CPU time (CLOCK_THREAD_CPUTIME_ID)
//                         per value (median), which counts the stalls on the
//                         memory but not the time a thread waited for its
//                         core: flat as threads are added while ns per value
//                         grows, the threads were slowed by other programs,
//                         not by each other.
//
// Methods, at n = 2^24 (x and values made as in many_values_benchmark.cpp:
// ascending doubles, one in each stratum of width 1/n, seed n; values
// uniform over [-0.01, 1.01]):
//   max_le_each        quorvel::max_le_each over doubles;
//   index              quorvel::index_max_le_each over doubles;
//   index int32        the same over int32 keys (x[i] = 100 i + 0..99,
//                      values uniform over -100..100 n + 100);
//   one_read           no search: one random read of x per value,
//                      out[k] = x[pos[k]] <= ys[k] with the positions drawn in
//                      advance, independent, so that the reads overlap: the
//                      least that a search pays per value once x is out of
//                      the caches, and what the memory gives at each count of
//                      threads;
// and, to tell the memory's limits from the shared L3's, max_le_each and the
// index over doubles at n = 2^16 + 2^16/3, where x (683 KiB) and the index
// fit in each core's own L2.
//
// A warm-up round first (the cores idle at a low clock), then R rounds in
// which every (method, threads) pair is timed once, in turns that start one
// further on in each round; the median over the rounds is kept, and the
// best beside it. Every search's answers, from every thread, are compared
// with a loop of quorvel::max_le computed before the timings; a difference
// stops the run.
//
//   threads_benchmark [--rounds=R] [--threads=1,2,4,8]    (11 rounds by default)
#include <quorvel/index.h>
#include <quorvel/last_not_greater.h>
#include "lengths.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t m = std::size_t{1} << 20;
constexpr int long_n = 1 << 24;
constexpr int cached_n = (1 << 16) + (1 << 16) / 3;

// One thread's lookups of column t into out (m answers).
using Lookup = std::function<void(int t, int *out)>;

struct Method {
    std::string name;
    int n;
    Lookup run;
    std::vector<std::vector<int>> want; // per thread; empty: no search, not checked
};

// What a method over keys of type T keeps: x, the index's storage and every
// thread's column.
template <class T>
struct Data {
    std::vector<T> x;
    std::vector<unsigned char> storage;
    std::vector<std::vector<T>> ys;
};

std::vector<double> doubles_x(int n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    std::mt19937_64 rng(static_cast<std::uint64_t>(n));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = (i + unit(rng)) / n;
    return x;
}

std::vector<std::int32_t> int32_x(int n)
{
    std::vector<std::int32_t> x(static_cast<std::size_t>(n));
    std::mt19937_64 rng(static_cast<std::uint64_t>(n));
    std::uniform_int_distribution<std::int32_t> step(0, 99);
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = 100 * i + step(rng);
    return x;
}

// Column t of the values: doubles uniform over [-0.01, 1.01], int32 over
// -100..100 n + 100; seed 7 + t.
std::vector<double> doubles_column(int, int t)
{
    std::mt19937_64 rng(7 + static_cast<std::uint64_t>(t));
    std::uniform_real_distribution<double> wide(-0.01, 1.01);
    std::vector<double> ys(m);
    for (double &y : ys)
        y = wide(rng);
    return ys;
}

std::vector<std::int32_t> int32_column(int n, int t)
{
    std::mt19937_64 rng(7 + static_cast<std::uint64_t>(t));
    std::uniform_int_distribution<std::int32_t> wide(-100, 100 * n + 100);
    std::vector<std::int32_t> ys(m);
    for (std::int32_t &y : ys)
        y = wide(rng);
    return ys;
}

template <class T>
std::shared_ptr<Data<T>> data_of(std::vector<T> x, std::vector<T> (*column)(int, int),
                                 int max_threads)
{
    auto d = std::make_shared<Data<T>>();
    d->x = std::move(x);
    const int n = static_cast<int>(d->x.size());
    d->storage.resize(quorvel::index_bytes<T>(n));
    if (!quorvel::index_build(d->x.data(), n, d->storage.data(), d->storage.size()) ||
        !quorvel::index_usable<T>(d->storage.data(), d->storage.size(), n)) {
        std::fprintf(stderr, "the index was not built at n = %d\n", n);
        std::exit(1);
    }
    for (int t = 0; t < max_threads; ++t)
        d->ys.push_back(column(n, t));
    return d;
}

// Every thread's answers from a loop of max_le.
template <class T>
std::vector<std::vector<int>> answers(const Data<T> &d)
{
    std::vector<std::vector<int>> want;
    const int n = static_cast<int>(d.x.size());
    for (const std::vector<T> &ys : d.ys) {
        std::vector<int> w(m);
        for (std::size_t k = 0; k < m; ++k)
            w[k] = quorvel::max_le(d.x.data(), n, ys[k]);
        want.push_back(w);
    }
    return want;
}

template <class T>
Method each_method(std::string name, std::shared_ptr<Data<T>> d)
{
    const int n = static_cast<int>(d->x.size());
    Lookup run = [d, n](int t, int *out) {
        quorvel::max_le_each(d->x.data(), n, d->ys[static_cast<std::size_t>(t)].data(), m, out);
    };
    return {std::move(name), n, run, answers(*d)};
}

template <class T>
Method index_method(std::string name, std::shared_ptr<Data<T>> d)
{
    const int n = static_cast<int>(d->x.size());
    Lookup run = [d, n](int t, int *out) {
        quorvel::index_max_le_each(d->storage.data(), d->storage.size(), d->x.data(), n,
                                   d->ys[static_cast<std::size_t>(t)].data(), m, out);
    };
    return {std::move(name), n, run, answers(*d)};
}

// One random read of x per value, at positions drawn in advance, each
// thread its own.
Method one_read_method(std::shared_ptr<Data<double>> d, int max_threads)
{
    const int n = static_cast<int>(d->x.size());
    auto pos = std::make_shared<std::vector<std::vector<std::uint32_t>>>();
    for (int t = 0; t < max_threads; ++t) {
        std::mt19937_64 rng(static_cast<std::uint64_t>(n) ^ (0x5eedULL + static_cast<unsigned>(t)));
        std::uniform_int_distribution<std::uint32_t> any(0, static_cast<std::uint32_t>(n - 1));
        std::vector<std::uint32_t> p(m);
        for (std::uint32_t &q : p)
            q = any(rng);
        pos->push_back(p);
    }
    Lookup run = [d, pos](int t, int *out) {
        const std::uint32_t *p = (*pos)[static_cast<std::size_t>(t)].data();
        const double *x = d->x.data(), *ys = d->ys[static_cast<std::size_t>(t)].data();
        for (std::size_t k = 0; k < m; ++k)
            out[k] = x[p[k]] <= ys[k];
    };
    return {"one_read", n, run, {}};
}

// Seconds from the first thread's start to the last one's end, the slowest
// thread's own time over the fastest one's, and the threads' mean CPU time.
struct Timing {
    double wall, spread, cpu;
};

double thread_cpu_seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Runs threads threads at once, each its own column, each into its own
// answers.
Timing timed(const Method &method, int threads, std::vector<std::vector<int>> &out)
{
    std::atomic<bool> go(false);
    std::vector<Clock::time_point> start(static_cast<std::size_t>(threads)),
        stop(static_cast<std::size_t>(threads));
    std::vector<double> cpu(static_cast<std::size_t>(threads));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            const std::size_t i = static_cast<std::size_t>(t);
            const double cpu_start = thread_cpu_seconds();
            start[i] = Clock::now();
            method.run(t, out[i].data());
            stop[i] = Clock::now();
            cpu[i] = thread_cpu_seconds() - cpu_start;
        });
    go.store(true, std::memory_order_release);
    for (std::thread &thread : pool)
        thread.join();
    std::vector<double> own;
    for (std::size_t i = 0; i < start.size(); ++i)
        own.push_back(std::chrono::duration<double>(stop[i] - start[i]).count());
    const Clock::time_point first = *std::min_element(start.begin(), start.end());
    const Clock::time_point last = *std::max_element(stop.begin(), stop.end());
    double cpu_sum = 0;
    for (double c : cpu)
        cpu_sum += c;
    return {std::chrono::duration<double>(last - first).count(),
            *std::max_element(own.begin(), own.end()) / *std::min_element(own.begin(), own.end()),
            cpu_sum / threads};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

std::vector<int> parse_counts(const std::string &list)
{
    std::vector<int> counts;
    std::stringstream s(list);
    std::string item;
    while (std::getline(s, item, ',')) {
        const int c = std::atoi(item.c_str());
        if (c < 1 || c > 256) {
            std::fprintf(stderr, "a count of threads from 1 to 256: %s\n", item.c_str());
            std::exit(2);
        }
        counts.push_back(c);
    }
    return counts;
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 11;
    std::vector<int> counts = {1, 2, 4, 8};
    for (int a = 1; a < argc; ++a) {
        if (std::strncmp(argv[a], "--rounds=", 9) == 0)
            rounds = std::atoi(argv[a] + 9);
        else if (std::strncmp(argv[a], "--threads=", 10) == 0)
            counts = parse_counts(argv[a] + 10);
        else
            rounds = 0;
        if (rounds < 1) {
            std::fprintf(stderr, "usage: threads_benchmark [--rounds=R] [--threads=1,2,4,8]\n");
            return 2;
        }
    }
    counts.push_back(1); // the speed-ups are over one thread, timed first
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    const int most = *std::max_element(counts.begin(), counts.end());

    const auto begun = Clock::now();
    const auto big = data_of(doubles_x(long_n), doubles_column, most);
    const auto big32 = data_of(int32_x(long_n), int32_column, most);
    const auto small = data_of(doubles_x(cached_n), doubles_column, most);
    std::vector<Method> methods;
    methods.push_back(each_method("max_le_each", big));
    methods.push_back(index_method("index", big));
    methods.push_back(index_method("index int32", big32));
    methods.push_back(one_read_method(big, most));
    methods.push_back(each_method("max_le_each", small));
    methods.push_back(index_method("index", small));
    std::printf("prepared in %.0f s: %d threads at most, hardware threads %u\n",
                std::chrono::duration<double>(Clock::now() - begun).count(), most,
                std::thread::hardware_concurrency());

    // jobs: (method, threads); seconds[job] over the rounds, after a warm-up.
    struct Job {
        std::size_t method;
        int threads;
    };
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < methods.size(); ++i)
        for (int c : counts)
            jobs.push_back({i, c});
    std::vector<std::vector<double>> seconds(jobs.size()), spreads(jobs.size()), cpus(jobs.size());
    std::vector<std::vector<int>> out(static_cast<std::size_t>(most), std::vector<int>(m));
    const auto timing = Clock::now();
    for (int r = 0; r <= rounds; ++r)
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            const std::size_t job = (j + static_cast<std::size_t>(r)) % jobs.size();
            const Method &method = methods[jobs[job].method];
            const Timing timing = timed(method, jobs[job].threads, out);
            if (r > 0) {
                seconds[job].push_back(timing.wall);
                spreads[job].push_back(timing.spread);
                cpus[job].push_back(timing.cpu);
            }
            for (std::size_t t = 0; t < method.want.size() && t < static_cast<std::size_t>(jobs[job].threads); ++t)
                if (out[t] != method.want[t]) {
                    std::fprintf(stderr, "%s at n = %d, thread %zu of %d: answers differ from the max_le loop's\n",
                                 method.name.c_str(), method.n, t, jobs[job].threads);
                    return 1;
                }
        }

    std::printf("\nm = 2^20 random values per thread per call, each thread its own column, one shared x "
                "(and index); lookups/s: the median of %d rounds after a warm-up, and its speed-up "
                "over 1 thread; best: the best round's, and its speed-up over 1 thread's best; "
                "the last three columns: medians\n",
                rounds);
    std::printf("%-12s %9s %8s %12s %9s %12s %9s %13s %16s %13s\n", "method", "n", "threads",
                "lookups/s", "speed-up", "best", "speed-up", "ns per value", "slowest/fastest",
                "CPU ns/value");
    double one = 0, one_best = 0;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const Method &method = methods[jobs[j].method];
        const int c = jobs[j].threads;
        const double med = median(seconds[j]);
        const double best = *std::min_element(seconds[j].begin(), seconds[j].end());
        const double rate = c * static_cast<double>(m) / med;
        const double best_rate = c * static_cast<double>(m) / best;
        if (c == 1) {
            one = rate;
            one_best = best_rate;
        }
        std::printf("%-12s %9s %8d %12.4g %8.2fx %12.4g %8.2fx %13.2f %16.2f %13.2f\n",
                    method.name.c_str(), label(method.n).c_str(), c, rate, rate / one, best_rate,
                    best_rate / one_best, med * 1e9 / static_cast<double>(m),
                    median(spreads[j]), median(cpus[j]) * 1e9 / static_cast<double>(m));
    }
    std::printf("\nthe timings took %.0f s\n",
                std::chrono::duration<double>(Clock::now() - timing).count());
    return 0;
}
