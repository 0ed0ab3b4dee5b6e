\name{quorvel-package}
\alias{quorvel-package}
\alias{quorvel}
\docType{package}
\title{Last-not-Greater Search in Sorted Double Vectors, from R and from C++}
\description{
  Finds, in an ascending double vector, the position of the last element
  that is not greater than a value, in \eqn{O(\log n)}{O(log n)} element
  reads that never leave the vector. R code calls \code{\link{maxLE}}.
  Other packages' C++ code calls the same search through a header.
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
  \preformatted{LinkingTo: quorvel (>= 0.8.0)}
  (R checks the version when it installs the package) and includes the
  header in its C++ code:
  \preformatted{#include <quorvel/last_not_greater.h>}
  The header needs a C++11 compiler or later and only the C++ standard
  library, no R header. R's headers may be included before or after it,
  and so may \file{windows.h}, with or without \code{NOMINMAX}: none of
  its names is one of their macros (\code{near}, \code{min},
  \code{max}, \code{length}, \dots).
  Everything in it is inline, so it may be included from several source
  files. Compiled as C, it stops with an \code{#error}: a C package uses
  it from one C++ file of its own that defines an \code{extern "C"}
  function calling \code{quorvel::max_le}, which the package's C code
  declares and calls.

  It offers two functions. \code{Len} is any integer type (\code{int},
  \code{long}, \code{long long}, \code{std::size_t},
  \code{std::ptrdiff_t}, \code{R_xlen_t}, \dots). \code{max_le}
  answers in the type of \code{n}; \code{max_le_each} takes the count
  \code{m} of values as any integer type too (a negative one counts as
  0), and writes its answers as \code{Out}, any integer or floating type,
  which must hold \code{n}: an \code{int} up to \eqn{2^{31} - 1}{2^31 - 1},
  a \code{double} up to \eqn{2^{53}}{2^53}, a \code{float} only up to
  \eqn{2^{24}}{2^24}.
  \describe{
    \item{\code{Len quorvel::max_le(const double *x, Len n, double y)}}{
      The 1-based position of the last element of \code{x[0..n-1]} that
      is not greater than \code{y}, or 0 when there is none (also for
      \eqn{n = 0}, and then \code{x} is not read). This is what
      \code{maxLE(x, y)} answers, with 0 in place of \code{NULL}. For
      ascending \code{x} it equals
      \code{std::upper_bound(x, x + n, y) - x}.}
    \item{\code{void quorvel::max_le_each(const double *x, Len n,
        const double *ys, Count m, Out *out)}}{
      Sets \code{out[k]} to \code{quorvel::max_le(x, n, ys[k])} for every
      \eqn{k < m}, exactly, on any input (\code{NaN}, ties, \code{x} or
      \code{ys} out of order). \code{out} may be an \code{INTEGER()}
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
      searched again value by value.}
  }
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

  \code{NaN} follows the rules of \code{\link{maxLE}}: a \code{NaN}
  \code{y} gives \code{n}; a \code{NaN} \code{x[0]} does not by itself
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
  (800 for 0.8.0), for tests such as
  \code{#if QUORVEL_VERSION >= 800}.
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
  \code{Len} and \code{Count} are any integer types, \code{Out} as for
  \code{max_le_each}.
  \describe{
    \item{\code{std::size_t quorvel::index_bytes(Len n)}}{
      The bytes of storage an index of \code{x[0..n-1]} takes: a header of
      32 bytes, room to align the nodes to cache lines, and 64 bytes for
      each node, about one node per 64 elements over all its levels, so
      about one byte per element; \code{SIZE_MAX} when that does not fit
      in a \code{std::size_t}.}
    \item{\code{bool quorvel::index_build(const double *x, Len n, void *storage,
        std::size_t bytes)}}{
      Lays the index of \code{x} out in the \code{bytes} bytes at
      \code{storage}, at any address (\code{RAW()} and \code{XLENGTH()}
      of a raw vector, say). Returns \code{false}, and leaves the storage
      marked unusable, when \code{bytes} is less than
      \code{index_bytes(n)}, or \code{x} is not ascending
      (non-decreasing) or holds a \code{NaN} (tested on the bits, so also
      under \option{-ffast-math}); ties and infinities are allowed. One
      pass over \code{x}, and a sparse second one for the keys.}
    \item{\code{bool quorvel::index_usable(const void *storage,
        std::size_t bytes, Len n)}}{
      Whether \code{index_max_le_each} may use the index's tree: the
      \code{bytes} bytes hold a complete index of \code{n} elements, built
      on a machine of this byte order, and \eqn{n \ge 64}{n >= 64}. It uses
      it from 20,000 elements on, for columns that do not ascend closely;
      shorter vectors go to \code{max_le_each}, which is as fast there.
      An index saved with \code{saveRDS()} on x86-64 and read on s390x is
      refused, and the lookups still answer right, without it.}
    \item{\code{void quorvel::index_max_le_each(const void *storage,
        std::size_t bytes, const double *x, Len n, const double *ys,
        Count m, Out *out)}}{
      Sets \code{out[k]} to \code{quorvel::max_le(x, n, ys[k])} for every
      \eqn{k < m}, for values in any order; a \code{NaN} value gives
      \code{n}. Nothing is looked up when \eqn{m \le 0}{m <= 0}. Where
      \code{index_usable(storage, bytes, n)} is false, this is
      \code{max_le_each(x, n, ys, m, out)}.}
  }
  The contract: \code{x} and \code{n} are those the index was built
  from, and \code{x} must not change after the build. The storage records
  \code{n}: for another \code{n}, storage shorter than
  \code{index_bytes(n)}, or storage that holds no built index, the call
  answers as \code{max_le_each(x, n, ys, m, out)} does. Whatever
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
  \code{x}'s own blocks of 8 elements and whose inner nodes hold 8 keys,
  one cache line each. Values descend it in groups of 64, one level at a
  time, each fetching its next node ahead, so that their reads of memory
  overlap, with no branch on the data; a node is searched with SSE2 on
  x86-64 (every compiler there has it), NEON on 64-bit ARM and plain C++
  elsewhere (or where \code{QUORVEL_INDEX_PLAIN} is defined), with the
  same answers. Vectors shorter than 20,000 elements, and columns whose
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
}
\seealso{
  \code{\link{maxLE}}; \code{\link{findInterval}} for many values at once
  from R.
}
\examples{
maxLE(c(1, 2, 2, 3, 5), 2.5)  # 3
}
\keyword{package}
