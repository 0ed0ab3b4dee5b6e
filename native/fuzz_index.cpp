// libFuzzer target for the prepared index of quorvel/index.h, built and
// queried in every way a caller can get wrong: storage at any address, cut
// short or longer than asked, moved after the build, stale, with a forged
// header or overwritten nodes; queries with another length than the
// build's; every key type, length type and answer type, and both
// questions (max_le and max_lt). Each buffer ends exactly at its
// last byte, so that AddressSanitizer traps a read or write one byte past,
// and the tree's reads are checked again through the detail layer, with an
// element source for x and a node source for the storage that record any
// read outside them.
//
// The input, read front to back (past its end every byte reads as 0, so
// that a short input is the plain case: a sorted vector, storage of exactly
// index_bytes(n) on a cache line, nothing forged):
//
//   byte 0   bit 0: the vector's form (0 given, 1 generated, as below);
//            bits 1-2: 3 builds from the vector as given (often unsorted),
//            else from a sorted copy (NaN last, so still refused);
//            bit 3: a build with n = -1 first (a signed length type);
//            bits 4-5: the storage before the build (zeros, input bytes,
//            the index of the sorted vector, all ones); bits 6-7: the
//            values' order (as given, sorted, nearly sorted, blocks of 64)
//   byte 1   bits 0-2, 3-5: where x starts in a cache line (in keys) at
//            the build and at the queries; bits 6-7: the element after
//            x[n-1] for the query with n + 1 (a tie, the input's key, +Inf
//            and -Inf, or for integer keys the type's maximum and minimum)
//   byte 2   bits 0-5: the build storage's byte offset in a cache line;
//            bits 6-7: its size (index_bytes(n), fewer bytes, more, exact)
//   3-4      how many fewer or more (see resized())
//   byte 5   bits 0-5: the query storage's byte offset (it is a copy: the
//            storage moved); bits 6-7: its size (the build's, cut short,
//            grown with input bytes, the build's)
//   6-7      how much shorter or longer
//   byte 8   bits 0-2: the header forged (see forge()); bits 3-4: which
//            word; bit 5: nodes overwritten with input bytes
//   byte 9   bits 0-5: the bit flipped, and the direction of a length moved
//   10-13    where the overwrite starts and how long it is
//   14-16    the length type of the build and, for the queries with n,
//            n - 1 and n + 1, the length type and the answer type; bits
//            5-7 of byte 15, the key type T (with_key_type() in
//            fuzz_inputs.h: 0, as in every input from before the other
//            types, is double)
//   then     only where the plan above uses them: 32 bytes of header
//            words (forging 2, 3, 4, 6); a byte L and L bytes that fill
//            storage (prefill with input bytes, growth, overwrite);
//            sizeof(T) bytes, the key x[n] in the query with n + 1
//   then     the vector and the values: given, a byte m, m keys of values
//            and the rest keys of x; generated, 2 bytes n - 1 (n up to
//            2^16), 1 byte a run length 2^s for the ascending elements
//            floor(k / 2^s) (bits 0-3; for integer keys twice that from a
//            base at 0, near the type's minimum or its maximum, bits 4-5:
//            see Generated in fuzz_inputs.h), 2 bytes m (up to 1,024, or
//            with the top 4 bits set 16,384 to 20,479: past one sample of
//            the blocks, rarely, as such an input is slow), 1 byte a count
//            of patches of elements (4 bytes of position and a key each),
//            the patches, then 4 bytes a value for as long as the input
//            lasts.
//
// Checked on every input: the build succeeds exactly when the storage holds
// index_bytes(n) and the vector ascends without NaN (index_bytes the same
// for every length type); a refused build writes 0 to the first word (if
// it has 8 bytes) and nothing else; no call writes before the storage;
// index_usable is true for a fresh build of 64 elements or more and agrees
// with the header's words (the key type's among them); every answer, of
// both questions, lies in 0..n', and is exactly max_le_each's (max_lt_each's)
// where index_usable is false and max_le's (max_lt's) where the index is
// intact (the bytes the build wrote unchanged) and asked for its own n;
// through the detail layer, no element read outside x[0..n'-1], no node
// outside the storage's bytes, and the same answers as the public call.
// The tree from 64 elements on, as in the harness, not only where it pays.
#define QUORVEL_TEST_TREE_FROM 64
#include <quorvel/index.h>
#include "fuzz_inputs.h"
#include "key_questions.h"
#include "read_counter.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace {

namespace qi = quorvel::detail::index;

// How far the run reached, reported at exit.
struct Reached {
    int64_t longest_built = 0;
    int64_t builds = 0, refusals = 0;
    int64_t tree_intact = 0; // queries that used the tree over an intact index of their n
    int64_t tree_forged = 0; // queries that used the tree over anything else
} reached;

void report()
{
    std::fprintf(stderr,
                 "longest vector built: %lld elements; builds %lld, refused %lld; queries through "
                 "the tree: %lld over an intact index, %lld over forged storage or another length\n",
                 static_cast<long long>(reached.longest_built), static_cast<long long>(reached.builds),
                 static_cast<long long>(reached.refusals), static_cast<long long>(reached.tree_intact),
                 static_cast<long long>(reached.tree_forged));
}

[[noreturn]] void fail(const char *what, int64_t n, int64_t detail)
{
    std::fprintf(stderr, "%s: n = %lld, %lld\n", what, static_cast<long long>(n),
                 static_cast<long long>(detail));
    std::abort();
}

[[noreturn]] void fail(Question q, const char *what, int64_t n, int64_t detail)
{
    std::fprintf(stderr, "%s: ", name_of(q));
    fail(what, n, detail);
}

class Input {
  public:
    Input(const uint8_t *data, size_t size) : at_(data), end_(data + size) {}

    size_t left() const { return static_cast<size_t>(end_ - at_); }

    template <class T>
    T take()
    {
        T v{};
        const size_t k = std::min(sizeof v, left());
        std::memcpy(&v, at_, k);
        at_ += k;
        return v;
    }

    std::vector<uint8_t> bytes(size_t k)
    {
        k = std::min(k, left());
        std::vector<uint8_t> b(at_, at_ + k);
        at_ += k;
        return b;
    }

  private:
    const uint8_t *at_;
    const uint8_t *end_;
};

// Bytes at an offset from a cache line's start, in an allocation that ends
// at their last byte; the bytes before them hold a canary that no call may
// change.
class Placed {
  public:
    Placed(size_t offset, size_t size) : offset_(offset)
    {
        void *p = nullptr;
        if (posix_memalign(&p, 64, offset + size) != 0)
            std::abort();
        base_ = static_cast<unsigned char *>(p);
        std::memset(base_, canary, offset);
    }
    ~Placed() { std::free(base_); }
    Placed(const Placed &) = delete;
    Placed &operator=(const Placed &) = delete;

    unsigned char *data() const { return base_ + offset_; }
    template <class T>
    T *keys() const
    {
        return reinterpret_cast<T *>(data());
    }

    bool canary_kept() const
    {
        for (size_t k = 0; k < offset_; ++k)
            if (base_[k] != canary)
                return false;
        return true;
    }

  private:
    static constexpr unsigned char canary = 0xa5;
    unsigned char *base_;
    size_t offset_;
};

// What the input asks for (see the opening comment).
struct Plan {
    bool generated_form, sort_first, minus_one_first;
    int prefill, values_order;
    int x_shift_build, x_shift_query, extra;
    size_t build_offset, query_offset;
    int build_size, query_size;
    uint16_t build_delta, query_delta;
    int forge, forge_word, forge_bit;
    bool overwrite;
    uint16_t overwrite_at, overwrite_len;
    int build_len, len[3], out[3];
    int key; // the key type's code (with_key_type() in fuzz_inputs.h)
};

Plan plan_of(Input &in)
{
    Plan p{};
    const uint8_t c0 = in.take<uint8_t>(), c1 = in.take<uint8_t>(), c2 = in.take<uint8_t>();
    p.generated_form = c0 & 1;
    p.sort_first = ((c0 >> 1) & 3) != 3;
    p.minus_one_first = (c0 >> 3) & 1;
    p.prefill = (c0 >> 4) & 3;
    p.values_order = c0 >> 6;
    p.x_shift_build = c1 & 7;
    p.x_shift_query = (c1 >> 3) & 7;
    p.extra = c1 >> 6;
    p.build_offset = c2 & 63;
    p.build_size = c2 >> 6;
    p.build_delta = in.take<uint16_t>();
    const uint8_t c5 = in.take<uint8_t>();
    p.query_offset = c5 & 63;
    p.query_size = c5 >> 6;
    p.query_delta = in.take<uint16_t>();
    const uint8_t c8 = in.take<uint8_t>(), c9 = in.take<uint8_t>();
    p.forge = c8 & 7;
    p.forge_word = (c8 >> 3) & 3;
    p.overwrite = (c8 >> 5) & 1;
    p.forge_bit = c9 & 63;
    p.overwrite_at = in.take<uint16_t>();
    p.overwrite_len = in.take<uint16_t>();
    const uint8_t c14 = in.take<uint8_t>(), c15 = in.take<uint8_t>(), c16 = in.take<uint8_t>();
    p.build_len = c14 & 7;
    p.len[0] = (c14 >> 3) & 7;
    p.out[0] = c14 >> 6;
    p.len[1] = c15 & 7;
    p.out[1] = (c15 >> 3) & 3;
    p.len[2] = c16 & 7;
    p.out[2] = (c16 >> 3) & 3;
    p.key = c15 >> 5;
    return p;
}

// The vector (as the input gives it, before any sort) and the values.
template <class T>
struct Case {
    std::vector<T> x, ys;
};

template <class T>
Case<T> given_case(Input &in)
{
    Case<T> c;
    const size_t m = std::min<size_t>(in.take<uint8_t>(), in.left() / sizeof(T));
    c.ys.resize(m);
    for (T &y : c.ys)
        y = in.take<T>();
    c.x.resize(in.left() / sizeof(T));
    for (T &v : c.x)
        v = in.take<T>();
    return c;
}

template <class T>
Case<T> generated_case(Input &in)
{
    Case<T> c;
    const int64_t n = 1 + int64_t{in.take<uint16_t>()};
    const uint8_t run = in.take<uint8_t>();
    const Generated<T> keys(n, run & 15, (run >> 4) & 3);
    const uint16_t m_code = in.take<uint16_t>();
    const size_t m = m_code >> 12 == 0xf ? 16384 + m_code % 4096 : m_code % 1025;
    const std::unique_ptr<T[]> p = keys.keys(n);
    c.x.assign(p.get(), p.get() + n);
    for (int patches = in.take<uint8_t>(); patches > 0 && in.left() >= 4 + sizeof(T); --patches) {
        const uint32_t at = in.take<uint32_t>();
        c.x[at % n] = in.take<T>();
    }
    c.ys.resize(m);
    uint32_t code = 0;
    for (T &y : c.ys) {
        code = in.left() >= 4 ? in.take<uint32_t>() : code * 1103515245u + 12345u;
        y = keys.value_of_code(code);
    }
    return c;
}

// Calls f with a value of the length type that kind names, or of int where
// that type does not hold most.
template <class F>
void with_len(int kind, int64_t most, F &&f)
{
    switch (kind) {
    case 1: return f(std::ptrdiff_t{});
    case 2: return f(std::size_t{});
    case 3:
        if (most <= SHRT_MAX)
            return f(short{});
        break;
    case 4:
        if (most <= USHRT_MAX)
            return f(static_cast<unsigned short>(0));
        break;
    case 5: return f(0u);
    case 6: return f(0LL);
    default: break;
    }
    f(0);
}

// The answer type that kind names: float only where it holds every answer.
// Only for double keys: the other key types' lookups answer in int, with
// an int length (a product of them all compiled in 14 minutes, and the
// conversions to the answer and from the length do not depend on the key
// type).
template <class F>
void with_out(int kind, int64_t n, F &&f)
{
    switch (kind) {
    case 1: return f(0.0);
    case 2: return f(std::size_t{});
    case 3:
        if (n < (int64_t{1} << 24))
            return f(0.0f);
        return f(0.0);
    default: return f(0);
    }
}

// base bytes made fewer (kind 1: down to 0, by up to 64 or by any amount)
// or more (kind 2: by 1 to 512); the others leave it.
size_t resized(size_t base, int kind, uint16_t delta)
{
    if (kind == 1) {
        const size_t cut = 1 + (delta & 0x8000 ? delta & 63u : delta % std::max<size_t>(base, 1));
        return base - std::min(cut, base);
    }
    return kind == 2 ? base + 1 + delta % 512 : base;
}

// Fills at[0..k-1] with the pool's bytes over and over, or fill where the
// pool is empty.
void fill(unsigned char *at, size_t k, const std::vector<uint8_t> &pool, unsigned char fill)
{
    for (size_t b = 0; b < k; ++b)
        at[b] = pool.empty() ? fill : pool[b % pool.size()];
}

// A storage's words, only those that lie inside its bytes.
struct Words {
    unsigned char *at;
    size_t bytes;

    bool has(int k) const { return 8 * size_t(k) + 8 <= bytes; }
    uint64_t get(int k) const { return has(k) ? qi::word(at, k) : 0; }
    void put(int k, uint64_t w) const
    {
        if (has(k))
            qi::set_word(at, k, w);
    }
};

// The header forged as the plan asks: 0, 1 nothing; 2 one word from the
// input; 3 all four; 4 the layout word from the input, with its check;
// 5 n moved by one, with its check; 6 a header that passes for n - 1, n or
// n + 1 over the input's layout word (with the key type's code in it, so
// that it passes for an index of these keys); 7 one bit of one word
// flipped.
template <class T>
void forge(const Words &s, const Plan &p, const uint64_t given[4], int64_t n)
{
    const uint64_t n64 = static_cast<uint64_t>(n);
    switch (p.forge) {
    case 2:
        s.put(p.forge_word, given[0]);
        break;
    case 3:
        for (int k = 0; k < 4; ++k)
            s.put(k, given[k]);
        break;
    case 4:
        s.put(2, given[2]);
        s.put(3, qi::check_of(s.get(1), given[2]));
        break;
    case 5: {
        const uint64_t moved = p.forge_bit & 1 ? n64 + 1 : n64 - 1;
        s.put(1, moved);
        s.put(3, qi::check_of(moved, s.get(2)));
        break;
    }
    case 6: {
        const uint64_t claimed = n64 - 1 + given[1] % 3;
        const uint64_t layout = (given[2] & ~(uint64_t{0xff} << 16)) |
                                uint64_t{quorvel::detail::key_code<T>()} << 16;
        s.put(0, qi::magic);
        s.put(1, claimed);
        s.put(2, layout);
        s.put(3, qi::check_of(claimed, layout));
        break;
    }
    case 7:
        s.put(p.forge_word, s.get(p.forge_word) ^ (uint64_t{1} << p.forge_bit));
        break;
    default:
        break;
    }
}

// The nodes in the storage, as the detail layer reads them (node j's keys
// are the 64 bytes at offset + 64 j), recording any node that does not lie
// wholly inside the storage's bytes instead of reading it.
struct CheckedNodes {
    using tier = qi::build_tier;
    const unsigned char *storage;
    size_t bytes;
    size_t offset;
    int64_t *outside;

    bool inside(int64_t j) const
    {
        return j >= 0 && offset + (static_cast<uint64_t>(j) + 1) * qi::line <= bytes;
    }
    template <class Q, class T>
    int count(int64_t j, T y) const
    {
        if (!inside(j)) {
            ++*outside;
            return 0;
        }
        return qi::build_tier::count<Q>(storage + offset + static_cast<size_t>(j) * qi::line, y);
    }
    void prefetch(int64_t j) const
    {
        if (!inside(j))
            ++*outside;
    }
};

struct Storage {
    const unsigned char *at;
    size_t bytes;
};

// What the caller knows of the storage a query reads.
struct Facts {
    bool built;           // the build accepted the vector
    int64_t n;            // the build's length
    bool intact;          // the bytes the build wrote are all there, unchanged
    bool header_as_built; // the first 32 bytes are those the build left
};

// Whether the header's words say "an index of nq elements of type T", as
// index_usable must answer.
template <class T>
bool header_says(const Storage &s, int64_t nq)
{
    if (nq < qi::from_length || s.bytes < quorvel::index_bytes<T>(nq))
        return false;
    const uint64_t n64 = static_cast<uint64_t>(nq), layout = qi::word(s.at, 2);
    return qi::word(s.at, 0) == qi::magic && qi::word(s.at, 1) == n64 &&
           qi::word(s.at, 3) == qi::check_of(n64, layout) &&
           (layout >> 16 & 0xff) == quorvel::detail::key_code<T>();
}

template <class T>
void check_usable(bool usable, const Storage &s, int64_t nq, const Facts &f)
{
    if (usable != header_says<T>(s, nq))
        fail("index_usable: not what the header says", nq, usable);
    if (f.intact && nq == f.n && usable != (nq >= qi::from_length))
        fail("index_usable: a fresh index of its own length refused", nq, usable);
    if (f.header_as_built && (nq != f.n || !f.built) && usable)
        fail("index_usable: another length, or a refused build, taken", nq, f.n);
}

// The lookups of index_max_le_each or index_max_lt_each again, through the
// detail layer with a checked element source and checked nodes: no read
// outside, and the public call's answers (got). Into 64-bit answers
// whatever got's type, so that the detail layer's templates are compiled
// once for each key type, question and index type, not for each answer
// type too.
template <class Len, class Out, class T>
void through_detail(Question q, const Storage &s, const T *x, int64_t nq, const T *ys, size_t m,
                    const Out *got, bool usable)
{
    using Index = quorvel::detail::index_for<Len>;
    constexpr int keys = qi::keys_of<T>();
    uint64_t layout = 0;
    if (qi::usable<T>(s.at, s.bytes, static_cast<Index>(nq), layout) != usable)
        fail("detail usable and index_usable disagree", nq, usable);
    if (!usable)
        return;
    const qi::Shape<Index, keys> shape(static_cast<Index>(nq), qi::shift_of(layout, keys));
    int64_t outside = 0;
    const CheckedNodes nodes{s.at, s.bytes, qi::nodes_offset(layout), &outside};
    Reads reads;
    auto at = [x](int64_t j) { return x[j]; };
    const ReadCounter<decltype(at)> counted{at, nq, &reads};
    std::unique_ptr<int64_t[]> answers(new int64_t[m]);
    if (q == le)
        qi::lookup_each<quorvel::detail::not_greater>(nodes, shape, counted, static_cast<Index>(nq),
                                                      ys, m, answers.get());
    else
        qi::lookup_each<quorvel::detail::less>(nodes, shape, counted, static_cast<Index>(nq), ys, m,
                                               answers.get());
    if (outside != 0)
        fail("a node outside the storage", nq, outside);
    if (reads.outside != 0)
        fail("an element outside x", nq, reads.outside);
    for (size_t k = 0; k < m; ++k)
        if (double(answers[k]) != double(got[k]))
            fail("the detail layer's answer is not the public call's", nq, static_cast<int64_t>(k));
}

// Both questions' lookups over the storage, against max_le_each's and
// max_lt_each's where it is not usable and against max_le's and max_lt's
// where the index is intact.
template <class Len, class Out, class T>
void query(const Storage &s, const T *x, int64_t nq, const T *ys, size_t m, const Facts &f)
{
    const Len len = static_cast<Len>(nq);
    const Len count = static_cast<Len>(m);
    const bool usable = quorvel::index_usable<T>(s.at, s.bytes, len);
    check_usable<T>(usable, s, nq, f);
    const bool exact = f.intact && nq == f.n;
    for (const Question q : questions) {
        std::unique_ptr<Out[]> got(new Out[m]), each(new Out[m]);
        ask_index(q, s.at, s.bytes, x, len, ys, count, got.get());
        ask_each(q, x, len, ys, count, each.get());
        for (size_t k = 0; k < m; ++k) {
            const double a = static_cast<double>(got[k]);
            if (!(a >= 0 && a <= double(nq)))
                fail(q, "index lookup: answer outside 0..n", nq, static_cast<int64_t>(a));
            if (!usable && got[k] != each[k])
                fail(q, "index lookup unusable: not the _each answer", nq, static_cast<int64_t>(k));
            if (usable && exact && a != double(ask(q, x, nq, ys[k])))
                fail(q, "index lookup: not the one search's answer", nq, static_cast<int64_t>(k));
        }
        through_detail<Len>(q, s, x, nq, ys, m, got.get(), usable);
    }
    if (usable)
        ++(exact ? reached.tree_intact : reached.tree_forged);
}

template <class T>
bool ascends_without_nan(const std::vector<T> &x)
{
    for (size_t k = 0; k < x.size(); ++k)
        if (is_nan(x[k]) || (k > 0 && x[k] < x[k - 1]))
            return false;
    return true;
}

template <class T>
void check_index_bytes(int64_t n, size_t want)
{
    for (int kind = 0; kind < 7; ++kind)
        with_len(kind, n, [&](auto len) {
            if (quorvel::index_bytes<T>(static_cast<decltype(len)>(n)) != want)
                fail("index_bytes differs between length types", n, kind);
        });
}

// A refused build: the first word 0 where the storage holds 8 bytes, every
// other byte as it was.
void check_refused(const unsigned char *s, size_t bytes, const std::vector<unsigned char> &before,
                   int64_t n)
{
    const size_t first = bytes >= 8 ? 8 : 0;
    if (first == 8 && qi::word(s, 0) != 0)
        fail("a refused build left the first word", n, static_cast<int64_t>(bytes));
    if (bytes > first && std::memcmp(s + first, before.data() + first, bytes - first) != 0)
        fail("a refused build wrote past the first word", n, static_cast<int64_t>(bytes));
}

// The storage as it was before the build.
template <class T>
void prefill(const Placed &s, size_t bytes, const Plan &p, const std::vector<uint8_t> &pool,
             const std::vector<T> &sorted, size_t index_size)
{
    switch (p.prefill) {
    case 1:
        fill(s.data(), bytes, pool, 0);
        break;
    case 2: { // a stale index, of the sorted vector, built where this storage lies
        const Placed stale(p.build_offset, index_size);
        quorvel::index_build(sorted.data(), sorted.size(), stale.data(), index_size);
        std::memset(s.data(), 0, bytes);
        std::memcpy(s.data(), stale.data(), std::min(bytes, index_size));
        break;
    }
    case 3:
        std::memset(s.data(), 0xff, bytes);
        break;
    default:
        std::memset(s.data(), 0, bytes);
    }
}

// Builds into storage of the plan's size and place, and checks the build.
template <class T>
bool build(const Placed &s, size_t bytes, const T *x, const std::vector<T> &vector, const Plan &p,
           size_t index_size)
{
    const int64_t n = static_cast<int64_t>(vector.size());
    std::vector<unsigned char> before(s.data(), s.data() + bytes);
    bool built = false;
    with_len(p.build_len, n, [&](auto len) {
        using Len = decltype(len);
        if constexpr (std::is_signed<Len>::value) {
            if (p.minus_one_first) {
                if (quorvel::index_build(x, Len(-1), s.data(), bytes))
                    fail("index_build took n = -1", n, static_cast<int64_t>(bytes));
                check_refused(s.data(), bytes, before, -1);
                std::copy(s.data(), s.data() + std::min<size_t>(bytes, 8), before.begin());
            }
        }
        built = quorvel::index_build(x, static_cast<Len>(n), s.data(), bytes);
        if (built != (bytes >= index_size && ascends_without_nan(vector)))
            fail("index_build: refused a good case or took a bad one", n, built);
        if (built && quorvel::index_usable<T>(s.data(), bytes, static_cast<Len>(n)) != (n >= qi::from_length))
            fail("index_usable: a fresh build", n, static_cast<int64_t>(bytes));
    });
    if (!built)
        check_refused(s.data(), bytes, before, n);
    if (!s.canary_kept())
        fail("index_build wrote before the storage", n, static_cast<int64_t>(p.build_offset));
    ++(built ? reached.builds : reached.refusals);
    if (built)
        reached.longest_built = std::max(reached.longest_built, n);
    return built;
}

// The query storage: the build's bytes copied to the plan's place and size
// (grown with the pool's bytes), its header forged and its nodes
// overwritten as the plan asks.
template <class T>
size_t query_storage(const Placed &q, size_t bytes, const unsigned char *built_bytes,
                     size_t built_size, const Plan &p, const std::vector<uint8_t> &pool,
                     const uint64_t given[4], int64_t n, const std::vector<T> &ys)
{
    std::memcpy(q.data(), built_bytes, std::min(bytes, built_size));
    if (bytes > built_size)
        fill(q.data() + built_size, bytes - built_size, pool, 0);
    forge<T>(Words{q.data(), bytes}, p, given, n);
    if (p.overwrite && bytes > qi::header_bytes) {
        const size_t room = bytes - qi::header_bytes;
        const size_t from = qi::header_bytes + p.overwrite_at % room;
        const size_t len = p.overwrite_len & 0x8000 ? bytes - from
                                                    : std::min<size_t>(1 + p.overwrite_len % 512, bytes - from);
        if (!pool.empty())
            fill(q.data() + from, len, pool, 0);
        else if (!ys.empty())
            fill(q.data() + from, len,
                 std::vector<uint8_t>(reinterpret_cast<const uint8_t *>(ys.data()),
                                      reinterpret_cast<const uint8_t *>(ys.data() + ys.size())),
                 0);
        else
            std::memset(q.data() + from, 0xff, len);
    }
    return bytes;
}

// The largest and the smallest key of type T: infinities for floating keys.
template <class T>
T highest()
{
    using L = std::numeric_limits<T>;
    return L::has_infinity ? L::infinity() : (L::max)();
}

template <class T>
T lowest()
{
    using L = std::numeric_limits<T>;
    return L::has_infinity ? -L::infinity() : (L::min)();
}

template <class T>
void run(Input &in, const Plan &p)
{
    uint64_t given[4] = {};
    if (p.forge >= 2 && p.forge != 5 && p.forge != 7)
        for (uint64_t &w : given)
            w = in.take<uint64_t>();
    std::vector<uint8_t> pool;
    if (p.prefill == 1 || p.query_size == 2 || p.overwrite)
        pool = in.bytes(in.take<uint8_t>());
    const T extra_given = p.extra == 1 ? in.take<T>() : T(0);
    Case<T> c = p.generated_form ? generated_case<T>(in) : given_case<T>(in);
    arrange(c.ys.data(), c.ys.size(), p.values_order);

    std::vector<T> sorted = c.x;
    if (!std::is_sorted(sorted.begin(), sorted.end(), nan_last<T>))
        std::sort(sorted.begin(), sorted.end(), nan_last<T>);
    const std::vector<T> &vector = p.sort_first ? sorted : c.x;
    const int64_t n = static_cast<int64_t>(vector.size());
    const size_t index_size = quorvel::index_bytes<T>(n);
    check_index_bytes<T>(n, index_size);

    const Placed x(sizeof(T) * p.x_shift_build, sizeof(T) * vector.size());
    std::copy(vector.begin(), vector.end(), x.keys<T>());
    const size_t bytes = resized(index_size, p.build_size, p.build_delta);
    const Placed s(p.build_offset, bytes);
    prefill(s, bytes, p, pool, sorted, index_size);
    const bool built = build(s, bytes, x.keys<T>(), vector, p, index_size);

    const size_t q_bytes = resized(bytes, p.query_size, p.query_delta);
    const Placed q(p.query_offset, q_bytes);
    query_storage(q, q_bytes, s.data(), bytes, p, pool, given, n, c.ys);
    const Facts facts{built, n,
                      built && q_bytes >= index_size && std::memcmp(q.data(), s.data(), index_size) == 0,
                      q_bytes >= 32 && bytes >= 32 && std::memcmp(q.data(), s.data(), 32) == 0};
    const Storage storage{q.data(), q_bytes};

    const T last = n > 0 ? vector.back() : T(0);
    const T after[4] = {last, extra_given, highest<T>(), lowest<T>()};
    const int64_t lengths[3] = {n, n - 1, n + 1};
    for (int k = 0; k < 3; ++k) {
        const int64_t nq = lengths[k];
        if (nq < 0)
            continue;
        const Placed xq(sizeof(T) * p.x_shift_query, sizeof(T) * size_t(nq));
        std::copy(vector.begin(), vector.begin() + std::min(n, nq), xq.keys<T>());
        if (nq > n)
            xq.keys<T>()[n] = after[p.extra];
        const int64_t most = std::max<int64_t>(nq, static_cast<int64_t>(c.ys.size()));
        if constexpr (std::is_same<T, double>::value)
            with_len(p.len[k], most, [&](auto len) {
                with_out(p.out[k], nq, [&](auto out) {
                    query<decltype(len), decltype(out)>(storage, xq.keys<T>(), nq, c.ys.data(),
                                                        c.ys.size(), facts);
                });
            });
        else
            query<int, int>(storage, xq.keys<T>(), nq, c.ys.data(), c.ys.size(), facts);
    }
    if (!q.canary_kept())
        fail("a query wrote before the storage", n, static_cast<int64_t>(p.query_offset));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::atexit(report);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    const Plan p = plan_of(in);
    with_key_type(p.key, [&](auto key) { run<decltype(key)>(in, p); });
    return 0;
}
