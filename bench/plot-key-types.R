# Draws the medians of bench/key_types_benchmark.cpp: for each key type, ns
# per value on random values against n, log-log, one line per method; and
# in the last panel each type's index time over the index's on the same
# values as doubles, against n, with the aims of 0.8 (int32, float) and 1.1
# (int64). Base graphics only, on the cairo png device where R has it (no X
# display is needed). The panels are those of the CSV, so a run of chosen
# types draws just those.
#
#   Rscript bench/plot-key-types.R MEDIANS.csv OUT.png ["caption"]
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) >= 2)
d <- read.csv(args[1], stringsAsFactors = FALSE)
caption <- if (length(args) >= 3) args[3] else ""
times <- d[d$measure == "ns_per_value" & d$order == "random", ]
types <- unique(d$type)

labels <- c(upper_bound = "std::upper_bound loop", branchless = "branchless loop",
            max_le = "max_le loop", each = "max_le_each",
            index = "index_max_le_each (index built once)",
            each_double = "max_le_each, same values as doubles",
            index_double = "index, same values as doubles",
            lt_each = "max_lt_each", index_lt = "index_max_lt_each",
            btree = "absl::btree_map (built once)", eytzinger = "Eytzinger layout, one at a time",
            eytzinger32 = "Eytzinger layout, 32 in lockstep")
cols <- c(upper_bound = "#56B4E9", branchless = "#009E73", max_le = "#D55E00", each = "black",
          index = "#0072B2", each_double = "grey45", index_double = "#0072B2",
          lt_each = "#CC79A7", index_lt = "#E69F00", btree = "#8C510A", eytzinger = "#7B3294",
          eytzinger32 = "#B2182B")
pchs <- c(upper_bound = 2, branchless = 5, max_le = 1, each = 19, index = 15, each_double = 21,
          index_double = 22, lt_each = 4, index_lt = 3, btree = 0, eytzinger = 8, eytzinger32 = 17)
ltys <- c(upper_bound = 1, branchless = 1, max_le = 1, each = 1, index = 1, each_double = 2,
          index_double = 2, lt_each = 3, index_lt = 3, btree = 4, eytzinger = 4, eytzinger32 = 4)
methods <- intersect(names(labels), unique(times$method))
lwds <- setNames(ifelse(methods %in% c("each", "index"), 2.5, 1.5), methods)
type_cols <- setNames(rep_len(c("black", "#D55E00", "#0072B2", "#009E73", "#CC79A7", "#E69F00",
                                "#56B4E9"), length(types)), types)

log2_axis <- function(xlim) {
  at <- 2^seq(0, 40, by = 2)
  at <- at[at >= xlim[1] / 2 & at <= xlim[2] * 2]
  axis(1, at = at, labels = parse(text = paste0("2^", log2(at))))
  at
}

type <- if (isTRUE(capabilities("cairo"))) "cairo" else getOption("bitmapType")
panels <- length(types) + 1
rows <- ceiling(panels / 2)
png(args[2], width = 1300, height = 520 * rows + 300, res = 150, type = type, pointsize = 13)
layout(rbind(matrix(seq_len(2 * rows), rows, byrow = TRUE), 2 * rows + 1),
       heights = c(rep(3, rows), 1.4))
par(mar = c(4.2, 5.6, 2.4, 1), oma = c(if (nzchar(caption)) 1.6 else 0, 0, 0, 0), las = 1,
    cex = 1, cex.main = 1.05, font.main = 1)
ylim <- range(times$value[times$value > 0])
xlim <- range(d$n)
for (t in types) {
  s <- times[times$type == t, ]
  plot(xlim, ylim, log = "xy", type = "n", axes = FALSE, xlab = "n, the length of x", ylab = "",
       main = paste(t, "keys, random values"))
  title(ylab = "ns per value (log axis)", line = 4)
  at <- log2_axis(xlim)
  axis(2)
  box()
  abline(v = at, h = axTicks(2), col = "grey90")
  for (m in intersect(methods, unique(s$method))) {
    sm <- s[s$method == m, ]
    sm <- sm[order(sm$n), ]
    lines(sm$n, sm$value, col = cols[m], lwd = lwds[m], lty = ltys[m])
    points(sm$n, sm$value, col = cols[m], pch = pchs[m], cex = 0.6)
  }
}
# The index over the index on the same values as doubles, per type.
ratio <- do.call(rbind, lapply(setdiff(types, "double"), function(t) {
  a <- times[times$type == t & times$method == "index", c("n", "value")]
  b <- times[times$type == t & times$method == "index_double", c("n", "value")]
  m <- merge(a, b, by = "n")
  if (nrow(m)) data.frame(type = t, n = m$n, ratio = m$value.x / m$value.y)
}))
if (!is.null(ratio) && nrow(ratio)) {
  yr <- range(ratio$ratio, 0.8, 1.1)
  # room above the lines for the legend
  plot(xlim, c(yr[1], yr[2] + 0.6 * diff(yr)), log = "x", type = "n", axes = FALSE,
       xlab = "n, the length of x", ylab = "", main = "index / index over doubles")
  title(ylab = "time ratio", line = 4)
  at <- log2_axis(xlim)
  axis(2)
  box()
  abline(v = at, col = "grey90")
  abline(h = c(0.8, 1, 1.1), col = c("#D55E00", "grey60", "#D55E00"), lty = c(2, 1, 2))
  for (t in unique(ratio$type)) {
    r <- ratio[ratio$type == t, ]
    r <- r[order(r$n), ]
    lines(r$n, r$ratio, col = type_cols[t], lwd = 1.8)
    points(r$n, r$ratio, col = type_cols[t], pch = 19, cex = 0.6)
  }
  legend("top", unique(ratio$type), col = type_cols[unique(ratio$type)], lwd = 1.8, ncol = 2, seg.len = 1.5,
         bty = "n", cex = 0.75)
} else {
  plot.new()
}
for (empty in seq_len(2 * rows - panels)) plot.new()
par(mar = c(0, 0, 0, 0))
plot.new()
legend("center", labels[methods], col = cols[methods], lwd = lwds[methods], lty = ltys[methods],
       pch = pchs[methods], ncol = 2, bty = "n", cex = 1, pt.cex = 1.1, seg.len = 3,
       y.intersp = 1.2, xpd = NA)
if (nzchar(caption))
  mtext(caption, side = 1, outer = TRUE, line = 0.4, cex = 0.75, col = "grey30")
invisible(dev.off())
