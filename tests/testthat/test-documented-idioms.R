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

  # dates are searched in place; an integer x must be converted first
  releases <- as.Date(c("2026-01-15", "2026-04-01", "2026-09-30"))
  expect_identical(releases[maxLE(releases, as.Date("2026-06-01"))], as.Date("2026-04-01"))
  ends <- cumsum(c(3L, 1L, 4L, 1L, 5L))
  expect_error(maxLE(ends, 5), "isReal")
  expect_identical(vapply(c(5, 8, 14), function(v) maxLE(as.double(ends), v), integer(1)),
                   c(2L, 3L, 5L))
})

# The guard on y, read from the installed ?maxLE so that the line users copy
# is the line tested, and the check on x before a loop.
guard_from_help <- function() {
  rd <- paste(as.character(tools::Rd_db("quorvel")[["maxLE.Rd"]]), collapse = "")
  line <- regmatches(rd, regexpr("stopifnot\\(is\\.numeric\\(unclass\\(y\\)\\).*?!is\\.na\\(y\\)\\)", rd))
  stopifnot(length(line) == 1)
  eval(parse(text = paste("function(x, y)", line)), baseenv())
}

test_that("each trap gives the wrong answer ?maxLE shows, and the guard stops it", {
  guard <- guard_from_help()
  # integer64 as bit64 stores it: the 64-bit integer's bits in a double
  int64 <- function(v) {
    bits <- vapply(v, function(k) {
      readBin(writeBin(c(as.integer(k), 0L), raw(), endian = "little"), "double",
              endian = "little")
    }, 0)
    structure(bits, class = "integer64")
  }
  lower <- c(0, 10000, 40000, 100000)
  releases <- as.Date(c("2026-01-15", "2026-04-01", "2026-09-30"))
  times <- as.POSIXct(c("2026-01-15", "2026-04-01", "2026-09-30"), tz = "UTC")
  hours <- as.difftime(c(1, 2, 3), units = "hours")
  traps <- list(  # x, y, what maxLE(x, y) answers
    list(int64(c(10, 20, 30, 40)), 25, 4L),
    list(times, as.Date("2026-06-01"), NULL),
    list(releases, as.POSIXct("2026-06-01", tz = "UTC"), 3L),
    list(hours, as.difftime(90, units = "mins"), 3L),
    list(releases, "2026-06-01", 3L),
    list(releases, factor("2026-06-01"), NULL),
    list(lower, NA, 4L), list(lower, NaN, 4L), list(lower, NA_real_, 4L),
    list(lower, NULL, 4L), list(lower, numeric(0), 4L), list(lower, list(1), 4L),
    list(lower, sum, 4L), list(lower, globalenv(), 4L), list(lower, c(1, 2), 1L)
  )
  for (t in traps) {
    label <- paste(class(t[[1]])[1], "x, y", deparse(t[[2]])[1])
    expect_identical(suppressWarnings(maxLE(t[[1]], t[[2]])), t[[3]], label = label)
    expect_error(guard(t[[1]], t[[2]]), label = label)
  }
  expect_warning(maxLE(releases, "2026-06-01"), "NAs introduced by coercion")

  # and it lets through what maxLE answers rightly
  fine <- list(list(lower, 52000), list(lower, 5L), list(c(a = 1, b = 2), 1.5),
               list(releases, as.Date("2026-06-01")),
               list(times, as.POSIXct("2026-06-01 12:00", tz = "Europe/Paris")),
               list(hours, as.difftime(1.5, units = "hours")))
  for (t in fine) expect_silent(guard(t[[1]], t[[2]]))
})

test_that("the check on x before a loop stops NA and disorder", {
  x <- sort(c(2, NA, 1), na.last = TRUE)
  expect_identical(maxLE(x, 1.5), 3L)  # 1 2 NA: the NA is taken as not greater
  expect_identical(maxLE(c(1, NA, 3), 0.5), NULL)  # NULL, not within 1:length(x)
  for (x in list(c(1, 2, NA), c(NA, 1, 2), c(1, NA, 3), c(2, 1, 3))) {
    expect_error(stopifnot(!is.unsorted(x)), label = deparse(x))
  }
  expect_silent(stopifnot(!is.unsorted(c(-Inf, 1, 1, 2, Inf))))
})
