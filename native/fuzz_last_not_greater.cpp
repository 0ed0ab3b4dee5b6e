// libFuzzer target for the searches of one value, max_le and max_lt, and
// for max_le_each and max_lt_each, over keys of every type. Bits 4-6 of the
// first byte name the key type T (see with_key_type() in fuzz_inputs.h: 0,
// which every input from before the other types has, is double). Bit 0
// chooses how the rest of the input describes the vector, which is always
// held in a heap buffer of exactly n keys, so that AddressSanitizer traps
// any read past either end:
//
//  - 0: the next sizeof(T) bytes are the value y and the rest are n keys in
//    whatever order the fuzzer makes them (NaN, infinities, -0, subnormals
//    and each type's ends included); -max_len bounds n. With bit 7 set, y
//    is 8 bytes of another type, compared by its value: a double for float
//    keys, an int64 for double keys and for unsigned ones, a uint64 for
//    signed ones (so that integer values beyond the keys' range come up);
//  - 1: a long vector, generated. 2 bytes give n (1 to 2^16, well past the
//    length from which the search prefetches), 1 byte a run length 2^s for
//    the ascending keys floor(k / 2^s) (bits 0-3; for integer keys twice
//    that, from a base at 0, near the type's minimum or near its maximum,
//    bits 4-5), 4 bytes the value y, in half steps from just below the
//    first key to just above the last; then each 4 + sizeof(T) bytes
//    overwrite one key (4 bytes of position, taken modulo n, and a key),
//    so that a long vector can be unsorted or hold NaN.
//
// Bit 1 set asks for a column of values in place of y, searched by
// max_le_each and max_lt_each: in form 0, 1 byte gives their count m and m
// keys follow before the elements; in form 1, 2 bytes give m (up to 1024),
// 1 byte the count of patches, the patches, then 4 bytes a value, each a
// half step, an infinity or NaN (for integer keys the type's ends or 0),
// for as long as the input lasts (the rest of the column continues from
// the last of them).
//
// Bits 2 and 3 put the column in an order: as given, sorted, nearly sorted
// or sorted in blocks of 64 (see arrange() in fuzz_inputs.h).
//
// For both questions: checks the answer's range and the read count on
// every input and, when the vector is ascending with no NaN, that the
// answer is std::upper_bound's count (max_le) or std::lower_bound's
// (max_lt), n for a NaN y (for form 0 without NaN, on the sorted copy as
// well); an integer value beyond the keys' range answers 0 or n whatever
// the keys. For a column, checks that each answer is the one search's for
// that value, into int, double and std::size_t answers, that nothing is
// read outside the vector, and that the reads stay within the bound. The
// prepared index (quorvel/index.h) has a target of its own, fuzz_index.cpp.
#include "fuzz_inputs.h"
#include "key_questions.h"
#include "read_counter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The longest vector seen and the number of inputs on which the search may
// prefetch, reported at exit to show how far the run reached.
int64_t longest = 0;
int64_t prefetching_inputs = 0;

void report()
{
    std::fprintf(stderr, "longest vector: %lld elements; inputs from %d elements on: %lld\n",
                 static_cast<long long>(longest), quorvel::detail::prefetch_from + 1,
                 static_cast<long long>(prefetching_inputs));
}

[[noreturn]] void fail(const char *what, Question q, int64_t n, const std::string &y, int64_t got)
{
    std::fprintf(stderr, "%s: %s, n = %lld, y = %s, answer %lld\n", what, name_of(q),
                 static_cast<long long>(n), y.c_str(), static_cast<long long>(got));
    std::abort();
}

// Searches p[0..n-1] both through the plain pointer, as the package does,
// and through a read counter; returns the count.
template <class T>
int64_t search(Question q, const T *p, int64_t n, T y)
{
    const int d = static_cast<int>(n - 1);
    const int64_t direct = ask(q, p, static_cast<int>(n), y);
    Reads reads;
    auto at = [p](int j) { return p[j]; };
    const ReadCounter<decltype(at)> counted{at, n, &reads};
    const int64_t got = search_through(q, counted, d, y) + 1;
    if (got != direct)
        fail("pointer and counter disagree", q, n, text_of(y), got);
    if (got < 0 || got > n)
        fail("answer out of range", q, n, text_of(y), got);
    if (reads.outside != 0 || reads.total > read_bound(n))
        fail("reads", q, n, text_of(y), got);
    return got;
}

template <class T>
bool has_nan(const T *p, int64_t n)
{
    return std::any_of(p, p + n, [](T v) { return is_nan(v); });
}

// The key value with the answer of a value y of another type, for
// floating keys: for max_le the greatest key not above y, for max_lt the
// least not below it, found by stepping from y's conversion and comparing
// in a long double, which holds a double, a float and an int64 exactly (on
// x86, where the fuzzers run). A NaN y stays NaN. Integer keys compare y
// by value: 0 below their range, n above it.
template <class T, class Y>
T key_for(Question q, Y y)
{
    static_assert(std::numeric_limits<long double>::digits >= 64, "x86's long double");
    using W = long double;
    const T down = std::numeric_limits<T>::lowest(), up = (std::numeric_limits<T>::max)();
    T v = static_cast<T>(y);
    while (q == le && W(v) > W(y))
        v = v == down ? -std::numeric_limits<T>::infinity() : std::nextafter(v, down);
    while (q == lt && W(v) < W(y))
        v = v == up ? std::numeric_limits<T>::infinity() : std::nextafter(v, up);
    return v;
}

template <class T, class Y>
int64_t answer_for_other(Question q, const T *p, int64_t n, Y y, bool ascending)
{
    if constexpr (std::is_floating_point<T>::value) {
        const T v = key_for<T>(q, y);
        return ascending ? bound(q, p, n, v) : search(q, p, n, v);
    } else {
        if (less_by_value(y, (std::numeric_limits<T>::min)()))
            return 0;
        if (less_by_value((std::numeric_limits<T>::max)(), y))
            return n;
        const T v = static_cast<T>(y);
        return ascending ? bound(q, p, n, v) : search(q, p, n, v);
    }
}

// Searches for a value of another type: as for the key value with its
// answer, and otherwise 0 below the range and n above it.
template <class T, class Y>
int64_t search_other(Question q, const T *p, int64_t n, Y y)
{
    const int64_t got = ask(q, p, static_cast<int>(n), y);
    if (got != answer_for_other(q, p, n, y, false))
        fail("a value of another type: not the answer of the key value for it", q, n,
             text_of(y), got);
    return got;
}

// Searches, and for an ascending vector without NaN checks the count.
template <class T, class Y>
void check(const T *p, int64_t n, Y y)
{
    longest = std::max(longest, n);
    prefetching_inputs += n - 1 >= quorvel::detail::prefetch_from;
    const bool ascending = !has_nan(p, n) && std::is_sorted(p, p + n);
    for (const Question q : questions) {
        int64_t got;
        if constexpr (std::is_same<T, Y>::value)
            got = search(q, p, n, y);
        else
            got = search_other(q, p, n, y);
        if (!ascending)
            continue;
        int64_t want;
        if constexpr (std::is_same<T, Y>::value)
            want = bound(q, p, n, y);
        else
            want = answer_for_other(q, p, n, y, true);
        if (got != want)
            fail("ascending input: not the standard library's count", q, n, text_of(y), got);
    }
}

// max_le_each or max_lt_each over p[0..n-1] for ys[0..m-1], through the
// plain pointer into answers of three types and through a read counter,
// against one search for each value: the same answers, no read outside the
// vector, and at most twice the bound of reads a value (a group that meets
// a NaN element is searched again), and n more where the values are as
// many as the elements (the scan for NaN).
template <class T>
void check_each(Question q, const T *p, int64_t n, const T *ys, size_t m)
{
    std::unique_ptr<int[]> out(new int[m]), counted_out(new int[m]);
    std::unique_ptr<double[]> as_double(new double[m]);
    std::unique_ptr<size_t[]> as_size(new size_t[m]);
    ask_each(q, p, static_cast<int>(n), ys, m, out.get());
    ask_each(q, p, static_cast<int64_t>(n), ys, m, as_double.get());
    ask_each(q, p, static_cast<size_t>(n), ys, m, as_size.get());
    auto at = [p](int64_t j) { return p[j]; };
    Reads each_reads;
    const ReadCounter<decltype(at)> each_counted{at, n, &each_reads};
    each_through(q, each_counted, static_cast<int>(n), ys, m, counted_out.get());
    for (size_t k = 0; k < m; ++k) {
        Reads reads;
        const ReadCounter<decltype(at)> counted{at, n, &reads};
        const int want = n == 0 ? 0 : search_through(q, counted, static_cast<int>(n - 1), ys[k]) + 1;
        if (out[k] != want || counted_out[k] != want || as_double[k] != want ||
            as_size[k] != static_cast<size_t>(want))
            fail("_each: not the one search's answer", q, n, text_of(ys[k]), out[k]);
    }
    const int64_t most = 2 * static_cast<int64_t>(m) * read_bound(n) + n;
    if (each_reads.outside != 0 || (n > 0 && each_reads.total > most))
        fail("_each: reads", q, n, m > 0 ? text_of(ys[0]) : "none", static_cast<int64_t>(m));
}

template <class T>
void check_each(const T *p, int64_t n, const T *ys, size_t m)
{
    longest = std::max(longest, n);
    prefetching_inputs += n - 1 >= quorvel::detail::prefetch_from;
    for (const Question q : questions)
        check_each(q, p, n, ys, m);
}

template <class T>
T take(const uint8_t *&data)
{
    T v;
    std::memcpy(&v, data, sizeof v);
    data += sizeof v;
    return v;
}

// The type of a value of 8 bytes for keys of type T (see the opening
// comment).
template <class T>
using other_value = typename std::conditional<
    std::is_same<T, float>::value, double,
    typename std::conditional<std::is_floating_point<T>::value || std::is_unsigned<T>::value,
                              int64_t, uint64_t>::type>::type;

template <class T>
void given_elements_and_values(const uint8_t *data, size_t size, int order)
{
    if (size < 1)
        return;
    const size_t m = std::min<size_t>(take<uint8_t>(data), (size - 1) / sizeof(T));
    std::unique_ptr<T[]> ys(new T[m]);
    std::memcpy(ys.get(), data, m * sizeof(T));
    data += m * sizeof(T);
    arrange(ys.get(), m, order);
    const size_t n = (size - 1 - m * sizeof(T)) / sizeof(T);
    std::unique_ptr<T[]> p(new T[n]);
    std::memcpy(p.get(), data, n * sizeof(T));
    check_each(p.get(), static_cast<int64_t>(n), ys.get(), m);
}

template <class T, class Y>
void given_elements(const uint8_t *data, size_t size)
{
    if (size < sizeof(Y))
        return;
    const Y y = take<Y>(data);
    const size_t n = (size - sizeof y) / sizeof(T);
    if (n == 0)
        return; // maxLE answers NULL before the search is reached
    std::unique_ptr<T[]> p(new T[n]);
    std::memcpy(p.get(), data, n * sizeof(T));
    check(p.get(), static_cast<int64_t>(n), y);
    // NaN is no order for std::sort, which may then read past the buffer
    if (has_nan(p.get(), static_cast<int64_t>(n)))
        return;
    std::sort(p.get(), p.get() + n);
    check(p.get(), static_cast<int64_t>(n), y);
}

// Overwrites one key of p[0..n-1] with the next 4 + sizeof(T) bytes.
template <class T>
void patch(T *p, int64_t n, const uint8_t *&data)
{
    const uint32_t at = take<uint32_t>(data);
    p[at % n] = take<T>(data);
}

template <class T>
void generated_elements(const uint8_t *data, size_t size)
{
    if (size < 2 + 1 + 4)
        return;
    const uint8_t *end = data + size;
    const int64_t n = 1 + int64_t{take<uint16_t>(data)};
    const uint8_t run = take<uint8_t>(data);
    const Generated<T> keys(n, run & 15, (run >> 4) & 3);
    const T y = keys.half_step(take<uint32_t>(data));
    std::unique_ptr<T[]> p = keys.keys(n);
    while (end - data >= std::ptrdiff_t(4 + sizeof(T)))
        patch(p.get(), n, data);
    check(p.get(), n, y);
}

template <class T>
void generated_elements_and_values(const uint8_t *data, size_t size, int order)
{
    if (size < 2 + 1 + 2 + 1)
        return;
    const uint8_t *end = data + size;
    const int64_t n = 1 + int64_t{take<uint16_t>(data)};
    const uint8_t run = take<uint8_t>(data);
    const Generated<T> keys(n, run & 15, (run >> 4) & 3);
    const size_t m = take<uint16_t>(data) % 1025;
    std::unique_ptr<T[]> p = keys.keys(n);
    for (int patches = take<uint8_t>(data); patches > 0 && end - data >= std::ptrdiff_t(4 + sizeof(T));
         --patches)
        patch(p.get(), n, data);
    std::unique_ptr<T[]> ys(new T[m]);
    uint32_t code = 0;
    for (size_t k = 0; k < m; ++k) {
        code = end - data >= 4 ? take<uint32_t>(data) : code * 1103515245u + 12345u;
        ys[k] = keys.value_of_code(code);
    }
    arrange(ys.get(), m, order);
    check_each(p.get(), n, ys.get(), m);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::atexit(report);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t first = data[0];
    const int order = (first >> 2) & 3;
    with_key_type(first >> 4, [&](auto key) {
        using T = decltype(key);
        switch (first & 3) {
        case 0:
            if (first & 0x80)
                given_elements<T, other_value<T>>(data + 1, size - 1);
            else
                given_elements<T, T>(data + 1, size - 1);
            break;
        case 1:
            generated_elements<T>(data + 1, size - 1);
            break;
        case 2:
            given_elements_and_values<T>(data + 1, size - 1, order);
            break;
        default:
            generated_elements_and_values<T>(data + 1, size - 1, order);
        }
    });
    return 0;
}
