// Lookups from many threads at once, built with -fsanitize=thread by
// tools/check-threads.sh. Eight std::threads each look up a column of values
// of their own over ONE shared x and ONE shared index storage, built before
// the threads start, through max_le_each, max_lt_each, index_max_le_each and
// index_max_lt_each; every answer must equal that of a loop of max_le (or
// max_lt) computed before any thread starts.
//
// The headers promise that the searches and a built index may run on any
// number of threads at once. They choose code at run time by the CPU
// (__builtin_cpu_supports): a choice cached in a plain variable, written by
// the first call and read by later ones, is a data race that TSan reports,
// and a cache or scratch buffer kept anywhere else would be one too. So the
// threads wait on one atomic flag and start together, and no *_each or
// index lookup runs in the process before they do: the reference is a loop
// of max_le and max_lt, which take no such path.
//
// Cases: keys of type double, int32 and int64 (whose index takes a tier
// chosen at run time today), at n = 2^16 + 2^16/3, where the lookups use the
// index's tree (from 20,000 elements on, for columns that do not ascend
// closely), and at n = 1000, where they go to max_le_each; values random,
// sorted (the ascending path, for the index too) and, for doubles, random
// with NaN among them. x ascends with ties. The columns hold 2^14 + 2^14/3
// values: fewer than the long x's elements (each group notes unordered
// probes) and more than the short one's (x is scanned for NaN first).
// Prints each case's wrong answers for each function, summed over the
// threads, and exits 1 on any.
#include <quorvel/index.h>
#include <quorvel/last_not_greater.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int threads = 8;
constexpr std::size_t m = (std::size_t{1} << 14) + (std::size_t{1} << 14) / 3;
constexpr int long_n = (1 << 16) + (1 << 16) / 3;
constexpr int short_n = 1000;
constexpr int functions = 4;
const char *const function_names[functions] = {"max_le_each", "max_lt_each", "index_max_le_each",
                                               "index_max_lt_each"};

using Random = std::mt19937_64;
using Wrong = std::array<std::size_t, functions>; // wrong answers, by function

enum class Order { random, sorted, with_nan };
const char *order_name(Order order)
{
    return order == Order::random ? "random" : order == Order::sorted ? "sorted" : "random, NaN";
}

// Draws in 0..bound-1 from the engine's raw output, the same cases with
// every standard library.
std::size_t draw(Random &random, std::size_t bound)
{
    return static_cast<std::size_t>(random() % bound);
}

// The first key of x: doubles and int32 from below zero, int64 near a
// nanosecond time stamp, so that the keys need their 64 bits.
template <class T>
T first_key(int n)
{
    return sizeof(T) == 8 && std::is_integral<T>::value ? T(1766620800000000000LL) : T(-n / 2);
}

// Ascending x with ties: steps of 0, 1 or 2 (quarters of them for doubles).
template <class T>
std::vector<T> ascending(int n, Random &random)
{
    const T unit = std::is_floating_point<T>::value ? T(0.25) : T(1);
    std::vector<T> x(static_cast<std::size_t>(n));
    T at = first_key<T>(n);
    for (T &key : x) {
        at = static_cast<T>(at + unit * static_cast<T>(draw(random, 3)));
        key = at;
    }
    return x;
}

// Half the values elements of x (ties), half anywhere from a little below
// x[0] to a little above x[n - 1]; sorted, or with NaN at one position in
// 16 for Order::with_nan.
template <class T>
std::vector<T> column(const std::vector<T> &x, Order order, Random &random)
{
    const double lo = static_cast<double>(x.front()) - 3, hi = static_cast<double>(x.back()) + 3;
    const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
    std::vector<T> ys(m);
    for (T &y : ys) {
        if (draw(random, 2) == 0)
            y = x[draw(random, x.size())];
        else if (std::is_floating_point<T>::value)
            y = static_cast<T>(lo + (hi - lo) * static_cast<double>(random() >> 11) * 0x1p-53);
        else
            y = static_cast<T>(static_cast<T>(lo) + static_cast<T>(draw(random, span)));
    }
    if (order == Order::sorted)
        std::sort(ys.begin(), ys.end());
    if (order == Order::with_nan)
        for (T &y : ys)
            if (draw(random, 16) == 0)
                y = std::numeric_limits<T>::quiet_NaN();
    return ys;
}

std::size_t differ(const std::vector<int> &got, const std::vector<int> &want)
{
    std::size_t wrong = 0;
    for (std::size_t k = 0; k < got.size(); ++k)
        wrong += got[k] != want[k];
    return wrong;
}

// One case's shared x and index storage, and each thread's column with its
// answers from the loops of max_le and max_lt.
template <class T>
struct Shared {
    std::vector<T> x;
    std::vector<unsigned char> storage;
    std::vector<std::vector<T>> ys;
    std::vector<std::vector<int>> le, lt;
};

template <class T>
std::shared_ptr<Shared<T>> prepare(int n, Order order, Random &random)
{
    auto s = std::make_shared<Shared<T>>();
    s->x = ascending<T>(n, random);
    s->storage.resize(quorvel::index_bytes<T>(n));
    quorvel::index_build(s->x.data(), n, s->storage.data(), s->storage.size());
    for (int t = 0; t < threads; ++t) {
        s->ys.push_back(column(s->x, order, random));
        std::vector<int> le(m), lt(m);
        for (std::size_t k = 0; k < m; ++k) {
            le[k] = quorvel::max_le(s->x.data(), n, s->ys.back()[k]);
            lt[k] = quorvel::max_lt(s->x.data(), n, s->ys.back()[k]);
        }
        s->le.push_back(le);
        s->lt.push_back(lt);
    }
    return s;
}

// Thread t's four lookups of its column over the shared x and storage.
template <class T>
Wrong look_up(const Shared<T> &s, int t)
{
    const T *x = s.x.data();
    const int n = static_cast<int>(s.x.size());
    const T *ys = s.ys[t].data();
    const void *storage = s.storage.data();
    const std::size_t bytes = s.storage.size();
    std::vector<int> out(m);
    Wrong wrong{};
    quorvel::max_le_each(x, n, ys, m, out.data());
    wrong[0] = differ(out, s.le[t]);
    quorvel::max_lt_each(x, n, ys, m, out.data());
    wrong[1] = differ(out, s.lt[t]);
    quorvel::index_max_le_each(storage, bytes, x, n, ys, m, out.data());
    wrong[2] = differ(out, s.le[t]);
    quorvel::index_max_lt_each(storage, bytes, x, n, ys, m, out.data());
    wrong[3] = differ(out, s.lt[t]);
    return wrong;
}

struct Case {
    std::string name;
    bool usable;                   // index_usable, asked before the threads start
    std::function<Wrong(int)> run; // thread t's lookups
};

template <class T>
Case case_of(const char *key, int n, Order order, Random &random)
{
    const std::shared_ptr<Shared<T>> s = prepare<T>(n, order, random);
    const bool usable = quorvel::index_usable<T>(s->storage.data(), s->storage.size(), n);
    return {std::string(key) + ", n = " + std::to_string(n) + ", " + order_name(order),
            usable, [s](int t) { return look_up(*s, t); }};
}

std::vector<Case> cases()
{
    Random random(20270104);
    std::vector<Case> all;
    for (int n : {long_n, short_n}) {
        for (Order order : {Order::random, Order::sorted, Order::with_nan})
            all.push_back(case_of<double>("double", n, order, random));
        for (Order order : {Order::random, Order::sorted}) {
            all.push_back(case_of<std::int32_t>("int32", n, order, random));
            all.push_back(case_of<std::int64_t>("int64", n, order, random));
        }
    }
    return all;
}

} // namespace

int main()
{
    const std::vector<Case> all = cases();
    bool failed = false;
    for (const Case &c : all)
        if (!c.usable) {
            std::printf("%s: the index was not built or is not usable\n", c.name.c_str());
            failed = true;
        }

    // wrong[t][c]: thread t's wrong answers in case c. The threads start
    // together, so that the process's first lookups run at once.
    std::vector<std::vector<Wrong>> wrong(threads, std::vector<Wrong>(all.size()));
    std::atomic<bool> go(false);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            for (std::size_t c = 0; c < all.size(); ++c)
                wrong[t][c] = all[c].run(t);
        });
    go.store(true, std::memory_order_release);
    for (std::thread &thread : pool)
        thread.join();

    std::printf("%d threads at once, each its own column of %zu values, one shared x and index; "
                "wrong answers, summed over the threads:\n",
                threads, m);
    std::printf("%-30s", "case");
    for (const char *name : function_names)
        std::printf(" %18s", name);
    std::printf("\n");
    for (std::size_t c = 0; c < all.size(); ++c) {
        std::printf("%-30s", all[c].name.c_str());
        for (int f = 0; f < functions; ++f) {
            std::size_t sum = 0;
            for (int t = 0; t < threads; ++t)
                sum += wrong[t][c][f];
            std::printf(" %18zu", sum);
            failed = failed || sum != 0;
        }
        std::printf("\n");
    }
    std::printf(failed ? "FAILED\n" : "every answer as the max_le and max_lt loops'\n");
    return failed ? 1 : 0;
}
