# The header's max_le and max_le_each (into integer and double answers), and
# the index of quorvel/index.h (built, then saved and loaded too),
# called from this package's C++ code, answer what quorvel::maxLE answers (0
# for its NULL), over the lengths on and next to powers of two, with ties,
# infinities, NaN values and NaN elements, values in order, shuffled, sorted,
# nearly sorted and sorted in blocks of 64; and the header's version is the
# installed quorvel's.
library(quorveltest)
as_count <- function(r) if (is.null(r)) 0L else r

set.seed(20261222)
near_powers <- unlist(lapply(2^(1:16), function(p) p + -1:1))
calls <- 0
index_calls <- 0
for (n in sort(unique(c(0:40, near_powers)))) {
  x <- sort(c(sample.int(max(1L, n %/% 2L), max(0L, n - 2L), TRUE),
              c(-Inf, Inf)[seq_len(min(n, 2L))]))
  u <- unique(x)
  inner <- u[is.finite(u)]
  ys <- c(u, inner - 0.5, inner + 0.5, -Inf, NaN, if (n > 0) min(inner, 0) - 1)
  sorted <- sort(ys, na.last = TRUE)
  nearly <- sorted
  moved <- which(seq_along(sorted) %% 10 == 0)
  nearly[moved] <- nearly[moved[sample.int(length(moved))]]
  blocks <- unlist(lapply(split(ys, (seq_along(ys) - 1) %/% 64), sort, na.last = TRUE),
                   use.names = FALSE)
  ys <- c(ys, sample(ys), sorted, nearly, blocks)
  want <- vapply(ys, function(y) as_count(quorvel::maxLE(x, y)), integer(1))
  one_by_one <- vapply(ys, function(y) max_le(x, y), numeric(1))
  if (!identical(one_by_one, as.double(want)) || !identical(max_le_each(x, ys), want) ||
      !identical(max_le_each_real(x, ys), as.double(want)))
    stop("max_le, max_le_each or max_le_each_real differs from maxLE at n = ", n)
  calls <- calls + 3 * length(ys)
  # the index, and the same index saved and loaded (its bytes elsewhere)
  index <- index_build(x)
  if (!identical(index_max_le_each(index, x, ys), want) ||
      !identical(index_max_le_each(unserialize(serialize(index, NULL)), x, ys), want))
    stop("index_max_le_each differs from maxLE at n = ", n)
  index_calls <- index_calls + 2 * length(ys)
}

# The index refuses x out of order or with NaN; an index of another vector
# of the same length answers inside 0..n; for another length, or a raw
# vector too short (cut after the build, its header intact, too), the
# values are searched in x alone, and index_usable says so.
refused <- function(x) inherits(tryCatch(index_build(x), error = identity), "error")
stopifnot(refused(c(1, 3, 2)), refused(c(1, NaN, 3)), refused(c(NA, 1)), refused(c(1, 2, NA)),
          refused(c(Inf, 1)), !refused(c(-Inf, 1, 1, Inf)), !refused(numeric(0)))
x <- sort(runif(5000))
ys <- c(runif(3000), NaN, -Inf, Inf)
other <- index_build(sort(rnorm(5000)))
built <- index_build(x)
cut <- built[-length(built)]
stopifnot(index_usable(built, x), index_usable(unserialize(serialize(built, NULL)), x),
          !index_usable(cut, x), !index_usable(index_build(x[1:4000]), x),
          !index_usable(as.raw(1:10), x), !index_usable(index_build(x[1:63]), x[1:63]),
          identical(index_max_le_each(cut, x, ys), max_le_each(x, ys)))
answers <- index_max_le_each(other, x, ys)
stopifnot(all(answers >= 0 & answers <= 5000),
          identical(index_max_le_each(index_build(x[1:4000]), x, ys), max_le_each(x, ys)),
          identical(index_max_le_each(as.raw(1:10), x, ys), max_le_each(x, ys)),
          identical(index_max_le_each(index_build(x), x, ys),
                    vapply(ys, function(y) as_count(quorvel::maxLE(x, y)), integer(1))))

nan_cases <- list(list(c(1, NaN, 3), 2), list(c(1, 2, NaN, 4), 3),
                  list(c(NaN, 1, 2), 0.5), list(c(NaN, 1, 2), 1.5))
for (case in nan_cases) {
  want <- as_count(quorvel::maxLE(case[[1]], case[[2]]))
  stopifnot(identical(max_le(case[[1]], case[[2]]), as.double(want)),
            identical(max_le_each(case[[1]], rep(case[[2]], 40)), rep(want, 40)),
            identical(max_le_each_real(case[[1]], rep(case[[2]], 300)), rep(as.double(want), 300)))
}
stopifnot(identical(max_le(numeric(0), 1), 0),
          identical(max_le_each(numeric(0), c(1, NaN)), c(0L, 0L)),
          identical(max_le_each(c(1, 2), numeric(0)), integer(0)))

v <- unclass(utils::packageVersion("quorvel"))[[1]]
stopifnot(identical(header_version(), as.integer(10000 * v[1] + 100 * v[2] + v[3])))
cat(sprintf("max_le, max_le_each and max_le_each_real agree with maxLE: %d calls; header version %d\n",
            calls, header_version()))
cat(sprintf("index_max_le_each agrees with maxLE: %d values\n", index_calls))
