# Per-call time and memory of quorvel::maxLE against what R users write
# instead, one value at a time, each call with a fresh value from a pool
# drawn in advance. Writes results/r-bench.{csv,md,png}.
#
#   Rscript bench/bench.R [--large]     (--large adds n = 1e8)
args <- commandArgs(trailingOnly = TRUE)
out_dir <- file.path(dirname(sub("^--file=", "",
  grep("^--file=", commandArgs(FALSE), value = TRUE)[1])), "results")
dir.create(out_dir, showWarnings = FALSE)

library(quorvel)
library(bench)

sizes <- c(10, 100, 1e3, 1e5, 1e7)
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

# R 4.5's findInterval(checkSorted = FALSE, checkNA = FALSE) skips the two
# O(n) passes over the vector and calls R's search kernel; on older R the
# kernel itself, inside a one-line closure, does the same work.
find_interval_unchecked <- function(y, vec) .Internal(findInterval(vec, y, FALSE, FALSE, FALSE))

result_size <- as.integer(object.size(1L))
rounds <- 31L
pool_size <- 65536L # a fresh value for each call, so no answer is cached
set.seed(1)
rows <- list()
for (n in sizes) {
  x <- sort(runif(n))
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
    `sum(x <= y)` = bquote(sum(x <= .(y_next))),
    `Rcpp std::upper_bound` = bquote(upper_bound_pos(x, .(y_next)))
  )
  if (is.null(upper_bound_pos)) calls$`Rcpp std::upper_bound` <- NULL
  linear <- names(calls) %in% c("findInterval", "sum(x <= y)")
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
write.csv(results, file.path(out_dir, "r-bench.csv"), row.names = FALSE)

net <- function(m, size) results$net_ns[results$method == m & results$n == size]
ratio <- function(a, b, size) net(a, size) / net(b, size)
small <- sizes[sizes <= 1e5]
targets <- data.frame(
  target = c(
    sprintf("maxLE / floor at n = %g (want <= 1.25)", small),
    "findInterval / maxLE at n = 10 (want >= 3)",
    "findInterval / maxLE at n = 1e7 (want >= 1e4)",
    sprintf("findInterval, checks skipped / maxLE at n = %g", sizes),
    sprintf("sum(x <= y) / maxLE at n = %g (want > 1)", sizes[sizes >= 100]),
    if (!is.null(upper_bound_pos))
      sprintf("Rcpp / maxLE at n = %g (want > 1)", sizes),
    sprintf("maxLE bytes allocated per call (want <= %d, the result's own size)", result_size)),
  value = c(
    vapply(small, function(s) ratio("maxLE", "maxLE (floor: empty x)", s), 0),
    ratio("findInterval", "maxLE", 10), ratio("findInterval", "maxLE", 1e7),
    vapply(sizes, function(s) ratio("findInterval, checks skipped", "maxLE", s), 0),
    vapply(sizes[sizes >= 100], function(s) ratio("sum(x <= y)", "maxLE", s), 0),
    if (!is.null(upper_bound_pos))
      vapply(sizes, function(s) ratio("Rcpp std::upper_bound", "maxLE", s), 0),
    max(results$mem_alloc_bytes[results$method == "maxLE"])))

cpu <- sub(".*: ", "", grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)[1])
about <- sprintf("%s, %s, %s", cpu, R.version.string, format(Sys.Date()))

fmt_ns <- function(v) formatC(v, format = "fg", digits = 3, big.mark = ",")
shown <- results
shown$net_ns[shown$method == "pool index"] <- shown$median_ns[shown$method == "pool index"]
wide <- reshape(shown[c("n", "method", "net_ns")], idvar = "method",
                timevar = "n", direction = "wide")
md <- c(paste("Median time per call in ns, less the pool index row (shown as measured);", about),
        "",
        paste("| method |", paste(sprintf("n = %g", sizes), collapse = " | "), "|"),
        paste("|---|", paste(rep("---:", length(sizes)), collapse = "|"), "|"),
        apply(wide, 1, function(r) paste("|", r[1], "|",
              paste(fmt_ns(as.numeric(r[-1])), collapse = " | "), "|")),
        "", "| target | measured |", "|---|---:|",
        sprintf("| %s | %s |", targets$target, formatC(targets$value, digits = 3, format = "g")))
writeLines(md, file.path(out_dir, "r-bench.md"))

png(file.path(out_dir, "r-bench.png"), width = 900, height = 600, res = 110)
methods <- setdiff(unique(results$method), "pool index")
cols <- seq_along(methods)
plot_ns <- pmax(results$net_ns, 1)
plot(range(sizes), range(plot_ns[results$method != "pool index"]), log = "xy", type = "n",
     xlab = "n (length of x)", ylab = "time per call, ns (log)",
     main = "One lookup per call", sub = about, cex.sub = 0.7)
for (m in methods) {
  sel <- results$method == m
  lines(results$n[sel], plot_ns[sel], type = "b", col = cols[match(m, methods)],
        pch = match(m, methods), lwd = 2)
}
legend("topleft", methods, col = cols, pch = seq_along(methods), lwd = 2, bty = "n", cex = 0.8)
invisible(dev.off())

writeLines(md)
