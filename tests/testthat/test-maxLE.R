# Answers are NULL or a length-one integer; `expected` uses 0 for NULL.
answer <- function(k) if (k == 0L) NULL else as.integer(k)

test_that("the documented cases give their answers", {
  cases <- list(
    list(numeric(0), 1, 0), list(numeric(0), NaN, 0),
    list(5, 4, 0), list(5, 5, 1), list(5, 6, 1), list(5, NaN, 1),
    list(c(1, 2, 2, 2, 3), 0.99, 0), list(c(1, 2, 2, 2, 3), 1.5, 1),
    list(c(1, 2, 2, 2, 3), 2, 4), list(c(1, 2, 2, 2, 3), 2.5, 4),
    list(c(1, 2, 2, 2, 3), 3, 5),
    list(c(1, 2, 3), Inf, 3), list(c(1, 2, 3), 3, 3), list(c(1, 2, 3), 99, 3),
    list(c(1, 2, 3), -Inf, 0), list(c(-Inf, 2), -Inf, 1),
    list(c(-Inf, -Inf, 0), -Inf, 2), list(c(0, Inf, Inf), Inf, 3),
    list(c(1, 2, 3), NaN, 3), list(c(1, 2, 3, 4), NaN, 4),
    list(c(1, 2, 3, 4), NA_real_, 4),
    # NaN elements: stepped onto while climbing the bits of n - 1, not after
    list(c(1, NaN, 3), 2, 1), list(c(1, 2, NaN, 4), 3, 3),
    list(c(NaN, 1, 2), 0.5, 1), list(c(NaN, 1, 2), 1.5, 2),
    list(c(NaN, NaN), -Inf, 2),
    # -0 and 0 are equal doubles
    list(c(-1, 0, 1), -0, 2), list(c(-1, -0, 1), 0, 2)
  )
  for (case in cases) {
    expect_identical(maxLE(case[[1]], case[[2]]), answer(case[[3]]),
                     label = deparse(case[1:2]))
  }
})

test_that("ascending vectors give the count of elements not above the value", {
  set.seed(20261222)
  near_powers <- unlist(lapply(2^(1:16), function(p) p + -1:1))
  for (n in sort(unique(c(0:40, near_powers)))) {
    # integers with repeats, so that runs of equal elements occur, and
    # the infinities at both ends
    x <- sort(c(sample.int(max(1L, n %/% 2L), max(0L, n - 2L), TRUE),
                c(-Inf, Inf)[seq_len(min(n, 2L))]))
    u <- unique(x)
    inner <- u[is.finite(u)]
    ys <- c(u, inner - 0.5, inner + 0.5, -Inf, if (n > 0) min(inner, 0) - 1)
    got <- vapply(ys, function(y) {
      r <- maxLE(x, y)
      if (is.null(r)) 0L else r
    }, integer(1))
    # findInterval() counts the elements not above each value in one pass
    want <- findInterval(ys, x)
    expect_identical(got, want, label = paste("n =", n))
  }
})

test_that("y is converted as R's scalar conversion does", {
  x <- c(1, 2, 3)
  cases <- list(
    list(2L, 2), list(NA_integer_, 3), list(TRUE, 1), list(FALSE, 0),
    list(NA, 3), list("2.5", 2), list(" 1e0 ", 1), list("-Inf", 0),
    list(c(2.5, 0), 2), list(2 + 0i, 2), list(factor("b", c("a", "b")), 2),
    list(structure(2.5, class = "myclass"), 2),
    list(NULL, 3), list(numeric(0), 3), list(character(0), 3),
    list(list(2), 3), list(raw(0), 3), list(NA_character_, 3),
    # not atomic vectors: NA, silently
    list(sum, 3), list(globalenv(), 3), list(quote(sym), 3)
  )
  for (case in cases) {
    expect_silent(r <- maxLE(x, case[[1]]))
    expect_identical(r, answer(case[[2]]), label = deparse(case[[1]])[1])
  }
  expect_warning(r <- maxLE(x, "two"), "NAs introduced by coercion")
  expect_identical(r, 3L)
  expect_warning(r <- maxLE(x, 2 + 1i), "imaginary parts discarded")
  expect_identical(r, 2L)
  expect_error(maxLE(x, as.raw(2)), "unimplemented type 'raw' in 'asReal'")
})

test_that("an empty x answers NULL without converting y", {
  for (y in list(as.raw(1), "two", 2 + 1i, NULL, list(), sum)) {
    expect_silent(r <- maxLE(numeric(0), y))
    expect_null(r)
  }
  # but y is evaluated, as every argument of .Call is
  expect_error(maxLE(numeric(0), stop("y was evaluated")), "y was evaluated")
})

test_that("an x that is not a double vector is an R error naming the check", {
  rejected <- list(1:3, c(TRUE, FALSE), c("1", "2"), 1 + 2i, list(1, 2),
                   NULL, as.raw(1:2), factor(c("a", "b")), sum, function(x) x,
                   globalenv(), integer(0), quote(x), ~x)
  for (x in rejected) {
    # y would fail to convert: the check must come before it is looked at
    expect_error(maxLE(x, as.raw(1)),
                 paste0("^quorvel\\.cpp:[0-9]+: .*isReal\\( Rx \\)\\. ",
                        "x must be a double vector: convert it once with as\\.double\\(x\\)\\.$"),
                 label = deparse(x)[1])
  }
  cond <- tryCatch(maxLE(1:3, 2), error = identity)
  expect_s3_class(cond, "simpleError")
  expect_identical(maxLE(c(1, 2), 2), 2L) # the session goes on
})

test_that("classed and attributed double vectors are searched as doubles", {
  x <- as.Date(c("2026-01-01", "2026-06-01", "2026-12-01"))
  expect_identical(maxLE(x, as.Date("2026-07-01")), 2L)
  expect_identical(maxLE(matrix(c(1, 2, 3, 4), 2), 3.5), 3L)
  expect_identical(maxLE(c(a = 1, b = 2), 5), 2L)
  expect_identical(maxLE(as.double(1:10), 7.5), 7L) # ALTREP sequence
})

test_that("the routine is found by name too", {
  expect_identical(.Call("maxLE", c(1, 2, 2, 3), 2, PACKAGE = "quorvel"), 3L)
  expect_null(.Call("maxLE", c(1, 2), 0, PACKAGE = "quorvel"))
  expect_error(.Call("maxLE", 1L, 0, PACKAGE = "quorvel"), "isReal\\( Rx \\)")
})

test_that("results survive a garbage collection at every allocation", {
  x <- as.double(1:100)
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  got <- list(maxLE(x, 50.5), maxLE(x, 0), maxLE(x, "7"), maxLE(x, 1e9))
  gctorture(FALSE)
  expect_identical(got, list(50L, NULL, 7L, 100L))
})

test_that("unloading the namespace unloads the shared library", {
  # in a child R, so that this session keeps the package loaded; a script
  # file, so that no shell quoting differs between platforms
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c('invisible(loadNamespace("quorvel"))',
               'unloadNamespace("quorvel")',
               'cat(is.element("quorvel", names(getLoadedDLLs())))',
               'cat("", quorvel::maxLE(c(1, 2, 3), 2))'), script)
  out <- system2(file.path(R.home("bin"), "Rscript"), shQuote(script), stdout = TRUE)
  expect_identical(out, "FALSE 2")
})
