# The figures that the prose of README.md and bench/README.md quotes, each
# computed over every n of its results file, written between marker
# comments so that the prose follows the results when the benchmarks are
# run again: bench/run-r.sh and bench/run-native.sh run this after writing
# their results, and it runs alone too:
#   Rscript bench/ranges.R
# It reads bench/results/r-bench.csv, r-many.csv, native-many.csv and
# native-bench.txt; a block whose file is missing is left as it is. The
# native many-values file may hold more lengths, orders and methods than
# the ones used here (the galloping search is "gallop" or "galloping").
bench_dir <- normalizePath(dirname(sub("^--file=", "",
  grep("^--file=", commandArgs(FALSE), value = TRUE)[1])))
source(file.path(bench_dir, "markdown.R"))
results <- file.path(bench_dir, "results")

# A ratio as the prose gives it: two decimals below 10, four significant
# digits above (100.5, 34,570).
ratio <- function(v) {
  ifelse(v < 10, sprintf("%.2f", v),
         formatC(signif(v, 4), format = "fg", digits = 4, big.mark = ","))
}
span <- function(v) {
  lo <- ratio(min(v))
  hi <- ratio(max(v))
  if (lo == hi) lo else paste(lo, "to", hi)
}
# A length as the prose gives it: 2^k for a power of two from 2^10 on, 10^k
# for a power of ten from 10^4 on, else the number (98,304).
length_label <- function(n) {
  k <- log2(n)
  ifelse(n >= 1024 & k == round(k), sprintf("2^%d", as.integer(round(k))),
         ifelse(n >= 1e4 & log10(n) == round(log10(n)), label_n(n),
                formatC(n, format = "d", big.mark = ",")))
}
# "a, b and c"
and_list <- function(words) {
  if (length(words) < 2) return(words)
  paste(paste(words[-length(words)], collapse = ", "), "and", words[length(words)])
}
lengths_text <- function(n) paste("n =", and_list(length_label(sort(unique(n)))))
# Wraps markdown prose without breaking inside a code span, so that no line
# starts with what markdown would read as a list item ("- 1").
wrap_md <- function(text, width) {
  spans <- gregexpr("`[^`]*`", text)
  regmatches(text, spans) <- lapply(regmatches(text, spans), function(s) gsub(" ", "\001", s))
  text <- gsub("n = ", "n\001=\001", text, fixed = TRUE)
  gsub("\001", " ", strwrap(text, width = width))
}
# The worst (largest) ratio and where, over the lengths of a range.
worst <- function(v, n) sprintf("%s at n = %s", ratio(max(v)), length_label(n[which.max(v)]))

# ---- R level, one lookup per call (r-bench.csv, net ns per call) ----
r_bench_lines <- function(file) {
  d <- read.csv(file, check.names = FALSE)
  net <- function(method) setNames(d$net_ns[d$method == method], d$n[d$method == method])
  over <- function(method, base) {
    a <- net(method)
    b <- net(base)
    n <- intersect(names(a), names(b))
    setNames(a[n] / b[n], n)
  }
  fi <- over("findInterval", "maxLE")
  skipped <- over("findInterval, checks skipped", "maxLE")
  bst <- over("bsearchtools ubNumeric - 1", "maxLE")
  date_kernel <- over("findInterval, checks skipped, Date x", "maxLE, Date x")
  date_maxle <- over("maxLE, Date x", "maxLE")
  n_all <- as.numeric(names(fi))
  when <- sprintf(paste("In the last run of `bash bench/run-r.sh`, one call of `findInterval(y, x)`",
                        "took %s times as long as one of `maxLE(x, y)` at n = %s and %s times at",
                        "n = %s."),
                  ratio(fi[[1]]), length_label(n_all[1]), ratio(fi[[length(fi)]]),
                  length_label(n_all[length(n_all)]))
  lines <- c(
    sprintf(paste("R's search kernel with the checks skipped took %s times as long as `maxLE` on",
                  "plain doubles, over n = %s to %s%s."),
            span(skipped), length_label(min(n_all)), length_label(max(n_all)),
            if (length(bst)) sprintf(", and bsearchtools' `ubNumeric(x, y) - 1` %s times", span(bst)) else ""),
    sprintf(paste("On a `Date` vector the kernel took %s times as long as `maxLE` on the same dates",
                  "at %s: it copies the vector on every call."),
            and_list(ratio(date_kernel)), lengths_text(as.numeric(names(date_kernel)))),
    sprintf("`maxLE` on the dates took %s times its time on plain doubles.", span(date_maxle))
  )
  list(when = wrap_md(when, width = 100), ranges = wrap_md(paste(lines, collapse = " "), width = 100))
}

# ---- native, many values (native-many.csv, ns per value) ----
read_native_many <- function(file) {
  d <- read.csv(file, check.names = FALSE)
  d$method[d$method == "galloping"] <- "gallop"
  # one row per (order, n), one column per method
  wide <- reshape(d[c("order", "n", "method", "ns_per_value")], idvar = c("order", "n"),
                  timevar = "method", direction = "wide")
  names(wide) <- sub("^ns_per_value\\.", "", names(wide))
  wide[order(wide$order, wide$n), ]
}
in_order <- function(w, which, from = 0, to = Inf) {
  w[w$order == which & w$n >= from & w$n <= to, , drop = FALSE]
}
min_of <- function(w, methods) do.call(pmin, unname(as.list(w[methods])))

native_many_facts <- function(file) {
  w <- read_native_many(file)
  random <- in_order(w, "random")
  sorted <- in_order(w, "sorted")
  nearly <- in_order(w, "nearly sorted")
  blocks <- in_order(w, "blocks of 64")
  # Each range is over the fastest rival at each n (the one-search loops,
  # and galloping where the values ascend in runs), unless it names the
  # rival a target is set against.
  loops <- c("max_le", "branchless")
  r_loop <- random$each / min_of(random, loops)
  r_maxle <- random$each / random$max_le
  s_gallop <- sorted$each / sorted$gallop
  s_fastest <- sorted$each / min_of(sorted, c(loops, "gallop"))
  n_fastest <- nearly$each / min_of(nearly, c(loops, "gallop"))
  b_fastest <- blocks$each / min_of(blocks, c(loops, "gallop"))
  list(
    lengths = sprintf("n from %s to %s", length_label(min(w$n)), length_label(max(w$n))),
    random_small = span(r_loop[random$n < 64]),
    random_mid = span(r_loop[random$n >= 64 & random$n <= 2^16]),
    random_large = span(r_loop[random$n > 2^16]),
    random_huge_maxle = span(r_maxle[random$n >= 2^22]),
    sorted_all = span(s_gallop), sorted_worst = worst(s_gallop, sorted$n),
    sorted_gallop_fastest = isTRUE(all.equal(s_gallop, s_fastest)),
    sorted_small = span(s_gallop[sorted$n <= 2^16]),
    sorted_mid = span(s_gallop[sorted$n > 2^16 & sorted$n < 2^23]),
    sorted_large = span(s_gallop[sorted$n >= 2^23]),
    sorted_loops = span(sorted$each / min_of(sorted, loops)),
    nearly_all = span(n_fastest), nearly_worst = worst(n_fastest, nearly$n),
    nearly_above_1 = nearly$n[n_fastest > 1], nearly_count = nrow(nearly),
    nearly_large = span(n_fastest[nearly$n >= 2^12]),
    nearly_maxle = span((nearly$each / nearly$max_le)[nearly$n >= 2^12]),
    index_random = if ("index" %in% names(random))
      span((random$index / random$each)[random$n >= 2^16]) else NA,
    blocks_large = span(b_fastest[blocks$n >= 64]),
    blocks_small = if (any(blocks$n < 64)) {
      v <- b_fastest[blocks$n < 64]
      sprintf("up to %s times as long (at n = %s)", ratio(max(v)),
              length_label(blocks$n[blocks$n < 64][which.max(v)]))
    } else NA
  )
}

bench_readme_native_lines <- function(f, one) {
  bullets <- c(
    if (!is.null(one)) c(
      sprintf(paste("One search, throughput: the branchless search is faster while the vector fits",
                    "in the caches (the last column, `quorvel/brless`, is %s up to 2^21), because",
                    "its loop lets consecutive searches overlap. From 2^22 on the ratio is %s."),
              one$through_small, one$through_large),
      sprintf(paste("One search, latency: when each search waits for the last, the package's search",
                    "takes %s of the branchless one's time, and %s of `std::upper_bound`'s."),
              one$latency_brless, one$latency_ub)),
    sprintf(paste("Many random values: against the faster of the `max_le` and branchless loops at",
                  "each n, `max_le_each` takes %s of the time beyond 2^16 and %s from 64 to 2^16",
                  "(its target from 2^22, set against the `max_le` loop, is 0.25 of that loop's",
                  "time: it took %s). Below 64 elements it is %s of the faster loop: its groups",
                  "of searches in lockstep, whose step has no branch, gain least where a search",
                  "takes only three to six steps."),
            f$random_large, f$random_mid, f$random_huge_maxle, f$random_small),
    sprintf(paste("Many sorted values: `max_le_each` follows the values from one answer to the",
                  "next, and takes %s of the galloping search's time over every n (the worst, %s%s):",
                  "%s up to 2^16, %s beyond 2^16 and below 2^23, and %s from 2^23 on, where it",
                  "fetches the vector ahead of the values. Against a loop of one search it takes",
                  "%s of the faster of the `max_le` and branchless loops' time."),
            f$sorted_all, f$sorted_worst,
            if (f$sorted_gallop_fastest) "; galloping was the fastest rival at every n" else "",
            f$sorted_small, f$sorted_mid, f$sorted_large, f$sorted_loops),
    sprintf(paste("Many nearly sorted values: %s of the fastest of the `max_le` loop, the",
                  "branchless loop and galloping (%s), and %s from 2^12 on (%s of the `max_le`",
                  "loop, against a target of 0.6): the values out of place are searched one by",
                  "one, and the path is left to the others."),
            f$nearly_all,
            if (length(f$nearly_above_1) == 0) paste("the worst,", f$nearly_worst)
            else if (length(f$nearly_above_1) <= 4) paste("above 1.0 only at", lengths_text(f$nearly_above_1))
            else sprintf("above 1.0 at %d of the %d lengths; the worst, %s", length(f$nearly_above_1),
                         f$nearly_count, f$nearly_worst),
            f$nearly_large, f$nearly_maxle),
    sprintf(paste("Blocks of 64 sorted values: %s of the fastest of the `max_le` loop, the",
                  "branchless loop and galloping from 64 elements on%s."),
            f$blocks_large,
            if (is.na(f$blocks_small)) "" else
              paste0("; below 64 elements it takes ", f$blocks_small, ": the values of a block",
                     " lie too far apart for the path to pay, so they go to the groups, after",
                     " the path's first try, which costs on top"))
  )
  c("What the run above shows (read the ratios; the machine is shared), each range over every n",
    "of the results files:", "",
    unlist(lapply(bullets, function(b) {
      w <- wrap_md(b, width = 98)
      c(paste("-", w[1]), if (length(w) > 1) paste(" ", w[-1]))
    })))
}

# ---- native, one search (native-bench.txt: a throughput and a latency table) ----
read_table_after <- function(lines, title) {
  start <- which(lines == title)
  if (length(start) != 1) return(NULL)
  rest <- lines[(start + 1):length(lines)]
  end <- which(!nzchar(trimws(rest)))
  body <- rest[seq_len(if (length(end)) end[1] - 1 else length(rest))]
  read.table(text = body, header = TRUE, check.names = FALSE)
}
native_one_facts <- function(file) {
  lines <- readLines(file)
  through <- read_table_after(lines, "throughput")
  latency <- read_table_after(lines, "latency")
  if (is.null(through) || is.null(latency)) return(NULL)
  list(
    through_small = span(through$`quorvel/brless`[through$n <= 2^21]),
    through_large = span(through$`quorvel/brless`[through$n >= 2^22]),
    latency_brless = span(latency$`quorvel/brless`),
    latency_ub = span(latency$`quorvel/ub`)
  )
}

file_of <- function(name) {
  path <- file.path(results, name)
  if (file.exists(path)) path else { message("not found, its figures left as they are: ", path); NULL }
}
readme <- file.path(bench_dir, "..", "README.md")
bench_readme <- file.path(bench_dir, "README.md")

if (!is.null(f <- file_of("r-bench.csv"))) {
  r_bench <- r_bench_lines(f)
  fill(readme, "r-bench-when", r_bench$when)
  fill(readme, "r-bench-ranges", r_bench$ranges)
}
native_many <- file_of("native-many.csv")
if (!is.null(native_many)) {
  facts <- native_many_facts(native_many)
  one <- if (!is.null(f <- file_of("native-bench.txt"))) native_one_facts(f) else NULL
  fill(bench_readme, "native-ranges", bench_readme_native_lines(facts, one))
}
