// Every compile-time setting that the headers read or define: the
// compiler's and the platform's, the package's own macros, the test knobs,
// and the namespace named after them. Not API: see
// quorvel/last_not_greater.h.
#ifndef QUORVEL_DETAIL_CONFIG_H
#define QUORVEL_DETAIL_CONFIG_H

#define QUORVEL_VERSION_MAJOR 0
#define QUORVEL_VERSION_MINOR 11
#define QUORVEL_VERSION_PATCH 0
#define QUORVEL_VERSION                                                                  \
    (10000 * QUORVEL_VERSION_MAJOR + 100 * QUORVEL_VERSION_MINOR + QUORVEL_VERSION_PATCH)

// The package's macros, which a package may define before the first
// include: QUORVEL_INDEX_PLAIN (the index's node search in plain C++) and
// QUORVEL_NO_DISPATCH (no code for a CPU other than the build's, chosen at
// run time). The test knob, for the harness only: QUORVEL_TEST_TREE_FROM,
// the length from which the index's lookups use the tree (tuning.h's
// tree_from<T>() otherwise), so that the harness's short vectors exercise it.

// GCC and clang: hints, inlining and the builtins that the headers use
// only through these macros.
#if defined(__GNUC__) || defined(__clang__)
#define QUORVEL_GNU 1
#define QUORVEL_HINT inline __attribute__((always_inline))
#define QUORVEL_NOINLINE __attribute__((noinline))
#define QUORVEL_PRAGMA_(text) _Pragma(#text)
#define QUORVEL_PRAGMA(text) QUORVEL_PRAGMA_(text)
#define QUORVEL_UNROLL QUORVEL_PRAGMA(GCC unroll QUORVEL_LANES_UNROLLED)
#define QUORVEL_PREFETCH(address) __builtin_prefetch(address)
#else
#define QUORVEL_GNU 0
#define QUORVEL_HINT inline
#define QUORVEL_NOINLINE
#define QUORVEL_UNROLL
#define QUORVEL_PREFETCH(address) ((void)(address))
#endif

// -ffast-math and -ffinite-math-only: the compiler may assume no NaN.
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#define QUORVEL_FINITE_MATH 1
#else
#define QUORVEL_FINITE_MATH 0
#endif

#if defined(__SIZEOF_INT128__)
#define QUORVEL_HAS_INT128 1
#else
#define QUORVEL_HAS_INT128 0
#endif

// The select of one search (walk.h's pick): clang 19 keeps a select marked
// unpredictable as a conditional move; older clang on x86 takes SSE2's
// masks, since it makes a plain select a jump (tuning.h).
#if defined(__clang__) && __clang_major__ >= 19 && !defined(__apple_build_version__)
#define QUORVEL_PICK_UNPREDICTABLE 1
#else
#define QUORVEL_PICK_UNPREDICTABLE 0
#endif

#if defined(__SSE2__) || defined(_M_X64)
#define QUORVEL_X86_SSE2 1 // every x86-64 compiler: MSVC never says __SSE2__
#else
#define QUORVEL_X86_SSE2 0
#endif

#if defined(__clang__) && QUORVEL_X86_SSE2 && !QUORVEL_PICK_UNPREDICTABLE
#define QUORVEL_PICK_SSE2 1
#else
#define QUORVEL_PICK_SSE2 0
#endif

// The index's node search (node_search.h): SSE2 on x86-64, NEON on 64-bit
// ARM with GCC and clang, plain C++ elsewhere or where asked. 64-bit
// integer keys take SSE4.2's compare where the build has it, or, with GCC
// and clang, where the CPU has it, found at run time.
#if defined(QUORVEL_INDEX_PLAIN)
#define QUORVEL_NODES_SSE2 0
#define QUORVEL_NODES_NEON 0
#else
#define QUORVEL_NODES_SSE2 QUORVEL_X86_SSE2
#if defined(__ARM_NEON) && defined(__aarch64__) && QUORVEL_GNU
#define QUORVEL_NODES_NEON 1
#else
#define QUORVEL_NODES_NEON 0
#endif
#endif

#if defined(__SSE4_2__)
#define QUORVEL_BUILD_SSE42 1
#else
#define QUORVEL_BUILD_SSE42 0
#endif

#if QUORVEL_NODES_SSE2 && !QUORVEL_BUILD_SSE42 && QUORVEL_GNU && !defined(QUORVEL_NO_DISPATCH)
#define QUORVEL_SSE42_AT_RUN_TIME 1
#define QUORVEL_TARGET_SSE42 __attribute__((target("sse4.2"), flatten))
#else
#define QUORVEL_SSE42_AT_RUN_TIME 0
#define QUORVEL_TARGET_SSE42
#endif

// AVX-512 (F, DQ, BW, VL, with POPCNT): max_le_each's groups by gathers
// (gathers.h) and the index's node count as one compare of a line
// (node_search.h). Built in where the build has every one of them, else,
// with GCC and clang on 64-bit x86 other than Windows, compiled for it
// function by function and chosen at run time (cpu.h). Not on Windows:
// GCC there assumes a stack aligned to 16 bytes and may spill a 64-byte
// register with an aligned store. Nor with GCC where it does not optimize:
// its intrinsics are macros then, whose conversion of a mask to a char
// -Wsign-conversion reports in the caller's code (QUORVEL_NS_O0 below).
#if defined(__GNUC__) && !defined(__clang__) && !defined(__OPTIMIZE__)
#define QUORVEL_GCC_O0 1
#else
#define QUORVEL_GCC_O0 0
#endif

#if defined(__AVX512F__) && defined(__AVX512DQ__) && defined(__AVX512BW__) &&                 \
    defined(__AVX512VL__) && defined(__POPCNT__) && !QUORVEL_GCC_O0
#define QUORVEL_BUILD_AVX512 1
#else
#define QUORVEL_BUILD_AVX512 0
#endif

#if QUORVEL_X86_SSE2 && !QUORVEL_BUILD_AVX512 && QUORVEL_GNU && defined(__x86_64__) &&       \
    !defined(_WIN32) && !defined(QUORVEL_NO_DISPATCH) && !QUORVEL_GCC_O0 &&                  \
    (defined(__clang__) ? __clang_major__ >= 5 : __GNUC__ >= 7)
#define QUORVEL_AVX512_AT_RUN_TIME 1
#define QUORVEL_TARGET_AVX512                                                              \
    __attribute__((target("avx512f,avx512dq,avx512bw,avx512vl,popcnt")))
#else
#define QUORVEL_AVX512_AT_RUN_TIME 0
#define QUORVEL_TARGET_AVX512
#endif
#define QUORVEL_AVX512 (QUORVEL_BUILD_AVX512 || QUORVEL_AVX512_AT_RUN_TIME)
#define QUORVEL_NODES_AVX512 (QUORVEL_AVX512 && QUORVEL_NODES_SSE2)

// The namespace of everything here: units built with other settings share
// no symbol, since each inline function and template is emitted in every
// unit that uses it and the linker keeps one copy, maybe another unit's.
// Its name holds the version, the instruction sets that the build lets the
// compiler use, finite-math, GCC's -O0 (without the AVX-512 code), and
// the package's macros and test knobs. The
// x86 sets from SSE3 to AVX-512F each imply those before them (with GCC,
// clang and MSVC), so the highest names them all; the rest are named one
// by one (not POPCNT, LZCNT or F16C, which compilers use only for builtins
// that these headers do not call). Code chosen at run time (SSE4.2's and
// AVX-512's) is in the namespace of the unit that has it.
#if defined(__AVX512F__)
#define QUORVEL_NS_X86 _avx512
#elif defined(__AVX2__)
#define QUORVEL_NS_X86 _avx2
#elif defined(__AVX__)
#define QUORVEL_NS_X86 _avx
#elif defined(__SSE4_2__)
#define QUORVEL_NS_X86 _sse42
#elif defined(__SSE4_1__)
#define QUORVEL_NS_X86 _sse41
#elif defined(__SSSE3__)
#define QUORVEL_NS_X86 _ssse3
#elif defined(__SSE3__)
#define QUORVEL_NS_X86 _sse3
#else
#define QUORVEL_NS_X86
#endif
#if defined(__FMA__)
#define QUORVEL_NS_FMA _fma
#else
#define QUORVEL_NS_FMA
#endif
#if defined(__BMI__)
#define QUORVEL_NS_BMI _bmi
#else
#define QUORVEL_NS_BMI
#endif
#if defined(__BMI2__)
#define QUORVEL_NS_BMI2 _bmi2
#else
#define QUORVEL_NS_BMI2
#endif
#if defined(__AVX512BW__)
#define QUORVEL_NS_AVX512BW _bw
#else
#define QUORVEL_NS_AVX512BW
#endif
#if defined(__AVX512DQ__)
#define QUORVEL_NS_AVX512DQ _dq
#else
#define QUORVEL_NS_AVX512DQ
#endif
#if defined(__AVX512VL__)
#define QUORVEL_NS_AVX512VL _vl
#else
#define QUORVEL_NS_AVX512VL
#endif
#if defined(__AVX512CD__) || defined(__AVX512VBMI__) || defined(__AVX512VBMI2__) ||          \
    defined(__AVX512VNNI__) || defined(__AVX512BITALG__) || defined(__AVX512VPOPCNTDQ__) ||   \
    defined(__AVX512IFMA__) || defined(__AVX512BF16__) || defined(__AVX512FP16__)
// the other AVX-512 sets as one: -march=native on a CPU that has any of them
#define QUORVEL_NS_AVX512X _zx
#else
#define QUORVEL_NS_AVX512X
#endif
#if defined(__ARM_FEATURE_SVE2)
#define QUORVEL_NS_SVE _sve2
#elif defined(__ARM_FEATURE_SVE)
#define QUORVEL_NS_SVE _sve
#else
#define QUORVEL_NS_SVE
#endif
#if QUORVEL_FINITE_MATH
#define QUORVEL_NS_MATH _finite
#else
#define QUORVEL_NS_MATH
#endif
#if QUORVEL_GCC_O0
#define QUORVEL_NS_O0 _o0 // GCC without optimizing: no AVX-512 code (above)
#else
#define QUORVEL_NS_O0
#endif
#if defined(QUORVEL_INDEX_PLAIN)
#define QUORVEL_NS_PLAIN _plain
#else
#define QUORVEL_NS_PLAIN
#endif
#if defined(QUORVEL_NO_DISPATCH)
#define QUORVEL_NS_DISPATCH _nodispatch
#else
#define QUORVEL_NS_DISPATCH
#endif
#if defined(QUORVEL_TEST_TREE_FROM)
#define QUORVEL_NS_TEST _test
#else
#define QUORVEL_NS_TEST
#endif

#define QUORVEL_JOIN_(a, b, c, d, e, f, g, h) a##b##c##d##e##f##g##h
#define QUORVEL_JOIN(a, b, c, d, e, f, g, h) QUORVEL_JOIN_(a, b, c, d, e, f, g, h)
#define QUORVEL_NS                                                                         \
    QUORVEL_JOIN(QUORVEL_JOIN(v, QUORVEL_VERSION_MAJOR, _, QUORVEL_VERSION_MINOR, QUORVEL_NS_X86, \
                              QUORVEL_NS_FMA, QUORVEL_NS_BMI, QUORVEL_NS_BMI2),                \
                 QUORVEL_JOIN(QUORVEL_NS_AVX512BW, QUORVEL_NS_AVX512DQ, QUORVEL_NS_AVX512VL,  \
                              QUORVEL_NS_AVX512X, QUORVEL_NS_SVE, QUORVEL_NS_MATH, QUORVEL_NS_O0, ),        \
                 QUORVEL_NS_PLAIN, QUORVEL_NS_DISPATCH, QUORVEL_NS_TEST, , , )

#define QUORVEL_BEGIN                                                                      \
    namespace quorvel {                                                                    \
    inline namespace QUORVEL_NS {
#define QUORVEL_END                                                                        \
    }                                                                                      \
    }

#endif
