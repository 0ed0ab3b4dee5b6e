// One translation unit of tools/check-mixed-flags.sh, compiled once for
// each set of flags with QUORVEL_UNIT naming its functions: every function
// of the headers over every key type, on the same inputs in every unit,
// folded into one digest, and an index built here for another unit to read.
// Its own code shares no symbol with the other units (an unnamed
// namespace, and buffers of its own rather than std::vector, whose code
// each unit would emit for its own flags), so that only the headers' code
// could be shared.
#include <quorvel/index.h>

#include <cstddef>
#include <cstdint>
#include <limits>

#define QUORVEL_CAT_(a, b) a##b
#define QUORVEL_CAT(a, b) QUORVEL_CAT_(a, b)
#define UNIT_FUNCTION(name) QUORVEL_CAT(QUORVEL_UNIT, name)

namespace {

template <class T>
struct Buffer {
    T *p;
    std::size_t n;
    explicit Buffer(std::size_t size) : p(new T[size != 0 ? size : 1]()), n(size) {}
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
    ~Buffer() { delete[] p; }
    T *data() const { return p; }
    std::size_t size() const { return n; }
    T *begin() const { return p; }
    T *end() const { return p + n; }
    T &operator[](std::size_t k) const { return p[k]; }
};

struct Digest {
    std::uint64_t h = 1469598103934665603u;
    void add(std::uint64_t v) { h = (h ^ v) * 1099511628211u; }
};

std::uint64_t next(std::uint64_t &state)
{
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state >> 11;
}

// Ascending keys with ties; for floating keys, infinities at the ends and
// a NaN among them only where nan_data is set (units built with -ffast-math
// may assume there are none).
template <class T>
void fill_keys(Buffer<T> &x, bool nan_data, std::uint64_t seed)
{
    const std::size_t n = x.size();
    for (std::size_t k = 0; k < n; ++k)
        x[k] = static_cast<T>(3 * (k / 2));
    if (std::numeric_limits<T>::is_signed)
        for (std::size_t k = 0; k < n; ++k)
            x[k] = static_cast<T>(x[k] - static_cast<T>(n));
    if (nan_data && std::numeric_limits<T>::has_infinity && n > 2) {
        x[0] = -std::numeric_limits<T>::infinity();
        x[n - 1] = std::numeric_limits<T>::infinity();
    }
    if (nan_data && std::numeric_limits<T>::has_quiet_NaN && n > 3)
        x[(seed % (n - 2)) + 1] = std::numeric_limits<T>::quiet_NaN();
}

template <class T>
void fill_values(Buffer<T> &ys, std::size_t n, bool nan_data, bool sorted, std::uint64_t seed)
{
    const std::size_t m = ys.size();
    const std::uint64_t span = 3 * n + 8;
    for (std::size_t k = 0; k < m; ++k) {
        const std::uint64_t r = sorted ? k * span / m : next(seed) % span;
        ys[k] = static_cast<T>(static_cast<std::int64_t>(r) - (std::numeric_limits<T>::is_signed
                                                                    ? static_cast<std::int64_t>(n) + 4
                                                                    : 0));
    }
    if (nan_data && std::numeric_limits<T>::has_quiet_NaN && m > 5)
        ys[m / 5] = std::numeric_limits<T>::quiet_NaN();
}

template <class T>
void every_function(Digest &digest, bool nan_data)
{
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{100},
                                std::size_t{4099}, std::size_t{30001}}) {
        Buffer<T> x(n);
        fill_keys(x, nan_data, n);
        for (const bool sorted : {false, true}) {
            Buffer<T> ys(3000);
            fill_values(ys, n, nan_data, sorted, n + sorted);
            Buffer<std::int64_t> out(ys.size());
            for (const T y : ys) {
                digest.add(std::uint64_t(quorvel::max_le(x.data(), n, y)));
                digest.add(std::uint64_t(quorvel::max_lt(x.data(), n, y)));
                if (n != 0)
                    digest.add(std::uint64_t(quorvel::last_not_greater(
                        x.data(), static_cast<std::ptrdiff_t>(n - 1), y)));
            }
            // values of other types, compared by their values
            digest.add(std::uint64_t(quorvel::max_le(x.data(), n, 2.5)));
            digest.add(std::uint64_t(quorvel::max_lt(x.data(), n, std::int64_t{-7})));
            digest.add(std::uint64_t(quorvel::max_le(x.data(), n, 0.1f)));
            quorvel::max_le_each(x.data(), n, ys.data(), ys.size(), out.data());
            for (const std::int64_t a : out)
                digest.add(std::uint64_t(a));
            quorvel::max_lt_each(x.data(), n, ys.data(), ys.size(), out.data());
            for (const std::int64_t a : out)
                digest.add(std::uint64_t(a));
            Buffer<unsigned char> storage(quorvel::index_bytes<T>(n));
            digest.add(quorvel::index_build(x.data(), n, storage.data(), storage.size()));
            digest.add(quorvel::index_usable<T>(storage.data(), storage.size(), n));
            quorvel::index_max_le_each(storage.data(), storage.size(), x.data(), n, ys.data(),
                                       ys.size(), out.data());
            for (const std::int64_t a : out)
                digest.add(std::uint64_t(a));
            quorvel::index_max_lt_each(storage.data(), storage.size(), x.data(), n, ys.data(),
                                       ys.size(), out.data());
            for (const std::int64_t a : out)
                digest.add(std::uint64_t(a));
        }
    }
}

constexpr std::size_t shared_n = 50000;

template <class T>
std::uint64_t read_index(const unsigned char *storage, std::size_t bytes)
{
    Buffer<T> x(shared_n), ys(5000);
    fill_keys(x, false, 1);
    fill_values(ys, shared_n, false, false, 2);
    Buffer<int> out(ys.size());
    Digest digest;
    digest.add(quorvel::index_usable<T>(storage, bytes, shared_n));
    quorvel::index_max_le_each(storage, bytes, x.data(), shared_n, ys.data(), ys.size(),
                               out.data());
    for (const int a : out)
        digest.add(std::uint64_t(a));
    return digest.h;
}

} // namespace

// The digest of every function over every key type.
extern "C" std::uint64_t UNIT_FUNCTION(_digest)(int nan_data)
{
    Digest digest;
    every_function<double>(digest, nan_data != 0);
    every_function<float>(digest, nan_data != 0);
    every_function<std::int32_t>(digest, nan_data != 0);
    every_function<std::uint32_t>(digest, nan_data != 0);
    every_function<std::int64_t>(digest, nan_data != 0);
    every_function<std::uint64_t>(digest, nan_data != 0);
    return digest.h;
}

// The index over the shared keys of doubles (type 0) or int64 (type 1).
extern "C" std::size_t UNIT_FUNCTION(_build)(int type, unsigned char *storage, std::size_t bytes)
{
    if (type == 0) {
        Buffer<double> x(shared_n);
        fill_keys(x, false, 1);
        return quorvel::index_build(x.data(), shared_n, storage, bytes) ? bytes : 0;
    }
    Buffer<std::int64_t> x(shared_n);
    fill_keys(x, false, 1);
    return quorvel::index_build(x.data(), shared_n, storage, bytes) ? bytes : 0;
}

// The lookups over an index that another unit built.
extern "C" std::uint64_t UNIT_FUNCTION(_read)(int type, const unsigned char *storage,
                                              std::size_t bytes)
{
    return type == 0 ? read_index<double>(storage, bytes) : read_index<std::int64_t>(storage, bytes);
}
