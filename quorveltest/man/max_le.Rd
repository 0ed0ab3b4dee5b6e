\name{max_le}
\alias{max_le}
\alias{max_le_each}
\alias{max_le_each_real}
\alias{header_version}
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
}
\usage{
max_le(x, y)
max_le_each(x, ys)
max_le_each_real(x, ys)
header_version()
}
\arguments{
  \item{x}{an ascending double vector.}
  \item{y}{a value, converted as \code{quorvel::maxLE} converts it.}
  \item{ys}{a double vector of values.}
}
\value{\code{max_le}: a double of length one. \code{max_le_each}: an
  integer vector of the length of \code{ys}; \code{max_le_each_real}: a
  double one. \code{header_version}: an
  integer, 10000 * major + 100 * minor + patch.}
\examples{
max_le(c(1, 2, 2, 3), 2)              # 3
max_le_each(c(1, 2, 2, 3), c(0, 2.5)) # 0 3
max_le_each_real(c(1, 2, 2, 3), c(0, 2.5))
header_version()
}
