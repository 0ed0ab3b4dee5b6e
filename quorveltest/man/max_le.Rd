\name{max_le}
\alias{max_le}
\alias{max_le_each}
\alias{max_le_each_real}
\alias{header_version}
\alias{index_build}
\alias{index_usable}
\alias{index_max_le_each}
\title{The 'quorvel' Search Called from C++}
\description{
  \code{max_le(x, y)} calls the C++ function \code{quorvel::max_le} on the
  double vector \code{x}, with its length as \code{R_xlen_t}: the position
  of the last element not greater than \code{y}, or 0 when there is none.
  \code{max_le_each(x, ys)} calls \code{quorvel::max_le_each} for all the
  values of the double vector \code{ys} at once, into an integer vector;
  \code{max_le_each_real(x, ys)} does the same into a double vector, as R
  holds positions past 2^31 - 1. \code{header_version()}
  is \code{QUORVEL_VERSION} of the header the package was built against.

  \code{index_build(x)} calls \code{quorvel::index_build} from
  \file{quorvel/index.h} into a new raw vector of
  \code{quorvel::index_bytes(length(x))} bytes, the prepared index of
  \code{x}, or stops with an error when \code{x} is not ascending or holds
  NaN. \code{index_usable(index, x)} calls \code{quorvel::index_usable}:
  whether the lookups use the index's tree (an index of \code{x}'s length,
  complete, from a machine of this byte order, and \code{x} of at least 64
  elements). \code{index_max_le_each(index, x, ys)} calls
  \code{quorvel::index_max_le_each}: the answers of \code{max_le_each(x, ys)},
  looked up in the index. The index belongs to the \code{x} it was built
  from, which must not change after the build: for another vector of the
  same length the answers are still positions in \code{0..length(x)}, but
  not the right ones; for a vector of another length, or a raw vector that
  holds no usable index of it, the values are searched in \code{x} alone.
}
\usage{
max_le(x, y)
max_le_each(x, ys)
max_le_each_real(x, ys)
header_version()
index_build(x)
index_usable(index, x)
index_max_le_each(index, x, ys)
}
\arguments{
  \item{x}{an ascending double vector.}
  \item{y}{a value, converted as \code{quorvel::maxLE} converts it.}
  \item{ys}{a double vector of values.}
  \item{index}{a raw vector from \code{index_build(x)}.}
}
\value{\code{max_le}: a double of length one. \code{max_le_each}: an
  integer vector of the length of \code{ys}; \code{max_le_each_real}: a
  double one. \code{header_version}: an
  integer, 10000 * major + 100 * minor + patch. \code{index_build}: a raw
  vector. \code{index_usable}: \code{TRUE} or \code{FALSE}. \code{index_max_le_each}: an integer vector of the length of
  \code{ys}.}
\examples{
max_le(c(1, 2, 2, 3), 2)              # 3
max_le_each(c(1, 2, 2, 3), c(0, 2.5)) # 0 3
max_le_each_real(c(1, 2, 2, 3), c(0, 2.5))
header_version()
x <- sort(runif(1e5))
index <- index_build(x)
index_usable(index, x) # TRUE
ys <- runif(1000)
identical(index_max_le_each(index, x, ys), max_le_each(x, ys)) # TRUE
}
