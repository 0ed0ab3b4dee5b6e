\name{max_le}
\alias{max_le}
\alias{max_le_each}
\title{The 'quorvel' Search Called from C++}
\description{
  \code{max_le(x, y)} calls the C++ function \code{quorvel::max_le} on the
  double vector \code{x}: the position of the last element not greater
  than \code{y}, or 0 when there is none. \code{max_le_each(x, ys)} does so
  for each value of the double vector \code{ys}.
}
\usage{
max_le(x, y)
max_le_each(x, ys)
}
\arguments{
  \item{x}{an ascending double vector.}
  \item{y}{a value, converted as \code{quorvel::maxLE} converts it.}
  \item{ys}{a double vector of values.}
}
\value{An integer vector: of length one for \code{max_le}, of the length
  of \code{ys} for \code{max_le_each}.}
\examples{
max_le(c(1, 2, 2, 3), 2)              # 3
max_le_each(c(1, 2, 2, 3), c(0, 2.5)) # 0 3
}
