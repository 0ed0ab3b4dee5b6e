\name{quorvel-package}
\alias{quorvel-package}
\alias{quorvel}
\docType{package}
\title{Last-not-Greater Search in Sorted Double Vectors, from R and from C++}
\description{
  Finds, in an ascending double vector, the position of the last element
  that is not greater than a value, in \eqn{O(\log n)}{O(log n)} element
  reads that never leave the vector. R code calls \code{\link{maxLE}}.
  Other packages' C++ code calls the same search through a header, over
  keys of type \code{double}, \code{float}, \code{std::int32_t},
  \code{std::uint32_t}, \code{std::int64_t} or \code{std::uint64_t},
  and asks the strict question too: the number of elements less than a
  value.
}
\details{
  \code{\link{maxLE}(x, y)} answers for one value at a time, with the
  1-based position or \code{NULL} for none. Its help page gives the exact
  rules, how \code{NA} and \code{NaN} are treated, and when to use it
  rather than \code{\link{findInterval}}.
}
\section{The C++ header}{
  The search is a header-only C++ API: nothing is linked and nothing runs
  at load. A package that uses it names quorvel in its
  \file{DESCRIPTION} file,
  \preformatted{LinkingTo: quorvel (>= 0.11.0)}
  (R checks the version when it installs the package; 0.10.0 is the first
  that compares a value of another type than the keys by its value, and
  whose code may be included by files built with different flags, 0.11.0
  the first with the AVX-512 tier and the leaner index loop) and
  includes the
  header in its C++ code:
  \preformatted{#include <quorvel/last_not_greater.h>}
  The header needs a C++11 compiler or later and only the C++ standard
  library, no R header. R's headers may be included before or after it,
  and so may \file{windows.h}, with or without \code{NOMINMAX}: none of
  its names is one of their macros (\code{near}, \code{min},
  \code{max}, \code{length}, \dots).
  Everything in it is inline, so it may be included from several source
  files, and those may be built with different flags: one file with
  \option{-msse4.2}, \option{-mavx2}, \option{-march=native} or
  \option{-ffast-math} for a kernel of its own, the others plainly. The
  header's code lives in an inline namespace named after the settings
  that change it (the instruction sets, finite-math, the package's own
  macros), so that such files share none of it and each runs the code
  built for it; the names to use stay \code{quorvel::max_le} and so on,
  and an index built by one file is read by any other. A package may mix
  such files freely; what the standard library's own inline functions do
  in such a program (at \option{-O0} a file may call another's copy of
  them) is the standard library's matter. Compiled as C, it stops with an \code{#error}: a C package uses
  it from one C++ file of its own that defines an \code{extern "C"}
  function calling \code{quorvel::max_le}, which the package's C code
  declares and calls.

  It offers four functions, two questions each of one value or of many.
  \code{T}, the type of the keys, is deduced from \code{x}: \code{double},
  \code{float}, \code{std::int32_t} (an R integer vector's
  \code{INTEGER()}), \code{std::uint32_t}, \code{std::int64_t} (what a
  \code{bit64::integer64} vector holds in its doubles' bytes) or
  \code{std::uint64_t}; another type stops the build with a
  \code{static_assert}. \code{Len} is any integer type (\code{int},
  \code{long}, \code{long long}, \code{std::size_t},
  \code{std::ptrdiff_t}, \code{R_xlen_t}, \dots). \code{max_le} and
  \code{max_lt} answer in the type of \code{n}; \code{max_le_each} and
  \code{max_lt_each} take the count
  \code{m} of values as any integer type too (a negative one counts as
  0), and writes its answers as \code{Out}, any integer or floating type,
  which must hold \code{n}: an \code{int} up to \eqn{2^{31} - 1}{2^31 - 1},
  a \code{double} up to \eqn{2^{53}}{2^53}, a \code{float} only up to
  \eqn{2^{24}}{2^24}.
  \describe{
    \item{\code{Len quorvel::max_le(const T *x, Len n, Y y)}}{
      The number of elements of \code{x[0..n-1]} that are not greater
      than \code{y}: the 1-based position of the last of them, or 0 when
      there is none (also for \eqn{n = 0}, and then \code{x} is not
      read). This is what \code{maxLE(x, y)} answers, with 0 in place of
      \code{NULL}. For ascending \code{x} it equals
      \code{std::upper_bound(x, x + n, y) - x}.}
    \item{\code{Len quorvel::max_lt(const T *x, Len n, Y y)}}{
      The number of elements less than \code{y}: for ascending \code{x},
      \code{std::lower_bound(x, x + n, y) - x}, so that
      \code{max_le - max_lt} is the number of elements equal to
      \code{y}.}
    \item{\code{void quorvel::max_le_each(const T *x, Len n,
        const T *ys, Count m, Out *out)}}{
      Sets \code{out[k]} to \code{quorvel::max_le(x, n, ys[k])} for every
      \eqn{k < m}, exactly, on any input (\code{NaN}, ties, \code{x} or
      \code{ys} out of order); the values \code{ys} are keys of
      \code{x}'s type. \code{max_lt_each}, of the same arguments, sets
      \code{out[k]} to \code{quorvel::max_lt(x, n, ys[k])}. \code{out} may be an \code{INTEGER()}
      vector (\code{int}), or a \code{REAL()} one (\code{double}), as R
      holds positions past \eqn{2^{31} - 1}{2^31 - 1}; Rcpp's
      \code{x.size()} and \code{ys.size()}, both \code{R_xlen_t}, with an
      \code{IntegerVector}'s \code{int} answers, compile as they stand,
      without a warning under \option{-Wconversion}. It must not overlap
      \code{x} or \code{ys}. Neither \code{x} nor \code{ys} is read when
      \eqn{n = 0} or \eqn{m \le 0}{m <= 0}. It allocates nothing.

      How it runs: the values are taken in blocks of 256. In a block that
      mostly ascends, each value starts from the previous value's search
      at the deepest bit where the two agree, so that sorted values close
      together cost a probe or two each; on long vectors that path also
      fetches the memory ahead of the values. Other blocks, and ascending
      values spread too far apart to gain, are searched in groups of 16 or
      32 that advance in lockstep with no branch on the data, so that their
      reads of memory overlap. Each step of a group asks \code{max_le}'s
      question at \code{max_le}'s position, which gives its answer on any
      \code{x} without \code{NaN}, sorted or not; \code{x} is scanned for
      \code{NaN} first where the values are at least as many as its
      elements, and otherwise a group that meets a \code{NaN} element is
      searched again value by value. On x86-64 CPUs with AVX-512 (F, DQ,
      BW, VL, with the OS saving its registers) the groups hold 64 values
      and each step gathers 8 or 16 positions at once: with GCC and clang
      (not on Windows) that code is compiled for AVX-512 on its own and
      chosen at run time, once a process; a build for such a CPU has it
      built in (GCC builds none of it at \option{-O0}), and
      \code{QUORVEL_NO_DISPATCH} keeps to the build's own instructions.}
  }
  The one value \code{y} of \code{max_le}, \code{max_lt} and
  \code{last_not_greater} may be of another type than the keys: any
  integer type (\code{__int128} too, where the compiler has it),
  \code{float}, \code{double} or \code{long double}. It is compared with
  the keys by its value, exactly, as if both were widened until nothing
  rounds: a double \code{0.1} over \code{float} keys does not count
  \code{0.1f}, which is above it (as \code{std::upper_bound} answers);
  \code{3.5} over integer keys counts those \eqn{\le 3}{<= 3}, and
  \code{-3.5} those \eqn{\le -4}{<= -4}; a value beyond the range of
  \code{T} answers 0 or \code{n}, never a value wrapped around
  (\code{-1} is below every \code{std::uint32_t} key); a \code{NaN}
  answers \code{n} for integer keys too. The value is turned once, before
  the search, into the key value with the same answer, so no read costs
  more. Any other type stops the compile with a message.

  \code{NA} in R's integer types is a number to the header:
  \code{NA_integer_} is \code{INT_MIN} and integer64's \code{NA} is
  \code{INT64_MIN}, plain keys, the smallest of their type. An \code{NA}
  element then counts as not greater than every value, and an \code{NA}
  value finds the \code{NA} elements alone (and none less than it).
  Refuse or drop \code{NA} in \code{x} before the search and set the
  answers of \code{NA} values to \code{NA} after it, as
  \code{vignette("quorvel")} shows.

  Ascending (non-decreasing) order is the caller's promise and is not
  checked; for a vector out of order the answer is still in
  \eqn{0, \dots, n}{0..n}. \code{max_le} reads at most
  \eqn{\lfloor\log_2(n - 1)\rfloor + 2}{floor(log2(n - 1)) + 2} elements
  (one when \eqn{n = 1}), and no read leaves the vector.
  \code{max_le_each} reads only inside the vector: for each value at most
  as many positions as \code{max_le} reads (twice as many in a group that
  met a \code{NaN} element), those of \code{max_le} but for values below
  \code{x[0]} and \code{NaN} values, which a group searches as
  \code{x[0]}; and, where the values are at least as many as the
  elements, each element once for the scan.

  \code{NaN} (of \code{double} and \code{float} keys) follows the
  rules of \code{\link{maxLE}}: a \code{NaN} \code{y} gives \code{n},
  from \code{max_lt} as from \code{max_le} (so that the count of
  elements equal to it is 0); a \code{NaN} \code{x[0]} does not by itself
  give 0; a \code{NaN} element further on may or may not be counted as
  not greater than \code{y}, depending on where the search meets it. The
  header's opening comment gives the exact rule.

  Fast-math: no \code{NaN} or infinity stands for \dQuote{none} inside
  the search, so code compiled with \option{-ffast-math} or
  \option{-ffinite-math-only} gets, on finite normal \code{x} and values
  (zero included), the same answers as an IEEE build, from both functions
  (the package's tests check this with gcc and with clang 14, 16 and 19).
  Subnormal numbers may compare as zero: a program linked with
  \option{-ffast-math} (with gcc 12, a shared library too) runs with the
  processor's flush-to-zero modes, and its answers are then those for
  \code{x} and values with every subnormal made zero, so that
  \code{max_le(\{0, 4.9e-324\}, 2, 0.0)} can give 2 (1 where the
  compiler folds the comparison of constants). Where \code{x} or the
  values hold a \code{NaN} or an infinity, such a build may answer
  otherwise. Every answer is still in \eqn{0, \dots, n}{0..n}, and no
  read leaves the vector.

  The header also has \code{quorvel::last_not_greater(p, d, y)}, the same
  search over \code{p[0..d]} through any element source (a class of
  one's own that counts reads, say), answering the 0-based index or -1;
  its opening comment documents it.

  Threads: the functions start none, keep no state and are reentrant. They
  may run on any number of threads at once.

  Licence: quorvel, the header included, is under the MIT licence (file
  \file{LICENSE}), so that a package under any licence, open or closed,
  may include the header and ship the code compiled from it.

  Versions: \code{QUORVEL_VERSION_MAJOR}, \code{QUORVEL_VERSION_MINOR} and
  \code{QUORVEL_VERSION_PATCH} are the package's version, and
  \code{QUORVEL_VERSION} is
  \eqn{10000 \cdot major + 100 \cdot minor + patch}{10000 * major + 100 * minor + patch}
  (1100 for 0.11.0), for tests such as
  \code{#if QUORVEL_VERSION >= 1000} before a search for a floating
  value over integer keys.
}
\section{The prepared index}{
  A second header, included as
  \preformatted{#include <quorvel/index.h>}
  (it includes \file{quorvel/last_not_greater.h}), prepares a long
  ascending vector for many lookups: built once, it took 0.23 to 0.73 of
  \code{max_le_each}'s time on random values from \eqn{2^{16}}{2^16}
  elements on, in the package's benchmark (\file{bench/README.md}). It needs C++11,
  no R header, throws nothing, allocates nothing and keeps no state: the
  caller owns the storage, an R raw vector (\code{RAW()}) or any buffer.
  \code{T} is any of the six key types, deduced from \code{x} where the
  call has keys, and named otherwise (\code{double} by default):
  \code{index_bytes<std::int32_t>(n)}. \code{Len} and \code{Count} are
  any integer types, \code{Out} as for \code{max_le_each}.
  \describe{
    \item{\code{std::size_t quorvel::index_bytes<T = double>(Len n)}}{
      The bytes of storage an index of \code{x[0..n-1]} takes: a header of
      32 bytes, room to align the nodes to cache lines, and 64 bytes for
      each node of 8 keys of 8 bytes or 16 of 4, about one node per 64
      (or 256) elements over all its levels, so about one byte per
      element for 8-byte keys and a quarter of a byte for \code{float},
      \code{std::int32_t} and \code{std::uint32_t}; \code{SIZE_MAX}
      when that does not fit in a \code{std::size_t}.}
    \item{\code{bool quorvel::index_build(const T *x, Len n, void *storage,
        std::size_t bytes)}}{
      Lays the index of \code{x} out in the \code{bytes} bytes at
      \code{storage}, at any address (\code{RAW()} and \code{XLENGTH()}
      of a raw vector, say). Returns \code{false}, and leaves the storage
      marked unusable, when \code{bytes} is less than
      \code{index_bytes<T>(n)}, or \code{x} is not ascending
      (non-decreasing) or holds a \code{NaN} (tested on the bits, so also
      under \option{-ffast-math}); ties and infinities are allowed. One
      pass over \code{x}, and a sparse second one for the keys.}
    \item{\code{bool quorvel::index_usable<T = double>(const void *storage,
        std::size_t bytes, Len n)}}{
      Whether \code{index_max_le_each} and \code{index_max_lt_each} may
      use the index's tree: the \code{bytes} bytes hold a complete index
      of \code{n} keys of type \code{T} (the storage records the type, so
      that an index built over one type is refused as another), built on a
      machine of this byte order, and \eqn{n \ge 64}{n >= 64}. It uses
      it from 64 KiB of \code{x} on (8192 elements of 8 bytes, 16384 of
      4), for columns that do not ascend closely;
      shorter vectors go to \code{max_le_each}, which is as fast there.
      An index saved with \code{saveRDS()} on x86-64 and read on s390x is
      refused, and the lookups still answer right, without it.}
    \item{\code{void quorvel::index_max_le_each(const void *storage,
        std::size_t bytes, const T *x, Len n, const T *ys,
        Count m, Out *out)}}{
      Sets \code{out[k]} to \code{quorvel::max_le(x, n, ys[k])} for every
      \eqn{k < m}, for values in any order; a \code{NaN} value gives
      \code{n}. Nothing is looked up when \eqn{m \le 0}{m <= 0}. Where
      \code{index_usable<T>(storage, bytes, n)} is false, this is
      \code{max_le_each(x, n, ys, m, out)}.}
    \item{\code{void quorvel::index_max_lt_each(const void *storage,
        std::size_t bytes, const T *x, Len n, const T *ys,
        Count m, Out *out)}}{
      The same with \code{quorvel::max_lt} and \code{max_lt_each}.}
  }
  The contract: \code{x} and \code{n} are those the index was built
  from, and \code{x} must not change after the build. The storage records
  \code{n} and the key type: for another \code{n}, keys of another
  type, storage shorter than \code{index_bytes<T>(n)}, or storage that
  holds no built index, the call answers as
  \code{max_le_each(x, n, ys, m, out)} (or \code{max_lt_each}) does. Whatever
  the storage holds (the index of another vector of the same length,
  changed bytes), no position or pointer is taken from it, only keys to
  compare (and from its header \code{n} and where the nodes start,
  masked to below 64 bytes): every read stays inside \code{x[0..n-1]} and the
  \code{bytes} bytes of storage, and every answer is in
  \eqn{0, \dots, n}{0..n}, though for a vector other than the one it was
  built from not the right one. Build again whenever \code{x} changes.
  The storage may move (a raw vector saved and loaded): the index works
  wherever its bytes lie, at any address, and is read and written byte by
  byte (\code{std::memcpy}), whatever the storage's type.

  How it runs: the index is a static B+ tree whose leaves are
  \code{x}'s own blocks of one cache line, 8 elements of 8 bytes or 16
  of 4, and whose inner nodes hold as many keys, one cache line each. Values descend it in groups of 256: 16 at a time
  walk the levels that the caches hold from the root, then the group takes
  the larger levels one at a time, each value fetching its next node
  ahead, so that their reads of memory overlap, with no branch on the data; a node is searched with SSE2 on
  x86-64 (every compiler there has it), NEON on 64-bit ARM and plain C++
  elsewhere (or where \code{QUORVEL_INDEX_PLAIN} is defined), with the
  same answers. 64-bit integer keys, which SSE2 compares only in 32-bit
  halves, take SSE4.2's compare where the build has it
  (\option{-msse4.2}, \option{-march=native}) or, with GCC and clang,
  where the running CPU has it, found at run time; define
  \code{QUORVEL_NO_DISPATCH} to keep to the build's own instructions.
  On CPUs with AVX-512 a node is one compare of its whole line, chosen
  the same way as \code{max_le_each}'s gathers.
  Vectors shorter than 64 KiB, and columns whose
  values mostly ascend close together (decided once, from a sample of 64
  pairs of neighbours), go to \code{max_le_each}, which serves those as
  fast or faster.
  Under \option{-ffast-math} the answers stay exact for finite normal
  values (subnormal ones may compare as zero, as above);
  a \code{NaN} value may then get another answer in \eqn{0, \dots, n}{0..n}.
}
\section{Examples in C++}{
  One value, in a \code{.Call} routine of one's own:
  \preformatted{#include <quorvel/last_not_greater.h>
#include <Rinternals.h>

// the position of y in the sorted double vector x, NA for none
extern "C" SEXP bracket_of(SEXP x, SEXP y)
{
    int k = quorvel::max_le(REAL(x), Rf_length(x), Rf_asReal(y));
    return Rf_ScalarInteger(k == 0 ? NA_INTEGER : k);
}}
  Many values at once, with the answers written into an R double vector
  (0 for none), which holds any position of a long vector:
  \preformatted{extern "C" SEXP brackets_of(SEXP x, SEXP ys)
{
    SEXP out = PROTECT(Rf_allocVector(REALSXP, XLENGTH(ys)));
    quorvel::max_le_each(REAL(x), XLENGTH(x), REAL(ys), XLENGTH(ys),
                         REAL(out));
    UNPROTECT(1);
    return out;
}}
  With \code{INTSXP} and \code{INTEGER(out)} in place of \code{REALSXP}
  and \code{REAL(out)}, the answers are integers, for \code{x} of at
  most \eqn{2^{31} - 1}{2^31 - 1} elements.
  Both assume that the caller has checked that \code{x} and \code{ys} are
  double vectors, as \code{maxLE} does.

  One call per key type, with the strict question beside; each comment
  gives the answer:
  \preformatted{#include <quorvel/last_not_greater.h>
#include <climits>
#include <cstdint>

const double d[] = {1.0, 2.0, 2.0, 3.5};
quorvel::max_le(d, 4, 2.0);              // 3
quorvel::max_lt(d, 4, 2.0);              // 1

const float f[] = {0.5f, 1.5f, 1.5f, 4.0f};
quorvel::max_le(f, 4, 1.5);              // 3: 1.5 converted to float
quorvel::max_lt(f, 4, 1.5f);             // 1

const std::int32_t i[] = {INT32_MIN, -7, 0, 0, 42};  // INT32_MIN: NA_integer_
quorvel::max_le(i, 5, 0);                // 4
quorvel::max_lt(i, 5, 0);                // 2
quorvel::max_le(i, 5, INT32_MIN);        // 1: the NA element alone
quorvel::max_le(i, 5, -5000000000LL);    // 0: below every int32

const std::uint32_t u[] = {1u, 2u, 4000000000u};
quorvel::max_le(u, 3, -1);               // 0: -1 is below every uint32
quorvel::max_lt(u, 3, 4000000000u);      // 2

const std::int64_t big = (std::int64_t(1) << 53) + 1;  // no double holds it
const std::int64_t l[] = {INT64_MIN, -1, big - 1, big};
quorvel::max_le(l, 4, big - 1);          // 3
quorvel::max_lt(l, 4, -1);               // 1

const std::uint64_t w[] = {0u, 10u, UINT64_MAX};
quorvel::max_le(w, 3, UINT64_MAX - 1);   // 2
quorvel::max_lt(w, 3, UINT64_MAX);       // 2}
  An R integer vector searched as \code{std::int32_t} keys, all its
  values at once, and a \code{bit64::integer64} one read in place as
  \code{std::int64_t}, as bit64's own C code reads it (the caller has
  checked the types and guards \code{NA}, as above):
  \preformatted{quorvel::max_lt_each(INTEGER(x), XLENGTH(x), INTEGER(ys),
                     XLENGTH(ys), INTEGER(out));
quorvel::max_le_each(
    reinterpret_cast<const std::int64_t *>(REAL(x)), XLENGTH(x),
    reinterpret_cast<const std::int64_t *>(REAL(ys)), XLENGTH(ys),
    INTEGER(out));}
}
\seealso{
  \code{\link{maxLE}}; \code{\link{findInterval}} for many values at once
  from R.
}
\examples{
maxLE(c(1, 2, 2, 3, 5), 2.5)  # 3
}
\keyword{package}
