// max_le_each's ascending values: a path that each value starts from
// where an earlier one's search parted from its own. Not API: see
// quorvel/last_not_greater.h.
#ifndef QUORVEL_DETAIL_PATH_H
#define QUORVEL_DETAIL_PATH_H

#include <cstddef>
#include <limits>

#include "walk.h"

QUORVEL_BEGIN
namespace detail {

// Ascending values follow one path. For y' >= y (neither NaN), the search
// for y' decides as the search for y did at every bit where y climbed, and
// where y did not climb, too, unless the probe there counts for y'. So the
// two agree down to the highest bit whose "missed" probe counts for y', and
// y' can start there from y's index. The path keeps this for y0, the last value
// that walked it: at each level q, the index at[q] that y0's search holds
// once it has taken every bit from 2^q up (before bit 2^(q-1), which
// bit(q) gives; level 0 is past the last bit), and below[q], the least
// probe that it missed among those bits, or the largest key when it
// missed none. Every y >= y0 that below[q] stops (y < below[q] for max_le,
// y <= below[q] for max_lt) holds at[q] there too. The bounds
// are finite on purpose: a bound below the true one only sends more values
// out of the window, where they walk again, so no infinity or NaN needs to
// stand for "none", and code built with -ffinite-math-only, which may
// assume there are none, decides as an IEEE build does on finite data.
//
// The path is kept only from a level w up: a value inside the window of
// level w walks the w bits below it from at[w], independently of the
// values around it, so that their loads overlap. A value past the window
// resumes the path from a level at which it agrees with y0, and a value
// below y0 (or NaN) walks it anew. w grows with how far apart the values
// fall in x (tuning.h's path_window).
template <class Q, class T, class Elements, class Index>
struct Path {
    Elements p;
    Index d;
    T first;    // p[0]
    int levels; // d's bit length: the top level
    int w;
    T y0;
    Index fetched; // see fetch_ahead()
    Index at[64];
    T below[64];

    Path(Elements p_, Index d_, T first_, std::size_t m)
        : p(p_), d(d_), first(first_), levels(0), w(0), y0((std::numeric_limits<T>::max)()),
          fetched(0)
    {
        for (Index t = d; t != 0; t >>= 1)
            ++levels;
        int log_m = 0;
        for (std::size_t t = m; t > 1; t >>= 1)
            ++log_m;
        w = path_window(levels - log_m); // levels - log_m: about log2(n / m)
        w = w < levels ? w : levels;
        // Until a value has walked the path, every level holds an empty
        // window, from the largest key up to the lowest, so that none is
        // read unset and every value starts from the top (the top level
        // too: for max_lt, [largest, largest] would hold the largest key).
        for (int q = 0; q <= levels; ++q) {
            at[q] = 0;
            below[q] = (std::numeric_limits<T>::lowest)();
        }
    }

    // Whether y lies in the window from lo (y0) to the bound hi.
    static bool inside(T y, T lo, T hi) { return y >= lo && Q::stops(hi, y); }

    // What a value that leaves the window costs, in levels (tuning.h).
    std::size_t miss_cost() const { return d < path_fetch_from ? path_miss_cached : path_miss; }

    // Ascending values come to the next windows soon. Their cache lines,
    // fetched from where the last fetch ended up to path_fetch_windows
    // windows ahead, arrive while this one is searched, as a run through
    // memory would have them brought by the processor itself.
    void fetch_ahead()
    {
        if (w < path_fetch_levels || d < path_fetch_from)
            return;
        const Index ahead = Index(Index(path_fetch_windows) << w);
        const Index from = at[w] > fetched ? at[w] : fetched;
        const Index to = d - at[w] > ahead ? at[w] + ahead : d;
        if (from > to)
            return;
        // Counted in lines, so that no index passes d (nor INT_MAX).
        const Index per_line = Index(line_bytes / sizeof(T));
        for (Index lines = (to - from) / per_line, j = from;; j += per_line) {
            prefetch(p, j);
            if (lines-- == 0)
                break;
        }
        fetched = to + 1;
    }

    static Index bit(int q) { return q == 0 ? Index(0) : Index(Index(1) << (q - 1)); }

    // The walk for y from level q down to the window, recorded.
    void walk_from(int q, T y)
    {
        Index i = at[q];
        // At the top no probe has been missed yet.
        T least = q == levels ? (std::numeric_limits<T>::max)() : below[q];
        below[levels] = (std::numeric_limits<T>::max)();
        for (; q > w; --q) {
            const Index b = bit(q);
            i = step<Q>(p, b, above(d, b), (d & b) != 0, y, i, least);
            at[q - 1] = i;
            below[q - 1] = least;
        }
        y0 = y;
    }

    // For y >= y0 past the window, which below[w] does not stop: where
    // below[w + 1] does, the two differ, so y0's step into level w (from
    // at[w + 1], by bit(w + 1)) missed the probe below[w], the only one that
    // counts for y among those missed. y's search then holds at[w + 1]
    // there, as y0's did, and climbs onto that probe: the window of level w
    // becomes its index, bounded by below[w + 1], with no read. Sorted
    // values close together leave the window so half the time (tuning.h).
    bool climb_over(T y)
    {
        if (w >= levels || !Q::stops(below[w + 1], y))
            return false;
        at[w] = Index(at[w + 1] | bit(w + 1));
        below[w] = below[w + 1];
        y0 = y;
        return true;
    }

    // The answers for ys[from..to-1]; returns what those that left the
    // window cost, in levels walked above it, each counted miss_cost levels
    // more for the branch it missed.
    template <class Out>
    std::size_t take(const T *ys, std::size_t from, std::size_t to, Out *out)
    {
        const Elements x = p; // locals, which the stores to out cannot change
        const Index last = d, b = bit(w);
        std::size_t walked = 0;
        for (std::size_t k = from; k < to; ++k) {
            // The values inside the window, first, in a loop of their own.
            const Index i = at[w];
            const T lo = y0, hi = below[w];
            if (b == 0) { // level 0: the window is y0's own answer
                const Out same = static_cast<Out>(i + 1);
                for (; k < to && inside(ys[k], lo, hi); ++k)
                    out[k] = same;
            } else if (i == above(last, b)) { // still in the first phase
                for (; k < to && inside(ys[k], lo, hi); ++k)
                    out[k] = static_cast<Out>(walk<Q>(x, last, b, i, ys[k]) + 1);
            } else if (b == 1) { // turned, one bit left: one probe for all
                if (k < to && inside(ys[k], lo, hi)) {
                    const T probe = x[i | 1]; // y0 read it too
                    const Out on = static_cast<Out>(i + 2), before = static_cast<Out>(i + 1);
                    for (; k < to && inside(ys[k], lo, hi); ++k)
                        out[k] = Q::counts(probe, ys[k]) ? on : before;
                }
            } else { // turned: below the window it is a plain climb
                for (; k < to && inside(ys[k], lo, hi); ++k)
                    out[k] = static_cast<Out>(climb_free<Q>(x, i, b, ys[k], false) + 1);
            }
            if (k == to)
                break;
            // ys[k] leaves the window.
            const T y = ys[k];
            if (Q::stops(first, y)) {
                out[k] = 0;
                continue;
            }
            // A value out of place, above the values after it or below the
            // path's while those after it are not, is searched on its own,
            // as by last_not_greater, and leaves the path to them. That
            // search's branches run ahead of its loads, which a walk of the
            // path, each step waiting for the last, cannot.
            const T next = k + 1 < to ? ys[k + 1] : y;
            if (next < y || (y < lo && next >= lo)) {
                out[k] = static_cast<Out>(climb<Q>(x, last, top_bit(last), y) + 1);
                walked += static_cast<std::size_t>(levels) + miss_cost();
                continue;
            }
            // The window one step on, if y climbs where y0 missed.
            if (y >= lo && climb_over(y)) {
                walked += 1 + miss_cost();
                fetch_ahead();
                out[k] = static_cast<Out>(walk<Q>(x, last, b, at[w], y) + 1);
                continue;
            }
            // A level above the window that y keeps, or the top: most often
            // the one path_rewalk levels up, so that the walk from it has the
            // same length each time.
            const int closest = w + path_rewalk < levels ? w + path_rewalk : levels;
            int q = levels;
            if (y >= lo)
                for (q = closest; q < levels && !Q::stops(below[q], y); ++q) {
                }
            if (q == levels)
                fetched = 0;
            walked += static_cast<std::size_t>(q - w) + miss_cost();
            walk_from(q, y);
            fetch_ahead();
            out[k] = static_cast<Out>(walk<Q>(x, last, b, at[w], y) + 1);
        }
        return walked;
    }
};

} // namespace detail
QUORVEL_END

#endif
