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

# Integer keys: R integers (std::int32_t to the header) and, where bit64 is
# installed, its integer64 (std::int64_t). Each vector and its values are
# drawn as positions in a pool of distinct keys in ascending order, so
# that findInterval() on the positions (left.open = TRUE for max_lt) gives
# the exact answers: NA first, as the header's smallest key (INT_MIN,
# INT64_MIN), then runs of neighbours at the bottom and top of the range and
# around 0, and for int64 around -2^32, 2^31, 2^32 and 2^53 too, where a
# key cut to 32 bits or taken as a double would compare wrongly. The
# vectors are of the lengths above, with ties, NA and the largest key, the
# values each key, its neighbours, NA and the ends, in the same five orders.
has_bit64 <- requireNamespace("bit64", quietly = TRUE)
if (!has_bit64) cat("integer64 keys skipped: bit64 is not installed\n")
runs <- function(starts, len, as_key) {
  do.call(c, lapply(seq_along(starts), function(k) starts[k] + as_key(seq_len(len) - 1L)))
}
pools <- list(int = c(NA, runs(c(-.Machine$integer.max, -10000L, .Machine$integer.max - 19999L),
                             20000L, as.integer)))
if (has_bit64) {
  i64 <- bit64::as.integer64
  lim <- bit64::lim.integer64()
  starts <- c(lim[1], i64(-2^32 - 4000), i64(-4000), i64(2^31 - 4000), i64(2^32 - 4000),
              i64(2^53 - 4000), lim[2] - i64(7999))
  pools$int64 <- c(bit64::NA_integer64_, runs(starts, 8000L, i64))
}
for (pool in pools) {
  p <- length(pool)
  stopifnot(is.na(pool[1]), !anyNA(pool[-1]), all(pool[-(1:2)] > pool[-c(1, p)]))
}
routine <- function(name, type) get(paste0(name, c(double = "", int = "_int", int64 = "_int64")[[type]]))
orders <- function(ys) {
  sorted <- sort(ys)
  nearly <- sorted
  moved <- which(seq_along(sorted) %% 10 == 0)
  nearly[moved] <- nearly[moved[sample.int(length(moved))]]
  blocks <- unlist(lapply(split(ys, (seq_along(ys) - 1) %/% 64), sort), use.names = FALSE)
  c(ys, sample(ys), sorted, nearly, blocks)
}
integer_calls <- 0
for (type in names(pools)) {
  pool <- pools[[type]]
  p <- length(pool)
  for (n in sort(unique(c(0:40, near_powers)))) {
    picks <- sort(sample.int(p, max(1L, n %/% 2L)))
    ix <- sort(c(picks[sample.int(length(picks), max(0L, n - 2L), TRUE)],
                 c(1L, p)[seq_len(min(n, 2L))]))
    u <- unique(ix)
    distinct <- c(u, pmax(u - 1L, 1L), pmin(u + 1L, p), 1L, p)
    iy <- orders(distinct)
    x <- pool[ix]
    ys <- pool[iy]
    key_class <- oldClass(ys)
    y_at <- function(k) `oldClass<-`(.subset(ys, k), key_class)  # faster than integer64's [
    index <- routine("index_build", type)(x)
    stopifnot(identical(routine("index_usable", type)(index, x), n >= 64))
    for (strict in c(FALSE, TRUE)) {
      q <- if (strict) "max_lt" else "max_le"
      want <- findInterval(iy, ix, left.open = strict)
      one <- routine(q, type)
      indexed <- routine(paste0("index_", q, "_each"), type)
      # one value at a time, once each: the answer does not depend on the order
      by_one <- vapply(seq_along(distinct), function(k) one(x, y_at(k)), numeric(1))
      if (!identical(by_one, as.double(want[seq_along(distinct)])) ||
          !identical(routine(paste0(q, "_each"), type)(x, ys), want) ||
          !identical(indexed(index, x, ys), want) ||
          !identical(indexed(unserialize(serialize(index, NULL)), x, ys), want))
        stop(q, ", ", q, "_each or the index over ", type, " keys differs from findInterval() at n = ", n)
      integer_calls <- integer_calls + length(distinct) + 3 * length(ys)
    }
  }
}

# NA, the smallest key: first in an ascending x, not greater than the NA
# elements alone, greater than none; an index refuses it anywhere else.
na_cases <- list(  # x, y, max_le, max_lt
  list(c(NA, NA, 1L), NA, 2, 0), list(c(NA, 1L, 1L), 0L, 1, 1), list(c(NA, 1L, 1L), 1L, 3, 1),
  list(c(NA, -.Machine$integer.max), -.Machine$integer.max, 2, 1), list(integer(0), NA, 0, 0))
for (type in names(pools)) {
  as_key <- if (type == "int") as.integer else bit64::as.integer64
  for (case in na_cases) {
    x <- as_key(case[[1]])
    y <- as_key(case[[2]])
    stopifnot(identical(routine("max_le", type)(x, y), case[[3]]),
              identical(routine("max_lt", type)(x, y), case[[4]]),
              identical(routine("max_le_each", type)(x, rep(y, 40)), rep(as.integer(case[[3]]), 40)),
              identical(routine("max_lt_each", type)(x, rep(y, 40)), rep(as.integer(case[[4]]), 40)))
  }
  refused <- function(x) {
    inherits(tryCatch(routine("index_build", type)(as_key(x)), error = identity), "error")
  }
  stopifnot(refused(c(2L, 1L)), refused(c(1L, NA)), !refused(c(NA, NA, 1L)), !refused(integer(0)))
}

# An index records its key type: given with a vector of another type of the
# same length (int64 and double keys are both 8 bytes), it is not used, and
# the values are searched in x alone. Long enough, and the values random,
# for the tree to serve them when it is used.
n <- 50000
picked <- sort(sample.int(1e9, n))
values <- sample.int(1e9, 5000)
as_type <- list(double = as.double, int = as.integer)
if (has_bit64) as_type$int64 <- bit64::as.integer64
for (built in names(as_type)) {
  index <- routine("index_build", built)(as_type[[built]](picked))
  for (used in names(as_type)) {
    x <- as_type[[used]](picked)
    ys <- as_type[[used]](values)
    plain <- routine("max_le_each", used)(x, ys)
    stopifnot(identical(routine("index_usable", used)(index, x), built == used),
              identical(routine("index_max_le_each", used)(index, x, ys), plain),
              identical(plain, findInterval(values, picked)))
  }
}
cat(sprintf(paste("max_le, max_lt, their _each and the index over integer keys (%s) agree with",
                  "findInterval(): %d calls\n"), paste(names(pools), collapse = ", "), integer_calls))
