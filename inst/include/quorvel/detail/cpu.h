// What the CPU running the code has, for the code chosen at run time. Not
// API: see quorvel/last_not_greater.h.
#ifndef QUORVEL_DETAIL_CPU_H
#define QUORVEL_DETAIL_CPU_H

#include "config.h"

#if QUORVEL_AVX512_AT_RUN_TIME
#include <cpuid.h>
#include <immintrin.h>
#endif

QUORVEL_BEGIN
namespace detail {

inline bool has_sse42()
{
#if QUORVEL_SSE42_AT_RUN_TIME
    return __builtin_cpu_supports("sse4.2");
#else
    return QUORVEL_BUILD_SSE42;
#endif
}

#if QUORVEL_AVX512_AT_RUN_TIME
// The register state that the OS saves: XCR0, read only once CPUID says
// that the OS has enabled XGETBV.
__attribute__((target("xsave"))) inline unsigned long long saved_state()
{
    return static_cast<unsigned long long>(_xgetbv(0));
}

// Every feature that QUORVEL_TARGET_AVX512 names (POPCNT; AVX-512 F, DQ,
// BW, VL), and the OS's saving of the SSE, AVX, mask and ZMM registers
// (XCR0 bits 1, 2, 5, 6, 7): without the last a CPU that has AVX-512 still
// faults on it.
inline bool cpu_runs_avx512()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & (1u << 27)) || !(c & (1u << 23)))
        return false; // no OSXSAVE or no POPCNT
    if ((saved_state() & 0xe6) != 0xe6 || __get_cpuid_max(0, nullptr) < 7)
        return false;
    __cpuid_count(7, 0, a, b, c, d);
    const unsigned f_dq_bw_vl = (1u << 16) | (1u << 17) | (1u << 30) | (1u << 31);
    return (b & f_dq_bw_vl) == f_dq_bw_vl;
}
#endif

// Asked once a process (CPUID may trap to a hypervisor, for a microsecond
// or more); the static's first set is safe among threads.
inline bool has_avx512()
{
#if QUORVEL_AVX512_AT_RUN_TIME
    static const bool runs = cpu_runs_avx512();
    return runs;
#else
    return QUORVEL_BUILD_AVX512;
#endif
}

} // namespace detail
QUORVEL_END

#endif
