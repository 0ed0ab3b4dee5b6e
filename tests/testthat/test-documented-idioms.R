# What the help page and the README tell users to write, and the traps they
# warn of, behave as they say.
test_that("the documented idioms and traps behave as documented", {
  lower <- c(0, 10000, 40000, 100000)
  rate <- c(0, 0.10, 0.25, 0.40)
  expect_identical(rate[maxLE(lower, 52000)], 0.25)
  expect_identical(rate[maxLE(lower, -1)], numeric(0))
  expect_identical(rate[maxLE(lower, NA)], 0.40)
  expect_error(vapply(c(5, -1), function(v) maxLE(lower, v), integer(1)), "length 1")

  # NA for "none" and for a missing value
  bracket <- function(y) {
    stopifnot(is.atomic(y), length(y) == 1)
    k <- if (is.na(y)) NULL else maxLE(lower, y)
    if (is.null(k)) NA_integer_ else k
  }
  expect_identical(rate[vapply(c(52000, -1, NA, 250000), bracket, integer(1))],
                   c(0.25, NA, NA, 0.40))

  # the guard stops every y that maxLE would silently take as length(x)
  guard <- function(y) stopifnot(is.atomic(y), length(y) == 1, !is.na(y))
  for (y in list(NA, NaN, NA_real_, NULL, numeric(0), list(1), sum, globalenv(), c(1, 2))) {
    expect_identical(maxLE(lower, y), if (length(y) == 2) 1L else 4L)
    expect_error(guard(y), label = deparse(y)[1])
  }
  expect_silent(guard(as.Date("2026-06-01")))

  # dates are searched in place; an integer x must be converted first
  releases <- as.Date(c("2026-01-15", "2026-04-01", "2026-09-30"))
  expect_identical(releases[maxLE(releases, as.Date("2026-06-01"))], as.Date("2026-04-01"))
  ends <- cumsum(c(3L, 1L, 4L, 1L, 5L))
  expect_error(maxLE(ends, 5), "isReal")
  expect_identical(vapply(c(5, 8, 14), function(v) maxLE(as.double(ends), v), integer(1)),
                   c(2L, 3L, 5L))
})
