// Every tuned number of the headers, each with the measurement that set
// it. Not API. Machine, unless said otherwise: AMD EPYC (Zen 3 class, AVX2,
// no AVX-512, 512 KiB of L2 a core), GCC 12.2 with R's flags (-O2 -fpic),
// 2026-12-25, m = 2^20 values of bench/many_values_benchmark.cpp, the best
// of 2 or 3 runs that alternate the builds compared (the machine is shared
// and a single run may be 20% off). bench/run-ablation.sh switches each
// piece off in turn; its table, in bench/README.md, has the rest. Figures
// dated 2027-01-04 are from a second machine, "AMD EPYC with AVX-512, 15
// cores" (CPU family 26, Zen 5 class, 1 MiB of L2 a core), and those
// called Zen 5's are from the prototype of another Zen 5 EPYC quoted in
// the 0.11.0 work; a number without them was not measured again.
//
// Not built: a node search with AVX2 (two compares of four keys and a
// popcount, the whole program built with -mavx2 -mpopcnt) took 0.97-1.09 of
// the SSE2 one's time at n = 2^16, 2^16 + 2^16/3, 2^20 and 2^22 + 2^22/3, so
// no wider tier chosen at run time would pay on the Zen 3 machine; since
// 0.11.0 an AVX-512 tier is chosen at run time (see gather_group and the
// index's figures below), which the Zen 3 machine could not test.
//
// Built at run time: 64-bit integer keys' node search with SSE4.2's pcmpgtq
// (index_lookup.h's descent over Nodes<sse42_tier>), where SSE2 compares in
// 32-bit halves. Random values,
// index lookups of int64 keys in ns a value, SSE2's compare / the SSE4.2
// tier: 26.4 / 14.9 at n = 2^16, 26.4 / 15.2 at 2^16 + 2^16/3, 35.5 / 22.3
// at 2^20, 42.4 / 28.5 at 2^22, 62.0 / 38.7 at 2^24 + 2^24/3 (best of 3,
// one build after the other on one core, m = 2^20);
// the double index took 15.1, 15.4, 20.9, 28.1, 37.4 there. The node count
// of integer keys for max_le, keys less those greater than y rather than
// the complement of each mask: 0.90-0.95 of the time for int32 keys at the
// same lengths.
//
// Built at run time too: the AVX-512 node count (node_search.h), one
// compare of a line into a mask, in the lean descent (this machine,
// 2027-01-04, GCC 12.2 -O2 -fpic, random values, m = 2^20, best of 7
// calls, two runs alternating the builds, core 14), ns a value, AVX-512 /
// SSE2 (QUORVEL_NO_DISPATCH): doubles 5.13 / 5.88-5.97 at n = 2^16, 5.2 /
// 6.0-6.1 at 2^16 + 2^16/3, 7.4 / 8.7-9.0 at 2^20, 11.1-11.6 / 12.2-13.0
// at 2^22 + 2^22/3, 14.3-14.5 / 15.7-16.1 at 2^24, 15.4-15.6 / 16.5-17.0
// at 2^24 + 2^24/3, 19.5-19.7 / 20.7-21.3 at 2^26; int32 3.4-3.5 / 4.7-4.8,
// 4.3 / 5.7, 5.6 / 7.3-7.5, 7.9-8.1 / 9.9-10.4, 9.8-10.1 / 11.9-12.4,
// 10.5-10.7 / 12.9-13.1, 13.7-14.0 / 16.2-16.5. clang 19 there: doubles
// 6.4-6.5 / 6.0 at 2^16 (the one loss), 7.8-7.9 / 8.0-8.2 at 2^20,
// 20.8-22.0 / 20.8-20.9 at 2^26; int32 0.93-0.97 of SSE2's time from 2^20
// on. The Zen 5 prototype's: 0.85 of the time in its lean loop, and
// 0.88-0.97 in 0.10.0's loop.
//
// clang's select (walk.h's pick), clang 19 at -O2 -fpic, random values, ns
// a value, SSE2's masks / the select marked unpredictable: a loop of max_le
// over int32 keys 22.1-23.3 / 13.7-14.3 at n = 2^10 and 58.6-59.0 /
// 33.9-36.1 at 2^16, over doubles 26.6-26.7 / 13.9-14.1 and 78.0-81.6 /
// 41.9-45.6; max_le_each over doubles 9.6 / 5.3-5.6 at 2^10 and 30.2-30.9 /
// 22.6-23.2 at 2^16 + 2^16/3 (two runs each, one build after the other).
// clang 14 and 16 make the marked select a jump too, and keep the masks.
#ifndef QUORVEL_DETAIL_TUNING_H
#define QUORVEL_DETAIL_TUNING_H

#include <cstddef>
#include <cstdint>

#include "config.h"

// max_le_each's groups' loops are unrolled this far, at least the widest
// group, so that each lane's index and value stay in registers (see
// groups.h for what it gained). A macro, since a pragma takes a literal.
#define QUORVEL_LANES_UNROLLED 32

QUORVEL_BEGIN
namespace detail {

// A cache line: the index's nodes and leaves, and the path's fetches.
constexpr int line_bytes = 64;

// max_le: from this last index on (1 MiB of doubles, twice L2) the second
// phase fetches the probe after next ahead. Random values, max_le's loop
// over std::upper_bound's, with it from 2^13 / from 2^17: 0.65 / 0.43 at
// n = 2^14 + 2^14/3, 0.63 / 0.50 at 2^16, 0.67 / 0.53 at 2^16 + 2^16/3,
// 0.68 / 0.65 at 2^18 + 2^18/3, 0.73 / 0.61 at 2^20 (best of 3 runs).
// AMD EPYC with AVX-512 (1 MiB of L2 a core), 2027-01-04, the same ratio
// from 2^17 / from 2^20 / from 2^22, two runs each, the machine busy on
// other cores: 0.25 / 0.24 / - at 2^16 + 2^16/3, 0.44-0.46 / 0.32-0.34 /
// 0.32-0.35 at 2^18 + 2^18/3, 0.44-0.45 / 0.38-0.41 / 0.34-0.36 at 2^20,
// 0.52-0.66 / 0.59-0.72 / 0.68-0.96 at 2^21 + 2^21/3, 0.69-0.72 /
// 0.70-0.73 / 0.71-0.73 at 2^22 + 2^22/3. Kept: from 2^20 would gain up
// to a fifth here between 2^18 and 2^20 and lose up to a tenth at 2^21 +
// 2^21/3, and the Zen 3 machine was not timed without fetches past 2^17
// (bench/many_values_benchmark.cpp's max_le / upper_bound columns).
constexpr int prefetch_from = 1 << 17;

// max_le_each's groups: searches in lockstep, more of them once x leaves L2
// (ablation "narrow" and "wide"). Each CPU's figures, time with the other
// sizes over time with these:
// - Zen 3 class EPYC (above, 2026-12-25; bench/README.md's ablation): 16
//   beyond 2^16 too: random values 1.03 at n = 2^20, 1.08 at 2^22 + 2^22/3,
//   0.98 at 2^16 + 2^16/3; 32 up to 2^16 too: 1.19 at n = 64 (blocks of
//   64: 1.21).
// - Zen 5 EPYC (2027-01-04): 64 in place of 16 and 32, the groups alone:
//   0.79-1.05 over n = 2^10, 2^16, 2^20, 2^22 + 2^22/3 and 2^26, doubles
//   and int32 (which length gave which was not recorded).
// - AMD EPYC with AVX-512, 15 cores (2027-01-04, GCC 12.2 with R's flags,
//   best of 2 or 3 runs alternating the builds, core 13), each over random
//   doubles: 64 and 64: 1.19 at n = 64, 1.23 at 2^10, 1.12 at 2^13, 1.04
//   at 2^14 + 2^14/3, 0.98 at 2^16, 1.05 at 2^18, 1.07 at 2^20, 0.98 at
//   2^22 + 2^22/3, 1.01 at 2^24, blocks of 64 1.20 at 2^10 and 1.12 at
//   2^20; int32 1.16 at 2^10, 1.05 at 2^16, 0.99 at 2^20, 0.86 at 2^22 +
//   2^22/3 (and 1.12 for 16 and 64 in a second run there: the row is
//   noisy); 16 and 64 (64 beyond 2^16): doubles 0.96-1.03 from 2^16 to
//   2^26, blocks of 64 1.10 at 2^20, int32 1.03-1.06 at 2^16 + 2^16/3 to
//   2^20; 32 and 64: 1.17 at 64, 1.16 at 2^10, 1.07 at 2^13, 0.96-1.03
//   beyond.
// So 64 everywhere would lose up to 1.23 here at short lengths (on Zen 3,
// 32 already lost 1.19 there), and 16 and 32 lose up to 1 / 0.79 = 1.27 on
// Zen 5, at a length not recorded: about the same worst loss, within what
// one row varies from run to run, so the sizes stay. A rule by length (64
// beyond 2^16, which loses up to 1.10-1.12 here) needs the Zen 5 figures
// per length, to know whether its gains lie there. Since 0.11.0 both
// machines with AVX-512 take the gathers (gather_group below) in place of
// these groups, which serve CPUs without it, like the Zen 3 one, whose
// figures favour 16 and 32.
constexpr std::size_t group_size = 16;
constexpr std::size_t wide_group_size = 32;
constexpr int wide_group_from = 1 << 16; // last index

// max_le_each's groups by AVX-512's gathers, where the CPU has it: this
// many values in lockstep (8 vectors of 8 positions, or 4 of 16), on
// vectors of any length. Random values, ns a value, 64 / 32 / 128 / the
// scalar groups, doubles: 1.42 / 2.11 / - / 2.17 at n = 8, 2.09 / 2.86 / -
// / 2.95 at 64, 3.08 / 3.83 / 3.53 / 4.03 at 2^10, 8.41 / 10.55 / 9.13 /
// 10.23 at 2^16, 10.60 / 11.73 / - / 11.48 at 2^16 + 2^16/3, 22.6 / 24.1 /
// 23.6 / 24.3 at 2^20, 62.9 / 75.3 / 74.3 / 79.0 at 2^22 + 2^22/3, 140 /
// 157 / 162 / 160 at 2^26; int32: 1.64 / 2.11 / - / 2.11 at 8, 3.45 / 3.91
// / 3.53 / 4.38 at 2^10, 7.7 / 9.6 / 7.6 / 9.2 at 2^16, 117 / 146 / 118 /
// 131 at 2^26 (AMD EPYC with AVX-512, GCC 12.2 -O2 -fpic, m = 2^20, best of
// 7 calls, the builds alternating twice, 2027-01-04; 128 spills the lanes
// to the stack). On a Zen 5 EPYC (the prototype): 64 took 0.71-0.88
// of the scalar groups' time at n = 2^10 to 2^26, 16 and 32 1.25-1.57 at
// 2^10-2^16 (a gather from L1 takes about 8 cycles; 64 values hide it).
// With the setup and answers a vector at a time (gathers.h), 64 here,
// doubles / int32: 1.80 / 1.57 at n = 64, 2.73-2.77 / 2.29-2.30 at 2^10,
// 7.8-8.3 / 6.3 at 2^16, 8.9-9.6 / 7.2-7.3 at 2^16 + 2^16/3, 21.2-22.5 /
// 16.6-17.8 at 2^20 (two runs).
constexpr std::size_t gather_group = 64;

// max_le_each first scans x for NaN where the values are at least as many
// as x's elements (a read each at most), so that its groups need not test
// each probe for one. Random values, time without the scan over time with
// it: 1.48 at n = 64, 1.60 at 2^10, 1.29 at 2^14 + 2^14/3, 1.11 at 2^16
// (best of 3 runs, 2026-12-25); values sorted in blocks of 64: 1.49, 1.60,
// 1.34, 1.20.

// max_le_each's blocks, each to the path or the groups: to the path when at
// most one value in path_descents descends from the one before; after a block
// whose walks on the path cost more than the groups would, the next
// path_rest_blocks go to the groups. Values sorted in blocks of 64 (a
// block of 256 then ascends but costs the path dear), time with 64 over
// time with 16: 0.77-0.90 at n = 64, 2^10, 2^14 + 2^14/3, 2^16 + 2^16/3 and
// 2^20; nearly sorted values 0.97-1.04 (best of 2 runs, 2026-12-25). With
// none, values in blocks of 64 took 2.5-5.7 times as long
// (bench/run-ablation.sh, "rest").
// path_rest_cost: a walk on the path that costs more than
// 1 / path_rest_cost of a search's levels (set with path_descents in 0.4.0,
// whose sweeps' figures were not kept; bench/run-ablation.sh's "rest" and
// "alone" switch the pieces that they tune off).
//
// The scan of a block for descents ends once they pass the share allowed,
// at the end of a stretch of descents_stretch values. This machine (AMD
// EPYC with AVX-512, 15 cores; GCC 12.2, R's flags, 2027-01-04, best of 2
// runs alternating the builds, core 12), random values, time with stretches
// of 16 over time with one stretch of the whole block: 0.97 at n = 8, 0.96
// at 12, 0.94 at 16, 24 and 32, 0.97 at 48, 0.96 at 64 and 2^10, 0.95 at
// 2^16; blocks of 64 0.99-1.01, nearly sorted 1.00; stretches of 8 and 32
// took 0.97-1.02 of the time with 16.
//
// A block that follows one which the path took at less than that cost goes
// to the path unscanned (each.h). This machine, as above, time with it over
// time with every block scanned (0.10.0): sorted values 0.68 at n = 2^10,
// 0.64 at 2^13, 0.68 at 2^14, 0.81 at 2^16, 0.83 at 2^17; nearly sorted
// 0.88 at 2^10 and 2^16, 0.95 at 2^20; blocks of 64 1.00-1.01 at 2^10 and
// 2^16, random 0.99 at 2^16. The path's window moved one level on with no
// read (path.h's climb_over), time with it over time without: sorted
// values 0.80 at 2^10, 0.86 at 2^14, 0.90 at 2^14 + 2^14/3 and 2^15, 0.97
// at 2^16, 0.97-1.03 at 2^16 + 2^16/3 to 2^20; nearly sorted 0.98 at 2^14,
// 0.94 at 2^20 (bench/run-ablation.sh, "follow" and "climb").
constexpr std::size_t descents_stretch = 16;
constexpr std::size_t block_size = 256;
constexpr std::size_t path_rest_blocks = 64;
constexpr std::size_t path_descents = 4;
constexpr std::size_t path_rest_cost = 3;

// The path: a value that leaves the window walks again from path_rewalk
// levels above it, and counts path_miss levels more for the branch it
// missed (path_miss_cached on a vector in the caches); the next cache
// lines of x, up to path_fetch_windows windows ahead, are fetched. These
// four were set by sweeps in 0.4.0 whose figures were not kept; the pieces
// that they tune are in the ablation ("fetch", "alone", "probe"). The
// fetches are made for windows of path_fetch_levels levels or more.
// path_rewalk on this machine (AMD EPYC with AVX-512, 15 cores, 2027-01-04,
// best of 2 runs alternating the builds, before climb_over), sorted values,
// time with 1 / with 3 over time with 2: 1.02 / 1.04 at n = 2^10, 1.04 /
// 1.06 at 2^14, 1.10 / 1.03 at 2^15, 1.02 / 1.04 at 2^16, 1.03 / 0.99 at
// 2^17, 1.04 / 0.99 at 2^18, 1.03 / 1.01 at 2^20; nearly sorted 1.00 /
// 0.99 at 2^16.
constexpr int path_rewalk = 2;
constexpr std::size_t path_miss = 3;
constexpr std::size_t path_miss_cached = 8;
constexpr int path_fetch_windows = 16;
constexpr int path_fetch_levels = 4;
// The path fetches ahead from this last index on, and below it counts a
// miss as path_miss_cached levels.
constexpr int path_fetch_from = 1 << 13;

// The path's window, in levels, for spread = log2(n / m): 0 at -5 and
// below (the window is then the answer of y0 itself, which the values
// inside take without a read), 1 at -4 and -3, then one more for each step
// up to 4 at 0, and more slowly above 0, where a longer walk inside the
// window costs more than leaving it; the figures are those that timed best
// in 0.4.0's sweeps, whose figures were not kept (ablation "window").
// This machine (AMD EPYC with AVX-512, 15 cores, 2027-01-04, best of 2
// runs alternating the builds), sorted values, time with one level more
// from spread -3 to 0 over time with these: 1.12 at n = 2^16 + 2^16/3,
// 0.98 at 2^17, 1.10 at 3 * 2^17, 1.02 at 2^18, 1.09 at 2^19, 1.12 at 2^20;
// with one level fewer from -2 to 0: 1.11, 1.26, 1.22 and 1.10 at 3 *
// 2^17 to 2^20; with 0 levels at -4 (and -3): 1.28 at 2^16 (1.35 at 2^16 +
// 2^16/3, 1.49 at 2^17).
constexpr int path_window(int spread)
{
    return spread <= -5  ? 0
           : spread <= -3 ? 1
           : spread <= 0  ? spread + 4
           : spread < 4   ? 4 + spread / 2
                          : 6;
}

namespace index {
// The descent (index_lookup.h), set on another machine: AMD EPYC with
// AVX-512, 15 cores (Zen 5: family 26; 48 KiB of L1d and 1 MiB of L2 a
// core), GCC 12.2 -O2 -fpic, 2027-01-04, random values, m = 2^20, ns a
// value, the best of 2 runs one build after the other on one core unless
// said. A throwaway prototype on a Zen 5 EPYC had found for the same lean
// loop 0.72 of 0.9.0's time at n = 2^24 and 0.79 at 2^26 for doubles, 0.74
// and 0.77 for int32, and in the caches 5.3-5.9 ns a value against 0.9.0's
// 13.6-14.9; bench/results/index-lean.txt has this machine's runs.
//
// Values that descend the tree together, group of them. 0.10.0's loop
// (groups of 64, every level a pass) took 9.2 at n = 2^16, 11.5 at 2^20,
// 19.5 at 2^24. With the walk below and its fetch rule, groups of 64 / 128
// / 256 / 512: 5.8 / 5.8 / 6.0 / 5.8 at 2^16, 9.3 / 8.8 / 9.1 / 9.1 at
// 2^20, 15.0 / 12.3 / 11.9 / 13.1 at 2^22 + 2^22/3, 18.3 / 15.5 / 14.6 /
// 16.7 at 2^24, 22.7 / 21.9 / 20.9 / 22.7 at 2^26.
// Each child is clamped to its level, so that forged storage is never read
// past and a value at or past the last key stops at the last child: without
// the clamp (and with 0.9.0's capped values) 0.10.0's index took 0.91-0.99
// of its time on random values at 2^16 to 2^20 (Zen 3, 2026-12-25).
constexpr std::size_t group = 256;
// The levels in the caches are walked from the root by walk_lanes values
// at a time, their positions in registers, where a pass over a level
// stores and loads each position and loads each value again. Every level a
// pass (groups of 256): 8.3 at 2^16, 10.3 at 2^20, 16.3 at 2^24; lanes of
// 4 / 8 / 16 / 24 / 32 (levels fetched past 256 KiB): 8.5 / 7.0 / 6.9 /
// 7.4 / 7.4 at 2^16, 10.2 / 8.9 / 8.5 / 9.5 / 9.7 at 2^20, 16.6 / 16.1 /
// 15.6 / 16.2 / 16.2 at 2^24. clang 19 keeps them too (its build of the
// walk spills, and still took 5.9 at 2^16 with 16 lanes, 6.0 with 8, 7.4
// with 4). A pipeline of the stages (while a group walks, the older ones
// take their passes and answers) took 1.00-1.04 of this loop's time at
// 2^20, 2^22 + 2^22/3, 2^24 and 2^26, so it is not kept.
constexpr std::size_t walk_lanes = 16;
// The levels below the walked ones take a pass each, fetching each value's
// next node (or x's block) ahead: those whose nodes, or x's lines, pass
// prefetch_above_bytes. Fetched past 256 / 512 / 768 / 1024 KiB: 6.9-7.0 /
// 6.9-7.0 / 5.8-5.9 / 5.9 at 2^16 (x's 512 KiB walked from 768 on), 7.0 /
// 7.1 / 6.0 / 6.0 at 2^16 + 2^16/3, 8.7-8.8 / 8.6-8.8 / 8.8-9.0 / 9.1 at
// 2^20 (the first inner level, 932 KiB, walked at 1024), 13.3 / 13.0 / 12.2
// / - at 2^22 + 2^22/3, 15.8-15.9 / 15.9-16.4 / 15.4-15.6 / 15.3 at 2^24,
// 20.8 / 21.9 / 21.3 / - at 2^26 (two sweeps). Then 768 / 896 / 1024 KiB:
// 6.0 / 6.1 / 6.0 at 2^16 + 2^16/3, 7.1 / 6.2 / 6.1 at 3 * 2^15 (x's 768
// KiB walked from 896 on), 7.2 / 6.2 / 6.2 at 100,000, 7.2 / 7.2 / 7.3 at
// 2^17, 7.4 / 7.3 / 7.2 at 2^17 + 2^17/3, 9.0 / 9.0 / 9.6 at 2^20, 9.3 /
// 9.3 / 9.4 at 3 * 2^19: past 896 KiB, a level leaves the 1 MiB of L2.
constexpr std::uint64_t prefetch_above_bytes = std::uint64_t(896) << 10;
// The storage of shorter vectors is never used.
constexpr std::int64_t from_length = 64;
// Shorter vectors, by the bytes of x, go to max_le_each. The tree used from
// 64 elements on, its time / max_le_each's (best of 2 or 3): doubles 4.1 /
// 4.3 at n = 2^11, 4.1 / 4.6 at 2^12, 4.9 / 5.2 at 3 * 2^11, 5.0 / 5.9 at
// 7000, 4.9 / 5.6 at 2^13, 4.8 / 7.1 at 2^13 + 2^13/3, 4.9 / 7.1 at 3 *
// 2^12, 4.9 / 7.2 at 2^14; floats 3.5 / 3.9 at 2^12, 4.4 / 4.2 at 3 *
// 2^11, 4.4 / 4.2 at 2^13, 4.4 / 4.7 at 3 * 2^12, 4.5 / 5.2 at 2^14, 4.4 /
// 6.7 at 2^14 + 2^14/3; int32 0.91, 0.93, 0.86 and 0.79 of max_le_each's
// time at 3 * 2^11, 2^13, 3 * 2^12 and 2^14, int64 0.81 at 3 * 2^11 and
// 0.78 at 2^13. From 64 KiB of x on (8192 8-byte keys, 16384 4-byte ones)
// the tree took at most 0.88 of max_le_each's time in these rows. The
// harness sets 64 elements (config.h's test knob), so that its short
// vectors exercise the tree.
constexpr std::int64_t tree_from_bytes = std::int64_t(1) << 16;
template <class T>
constexpr std::int64_t tree_from()
{
#if defined(QUORVEL_TEST_TREE_FROM)
    return QUORVEL_TEST_TREE_FROM;
#else
    return tree_from_bytes / std::int64_t(sizeof(T));
#endif
}
// The column's sample: pairs of neighbouring values; a column goes to
// max_le_each when sorted_share (15/16) of them ascend with at most
// close_per_value elements of x between them, or nearly_share (3/4) on a
// vector shorter than nearly_to_tree_from. Nearly sorted values, the index's time over
// max_le_each's with this rule / with every such column to max_le_each:
// 0.99 / 1.00 at n = 2^16 + 2^16/3, 0.84 / 1.00 at 2^17 + 2^17/3, 0.74 /
// 0.99 at 2^18, 0.57 / 0.98 at 2^20, 0.35 / 0.97 at 2^22 + 2^22/3 (best
// of 2 runs, 2026-12-25). Sorted values at 2^22 + 2^22/3: the tree took
// 1.77 of max_le_each's time (bench/run-ablation.sh, "sample").
constexpr std::size_t sampled_pairs = 64;
constexpr std::int64_t close_per_value = 128;
constexpr std::int64_t nearly_to_tree_from = 1 << 16;
constexpr double sorted_share = 15.0 / 16;
constexpr double nearly_share = 3.0 / 4;
} // namespace index

} // namespace detail
QUORVEL_END

#endif
