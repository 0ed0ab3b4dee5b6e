// The code chosen at run time, through the API: max_le_each, max_lt_each
// and the index's lookups over the six key types, long enough for the tree
// and the gathered groups, checked against loops of max_le and max_lt;
// prints whether this CPU (or valgrind's, which has no AVX-512) takes the
// AVX-512 tier, and exits 1 on a wrong answer. tools/check-valgrind.sh
// runs it natively, also built by clang at -O0 (where the intrinsics are
// macros that need literal arguments), and under valgrind.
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
    const std::size_t m = ys.size();
    std::vector<std::size_t> le(m), lt(m), index_le(m), index_lt(m);
    quorvel::max_le_each(x.data(), n, ys.data(), m, le.data());
    quorvel::max_lt_each(x.data(), n, ys.data(), m, lt.data());
    quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), n, ys.data(), m,
                               index_le.data());
    quorvel::index_max_lt_each(storage.data(), storage.size(), x.data(), n, ys.data(), m,
                               index_lt.data());
    for (std::size_t k = 0; k < m; ++k) {
        const std::size_t want_le = quorvel::max_le(x.data(), n, ys[k]);
        const std::size_t want_lt = quorvel::max_lt(x.data(), n, ys[k]);
        if (le[k] != want_le || index_le[k] != want_le || lt[k] != want_lt ||
            index_lt[k] != want_lt) {
            std::printf("%zu-byte keys, n = %zu, y = %g: max_le %zu %zu %zu, max_lt %zu %zu %zu\n",
                        sizeof(T), n, double(ys[k]), want_le, le[k], index_le[k], want_lt,
                        lt[k], index_lt[k]);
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
        right = answers_right<float>(n, rng) && right;
        right = answers_right<std::int32_t>(n, rng) && right;
        right = answers_right<std::uint32_t>(n, rng) && right;
        right = answers_right<std::int64_t>(n, rng) && right;
        right = answers_right<std::uint64_t>(n, rng) && right;
    }
    std::printf("answers: %s\n", right ? "right" : "WRONG");
    return right ? 0 : 1;
}
