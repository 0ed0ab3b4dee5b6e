# What of the many-values benchmark (bench/bench-many.R) can be made from
# its results alone: the targets in words, the short table (printed) and
# the picture results/r-many.png.
# bench-many.R calls these after its timings; run alone, this file makes
# them again from results/r-many.csv, with no timing:
#   Rscript bench/r-many-report.R
# (the targets between their markers in bench/README.md and
# results/r-many.md, the picture).
#
# `results` has a row per (order, n, method): ms_per_1e6, and `run`, the
# machine, R's version, the day and data.table's threads.

r_many_orders <- c("random", "sorted", "nearly sorted")
r_many_index <- "index (built once)"

r_many_ms <- function(results, order, method, n)
  results$ms_per_1e6[results$order == order & results$method == method & results$n == n]
r_many_about <- function(results) results$run[1]

# Each row's time and, but for max_le_each's own, its time over
# max_le_each's.
r_many_cell <- function(results, order, method, n) {
  v <- r_many_ms(results, order, method, n)
  if (method == "max_le_each") return(trimws(fmt(v)))
  sprintf("%s (%s×)", trimws(fmt(v)), trimws(fmt(v / r_many_ms(results, order, "max_le_each", n))))
}

# The targets, one row each: max_le_each faster than every other row (the
# package's own index, which needs a build first, aside) in every order at
# every n; at least 3 times as fast as findInterval on random values from
# n = 10^3; the index at most 0.35 of max_le_each's time on random values
# at n = 10^7.
r_many_targets <- function(results) {
  sizes <- sort(unique(results$n))
  methods <- unique(results$method)
  others <- setdiff(methods, c("max_le_each", r_many_index))
  rows <- list()
  # margin: how far the value is on the right side of its bound, as a ratio
  add <- function(value, met, words, margin)
    rows[[length(rows) + 1]] <<- data.frame(value = value, met = met, words = words, margin = margin)
  for (o in intersect(r_many_orders, results$order)) for (s in sizes) {
    times <- vapply(others, function(m) r_many_ms(results, o, m, s), 0)
    r <- min(times) / r_many_ms(results, o, "max_le_each", s)
    add(r, r >= 1, sprintf(paste("on %s values at n = %s, the fastest other way (%s) took %s times",
                                 "as long as `max_le_each`; the target is at least 1"),
                           o, label_n(s), names(which.min(times)), trimws(fmt(r))), r)
  }
  for (s in sizes[sizes >= 1e3]) {
    r <- r_many_ms(results, "random", "findInterval", s) / r_many_ms(results, "random", "max_le_each", s)
    add(r, r >= 3, sprintf(paste("on random values at n = %s, `findInterval` took %s times as long",
                                 "as `max_le_each`; the target is at least 3"), label_n(s), trimws(fmt(r))), r / 3)
  }
  if (r_many_index %in% methods) for (s in sizes[sizes >= 1e7]) {
    r <- r_many_ms(results, "random", r_many_index, s) / r_many_ms(results, "random", "max_le_each", s)
    add(r, r <= 0.35, sprintf(paste("on random values at n = %s, the index took %s of `max_le_each`'s",
                                    "time; the target is at most 0.35"), label_n(s), trimws(fmt(r))), 0.35 / r)
  }
  do.call(rbind, rows)
}

r_many_targets_md <- function(results) {
  t <- r_many_targets(results)
  first_upper <- function(s) paste0(toupper(substring(s, 1, 1)), substring(s, 2))
  c(paste("The targets: `max_le_each` faster than every other row but the index, in every order",
          "at every n; at least 3 times as fast as `findInterval` on random values from n = 1000;",
          "and the index at most 0.35 of `max_le_each`'s time on random values at n = 10^7."),
    if (all(t$met)) sprintf("All %d were met; the closest: %s.", nrow(t), t$words[which.min(t$margin)])
    else sprintf("%d of the %d were met. Missed:", sum(t$met), nrow(t)),
    if (any(!t$met)) c("", paste0("- ", first_upper(t$words[!t$met]), ".")))
}

# The short table: every method at n = 10^3 and 10^7 in each order.
r_many_short <- function(results) {
  sizes <- intersect(c(1e3, 1e7), unique(results$n))
  cols <- expand.grid(n = sizes, order = intersect(r_many_orders, results$order),
                      stringsAsFactors = FALSE)
  c(head_md("many values: ms per 10^6 (× max_le_each)",
            sprintf("%s, n = %s", cols$order, label_n(cols$n))),
    vapply(unique(results$method), function(m)
      row_md(c(if (m == "max_le_each") "quorveltest::max_le_each (the header)" else m,
               mapply(function(o, s) r_many_cell(results, o, m, s), cols$order, cols$n))), ""),
    "", sprintf("`bash bench/run-r.sh`; m = 10^6 values per call, %s.", r_many_about(results)))
}

# The picture: ms per 10^6 values against n, log-log, a panel per order,
# and the legend in a panel of its own.
draw_r_many <- function(results, path) {
  sizes <- sort(unique(results$n))
  methods <- unique(results$method)
  orders <- intersect(r_many_orders, results$order)
  cols <- c("black", "#0072B2", "#D55E00", "#E69F00", "#56B4E9", "#009E73", "#CC79A7")
  names(cols) <- c("max_le_each", r_many_index, "findInterval", "findInterval, checks skipped",
                   ".bincode - 1", "data.table roll", "vctrs")
  unknown <- setdiff(methods, names(cols))
  cols[unknown] <- rep_len(c("grey40", "#F0E442"), length(unknown))
  cols <- cols[methods]
  pchs <- setNames(c(19, 15, 0, 2, 5, 6, 4, 3, 8)[seq_along(methods)], methods)
  lwds <- setNames(ifelse(methods %in% c("max_le_each", r_many_index), 3, 2), methods)
  labels <- setNames(methods, methods)
  labels["max_le_each"] <- "max_le_each (the header)"
  png_device(path, width = 1300, height = 1150, res = 150, pointsize = 13)
  par(mfrow = c(2, 2), mar = c(4.2, 5.4, 2.4, 1), oma = c(1.6, 0, 2.2, 0), las = 1,
      cex = 1, cex.main = 1.05, font.main = 1)
  ylim <- range(results$ms_per_1e6)
  for (o in orders) {
    plot(range(sizes), ylim, log = "xy", type = "n", axes = FALSE,
         xlab = "n, the length of x", ylab = "", main = paste(o, "values"))
    title(ylab = "ms per million values (log axis)", line = 3.9)
    axis(1, at = sizes, labels = parse(text = label_n(sizes)))
    at <- 10^(floor(log10(ylim[1])):ceiling(log10(ylim[2])))
    axis(2, at = at, labels = format(at, scientific = FALSE, drop0trailing = TRUE))
    box()
    abline(h = at, col = "grey88")
    for (m in methods) {
      sel <- results$order == o & results$method == m
      lines(results$n[sel], results$ms_per_1e6[sel], type = "b", col = cols[m], pch = pchs[m],
            lwd = lwds[m], cex = 1.1)
    }
  }
  par(mar = c(0, 0, 0, 0))
  plot.new()
  legend("center", labels, col = cols, pch = unname(pchs), lwd = unname(lwds), bty = "n",
         cex = 1, pt.cex = 1.1, seg.len = 3, y.intersp = 1.3, xpd = NA,
         title = "one call looks up a million values:")
  mtext("Many values per call from R", side = 3, outer = TRUE, line = 0.6, cex = 1.15)
  mtext(sprintf("bash bench/run-r.sh; %s", r_many_about(results)), side = 1, outer = TRUE,
        line = 0.4, cex = 0.75, col = "grey30")
  invisible(dev.off())
}

if (sys.nframe() == 0L) {
  bench_dir <- normalizePath(dirname(sub("^--file=", "",
    grep("^--file=", commandArgs(FALSE), value = TRUE)[1])))
  source(file.path(bench_dir, "markdown.R"))
  results <- read.csv(file.path(bench_dir, "results", "r-many.csv"), check.names = FALSE,
                      stringsAsFactors = FALSE)
  targets <- r_many_targets_md(results)
  for (file in c(file.path(bench_dir, "README.md"), file.path(bench_dir, "results", "r-many.md")))
    fill(file, "r-many-targets", targets)
  draw_r_many(results, file.path(bench_dir, "results", "r-many.png"))
  writeLines(c(targets, "", r_many_short(results)))
}
