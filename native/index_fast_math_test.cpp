// The index built and queried in code compiled with -ffast-math, as a
// package may compile it: the build still refuses NaN (it tests the bits,
// which fast-math cannot assume away), finite values get the exact counts,
// and NaN values (which max_le_each, taking sorted blocks, may answer
// otherwise under fast-math) an answer inside 0..n. A program of its own, so that no
// template instantiated under fast-math stands in for the harness's.
#include <quorvel/index.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

double nan_of(std::uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

TEST(IndexUnderFastMath, RefusesNaNAndAnswersExactly)
{
    std::mt19937_64 rng(11);
    for (const std::size_t n : {std::size_t{8}, std::size_t{1000}, std::size_t{100003}}) {
        std::vector<double> x(n);
        for (std::size_t k = 0; k < n; ++k)
            x[k] = double(k / 3) * 0.25 - 10;
        std::vector<unsigned char> storage(quorvel::index_bytes(n));
        for (const std::uint64_t bits : {std::uint64_t{0x7ff8000000000000u},
                                         std::uint64_t{0xfff8000000000000u},
                                         std::uint64_t{0x7ff0000000000001u}}) {
            std::vector<double> with_nan = x;
            with_nan[n / 2] = nan_of(bits);
            EXPECT_FALSE(quorvel::index_build(with_nan.data(), n, storage.data(), storage.size())) << n;
        }
        ASSERT_TRUE(quorvel::index_build(x.data(), n, storage.data(), storage.size()));
        std::uniform_int_distribution<std::size_t> at(0, n - 1);
        std::vector<double> ys(5000);
        for (std::size_t k = 0; k < ys.size(); ++k)
            ys[k] = k % 50 == 0 ? nan_of(0x7ff8000000000000u) : x[at(rng)] + (k % 3 == 0 ? 0.1 : 0.0);
        for (int sorted = 0; sorted < 2; ++sorted) {
            if (sorted) { // the finite values sorted, the NaN ones after them
                std::vector<double> finite, nans;
                for (const double y : ys)
                    (quorvel::detail::is_nan(y) ? nans : finite).push_back(y);
                std::sort(finite.begin(), finite.end());
                finite.insert(finite.end(), nans.begin(), nans.end());
                ys = finite;
            }
            std::vector<int> got(ys.size(), -1);
            quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), n, ys.data(), ys.size(), got.data());
            for (std::size_t k = 0; k < ys.size(); ++k) {
                if (quorvel::detail::is_nan(ys[k])) {
                    ASSERT_TRUE(got[k] >= 0 && got[k] <= int(n)) << "n = " << n;
                    continue;
                }
                const long want = std::upper_bound(x.begin(), x.end(), ys[k]) - x.begin();
                ASSERT_EQ(got[k], want) << "n = " << n << ", value " << k;
            }
        }
    }
}

} // namespace
