# The summary of bench/run-peers.sh, as markdown: from the medians of its
# passes (DIR/many.*.csv of many_values_benchmark, DIR/keys.*.csv of
# key_types_benchmark), the least of each row's medians over the passes,
# on random values, for doubles and int32 keys: the index's and its peers'
# ns per value, the index's time over each peer's and over the fastest's,
# then the target on the last of these from n = 2^20 on.
#   Rscript bench/peers-report.R DIR
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) == 1)
dir <- args[1]

peers <- c(upper_bound = "std::upper_bound loop", btree = "absl::btree_map",
           eytzinger = "Eytzinger, one at a time", eytzinger32 = "Eytzinger, 32 in lockstep")
aim <- 0.5
from <- 2^20

read_all <- function(pattern) {
  files <- list.files(dir, pattern = pattern, full.names = TRUE)
  do.call(rbind, lapply(files, read.csv, stringsAsFactors = FALSE))
}
many <- read_all("^many\\.[0-9]+\\.csv$")
many <- data.frame(type = "double", n = many$n, method = many$method, value = many$ns_per_value,
                   stringsAsFactors = FALSE)[many$order == "random", ]
keys <- read_all("^keys\\.[0-9]+\\.csv$")
keys <- keys[keys$order == "random" & keys$measure == "ns_per_value", c("type", "n", "method", "value")]
d <- rbind(many, keys)
d <- d[d$method %in% c("index", names(peers)), ]
best <- aggregate(value ~ type + n + method, data = d, FUN = min)

# A length as the benchmarks label it.
label <- function(n) {
  k <- floor(log2(n))
  if (n == 2^k) sprintf("2^%d", k)
  else if (n == 2^k + floor(2^k / 3)) sprintf("2^%d+1/3", k)
  else if (n == 3 * 2^(k - 1)) sprintf("1.5*2^%d", k)
  else format(n, scientific = FALSE)
}

worst <- list()
for (type in unique(best$type)) {
  s <- best[best$type == type, ]
  wide <- reshape(s[c("n", "method", "value")], idvar = "n", timevar = "method", direction = "wide")
  names(wide) <- sub("^value\\.", "", names(wide))
  wide <- wide[order(wide$n), ]
  present <- intersect(names(peers), names(wide))
  fastest <- do.call(pmin, unname(as.list(wide[present])))
  over_best <- wide$index / fastest
  cat(sprintf("%s keys, random values: ns per value (the least of the passes' medians), then the index's time over each peer's\n\n",
              type))
  cat("| n | index |", paste(peers[present], collapse = " | "), "|",
      paste0("index / ", present, collapse = " | "), "| index / best peer |\n")
  cat("|---|", strrep("---:|", 2 * length(present) + 2), "\n", sep = "")
  for (i in seq_len(nrow(wide))) {
    cat("|", label(wide$n[i]), "|", sprintf("%.2f", wide$index[i]), "|",
        paste(sprintf("%.2f", unlist(wide[i, present])), collapse = " | "), "|",
        paste(sprintf("%.3f", wide$index[i] / unlist(wide[i, present])), collapse = " | "), "|",
        sprintf("%.3f", over_best[i]), "|\n")
  }
  cat("\n")
  inside <- wide$n >= from
  if (any(inside)) {
    at <- which(inside)[which.max(over_best[inside])]
    worst[[type]] <- c(value = over_best[at], n = wide$n[at], count = sum(inside))
  }
}

cat(sprintf("target: random values, n >= 2^20: index / best peer <= %g (best peer: the fastest of %s, in the same run)\n\n",
            aim, paste(names(peers), collapse = ", ")))
cat("| keys | worst index / best peer, at n (lengths) | met? |\n|---|---|---|\n")
for (type in names(worst)) {
  w <- worst[[type]]
  cat(sprintf("| %s | %.3f at %s (%d) | %s |\n", type, w[["value"]], label(w[["n"]]), w[["count"]],
              if (w[["value"]] <= aim) "met" else "missed"))
}
if (!length(worst)) cat("| - | no n >= 2^20 in this run | - |\n")
