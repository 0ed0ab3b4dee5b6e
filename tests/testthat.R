# testthat is only suggested: without it, R CMD check runs no tests rather
# than failing.
if (requireNamespace("testthat", quietly = TRUE)) {
  library(testthat)
  library(quorvel)
  test_check("quorvel")
}
