# Per-call time and memory of quorvel::maxLE against what R users write
# instead, one value at a time, each call with a fresh value from a pool
# drawn in advance. Writes results/r-bench.csv, then, through
# r-bench-report.R (which makes them again from that file alone),
# results/r-bench.md, the plot ../man/figures/r-bench.png, the full tables
# and targets into README.md (this folder's) and the short table into the
# package's README.md, each between its marker comments.
#
#   Rscript bench/bench.R [--large]     (--large adds n = 1e8)
#   Rscript bench/bench.R --quick       (n = 10 and 1000, 5 rounds: prints,
#                                        writes nothing)
args <- commandArgs(trailingOnly = TRUE)
quick <- "--quick" %in% args
bench_dir <- normalizePath(dirname(sub("^--file=", "",
  grep("^--file=", commandArgs(FALSE), value = TRUE)[1])))
source(file.path(bench_dir, "markdown.R"))
source(file.path(bench_dir, "r-bench-report.R")) # the tables, targets and picture
out_dir <- file.path(bench_dir, "results")
fig_dir <- file.path(bench_dir, "..", "man", "figures")

library(quorvel)
library(bench)

sizes <- if (quick) c(10, 1e3) else c(10, 100, 1e3, 1e5, 1e7)
if ("--large" %in% args) {
  free_kib <- as.numeric(sub(".* ([0-9]+) kB", "\\1",
    grep("^MemAvailable", readLines("/proc/meminfo"), value = TRUE)))
  if (free_kib > 4 * 1024^2) sizes <- c(sizes, 1e8)
  else message("skipping n = 1e8: less than 4 GiB of memory available")
}

upper_bound_pos <- tryCatch({
  Rcpp::cppFunction(includes = "#include <algorithm>", '
    int upper_bound_pos(Rcpp::NumericVector x, double y) {
      return std::upper_bound(x.begin(), x.end(), y) - x.begin();
    }')
  upper_bound_pos
}, error = function(e) {
  message("skipping the Rcpp row: ", conditionMessage(e))
  NULL
})

# bsearchtools, the CRAN package for lookups inside loops, called as a user
# who has attached it would: ubNumeric(x, y) is the 1-based position of the
# first element above y, so ubNumeric(x, y) - 1 is maxLE's position (0 for
# none). bench/run-r.sh installs it from CRAN into the private library.
ubNumeric <- if (requireNamespace("bsearchtools", quietly = TRUE)) {
  bsearchtools::ubNumeric
} else {
  message("skipping the bsearchtools row: the package is not installed")
  NULL
}

# R 4.5's findInterval(y, vec, checkSorted = FALSE, checkNA = FALSE) skips
# is.unsorted(vec), its one O(n) pass, and calls R's search kernel as
# .Internal(findInterval(as.double(vec), as.double(y), ...)). This is that
# call in a one-line closure, with R 4.2's kernel (which has no checkNA
# argument). as.double() copies a vec that has attributes, such as a Date.
find_interval_unchecked <- function(y, vec)
  .Internal(findInterval(as.double(vec), as.double(y), FALSE, FALSE, FALSE))

rounds <- if (quick) 5L else 31L
pool_size <- 65536L # a fresh value for each call, so no answer is cached
set.seed(1)
rows <- list()
for (n in sizes) {
  x <- sort(runif(n))
  dates <- structure(x, class = "Date") # the same doubles, as days
  empty <- numeric(0)
  pool <- runif(pool_size, -0.01, 1.01)
  # Each call advances k and takes the next value from the pool; k lives on
  # in `st` between batches, so no batch asks the same questions again. A
  # call is timed in a compiled loop of `reps` calls, as it would run in a
  # user's function, so that the timer's own cost is spread thin. The
  # "pool index" row, the same loop around the indexing alone, is
  # subtracted from every row's time per call in the net column.
  st <- new.env()
  st$k <- 0L
  y_next <- quote(pool[[k <- k %% pool_size + 1L]])
  calls <- list(
    `pool index` = y_next,
    `maxLE (floor: empty x)` = bquote(maxLE(empty, .(y_next))),
    maxLE = bquote(maxLE(x, .(y_next))),
    `.Call by name` = bquote(.Call("maxLE", x, .(y_next), PACKAGE = "quorvel")),
    findInterval = bquote(findInterval(.(y_next), x)),
    `findInterval, checks skipped` = bquote(find_interval_unchecked(.(y_next), x)),
    `maxLE, Date x` = bquote(maxLE(dates, .(y_next))),
    `findInterval, checks skipped, Date x` = bquote(find_interval_unchecked(.(y_next), dates)),
    `sum(x <= y)` = bquote(sum(x <= .(y_next))),
    `Rcpp std::upper_bound` = bquote(upper_bound_pos(x, .(y_next))),
    `bsearchtools ubNumeric - 1` = bquote(ubNumeric(x, .(y_next)) - 1)
  )
  if (is.null(upper_bound_pos)) calls$`Rcpp std::upper_bound` <- NULL
  if (is.null(ubNumeric)) calls$`bsearchtools ubNumeric - 1` <- NULL
  # Each lookup gives findInterval's position (maxLE's NULL as 0) for the
  # first 1,000 values of the pool, before any timing: a fast wrong answer
  # is no use.
  for (name in setdiff(names(calls), c("pool index", "maxLE (floor: empty x)"))) {
    got <- vapply(seq_len(1000), function(k) {
      v <- eval(calls[[name]], list(k = k - 1L), environment())
      if (is.null(v)) 0 else as.numeric(v)
    }, 0)
    if (!identical(got, as.numeric(findInterval(pool[1:1000], x))))
      stop(sprintf("%s does not give findInterval's positions at n = %g", name, n))
  }
  linear <- names(calls) %in% c("findInterval", "sum(x <= y)",
                                "findInterval, checks skipped, Date x")
  reps <- pmin(ifelse(linear, max(1, 1e6 %/% n), 1000), 1000)
  here <- environment()
  loops <- Map(function(call, r) compiler::cmpfun(eval(bquote(function() {
    k <- st$k
    for (i in seq_len(.(r))) .(call)
    st$k <- k
  }), here)), calls, reps)
  # Machines here are shared: rounds interleave the methods, in a fresh
  # order each time, so that a slow spell hits them all alike.
  times <- matrix(NA_real_, rounds, length(loops), dimnames = list(NULL, names(loops)))
  for (f in loops) f() # warm up: compile, fault the pages in
  for (r in seq_len(rounds)) {
    for (m in sample(names(loops))) {
      t0 <- bench::hires_time()
      loops[[m]]()
      times[r, m] <- bench::hires_time() - t0
    }
  }
  mem <- vapply(loops, function(f) sum(bench::bench_memory(f())$mem_alloc), 0)
  per_call <- apply(times, 2, median) * 1e9 / reps
  rows[[length(rows) + 1]] <- data.frame(
    n = n, method = names(calls), reps = reps, median_ns = per_call,
    net_ns = pmax(per_call - per_call[1], 0), mem_alloc_bytes = mem / reps,
    check.names = FALSE)
  message(sprintf("n = %g done", n))
}
results <- do.call(rbind, rows)

results$run <- about_run()

if (quick) {
  path <- file.path(tempdir(), "r-bench.png")
  draw_r_bench(results, path)
  writeLines(c(r_bench_markdown(results), "", r_bench_short(results)))
  message("a quick check: nothing written (the plot was drawn in ", path, ")")
} else {
  dir.create(out_dir, showWarnings = FALSE)
  dir.create(fig_dir, showWarnings = FALSE)
  write.csv(results, file.path(out_dir, "r-bench.csv"), row.names = FALSE)
  writeLines(write_r_bench_report(results, bench_dir))
}
