// The examples of quorvel/last_not_greater.h's comment, one per key type,
// as they stand there.
#include <quorvel/index.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace quorvel;

TEST(HeaderExamples, OnePerKeyType)
{
    const double d[] = {1, 2, 2, 3};
    EXPECT_EQ(max_le(d, 4, 2.5), 3);
    const float f[] = {0.5f, 1.5f};
    EXPECT_EQ(max_le(f, 2, 1), 1);
    const std::int32_t i[] = {-3, 0, 7};
    EXPECT_EQ(max_lt(i, 3, 0), 1);
    // The int -1 is compared by its value, below both keys, so the count is 0; converted to uint32
    // it would be 4294967295 and count both.
    const std::uint32_t u[] = {0, 9};
    EXPECT_EQ(max_le(u, 2, -1), 0);
    // These neighbours differ by 1 and round to the same double, so a comparison through double
    // would count 2.
    const std::int64_t t[] = {1766620800000000000, 1766620800000000001};
    EXPECT_EQ(max_le(t, 2, t[0]), 1);
    const std::uint64_t w[] = {0, UINT64_MAX};
    EXPECT_EQ(max_lt(w, 2, UINT64_MAX), 1);
    // values of another type than the keys
    const float g[] = {0.1f};
    // 0.1f widens to about 0.1000000015, above the double 0.1, so nothing counts; narrowing the
    // value to float would give 1.
    EXPECT_EQ(max_le(g, 1, 0.1), 0);
    const std::int32_t k[] = {1, 3, 5};
    EXPECT_EQ(max_le(k, 3, 3.5), 2);
}

// The index's example in quorvel/index.h, over int32 keys.
TEST(HeaderExamples, IndexOverInt32Keys)
{
    const int n = 100;
    std::vector<std::int32_t> keys(n);
    for (int k = 0; k < n; ++k)
        keys[k] = 2 * k;
    const std::int32_t *x = keys.data();
    // Keys are the even numbers 0 to 198; a value equal to a key excludes it, so 198 gives 99 and
    // 199 gives all 100.
    const std::int32_t ys[] = {-1, 0, 1, 2, 198, 199};
    const int m = 6;
    int out[m];
    std::vector<unsigned char> storage(quorvel::index_bytes<std::int32_t>(n));
    ASSERT_TRUE(quorvel::index_build(x, n, storage.data(), storage.size()));
    // The lookup takes x and n again because the storage records n but the search still reads x's
    // own elements.
    quorvel::index_max_lt_each(storage.data(), storage.size(), x, n, ys, m, out);
    EXPECT_EQ(std::vector<int>(out, out + m), (std::vector<int>{0, 0, 1, 1, 99, 100}));
}

} // namespace
