// The code chosen at run time, through the API: max_le_each and the
// index's lookups over doubles and int32 keys, long enough for the tree
// and the gathered groups, checked against a loop of max_le; prints
// whether this CPU (or valgrind's, which has no AVX-512) takes the AVX-512
// tier, and exits 1 on a wrong answer. tools/check-valgrind.sh runs it
// natively and under valgrind.
#include <quorvel/index.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

template <class T>
bool answers_right(std::size_t n, std::mt19937_64 &rng)
{
    std::vector<T> x(n);
    for (std::size_t k = 0; k < n; ++k)
        x[k] = T(k / 3); // ties
    std::vector<T> ys(5000);
    std::uniform_int_distribution<int> draw(-2, int(n / 3) + 2);
    for (T &y : ys)
        y = T(draw(rng));
    std::vector<unsigned char> storage(quorvel::index_bytes<T>(n));
    if (!quorvel::index_build(x.data(), n, storage.data(), storage.size()))
        return false;
    std::vector<std::size_t> each(ys.size()), indexed(ys.size());
    quorvel::max_le_each(x.data(), n, ys.data(), ys.size(), each.data());
    quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), n, ys.data(), ys.size(),
                               indexed.data());
    for (std::size_t k = 0; k < ys.size(); ++k) {
        const std::size_t want = quorvel::max_le(x.data(), n, ys[k]);
        if (each[k] != want || indexed[k] != want) {
            std::printf("n = %zu, y = %g: max_le_each %zu, index %zu, max_le %zu\n", n,
                        double(ys[k]), each[k], indexed[k], want);
            return false;
        }
    }
    return true;
}

} // namespace

int main()
{
    std::printf("AVX-512 tier: %s\n", quorvel::detail::has_avx512() ? "taken" : "not taken");
    std::mt19937_64 rng(1);
    bool right = true;
    for (const std::size_t n : {std::size_t{1000}, std::size_t{87381}}) {
        right = answers_right<double>(n, rng) && right;
        right = answers_right<std::int32_t>(n, rng) && right;
    }
    std::printf("answers: %s\n", right ? "right" : "WRONG");
    return right ? 0 : 1;
}
