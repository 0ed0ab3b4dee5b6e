# The targets of the native many-values benchmark in words, from the
# tables that bench/many_values_benchmark.cpp prints (in
# results/native-bench-many.txt): the ones missed, each as a sentence,
# then the ones met, and the --only= flag that times the missed rows again.
# Where results/native-bench-many-second.txt holds a second run of the
# same day (the missed rows timed again with that flag), its worst ratio
# follows each missed target. Written between the native-targets markers
# of bench/README.md; bench/run-native.sh runs it after a full run, and it
# runs alone:
#   Rscript bench/native-targets.R
bench_dir <- normalizePath(dirname(sub("^--file=", "",
  grep("^--file=", commandArgs(FALSE), value = TRUE)[1])))
source(file.path(bench_dir, "markdown.R"))

# The rows of the program's target tables: what, measured, met? ("met",
# "missed" or "-").
read_targets <- function(lines) {
  rows <- grep("^[^|]+ \\| [^|]+ \\| (met|missed|-)$", lines, value = TRUE)
  rows <- rows[!startsWith(rows, "target ")]
  parts <- strsplit(rows, " | ", fixed = TRUE)
  data.frame(what = trimws(vapply(parts, `[`, "", 1)), measured = trimws(vapply(parts, `[`, "", 2)),
             met = trimws(vapply(parts, `[`, "", 3)), stringsAsFactors = FALSE)
}

# A length as the tables write it (2^16, 2^16+1/3, 1.5*2^16, 98304) for a
# reader: a power of two as 2^k, any other as its number.
length_words <- function(n) {
  if (grepl("^2\\^[0-9]+$", n)) return(n)
  k <- as.numeric(sub("^.*2\\^([0-9]+).*$", "\\1", n))
  v <- if (grepl("^2\\^[0-9]+\\+1/3$", n)) 2^k + floor(2^k / 3)
       else if (grepl("^1\\.5\\*2\\^[0-9]+$", n)) 3 * 2^(k - 1) else as.numeric(n)
  formatC(v, format = "d", big.mark = ",")
}

orders_words <- c(random = "random values", sorted = "sorted values",
                  `nearly sorted` = "nearly sorted values",
                  `blocks of 64` = "values sorted in blocks of 64", `every order` = "values in any order")
rivals_words <- c(`min(max_le, branchless)` = "the faster of the `max_le` and branchless loops",
                  `min(max_le, branchless, gallop)` =
                    "the fastest of the `max_le` loop, the branchless loop and galloping",
                  max_le = "the `max_le` loop", branchless = "the branchless loop",
                  gallop = "the galloping search", each = "`max_le_each`",
                  `best peer` = paste("the fastest of its peers (a loop of `std::upper_bound`,",
                                      "`absl::btree_map`, the Eytzinger layout one value and 32",
                                      "values at a time)"))
range_words <- function(r) {
  r <- gsub("(2\\^[0-9]+)", "\\1", r)
  if (r == "every n") return("at every n")
  if (grepl("^>= ", r)) return(sub("^>= (.*)$", "from n = \\1 on", r))
  if (grepl("^above .* to ", r)) return(sub("^above (.*) to (.*)$", "above n = \\1 up to \\2", r))
  if (grepl("^above ", r)) return(sub("^above (.*)$", "above n = \\1", r))
  sub("^(.*) to (.*)$", "from n = \\1 to \\2", r)
}

# "random, every n: each / min(max_le, branchless) <= 1.0" with
# "1.201 at 11 (117)" as a sentence; NA for a line of another form.
target_words <- function(what, measured) {
  m <- regmatches(what, regexec("^([^,]+(, [^:]+)?): (.+) <= ([0-9.]+)$", what))[[1]]
  v <- regmatches(measured, regexec("^([0-9.]+) at ([^ ,]+)(, ([a-z ]+[a-z0-9]))? \\(([0-9]+)\\)$",
                                    measured))[[1]]
  if (!length(m) || !length(v)) return(NA_character_)
  subject <- sub(",.*$", "", m[2])
  where <- sub("^[^,]+, ", "", m[2])
  value <- sprintf("%.2f", as.numeric(v[2]))
  at <- length_words(v[3])
  lengths <- sprintf("the worst of the %s lengths timed %s", v[6], range_words(where))
  aim <- sprintf("the target is at most %s", m[5])
  if (subject == "build")
    return(sprintf("The index's build took %s ns per element at n = %s, %s; %s.",
                   value, at, lengths, aim))
  if (subject == "storage")
    return(sprintf("The index's storage took %s of 1.5 bytes per element + 4 KiB at n = %s, %s; %s.",
                   value, at, lengths, aim))
  ratio <- strsplit(m[4], " / ", fixed = TRUE)[[1]]
  if (length(ratio) != 2 || !ratio[2] %in% names(rivals_words)) return(NA_character_)
  who <- if (ratio[1] == "index") "the index" else "`max_le_each`"
  order <- if (nzchar(v[5])) v[5] else subject
  if (!order %in% names(orders_words)) return(NA_character_)
  sprintf("On %s, %s took %s of the time of %s at n = %s, %s%s; %s.",
          orders_words[[order]], who, value, rivals_words[[ratio[2]]], at, lengths,
          if (subject == "every order") " in every order" else "", aim)
}

# The worst ratio of the second run, for a target of the first, and over
# how many of its lengths (the second run times only the rows missed).
again <- function(second, what) {
  if (is.null(second)) return("")
  s <- second[second$what == what & second$met != "-", ]
  if (!nrow(s)) return("")
  v <- regmatches(s$measured[1], regexec("^([0-9.]+) at ([^ ,]+)(, ([a-z ]+[a-z0-9]))? \\(([0-9]+)\\)$",
                                         s$measured[1]))[[1]]
  if (!length(v)) return(sprintf(" Timed again: %s.", s$measured[1]))
  subject <- sub(",.*$", "", what)
  sprintf(" Timed again: %.2f at n = %s%s, %s.",
          as.numeric(v[2]), length_words(v[3]),
          if (nzchar(v[5]) && v[5] != subject) paste(" on", orders_words[[v[5]]]) else "",
          if (v[6] == "1") "the only length of the range timed again"
          else sprintf("the worst of the %s lengths timed again", v[6]))
}

targets_md <- function(full, second_lines) {
  t <- read_targets(full)
  t <- t[order(grepl("^(random|every order|build|storage), .*index|^(build|storage),", t$what)), ]
  second <- if (!is.null(second_lines) && startsWith(second_lines[1], full[1]))
    read_targets(second_lines) else NULL
  words <- mapply(target_words, t$what, t$measured, USE.NAMES = FALSE)
  words[is.na(words)] <- sprintf("`%s`: %s.", t$what[is.na(words)], t$measured[is.na(words)])
  missed <- t$met == "missed"
  only <- grep("^the [0-9]+ rows that missed a target, to time again: ", full, value = TRUE)
  c(sprintf("Targets of the many-values run (`results/native-bench-many.txt`): %d of the %d met.",
            sum(t$met == "met"), sum(t$met != "-")),
    if (!is.null(second))
      paste("The rows of the missed targets were timed a second time the same day",
            "(`results/native-bench-many-second.txt`); its worst ratio follows each missed target."),
    if (any(missed)) c("", "Missed:", "", paste0("- ", words[missed],
                                                 vapply(t$what[missed], function(w) again(second, w), ""))),
    if (any(t$met == "met")) c("", "Met:", "", paste("-", words[t$met == "met"])),
    if (length(only)) c("", "To time the missed rows again:", "", "```sh",
                        paste("bash bench/run-native.sh", sub("^.*: ", "", only)), "```"))
}

results <- file.path(bench_dir, "results")
full <- readLines(file.path(results, "native-bench-many.txt"))
second_file <- file.path(results, "native-bench-many-second.txt")
md <- targets_md(full, if (file.exists(second_file)) readLines(second_file) else NULL)
fill(file.path(bench_dir, "README.md"), "native-targets", md)
writeLines(md)
