\name{max_le_int}
\alias{max_le_int}
\alias{max_lt_int}
\alias{max_le_int64}
\alias{max_lt_int64}
\alias{max_le_each_int}
\alias{max_lt_each_int}
\alias{max_le_each_int64}
\alias{max_lt_each_int64}
\alias{index_build_int}
\alias{index_build_int64}
\alias{index_usable_int}
\alias{index_usable_int64}
\alias{index_max_le_each_int}
\alias{index_max_lt_each_int}
\alias{index_max_le_each_int64}
\alias{index_max_lt_each_int64}
\title{The 'quorvel' Search over Integer Keys, Called from C++}
\description{
  The functions of \code{\link{max_le}} for R integer vectors, whose
  \code{INTEGER()} the C++ code hands to the header as
  \code{std::int32_t} keys, and (names ending in \code{_int64}) for
  \code{bit64::integer64} vectors, whose doubles' bytes it reads in place
  as \code{std::int64_t} keys. \code{x}, \code{y} and \code{ys} are all of
  the one kind. \code{max_le_int(x, y)} calls \code{quorvel::max_le}: the
  number of elements of the ascending \code{x} not greater than \code{y};
  \code{max_lt_int(x, y)} calls \code{quorvel::max_lt}: the number less
  than \code{y}. \code{max_le_each_int(x, ys)} and
  \code{max_lt_each_int(x, ys)} call \code{quorvel::max_le_each} and
  \code{quorvel::max_lt_each} for all of \code{ys}.
  \code{index_build_int(x)}, \code{index_usable_int(index, x)},
  \code{index_max_le_each_int(index, x, ys)} and
  \code{index_max_lt_each_int(index, x, ys)} are those of
  \code{\link{index_build}} over these keys; the index records its key
  type, so that an index of another type (of doubles, say) is not used,
  and the values are then searched in \code{x} alone.

  \code{NA} is no case of its own: \code{NA_integer_} is \code{INT_MIN}
  and integer64's \code{NA} is \code{INT64_MIN}, keys like any other to
  the header, and the smallest, so that an ascending \code{x} holds its
  \code{NA}s first (\code{sort(x, na.last = FALSE)}), an \code{NA}
  \code{y} is not greater than the \code{NA} elements alone, and no
  element is less than it.
}
\usage{
max_le_int(x, y)
max_lt_int(x, y)
max_le_int64(x, y)
max_lt_int64(x, y)
max_le_each_int(x, ys)
max_lt_each_int(x, ys)
max_le_each_int64(x, ys)
max_lt_each_int64(x, ys)
index_build_int(x)
index_build_int64(x)
index_usable_int(index, x)
index_usable_int64(index, x)
index_max_le_each_int(index, x, ys)
index_max_lt_each_int(index, x, ys)
index_max_le_each_int64(index, x, ys)
index_max_lt_each_int64(index, x, ys)
}
\arguments{
  \item{x}{an ascending integer vector, or \code{integer64} one.}
  \item{y}{a value of \code{x}'s kind, of length one.}
  \item{ys}{a vector of values of \code{x}'s kind.}
  \item{index}{a raw vector from \code{index_build_int(x)} or
    \code{index_build_int64(x)}.}
}
\value{\code{max_le_int} and the others of one value: a double of length
  one. \code{max_le_each_int}, \code{index_max_le_each_int} and the
  others of many: an integer vector of the length of \code{ys}.
  \code{index_build_int}: a raw vector, or an error when \code{x} is not
  ascending. \code{index_usable_int}: \code{TRUE} or \code{FALSE}.}
\examples{
x <- c(NA, 1L, 2L, 2L, 3L)
max_le_int(x, 2L)                  # 4
max_lt_int(x, 2L)                  # 2
max_le_each_int(x, c(NA, 0L, 3L))  # 1 1 5
max_lt_each_int(x, c(NA, 0L, 3L))  # 0 1 3
x <- sort(sample.int(1e6, 1e5))
ys <- sample.int(1e6, 1000)
index <- index_build_int(x)
identical(index_max_lt_each_int(index, x, ys), max_lt_each_int(x, ys))  # TRUE
if (requireNamespace("bit64", quietly = TRUE)) {
  x <- bit64::as.integer64(c(-2^62, 1, 2^40, 2^62))
  max_le_int64(x, bit64::as.integer64(2^40))  # 3
}
}
