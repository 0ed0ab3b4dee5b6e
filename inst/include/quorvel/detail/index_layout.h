// The index's storage: its header, the shape of the tree over n elements
// and where each key comes from. Not API: see quorvel/index.h.
#ifndef QUORVEL_DETAIL_INDEX_LAYOUT_H
#define QUORVEL_DETAIL_INDEX_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config.h"
#include "node_search.h"
#include "traits.h"
#include "tuning.h"

QUORVEL_BEGIN
namespace detail {
namespace index {

constexpr std::size_t header_bytes = 32; // magic, n, the layout (see shift_of), a check
constexpr std::size_t line = line_bytes;
constexpr std::size_t align_slack = line - 8; // the nodes' offset, in steps of 8 bytes
constexpr int max_levels = 24; // 9^20 blocks of 8 are more than 2^63 elements

// The first word of a built index; a failed build leaves 0 there. The last
// byte is the layout's version; the key type is in the layout word.
constexpr std::uint64_t magic = 0x71756f7276656c01u;

// A node holds keys keys, the first elements of its 2nd to last children
// (fanout = keys + 1 of them); a leaf block holds keys elements, one cache
// line of x. The leaf blocks follow x's cache lines, so that a block is one
// line to fetch, not two: block b >= 1 starts at leaf * b - shift, where
// shift (0..leaf - 1) is how many elements into a line x[0] lies, and block
// 0 holds the elements before the first line's start (all of a block when
// shift is 0). The build records shift; where x lies now changes only the
// speed, never the answers.
//
// The number of nodes (or leaf blocks) at each level over n elements:
// count[0] leaf blocks, count[h] = ceil(count[h-1] / fanout), up to a root
// of one node; first[h] is where level h starts among the nodes, stored
// from the root down.
template <class Index, int keys = 8>
struct Shape {
    static constexpr int leaf = keys;
    static constexpr int fanout = keys + 1;
    int shift;
    int levels; // inner levels, 0 when x is one block
    Index count[max_levels + 1];
    Index first[max_levels + 1];
    Index nodes;

    Shape(Index n, int shift_) : shift(shift_), levels(0), nodes(0)
    {
        // ceil((n + shift) / leaf), without passing what Index holds
        count[0] = n <= 0 ? Index(0)
                          : Index((n - 1) / leaf + ((n - 1) % leaf + shift) / leaf + 1);
        first[0] = 0;
        while (count[levels] > 1) {
            count[levels + 1] = Index((count[levels] - 1) / fanout + 1);
            ++levels;
        }
        for (int h = levels; h >= 1; --h) {
            first[h] = nodes;
            nodes += count[h];
        }
    }
};

// Room for the most nodes that any shift gives.
template <class Index, int keys = 8>
inline std::uint64_t stored_bytes(Index n)
{
    const Shape<Index, keys> shape(n, keys - 1);
    return header_bytes + align_slack + static_cast<std::uint64_t>(shape.nodes) * line;
}

inline std::uint64_t word(const void *storage, int k)
{
    std::uint64_t w;
    std::memcpy(&w, static_cast<const unsigned char *>(storage) + 8 * k, sizeof w);
    return w;
}

inline void set_word(void *storage, int k, std::uint64_t w)
{
    std::memcpy(static_cast<unsigned char *>(storage) + 8 * k, &w, sizeof w);
}

// A check word over n and the layout word, so that random bytes rarely
// pass for a header (and, when they do, still read only inside).
inline std::uint64_t check_of(std::uint64_t n, std::uint64_t layout)
{
    return (n * 0x9e3779b97f4a7c15u) ^ (layout * 0xff51afd7ed558ccdu) ^ ~magic;
}

// The nodes, from where the header says they start: after the header,
// plus at most align_slack bytes (8-byte steps), so that they stay inside
// the storage whatever the word holds. For storage at a multiple of 8 the
// build chose the offset that puts them on a cache line; storage at
// another address, or moved since (an R raw vector saved and loaded),
// still works, only off the line.
inline std::size_t nodes_offset(std::uint64_t stored)
{
    return header_bytes + static_cast<std::size_t>(stored & align_slack);
}

// The third word holds the nodes' offset in its low byte, shift in the
// next, the key type's code in the third.
inline int shift_of(std::uint64_t stored, int leaf)
{
    return static_cast<int>((stored >> 8) & std::uint64_t(leaf - 1));
}

template <class T>
inline std::uint64_t layout_of(const void *storage, const void *x)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(storage) + header_bytes;
    const std::uint64_t shift = reinterpret_cast<std::uintptr_t>(x) / sizeof(T) %
                                std::uintptr_t(keys_of<T>());
    return (line - address % line) % line | shift << 8 | std::uint64_t(key_code<T>::value) << 16;
}

template <class T>
inline bool has_key_type(std::uint64_t stored)
{
    return (stored >> 16 & 0xff) == key_code<T>::value;
}

// The element that key i of node j at level h holds (h >= 1): the first
// element of the node's child i + 1, or x[n - 1] past the end, so that the
// keys ascend and a value at or above the last element goes to the last
// child, where the descent's bound stops it anyway. Unsigned arithmetic:
// 9^(h-1) may pass what Index holds, the position (below n) does not.
template <class Index, int keys>
inline Index key_position(const Shape<Index, keys> &shape, Index n, int h, Index j, int i)
{
    const Index child = Index(j * shape.fanout + i + 1);
    if (child >= shape.count[h - 1])
        return Index(n - 1);
    std::uint64_t blocks_per_child = 1;
    for (int q = 1; q < h; ++q)
        blocks_per_child *= std::uint64_t(shape.fanout);
    return static_cast<Index>(static_cast<std::uint64_t>(child) * blocks_per_child *
                                  std::uint64_t(shape.leaf) -
                              static_cast<std::uint64_t>(shape.shift));
}

// Whether n is beyond every array's length (PTRDIFF_MAX), which the
// index type of Len may not hold: SIZE_MAX from index_bytes, so that no
// storage is ever enough.
template <class Len>
inline bool beyond_arrays(Len n)
{
    return n > 0 && static_cast<std::uintmax_t>(n) > static_cast<std::uintmax_t>(PTRDIFF_MAX);
}

template <class T, class Index>
inline std::size_t bytes_for(Index n)
{
    const std::uint64_t bytes = stored_bytes<Index, keys_of<T>()>(n < 0 ? Index(0) : n);
    return bytes > std::uint64_t(SIZE_MAX) ? SIZE_MAX : static_cast<std::size_t>(bytes);
}

// Whether the lookups over n elements of type T use the tree, and then its
// layout word. The header is read only once bytes holds all that
// index_bytes<T>(n) asks, and the magic word reads as such only on a
// machine of the byte order that wrote it.
template <class T, class Len>
inline bool usable(const void *storage, std::size_t bytes, Len n, std::uint64_t &layout)
{
    using Index = index_for<Len>;
    if (beyond_arrays(n) || static_cast<Index>(n) < from_length ||
        bytes < bytes_for<T>(static_cast<Index>(n)))
        return false;
    const std::uint64_t n64 = static_cast<std::uint64_t>(n);
    layout = word(storage, 2);
    return word(storage, 0) == magic && word(storage, 1) == n64 &&
           word(storage, 3) == check_of(n64, layout) && has_key_type<T>(layout);
}

} // namespace index
} // namespace detail
QUORVEL_END

#endif
