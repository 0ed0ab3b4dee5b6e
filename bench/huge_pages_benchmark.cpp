// The index (quorvel::index_max_le_each) and quorvel::max_le_each on m = 2^20
// random values, with x and the index's storage (a) in plain allocations
// (std::vector) and (b) each in an allocation aligned to 2 MiB on which
// madvise(MADV_HUGEPAGE) was called before its first touch: the caller's
// recipe for transparent huge pages in the kernel's `madvise` mode. The
// header makes no system call; this program does, for its own buffers.
//
// n = 2^22, 2^22 + 2^22/3, 2^24, 2^24 + 2^24/3, 2^26. x and the values are
// made as in many_values_benchmark.cpp (ascending doubles, one in each
// stratum of width 1/n, seed n; values uniform over [-0.01, 1.01], seed 7).
// At each n the four jobs (each and index, in a and in b) take turns in each
// round, one further on than in the round before, and the median over the
// rounds is kept; every timed call's answers are compared with a loop of
// quorvel::max_le. Prints the kernel's huge-page mode (and what it means
// for a and b), then at each n, from /proc/self/smaps, how much of the
// mappings that hold each buffer is in huge pages (AnonHugePages), then ns
// per value and b/a.
//
//   huge_pages_benchmark [rounds]    (default 7)
#include <quorvel/index.h>
#include <quorvel/last_not_greater.h>

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t m = std::size_t{1} << 20;
constexpr std::size_t huge = std::size_t{2} << 20; // 2 MiB

// The bracketed word of a file of /sys/kernel/mm/transparent_hugepage/,
// "always [madvise] never" -> "madvise"; "" where there is no such file.
std::string thp_setting(const char *name)
{
    std::ifstream f(std::string("/sys/kernel/mm/transparent_hugepage/") + name);
    std::string line;
    std::getline(f, line);
    const std::size_t a = line.find('['), b = line.find(']');
    return a == std::string::npos || b == std::string::npos ? "" : line.substr(a + 1, b - a - 1);
}

// A buffer of bytes, rounded up to whole 2 MiB, at an address aligned to
// 2 MiB, madvised for huge pages before anything touches it.
struct HugeBuffer {
    void *p = nullptr;
    std::size_t bytes = 0;
    explicit HugeBuffer(std::size_t want) : bytes((want + huge - 1) / huge * huge)
    {
        if (posix_memalign(&p, huge, bytes) != 0) {
            std::perror("posix_memalign");
            std::exit(1);
        }
        if (madvise(p, bytes, MADV_HUGEPAGE) != 0)
            std::perror("madvise(MADV_HUGEPAGE)"); // timed all the same, and smaps says so
    }
    ~HugeBuffer() { std::free(p); }
    HugeBuffer(const HugeBuffer &) = delete;
    HugeBuffer &operator=(const HugeBuffer &) = delete;
};

// From /proc/self/smaps: the kB of AnonHugePages in the mappings that
// overlap [p, p + bytes), and those mappings' size in kB. A madvised
// buffer's mapping is its own, whole 2 MiB (madvise splits it off from the
// rest of its allocation); plain buffers' mappings may hold others too
// (the kernel merges neighbouring ones), and their share is printed.
struct Huge {
    long long huge_kb = 0, mapped_kb = 0;
    int mappings = 0;
};
Huge in_huge_pages(const void *p, std::size_t bytes)
{
    const auto lo = reinterpret_cast<std::uintptr_t>(p), hi = lo + bytes;
    std::ifstream f("/proc/self/smaps");
    std::string line;
    Huge h;
    bool inside = false;
    while (std::getline(f, line)) {
        unsigned long long start, end;
        char dash;
        std::istringstream s(line);
        // a mapping's first line: "start-end perms offset dev inode path"
        if (line.find('-') < line.find(' ') && s >> std::hex >> start >> dash >> end) {
            inside = start < hi && end > lo;
            if (inside) {
                ++h.mappings;
                h.mapped_kb += static_cast<long long>((end - start) / 1024);
            }
            continue;
        }
        long long kb;
        if (inside && std::sscanf(line.c_str(), "AnonHugePages: %lld kB", &kb) == 1)
            h.huge_kb += kb;
    }
    return h;
}

void print_huge(const char *what, const void *p, std::size_t bytes)
{
    const Huge h = in_huge_pages(p, bytes);
    std::printf("  %-28s %6.1f MiB, in %d mapping%s of %7lld kB: AnonHugePages %7lld kB, %5.1f%%\n",
                what, bytes / 1048576.0, h.mappings, h.mappings == 1 ? "" : "s", h.mapped_kb,
                h.huge_kb, h.mapped_kb > 0 ? 100.0 * h.huge_kb / h.mapped_kb : 0.0);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    if (argc > 2 || rounds < 1) {
        std::fprintf(stderr, "usage: huge_pages_benchmark [rounds]\n");
        return 2;
    }
    const std::string enabled = thp_setting("enabled"), defrag = thp_setting("defrag");
    std::printf("transparent huge pages: enabled [%s], defrag [%s]\n", enabled.c_str(),
                defrag.c_str());
    if (enabled == "madvise")
        std::printf("  madvise mode: only the madvised buffers (b) can get huge pages; the plain "
                    "ones (a) get 4 KiB pages\n");
    else if (enabled == "always")
        std::printf("  always mode: the plain buffers (a) can get huge pages too (where their "
                    "mappings hold aligned 2 MiB), so b/a shows little of what madvise buys\n");
    else if (enabled == "never")
        std::printf("  never mode: neither gets huge pages; b is a with another alignment\n");
    else
        std::printf("  no transparent huge pages here (no such setting)\n");

    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> wide(-0.01, 1.01);
    std::vector<double> ys(m);
    for (double &v : ys)
        v = wide(rng);

    const long long lengths[] = {1LL << 22, (1LL << 22) + (1LL << 22) / 3, 1LL << 24,
                                 (1LL << 24) + (1LL << 24) / 3, 1LL << 26};
    const char *const labels[] = {"2^22", "2^22+1/3", "2^24", "2^24+1/3", "2^26"};
    struct Result {
        double ns[4]; // each a, each b, index a, index b
    };
    std::vector<Result> results;
    bool agree = true;
    const auto begun = std::chrono::steady_clock::now();
    for (int l = 0; l < 5; ++l) {
        const long long n = lengths[l];
        const int len = static_cast<int>(n);
        const std::size_t bytes = quorvel::index_bytes(len);

        // (a): plain vectors; (b): madvised, 2 MiB aligned, then first
        // touched by the same writes.
        std::vector<double> xa(n);
        std::vector<unsigned char> sa(bytes);
        HugeBuffer xb_buf(n * sizeof(double)), sb_buf(bytes);
        double *const xb = static_cast<double *>(xb_buf.p);
        unsigned char *const sb = static_cast<unsigned char *>(sb_buf.p);
        std::memset(sb, 0, bytes);
        std::mt19937_64 xr(static_cast<std::uint64_t>(n));
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (long long i = 0; i < n; ++i)
            xb[i] = xa[i] = (i + unit(xr)) / n;
        if (!quorvel::index_build(xa.data(), len, sa.data(), bytes) ||
            !quorvel::index_build(xb, len, sb, bytes) ||
            !quorvel::index_usable(sa.data(), bytes, len) || !quorvel::index_usable(sb, bytes, len)) {
            std::fprintf(stderr, "the index was not built at n = %lld\n", n);
            return 1;
        }

        std::printf("\nn = %lld (%s): in huge pages, from /proc/self/smaps\n", n, labels[l]);
        print_huge("x, plain (a)", xa.data(), n * sizeof(double));
        print_huge("x, madvised (b)", xb, n * sizeof(double));
        print_huge("index storage, plain (a)", sa.data(), bytes);
        print_huge("index storage, madvised (b)", sb, bytes);

        std::vector<int> want(m), got(m);
        for (std::size_t k = 0; k < m; ++k)
            want[k] = quorvel::max_le(xa.data(), len, ys[k]);
        std::vector<double> ns[4];
        for (int r = 0; r < rounds; ++r) {
            for (int t = 0; t < 4; ++t) {
                const int job = (r + t) % 4;
                const bool b = job % 2 == 1;
                const double *x = b ? xb : xa.data();
                const auto start = std::chrono::steady_clock::now();
                if (job < 2)
                    quorvel::max_le_each(x, len, ys.data(), m, got.data());
                else
                    quorvel::index_max_le_each(b ? sb : sa.data(), bytes, x, len, ys.data(), m,
                                               got.data());
                const auto stop = std::chrono::steady_clock::now();
                ns[job].push_back(std::chrono::duration<double, std::nano>(stop - start).count() / m);
                if (got != want) {
                    std::fprintf(stderr, "job %d disagrees with the max_le loop at n = %lld\n", job, n);
                    agree = false;
                }
            }
        }
        results.push_back({{median(ns[0]), median(ns[1]), median(ns[2]), median(ns[3])}});
    }

    std::printf("\nrandom values, m = %zu per call, median of %d rounds, ns per value;\n"
                "a: x and the index's storage in std::vectors, b: each 2 MiB aligned and madvised "
                "(MADV_HUGEPAGE) before first touch\n",
                m, rounds);
    std::printf("%10s %10s %10s %10s %10s %10s %10s\n", "n", "each a", "each b", "each b/a",
                "index a", "index b", "index b/a");
    for (int l = 0; l < 5; ++l) {
        const double *t = results[l].ns;
        std::printf("%10s %10.2f %10.2f %10.3f %10.2f %10.2f %10.3f\n", labels[l], t[0], t[1],
                    t[1] / t[0], t[2], t[3], t[3] / t[2]);
    }
    std::printf("\nthe timings took %.0f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
    return agree ? 0 : 1;
}
