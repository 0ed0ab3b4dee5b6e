# Many values at once from R: the fixture package's quorveltest::max_le_each
# (the header's max_le_each behind one .Call), and its prepared index
# (quorvel/index.h, built once per n), against what R users write
# instead, m = 10^6 values per call, n = 10 to 10^7, values in three orders.
# Each method is checked to give the same positions first. Writes
# results/r-many.{csv,md}, the picture results/r-many.png, the tables into
# README.md (this folder's), between its marker comments; the targets, the short table and the
# picture through r-many-report.R, which makes them again from
# results/r-many.csv alone.
#
#   Rscript bench/bench-many.R            # the full run
#   Rscript bench/bench-many.R --quick    # 10^5 values, n up to 10^5, 3 rounds:
#                                         # prints, writes nothing
args <- commandArgs(trailingOnly = TRUE)
quick <- "--quick" %in% args
bench_dir <- normalizePath(dirname(sub("^--file=", "",
  grep("^--file=", commandArgs(FALSE), value = TRUE)[1])))
source(file.path(bench_dir, "markdown.R"))
source(file.path(bench_dir, "r-many-report.R")) # the targets, short table and picture
out_dir <- file.path(bench_dir, "results")

if (!requireNamespace("quorveltest", quietly = TRUE))
  stop("the fixture package quorveltest is not installed (bash bench/run-r.sh installs it)")
have_dt <- requireNamespace("data.table", quietly = TRUE)
have_vctrs <- requireNamespace("vctrs", quietly = TRUE)
if (have_dt) {
  suppressPackageStartupMessages(library(data.table)) # J() and roll in DT[...], as a user has them
} else message("data.table is not installed: its row is skipped")
if (!have_vctrs) message("vctrs is not installed: its row is skipped")

sizes <- if (quick) c(10, 1e3, 1e5) else c(10, 1e3, 1e5, 1e7)
m <- if (quick) 1e5 else 1e6
rounds <- if (quick) 3L else 11L
orders <- c("random", "sorted", "nearly sorted")

# As in bench.R: R 4.5's findInterval(checkSorted = FALSE, checkNA = FALSE)
# comes down to this call of R's search kernel (R 4.2's, without checkNA).
find_interval_unchecked <- function(y, vec)
  .Internal(findInterval(as.double(vec), as.double(y), FALSE, FALSE, FALSE))

set.seed(2)
random <- runif(m, -0.01, 1.01) # some values beyond both ends of x
sorted <- sort(random)
nearly <- sorted # sorted, then 10% of the positions, at random, shuffled among themselves
picked <- sample.int(m, m %/% 10)
nearly[picked] <- nearly[sample(picked)]
values <- list(random = random, sorted = sorted, `nearly sorted` = nearly)

started <- Sys.time()
rows <- list()
setup <- list()
index_setup <- list()
for (n in sizes) {
  x <- sort(runif(n))
  # data.table keys its own copy of x once, as a user would before joining.
  DT <- NULL
  if (have_dt) {
    t0 <- bench::hires_time()
    DT <- data.table(x = x, key = "x")
    setup[[length(setup) + 1]] <- data.frame(n = n, seconds = bench::hires_time() - t0)
  }
  # The fixture's prepared index is built once per n too, outside the
  # timings; its build time has a column of its own.
  t0 <- bench::hires_time()
  index <- quorveltest::index_build(x)
  index_setup[[length(index_setup) + 1]] <- data.frame(n = n, seconds = bench::hires_time() - t0)
  methods <- list(
    max_le_each = function(ys) quorveltest::max_le_each(x, ys),
    `index (built once)` = function(ys) quorveltest::index_max_le_each(index, x, ys),
    findInterval = function(ys) findInterval(ys, x),
    `findInterval, checks skipped` = function(ys) find_interval_unchecked(ys, x),
    `.bincode - 1` = function(ys) .bincode(ys, c(-Inf, x, Inf), right = FALSE) - 1,
    `data.table roll` = function(ys) {
      w <- DT[J(ys), roll = TRUE, which = TRUE, mult = "last"]
      w[is.na(w)] <- 0L
      w
    },
    vctrs = function(ys) vctrs::vec_locate_matches(ys, x, condition = ">=", filter = "max",
                                                   multiple = "last", no_match = 0L)$haystack
  )
  if (!have_dt) methods$`data.table roll` <- NULL
  if (!have_vctrs) methods$vctrs <- NULL
  # Every method gives findInterval's positions, in every order, before
  # any timing: a fast wrong answer is no use.
  for (o in orders) {
    want <- findInterval(values[[o]], x)
    for (name in names(methods)) {
      got <- methods[[name]](values[[o]])
      if (length(got) != m || !isTRUE(all(got == want)))
        stop(sprintf("%s does not give findInterval's positions at n = %g (%s values)",
                     name, n, o))
    }
  }
  # Each (order, method) pair is a job; the rounds run all jobs in a fresh
  # order each time, so that a slow spell on a shared machine hits them
  # alike. The median is kept.
  jobs <- expand.grid(method = names(methods), order = orders, stringsAsFactors = FALSE)
  times <- matrix(NA_real_, rounds, nrow(jobs))
  for (r in seq_len(rounds)) {
    for (j in sample.int(nrow(jobs))) {
      f <- methods[[jobs$method[j]]]
      ys <- values[[jobs$order[j]]]
      t0 <- bench::hires_time()
      f(ys)
      times[r, j] <- bench::hires_time() - t0
    }
  }
  rows[[length(rows) + 1]] <- data.frame(
    order = jobs$order, n = n, method = jobs$method,
    ms_per_1e6 = apply(times, 2, median) * 1e3 * 1e6 / m, check.names = FALSE)
  message(sprintf("n = %g done", n))
  rm(DT, index)
  invisible(gc())
}
results <- do.call(rbind, rows)
method_names <- unique(results$method)

about <- about_run()
threads <- if (have_dt) sprintf("; data.table with %d threads", data.table::getDTthreads()) else ""
ns <- label_n(sizes)
took <- as.numeric(difftime(Sys.time(), started, units = "secs"))
md <- c(sprintf(paste("ms per 10^6 values (m = %s per call, median of %d rounds), and in brackets",
                      "the time over max_le_each's; %s%s. The checks and timings took %d min %d s."),
                format(m, big.mark = ",", scientific = FALSE), rounds, about, threads,
                as.integer(took %/% 60), as.integer(round(took %% 60))))
for (o in orders)
  md <- c(md, "", paste0("**", o, " values**"), "",
          head_md("method", paste("n =", ns)),
          vapply(method_names, function(meth)
            row_md(c(meth, vapply(sizes, function(s) r_many_cell(results, o, meth, s), ""))), ""))
if (length(setup))
  md <- c(md, "", sprintf("data.table makes and keys its table of x once per n, outside the timings: %s.",
                          paste(sprintf("%s ms at n = %s", trimws(fmt(1e3 * do.call(rbind, setup)$seconds)),
                                        label_n(do.call(rbind, setup)$n)), collapse = ", ")))
index_builds <- do.call(rbind, index_setup)
md <- c(md, "", "The index is built once per n, outside the timings:", "",
        head_md("index", paste("n =", ns)),
        row_md(c("build, ms", trimws(fmt(1e3 * index_builds$seconds)))),
        row_md(c("build, ns per element", trimws(fmt(1e9 * index_builds$seconds / index_builds$n)))))

# The targets, in words, between markers of their own, which
# r-many-report.R fills again from the results file alone.
results$run <- paste0(about, threads)
md <- c(md, "", "<!-- r-many-targets: begin -->", "", r_many_targets_md(results), "",
        "<!-- r-many-targets: end -->")
short <- r_many_short(results)

if (quick) {
  path <- file.path(tempdir(), "r-many.png")
  draw_r_many(results, path)
  message("a quick check: nothing written (the picture was drawn in ", path, ")")
} else {
  dir.create(out_dir, showWarnings = FALSE)
  write.csv(results, file.path(out_dir, "r-many.csv"), row.names = FALSE)
  writeLines(md, file.path(out_dir, "r-many.md"))
  draw_r_many(results, file.path(out_dir, "r-many.png"))
  fill(file.path(bench_dir, "README.md"), "r-many", md)
}
writeLines(md)
writeLines(c("", short))
