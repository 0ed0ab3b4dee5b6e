# The report of the one-lookup benchmark (bench/bench.R), made from its
# results alone: the tables and targets of bench/README.md and
# results/r-bench.md, the short table of README.md and the picture
# man/figures/r-bench.png. bench.R calls write_r_bench_report() after its
# timings; run alone, this file makes all of them again from
# results/r-bench.csv, with no timing:
#   Rscript bench/r-bench-report.R
# The Benchmarks article sources it (after bench/markdown.R) for its table.
#
# `results` has a row per (n, method): net_ns (the time per call less the
# pool index row's), median_ns, mem_alloc_bytes, and `run`, the machine,
# R's version and the day.

date_kernel <- "findInterval, checks skipped, Date x"

r_bench_net <- function(results, method, n)
  results$net_ns[results$method == method & results$n == n]
r_bench_ratio <- function(results, a, b, n) r_bench_net(results, a, n) / r_bench_net(results, b, n)
r_bench_about <- function(results) results$run[1]

# Each row's time over the one it is compared with: maxLE's, but the Date
# kernel's over maxLE's on the same dates, and maxLE's over the empty call.
r_bench_base <- function(method) {
  if (method == date_kernel) "maxLE, Date x"
  else if (method == "maxLE") "maxLE (floor: empty x)"
  else "maxLE"
}

# What the package aims at: the ratio of two rows at the lengths given
# (those of the run among them), and its bound. `says` is the measured
# ratio in words.
r_bench_aims <- function() list(
  list(a = "maxLE", b = "maxLE (floor: empty x)", n = c(10, 100, 1e3, 1e5), at_most = 1.25,
       says = "`maxLE` took %s times as long as a call on an empty `x` (the call's own cost)"),
  list(a = "findInterval", b = "maxLE", n = 10, at_least = 3,
       says = "`findInterval(y, x)` took %s times as long as `maxLE`"),
  list(a = "findInterval", b = "maxLE", n = 1e7, at_least = 1e4,
       says = "`findInterval(y, x)` took %s times as long as `maxLE`"),
  list(a = "sum(x <= y)", b = "maxLE", n = c(100, 1e3, 1e5, 1e7), above = 1,
       says = "`sum(x <= y)` took %s times as long as `maxLE`"),
  list(a = "Rcpp std::upper_bound", b = "maxLE", n = c(10, 100, 1e3, 1e5, 1e7), above = 1,
       says = "`std::upper_bound` through Rcpp took %s times as long as `maxLE`")
)

# One row per aim and n of the run: the ratio, whether it is met, and both
# in words.
r_bench_targets <- function(results) {
  sizes <- sort(unique(results$n))
  methods <- unique(results$method)
  rows <- list()
  for (aim in r_bench_aims()) {
    if (!all(c(aim$a, aim$b) %in% methods)) next
    for (n in intersect(aim$n, sizes)) {
      v <- r_bench_ratio(results, aim$a, aim$b, n)
      bound <- c(aim$at_most, aim$at_least, aim$above)
      met <- if (!is.null(aim$at_most)) v <= bound else if (!is.null(aim$at_least)) v >= bound else v > bound
      wanted <- if (!is.null(aim$at_most)) "at most" else if (!is.null(aim$at_least)) "at least" else "more than"
      rows[[length(rows) + 1]] <- data.frame(
        n = n, value = v, met = met,
        words = sprintf("at n = %s, %s; the target is %s %s", label_n(n),
                        sprintf(aim$says, trimws(fmt(v))), wanted, trimws(fmt(bound))))
    }
  }
  bytes <- max(results$mem_alloc_bytes[results$method %in% c("maxLE", "maxLE, Date x")])
  result_size <- as.integer(object.size(1L))
  rbind(do.call(rbind, rows), data.frame(
    n = NA, value = bytes, met = bytes <= result_size,
    words = sprintf(paste("`maxLE` allocated at most %s bytes per call, on plain doubles and on",
                          "dates; the target is at most %d, the size of its result"),
                    trimws(fmt(bytes)), result_size)))
}

r_bench_targets_md <- function(results) {
  t <- r_bench_targets(results)
  first_upper <- function(s) paste0(toupper(substring(s, 1, 1)), substring(s, 2))
  c(sprintf("Targets: %d of the %d were met.%s", sum(t$met), nrow(t),
            if (any(!t$met)) " Missed:" else ""),
    if (any(!t$met)) c("", paste0("- ", first_upper(t$words[!t$met]), ".")))
}

# The full tables of bench/README.md and results/r-bench.md.
r_bench_markdown <- function(results) {
  sizes <- sort(unique(results$n))
  ns <- paste("n =", label_n(sizes))
  methods <- unique(results$method)
  wide <- function(methods, cell)
    vapply(methods, function(m) row_md(c(m, vapply(sizes, function(s) cell(m, s), ""))), "")
  value <- function(column) function(m, s) fmt(results[[column]][results$method == m & results$n == s])
  time_cell <- function(m, s) {
    if (m == "pool index") return(fmt(results$median_ns[results$method == m & results$n == s]))
    value("net_ns")(m, s)
  }
  compared <- setdiff(methods, c("pool index", "maxLE (floor: empty x)"))
  c(paste("Median time per call in ns, less the pool index row (shown as measured);",
          r_bench_about(results)),
    "", head_md("method", ns), wide(methods, time_cell),
    "", "Bytes allocated per call (`bench::bench_memory`, which does not see R's small vectors)",
    "", head_md("method", ns), wide(setdiff(methods, "pool index"), value("mem_alloc_bytes")),
    "", "Each row's time over the one after the slash, at each n:",
    "", head_md("ratio", ns),
    vapply(compared, function(m) row_md(c(
      sprintf("%s / %s", m, r_bench_base(m)),
      vapply(sizes, function(s) fmt(r_bench_ratio(results, m, r_bench_base(m), s)), ""))), ""),
    "", r_bench_targets_md(results))
}

# The short table of README.md: the lookups
# a user compares, at four lengths, each cell the time per call in ns and,
# but for maxLE's own row, its ratio to maxLE's time at that n (a slow
# spell shifts a whole column).
r_bench_short <- function(results) {
  sizes <- intersect(c(10, 1e3, 1e5, 1e7), unique(results$n))
  methods <- intersect(c("maxLE", "findInterval", "findInterval, checks skipped",
                         "bsearchtools ubNumeric - 1", "maxLE, Date x", date_kernel),
                       unique(results$method))
  cell <- function(m, s) {
    if (m == "maxLE") return(trimws(fmt(r_bench_net(results, m, s))))
    sprintf("%s (%s×)", trimws(fmt(r_bench_net(results, m, s))),
            trimws(fmt(r_bench_ratio(results, m, r_bench_base(m), s))))
  }
  bytes <- function(m) trimws(fmt(results$mem_alloc_bytes[results$method == m &
                                                            results$n == max(sizes)]))
  c(head_md("one lookup: ns per call (× maxLE)",
            c(paste("n =", label_n(sizes)), sprintf("bytes per call at n = %s", label_n(max(sizes))))),
    vapply(methods, function(m)
      row_md(c(if (m == date_kernel) paste(m, "(× maxLE, Date x)") else m,
               vapply(sizes, function(s) cell(m, s), ""), bytes(m))), ""),
    "", sprintf("`bash bench/run-r.sh`; %s.", r_bench_about(results)))
}

# The picture: each row's time over maxLE's at each n, so that rows 1.2 or
# 1.5 times as slow stand apart. The searches, whose ratio stays within a
# few times maxLE's, get a linear axis; the calls that read or copy the
# whole vector, whose ratio grows with n, a log axis of their own.
draw_r_bench <- function(results, path) {
  sizes <- sort(unique(results$n))
  methods <- unique(results$method)
  growing <- intersect(c("findInterval", date_kernel, "sum(x <= y)"), methods)
  searches <- setdiff(methods, c("pool index", "maxLE", growing))
  style <- data.frame(
    method = c("maxLE (floor: empty x)", ".Call by name", "findInterval, checks skipped",
               "maxLE, Date x", "bsearchtools ubNumeric - 1", "Rcpp std::upper_bound",
               "findInterval", date_kernel, "sum(x <= y)"),
    label = c("maxLE on an empty x (the call alone)", ".Call(\"maxLE\") by name",
              "findInterval, checks skipped", "maxLE on a Date x", "bsearchtools ubNumeric - 1",
              "Rcpp std::upper_bound", "findInterval", "findInterval, checks skipped, Date x *",
              "sum(x <= y)"),
    col = c("grey50", "#56B4E9", "#D55E00", "#009E73", "#CC79A7", "#E69F00",
            "#D55E00", "#009E73", "#0072B2"),
    pch = c(1, 2, 15, 17, 18, 4, 15, 17, 16), lty = c(2, 2, 1, 1, 1, 1, 1, 1, 1))
  style <- style[style$method %in% c(searches, growing), ]
  ratio_of <- function(m) vapply(sizes, function(s) r_bench_ratio(results, m, r_bench_base(m), s), 0)
  ratio_of_maxle <- function(m) vapply(sizes, function(s) r_bench_ratio(results, m, "maxLE", s), 0)
  png_device(path, width = 1300, height = 1000, res = 150, pointsize = 12)
  layout(matrix(1:4, 2), heights = c(3.2, 1.35))
  par(oma = c(1.6, 0, 2.2, 0), cex = 1, cex.main = 1.05, font.main = 1, las = 1)
  x_axis <- function() axis(1, at = sizes, labels = parse(text = label_n(sizes)))
  panel <- function(shown, value, log, main, ylab) {
    v <- lapply(setNames(shown, shown), value)
    ylim <- range(1, unlist(v))
    if (log == "") ylim <- c(0, ceiling(ylim[2] * 2) / 2) else ylim <- ylim * c(0.8, 1.25)
    par(mar = c(4.2, 4.6, 2.2, 1))
    plot(range(sizes), ylim, log = paste0("x", log), type = "n", axes = FALSE,
         xlab = "n, the length of x", ylab = ylab, main = main)
    x_axis()
    if (log == "") axis(2, at = seq(0, ylim[2], by = 0.5)) else
      axis(2, at = 10^(0:6), labels = parse(text = paste0("10^", 0:6)))
    box()
    grid(nx = NA, ny = NULL, col = "grey88", lty = 1)
    abline(h = 1, lwd = 2.5)
    s <- style[match(shown, style$method), ]
    for (i in seq_along(shown))
      lines(sizes, v[[shown[i]]], type = "b", col = s$col[i], pch = s$pch[i], lty = s$lty[i],
            lwd = 2, cex = 1.2)
    par(mar = c(0, 2, 0.5, 1))
    plot.new()
    legend("top", c("maxLE (the line at 1)", s$label), col = c("black", s$col),
           pch = c(NA, s$pch), lty = c(1, s$lty), lwd = c(2.5, rep(2, nrow(s))),
           bty = "n", cex = 0.9, pt.cex = 1.1, seg.len = 2.5, xpd = NA)
    if (any(grepl("\\*$", s$label)))
      mtext("* over maxLE's time on the same Date x", side = 1, line = -1.2, cex = 0.85)
  }
  panel(style$method[style$method %in% searches], ratio_of_maxle, "",
        "Searches: time over maxLE's", "× maxLE's time (linear axis)")
  panel(style$method[style$method %in% growing], ratio_of, "y",
        "Calls that read or copy all of x", "× maxLE's time (log axis)")
  mtext("One lookup per call from R, less the loop's own cost", side = 3, outer = TRUE,
        line = 0.6, cex = 1.15)
  mtext(sprintf("bash bench/run-r.sh; %s", r_bench_about(results)), side = 1, outer = TRUE,
        line = 0.4, cex = 0.75, col = "grey30")
  invisible(dev.off())
}

# Writes the report: results/r-bench.md, the section of bench/README.md,
# the short table of README.md and the picture.
write_r_bench_report <- function(results, bench_dir) {
  md <- r_bench_markdown(results)
  writeLines(md, file.path(bench_dir, "results", "r-bench.md"))
  fill(file.path(bench_dir, "README.md"), "r-bench", md)
  fill(file.path(bench_dir, "..", "README.md"), "r-bench-summary", r_bench_short(results))
  draw_r_bench(results, file.path(bench_dir, "..", "man", "figures", "r-bench.png"))
  invisible(md)
}

if (sys.nframe() == 0L) {
  bench_dir <- normalizePath(dirname(sub("^--file=", "",
    grep("^--file=", commandArgs(FALSE), value = TRUE)[1])))
  source(file.path(bench_dir, "markdown.R"))
  results <- read.csv(file.path(bench_dir, "results", "r-bench.csv"), check.names = FALSE,
                      stringsAsFactors = FALSE)
  writeLines(write_r_bench_report(results, bench_dir))
}
