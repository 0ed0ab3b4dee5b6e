\name{maxLE}
\alias{maxLE}
\title{Position of the Last Element Not Greater Than a Value}
\description{
  Finds, in an ascending double vector, the position of the last element
  that is not greater than a value, in \eqn{O(\log n)}{O(log n)} element
  reads. For ascending \code{x} the answer is the number of elements less
  than or equal to \code{y}.
}
\usage{
maxLE(x, y)
}
\arguments{
  \item{x}{a vector of numbers stored as doubles (\code{typeof(x)} is
    \code{"double"}), such as a numeric, \code{Date} or \code{POSIXct}
    vector, whose elements are in ascending (non-decreasing) order, of any
    length from 0 to \eqn{2^{31} - 1}{2^31 - 1} (a longer one is an
    error: see \sQuote{Details}). The order is the caller's
    promise and is not checked: for a vector that is not in order the
    answer is unspecified, though no element outside the vector is ever
    read. Any other type is an error; an integer vector must be converted
    with \code{as.double} first. The check is on the storage type only: a
    class that keeps something other than numbers in a double vector
    passes it (see \sQuote{Traps}).}
  \item{y}{the value to look up. It is turned into one double as R's
    internal scalar conversion does: the first element of an atomic
    vector is used (a factor by its internal code, not its label), numbers
    in character strings are parsed (with a warning when they do not
    parse), and \code{NULL}, lists, zero-length vectors and anything that
    is not an atomic vector (a function, an environment, a symbol) give
    \code{NA}, silently. A raw \code{y} is an error. When \code{x} is
    empty, \code{y} is not converted, but it is still evaluated, as every
    argument is: \code{maxLE(numeric(0), stop("x"))} raises the error.
    \code{y} is not converted to the class or units of \code{x}: it must
    be in the same ones (see \sQuote{Traps}).}
}
\details{
  The search walks down the bits of the last index of \code{x} instead of
  halving an interval, reads at most
  \eqn{\lfloor\log_2(n - 1)\rfloor + 2}{floor(log2(n - 1)) + 2} elements of
  an \eqn{n}-element vector (one when \eqn{n = 1}) and allocates nothing
  but the result.

  The elements are read in place, through R's pointer to the vector's
  data. An ALTREP vector, whose class keeps or computes its elements in a
  way of its own, is read through the data pointer that its class gives:
  a compact sequence such as \code{as.double(seq_len(n))}, which R stores
  as its start and step only, makes one by expanding itself into a full
  vector on the first call, which costs O(n) time and
  \eqn{8n}{8n} bytes once (R then keeps the expanded copy); a class that
  gives no data pointer makes R stop with its error
  \dQuote{cannot access data pointer for this ALTVEC object}, as
  \code{findInterval} does on the same vector.

  Vectors of up to \eqn{2^{31} - 1}{2^31 - 1} elements are served, by
  design: the routine takes the length of \code{x} from R's
  \code{Rf_length}, which stops on a longer (long) vector with R's own
  error, \dQuote{long vectors not supported yet:
  ../../src/include/Rinlinedfuns.h:537} in R 4.2 (the file and line are
  R's). To search a longer vector, call the C++ header's
  \code{quorvel::max_le} with an \code{R_xlen_t} length
  (\code{XLENGTH(x)}) from a package of one's own, and return the answer
  as a double, which holds any such position: \code{\link{quorvel-package}}
  documents the header, and the website's article \dQuote{Looking up many
  values from C++} builds a package with it and shows the \code{R_xlen_t}
  length with double answers.

  The routine is also found by name, as
  \code{.Call("maxLE", x, y, PACKAGE = "quorvel")}, for code that must
  skip the R function. It must then be given exactly two arguments: the
  routine is not registered with R, so R does not know how many it takes
  and cannot check the count, and a call with fewer reads an argument that
  was never passed, which crashes R. \code{maxLE(x, y)} cannot be called
  with the wrong count.

  When several elements equal \code{y}, the position of the last of them is
  returned. \code{-Inf} and \code{Inf} are ordinary values.

  \code{NA} and \code{NaN} follow fixed rules rather than being errors:
  \itemize{
    \item a \code{NA} or \code{NaN} value of \code{y} gives
      \code{length(x)};
    \item a \code{NA} first element never gives \code{NULL} by itself: the
      search goes on over the other elements;
    \item a \code{NA} element further on may or may not be counted as not
      greater than \code{y}, depending on where the search meets it; the
      answer is then \code{NULL} (when \code{y < x[1]}) or a position in
      \code{1:length(x)}, and may be wrong (see \sQuote{Traps}).
  }

  Take care with missing values of \code{y}: an \code{NA} or \code{NaN}
  value, a zero-length \code{y} (such as \code{NULL} or
  \code{numeric(0)}) and objects that are not atomic vectors all give
  \code{length(x)}, the last position, with no warning, and of a longer
  \code{y} only the first element is used, silently. The guard under
  \sQuote{Traps} stops all of these.

  The answer \code{NULL} has length zero. Where an integer of length one
  is needed, as in \code{vapply} or to index another vector, turn it into
  \code{NA} (or 0) first: \code{rate[maxLE(lower, -1)]} is
  \code{numeric(0)} without a word, and a \code{vapply} over values of
  which one falls below \code{x[1]} fails. The examples show the idiom.

  An integer \code{x} is an error, by design: \code{maxLE} reads
  \code{x} in place and converts nothing. Convert it once, with \code{x <- as.double(x)}, before a loop
  of calls, and not in each call: \code{as.double} copies the whole
  vector every time. A \code{Date} or \code{POSIXct} vector is usually
  stored as doubles and is used as it is.
}
\section{Traps}{
  Each of these gives a wrong answer with no error, or only a warning:
  \itemize{
    \item \emph{A double vector that does not hold numbers.}
      \code{maxLE} checks the storage type of \code{x}, not its class.
      \pkg{bit64}'s \code{integer64} keeps 64-bit integers in a double
      vector (\code{typeof} \code{"double"}), and is searched on its bit
      patterns as if they were doubles. \code{is.double()} says
      \code{FALSE} for it only once \pkg{bit64} is attached (by
      \code{library()}, and it then masks \code{is.double}); with the
      package loaded but not attached, as by \code{bit64::as.integer64()},
      it says \code{TRUE}. Either way,
      \code{maxLE(bit64::as.integer64(c(10, 20, 30, 40)), 25)} gives 4.
      Convert such a vector once, with \code{as.double(x)}.
    \item \emph{A \code{y} in another class or unit than \code{x}.}
      \code{y} is taken as the bare number it stores. Against
      \code{POSIXct} times (seconds) a \code{Date} (days) is a time in
      January 1970, so it gives \code{NULL}; against dates a
      \code{POSIXct} time is a day far in the future, so it gives
      \code{length(x)}; a \code{difftime} of 90 minutes against one in
      hours is 90 hours. A string or factor passes too:
      \code{maxLE(releases, "2026-06-01")} gives the last date, with only
      a coercion warning (the string does not parse as a number), and a
      factor is its code.
    \item \emph{Missing values of \code{y}}, as above: \code{NA},
      \code{NaN}, \code{NULL}, \code{numeric(0)} and objects that are not
      atomic vectors give \code{length(x)}, silently.
    \item \emph{\code{NA} inside \code{x}.} \code{sort(x, na.last =
      TRUE)} puts the \code{NA}s at the end, and then
      \code{maxLE(c(1, 2, NA), 1.5)} gives 3.
  }
  Check \code{x} once, before a loop of calls:
  \preformatted{stopifnot(!is.unsorted(x))}
  \code{is.unsorted()} is \code{NA} when \code{x} has an \code{NA},
  so this stops on disorder and on \code{NA} alike. It reads the whole
  vector, which is why it belongs before the loop and not in it.

  Check each \code{y} where it may be missing or of another class. This
  \code{stopifnot()} stops every \code{y} above: one that does not store
  numbers (a string, \code{NULL}, a list, a function), a class (a factor
  among them) or units other than those of \code{x}, a length other than
  one, and \code{NA}:
  \preformatted{stopifnot(is.numeric(unclass(y)), identical(oldClass(y), oldClass(x)),
          identical(attr(y, "units"), attr(x, "units")), length(y) == 1, !is.na(y))}
  It also stops a plain number \code{y} against an \code{integer64}
  \code{x}. It does not read \code{x}, so it costs the same at any
  length. (\code{unclass()} is there because \code{is.numeric()} is
  \code{FALSE} for dates and times.)
}
\value{
  \code{NULL} when \code{x} is empty or \code{y} is below \code{x[1]};
  otherwise an integer vector of length one holding the position, in
  \code{1:length(x)}, of the last element of \code{x} not greater than
  \code{y}.
}
\seealso{
  \code{\link{quorvel-package}} for the same search from C++ code.

  \code{\link{findInterval}}, which answers for many values at once and
  is then the better tool. For one value per call, it has two costs that
  grow with the length of its \code{vec}. It runs \code{is.unsorted(vec)},
  which reads the whole vector and also catches \code{NA} in \code{vec},
  unless (from R 4.5.0 on) it is given \code{checkSorted = FALSE}; its
  \code{checkNA} argument concerns the values looked up, not \code{vec}.
  And it hands \code{as.double(vec)} to its search, which copies a
  \code{vec} that has attributes, such as a \code{Date}, \code{POSIXct},
  \code{difftime} or named vector, on every call. \code{maxLE} reads such
  a vector in place.
}
\examples{
x <- c(1, 2, 2, 2, 3)
maxLE(x, 0.99)   # NULL: below the first element
maxLE(x, 1.5)    # 1
maxLE(x, 2)      # 4: the last of the equal elements
maxLE(x, Inf)    # 5
maxLE(x, NaN)    # 5: a NaN value gives length(x)
maxLE(numeric(0), 1)  # NULL

## a step function: the rate of the bracket an income falls in
lower <- c(0, 10000, 40000, 100000)  # each bracket's lower bound
rate  <- c(0, 0.10, 0.25, 0.40)
rate[maxLE(lower, 52000)]  # 0.25
rate[maxLE(lower, -1)]     # numeric(0), silently: below every bracket
rate[maxLE(lower, NA)]     # 0.4, silently: a missing value gives length(x)

## NA, not NULL, for "none" and for a missing value, so that the answer
## always has length one, for indexing and in vapply
bracket <- function(y) {
  stopifnot(is.atomic(y), length(y) == 1)
  k <- if (is.na(y)) NULL else maxLE(lower, y)
  if (is.null(k)) NA_integer_ else k
}
incomes <- c(52000, -1, NA, 250000)
rate[vapply(incomes, bracket, integer(1))]  # 0.25 NA NA 0.40

## dates: the last release on or before a day
releases <- as.Date(c("2026-01-15", "2026-04-01", "2026-09-30"))
releases[maxLE(releases, as.Date("2026-06-01"))]  # "2026-04-01"

## the guard stops a y that maxLE would silently take as another number
y <- "2026-06-01"  # a string, not a date: maxLE(releases, y) gives 3
try(stopifnot(is.numeric(unclass(y)), identical(oldClass(y), oldClass(releases)),
              identical(attr(y, "units"), attr(releases, "units")),
              length(y) == 1, !is.na(y)))

## NA inside x: check once, before a loop
x <- sort(c(2, NA, 1), na.last = TRUE)  # 1 2 NA
maxLE(x, 1.5)                           # 3, wrongly
try(stopifnot(!is.unsorted(x)))         # is.unsorted() is NA: stops

## an integer vector is an error: convert it once, not in each call
ends <- cumsum(c(3L, 1L, 4L, 1L, 5L))   # 3 4 8 9 14, integers
try(maxLE(ends, 5))
ends <- as.double(ends)
vapply(c(5, 8, 14), function(v) maxLE(ends, v), integer(1))  # 2 3 5
}
\keyword{arith}
