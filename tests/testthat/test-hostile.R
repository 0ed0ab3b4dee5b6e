# Whatever R hands the routine, it answers or raises an R error, and the
# session goes on.
hostile_objects <- function() {
  methods::setClass("QuorvelNumber", contains = "numeric", where = environment())
  methods::setClass("QuorvelRecord", representation(v = "numeric"), where = environment())
  long <- sort(stats::runif(1e5))
  list(
    NULL, quote(sym), pairlist(a = 1), function(x) x, globalenv(), new.env(),
    quote(f(x)), `[`, sum, expression(1), compiler::compile(quote(1 + 1)),
    quorvel:::C_maxLE$address, TRUE, NA, 2L, 2.5, NaN, -Inf, 2 + 1i, "2", "x",
    as.raw(2), list(2), list(), logical(0), integer(0), numeric(0), complex(0),
    character(0), raw(0), long, as.integer(long * 100), as.character(long[1:50]),
    structure(c(1, 2, 3), dim = 3L, names = c("a", "b", "c"), class = "foo"),
    factor(c("a", "b")), as.Date("2026-12-22"), Sys.time(), as.double(1:10),
    seq(0.5, 1e4, by = 0.5), 1:10, methods::new("QuorvelNumber", c(1, 2, 3)),
    methods::new("QuorvelRecord", v = 1)
  )
}

test_that("every kind of R object as x or y gives an answer or an R error", {
  objects <- hostile_objects()
  for (x in objects) {
    for (y in objects) {
      r <- tryCatch(suppressWarnings(maxLE(x, y)), error = identity)
      if (inherits(r, "error")) {
        if (!is.double(x)) expect_match(conditionMessage(r), "isReal\\( Rx \\)")
        else expect_match(conditionMessage(r), "unimplemented type 'raw'")
      } else {
        expect_true(is.double(x))
        expect_true(is.null(r) || (is.integer(r) && length(r) == 1L &&
                                   r >= 1L && r <= length(x)))
      }
    }
  }
})

test_that("a vector longer than 2^31 - 1 gets R's own error", {
  x <- seq_len(2^31) # a double sequence that costs no memory
  expect_true(is.double(x))
  expect_error(maxLE(x, 5), "long vectors not supported")
  expect_identical(maxLE(c(1, 2), x), 1L) # as y, only its first element counts
})

test_that("the largest vector, 2^31 - 1 elements, answers at every power of two", {
  skip_if_not(identical(Sys.getenv("QUORVEL_LARGE"), "true"),
              "set QUORVEL_LARGE=true to run the 16 GiB test")
  meminfo <- if (file.exists("/proc/meminfo")) readLines("/proc/meminfo") else character()
  avail_kib <- as.numeric(sub("\\D*(\\d+).*", "\\1", grep("^MemAvailable", meminfo, value = TRUE)))
  skip_if(length(avail_kib) == 0 || avail_kib < 18 * 1024^2,
          "less than 18 GiB of memory available for the 16 GiB vector")
  n <- 2^31 - 1
  x <- as.double(seq_len(n))
  x[1] <- 1 # makes a plain vector of 16 GiB out of the compact sequence
  for (k in 0:30) {
    p <- 2^k
    expect_identical(maxLE(x, p), as.integer(p))
    expect_identical(maxLE(x, p + 0.5), as.integer(p))
    expect_identical(maxLE(x, p - 0.5), if (k == 0) NULL else as.integer(p - 1))
  }
  for (y in list(n, n + 1, Inf, NaN)) expect_identical(maxLE(x, y), as.integer(n))
  expect_null(maxLE(x, 0.5))
})
