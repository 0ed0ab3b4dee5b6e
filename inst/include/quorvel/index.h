// quorvel's prepared index, header only: many values looked up in one long
// ascending vector, again and again, faster than max_le_each can from the
// vector alone, after a build that costs a pass over the vector.
//
//     #include <quorvel/index.h>
//
// (which includes quorvel/last_not_greater.h). Like that header it needs
// only the C++ standard library, from C++11 on, no R header and no
// exception, allocates nothing, and keeps no state: the caller owns the
// storage (an R raw vector's RAW(), or any buffer of its own). The keys
// are those of that header (double, float, std::int32_t, std::uint32_t,
// std::int64_t, std::uint64_t); an index over int32 keys, say:
//
//     std::vector<unsigned char> storage(quorvel::index_bytes<std::int32_t>(n));
//     quorvel::index_build(x, n, storage.data(), storage.size()); // x: const std::int32_t *
//     quorvel::index_max_lt_each(storage.data(), storage.size(), x, n, ys, m, out);
//
// std::size_t index_bytes<T = double>(Len n)
//     The bytes of storage an index over x[0..n-1] of keys of type T takes:
//     a header of 32 bytes, room to align the nodes to 64-byte cache lines,
//     and 64 bytes for each node, one cache line of keys (8 of 8 bytes or
//     16 of 4), about one node for every 64 elements over all its levels
//     for 8-byte keys (about 1 byte per element), one for every 256 for
//     4-byte keys (about 0.25 bytes). index_bytes(n) is that of doubles.
//     Len is any integer type, as for max_le; SIZE_MAX when the size does
//     not fit in a std::size_t or n is beyond what any array holds
//     (PTRDIFF_MAX).
//
// bool index_build(const T *x, Len n, void *storage, std::size_t bytes)
//     Lays the index of x[0..n-1] out in the bytes bytes at storage, at any
//     address (an R raw vector's RAW() and XLENGTH(), say), and records T
//     there. False when bytes < index_bytes<T>(n), x is not ascending
//     (non-decreasing) or holds a NaN, or n < 0, and then the storage is
//     marked unusable (when it holds at least 8 bytes) and nothing else is
//     written; ties and infinities are allowed. The NaN test looks at the
//     bits, so it holds under -ffast-math too. One pass over x, and for the
//     keys a sparse second one (about one element in 8, or 16).
//
// void index_max_le_each(const void *storage, std::size_t bytes,
//                        const T *x, Len n, const T *ys, Count m, Out *out)
// void index_max_lt_each(same)
//     out[k] = max_le(x, n, ys[k]) (max_lt's for index_max_lt_each) for
//     every k < m, ys in any order, NaN values included (they answer n).
//     Count is any integer type (m <= 0 looks up nothing), Out any integer
//     or floating type that holds n (as for max_le_each). out must not
//     overlap x, ys or storage. Where index_usable<T>(storage, bytes, n) is
//     false, this is max_le_each(x, n, ys, m, out) (max_lt_each's).
//
// bool index_usable<T = double>(const void *storage, std::size_t bytes,
//                               Len n)
//     Whether the lookups over keys of type T may use the tree: the bytes
//     hold an index built over n keys of type T on a machine of this byte
//     order, bytes is at least index_bytes<T>(n), and n >= 64. The lookups
//     use it from 64 KiB of x on (8192 elements of 8 bytes, 16384 of 4),
//     for columns that do not ascend closely (see the layout below);
//     shorter vectors go to max_le_each, which is as fast there. An index built over another key type (int32
//     storage looked up as uint32, say), or on x86-64 or ARM and read on
//     s390x (saveRDS() and readRDS(), say), is refused, and its lookups are
//     still right. Indexes of doubles built by 0.8.0 are read as they are.
//
// The contract: x, and n, are those the index was built from, and x has not
// changed since. Whatever the storage holds otherwise (the index of another
// vector of the same length, or bytes changed after the build), no index or
// pointer is taken from it, only keys to compare (and, from its header, n
// and where the nodes start, masked to 0..56 bytes past the header, so
// that they start inside whatever it says): every read stays inside
// x[0..n-1] and the first bytes bytes of storage, and every answer is in
// 0..n, though not max_le's. If x changes, build again.
//
// The layout: x's elements in blocks of a node's keys, along x's cache
// lines where the build finds x, are the leaves of a static B+ tree whose
// inner nodes hold those keys, the first elements of their 2nd to last
// children (9 children for 8-byte keys, 17 for 4-byte ones), so that the
// number of keys that count for a value is the child to descend to.
// Nothing but keys is stored: a node's place follows from its level and
// its number, as a heap's does. Values are looked up in groups of 256:
// 16 at a time walk the levels that the caches hold from the root, then
// the group descends the larger levels one at a time, each value fetching
// its next node (or the cache line of its block of x) ahead, so that their
// misses overlap; with no branch on the data: a value at or past x[n - 1] (past it, for max_lt)
// descends to the last child, where every child is clamped, a NaN to the
// first, and both are answered n at the end. A node is searched with SSE2
// on x86-64 (every compiler there has it: GCC and clang say __SSE2__, MSVC
// _M_X64), NEON on 64-bit ARM, and plain C++ elsewhere or where
// QUORVEL_INDEX_PLAIN is defined, all with the same answers. 64-bit
// integer keys, which SSE2 compares only in 32-bit halves, take SSE4.2's
// compare where the build has it (-msse4.2, -march=native) or, with GCC and
// clang, where the CPU running the code has it, found at run time; define
// QUORVEL_NO_DISPATCH to keep to the build's own instructions. On CPUs
// with AVX-512 (F, DQ, BW, VL) every key type's node is one compare of the
// whole line into a mask, and a popcount, chosen at run time as
// max_le_each's gathers are (see last_not_greater.h); AVX2 gained nothing
// on the machines measured (quorvel/detail/tuning.h). Keys are read and written with std::memcpy, so
// that storage of any type at any address is read as bytes. Vectors
// shorter than 64 KiB, where max_le_each was as fast, and a column
// whose values mostly ascend close together (decided once, from 64 pairs of
// neighbours spread over it), which max_le_each's ascending path serves at
// a probe or two each, go to max_le_each.
//
// -ffast-math: the build's NaN test and the tree's answers for values that
// are not NaN stay exact on normal floats and doubles (a -ffast-math program flushes
// subnormals to zero, which then compare as 0); a NaN value gets its
// answer under those flags (see last_not_greater.h), still in 0..n. No
// NaN or infinity is used as a constant here.
//
// Threads: a built index is only read, by any number of threads at once.
#ifndef QUORVEL_INDEX_H
#define QUORVEL_INDEX_H

#include "last_not_greater.h"

#ifdef __cplusplus

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "detail/index_layout.h"
#include "detail/index_lookup.h"

QUORVEL_BEGIN

namespace detail {
namespace index {
// The lookups of max_le or max_lt.
template <class Q, class T, class Len, class Count, class Out>
inline void lookups(const void *storage, std::size_t bytes, const T *x, Len n, const T *ys,
                    Count m, Out *out)
{
    static_assert(is_key<T>::value, QUORVEL_KEY_TYPES);
    using Index = index_for<Len>;
    const std::size_t count = value_count(m);
    if (count == 0)
        return;
    const Index len = static_cast<Index>(n);
    std::uint64_t layout;
    if (!usable<T>(storage, bytes, n, layout)) {
        each_not_greater<Q>(x, len, ys, count, out);
        return;
    }
    constexpr int keys = keys_of<T>();
    const Shape<Index, keys> shape(len, shift_of(layout, keys));
    const unsigned char *nodes = static_cast<const unsigned char *>(storage) + nodes_offset(layout);
#if QUORVEL_NODES_AVX512
    if (takes_avx512_tier()) {
        lookup_each<Q>(Nodes<avx512_tier>{nodes}, shape, x, len, ys, count, out);
        return;
    }
#endif
    if (takes_run_time_tier<T>())
        lookup_each<Q>(Nodes<run_time_tier<T>>{nodes}, shape, x, len, ys, count, out);
    else
        lookup_each<Q>(Nodes<build_tier>{nodes}, shape, x, len, ys, count, out);
}
} // namespace index
} // namespace detail

template <class T = double, class Len, class = detail::if_length<Len>>
inline std::size_t index_bytes(Len n)
{
    static_assert(detail::is_key<T>::value, QUORVEL_KEY_TYPES);
    using Index = detail::index_for<Len>;
    if (detail::index::beyond_arrays(n))
        return SIZE_MAX;
    return detail::index::bytes_for<T>(static_cast<Index>(n));
}

template <class T, class Len, class = detail::if_length<Len>>
inline bool index_build(const T *x, Len n, void *storage, std::size_t bytes)
{
    static_assert(detail::is_key<T>::value, QUORVEL_KEY_TYPES);
    using namespace detail::index;
    using Index = detail::index_for<Len>;
    if (bytes >= sizeof(std::uint64_t))
        set_word(storage, 0, 0); // unusable until the end
    if (beyond_arrays(n) || static_cast<Index>(n) < 0 || bytes < index_bytes<T>(n))
        return false;
    const Index len = static_cast<Index>(n);
    for (Index k = 0; k < len; ++k)
        if (detail::is_nan(x[k]) || (k > 0 && x[k] < x[k - 1]))
            return false;

    constexpr int keys = keys_of<T>();
    const std::uint64_t layout = layout_of<T>(storage, x);
    const Shape<Index, keys> shape(len, shift_of(layout, keys));
    unsigned char *nodes = static_cast<unsigned char *>(storage) + nodes_offset(layout);
    for (int h = shape.levels; h >= 1; --h)
        for (Index j = 0; j < shape.count[h]; ++j) {
            unsigned char *node = nodes + static_cast<std::uint64_t>(shape.first[h] + j) * line;
            for (int i = 0; i < keys; ++i) {
                const T key = x[key_position(shape, len, h, j, i)];
                std::memcpy(node + sizeof key * static_cast<unsigned>(i), &key, sizeof key);
            }
        }

    const std::uint64_t n64 = static_cast<std::uint64_t>(len);
    set_word(storage, 1, n64);
    set_word(storage, 2, layout);
    set_word(storage, 3, check_of(n64, layout));
    set_word(storage, 0, magic);
    return true;
}

template <class T = double, class Len, class = detail::if_length<Len>>
inline bool index_usable(const void *storage, std::size_t bytes, Len n)
{
    static_assert(detail::is_key<T>::value, QUORVEL_KEY_TYPES);
    std::uint64_t layout;
    return detail::index::usable<T>(storage, bytes, n, layout);
}

template <class T, class Len, class Count, class Out, class = detail::if_length<Len>,
          class = detail::if_length<Count>, class = detail::if_answer<Out>>
inline void index_max_le_each(const void *storage, std::size_t bytes, const T *x, Len n,
                              const detail::same<T> *ys, Count m, Out *out)
{
    detail::index::lookups<detail::not_greater>(storage, bytes, x, n, ys, m, out);
}

template <class T, class Len, class Count, class Out, class = detail::if_length<Len>,
          class = detail::if_length<Count>, class = detail::if_answer<Out>>
inline void index_max_lt_each(const void *storage, std::size_t bytes, const T *x, Len n,
                              const detail::same<T> *ys, Count m, Out *out)
{
    detail::index::lookups<detail::less>(storage, bytes, x, n, ys, m, out);
}

QUORVEL_END

#endif // __cplusplus
#endif
