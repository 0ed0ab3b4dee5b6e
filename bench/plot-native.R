# Draws the many-values table of bench/many_values_benchmark.cpp: ns per
# value against n, log-log, one panel per order of the values, one line per
# method. Base graphics only, on the cairo png device where R has it (no X
# display is needed). The panels and lines are those of the CSV: a run of
# chosen rows draws just their orders, and a method the benchmark gains
# gets a line of its own, named as in the CSV, without a change here.
#
#   Rscript bench/plot-native.R MEDIANS.csv OUT.png ["caption"]
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) >= 2)
d <- read.csv(args[1], stringsAsFactors = FALSE)
caption <- if (length(args) >= 3) args[3] else ""

known <- c("random", "sorted", "nearly sorted", "blocks of 64")
orders <- c(intersect(known, d$order), setdiff(unique(d$order), known))
methods <- unique(d$method) # in the benchmark's order of columns
labels <- c(each = "max_le_each", each_xlen = "max_le_each, R_xlen_t length",
            max_le = "max_le loop", upper_bound = "std::upper_bound loop",
            branchless = "branchless loop", gallop = "galloping from the last answer",
            index = "index_max_le_each (index built once)",
            one_read = "one random read of x per value",
            btree = "absl::btree_map (built once)",
            eytzinger = "Eytzinger layout, one value at a time",
            eytzinger32 = "Eytzinger layout, 32 values in lockstep")
cols <- c(each = "black", each_xlen = "grey55", max_le = "#D55E00", upper_bound = "#56B4E9",
          branchless = "#009E73", gallop = "#CC79A7", index = "#0072B2", one_read = "grey40",
          btree = "#8C510A", eytzinger = "#7B3294", eytzinger32 = "#E69F00")
pchs <- c(each = 19, each_xlen = 20, max_le = 1, upper_bound = 2, branchless = 5, gallop = 6,
          index = 15, one_read = 4, btree = 0, eytzinger = 8, eytzinger32 = 17)
# Methods without a style of their own here: their names, and the colours
# and symbols not taken yet.
others <- setdiff(methods, names(labels))
labels[others] <- others
cols[others] <- rep_len(c("#E69F00", "#0072B2", "#F0E442", "grey40"), length(others))
pchs[others] <- rep_len(c(15, 17, 3, 4), length(others))
lwds <- setNames(ifelse(methods %in% c("each", "index"), 2.5, 1.5), methods)
# the one random read is no search, but what one costs at least: dashed;
# the index's peers, not the package's: dot-dashed
ltys <- setNames(ifelse(methods == "one_read", 2,
                        ifelse(methods %in% c("btree", "eytzinger", "eytzinger32"), 4, 1)), methods)

type <- if (isTRUE(capabilities("cairo"))) "cairo" else getOption("bitmapType")
# Sized for a page about 800 pixels wide: the text stays legible scaled
# down, and the legend, one for all panels, has a strip of its own below.
png(args[2], width = 1300, height = 1400, res = 150, type = type, pointsize = 13)
layout(rbind(matrix(seq_len(4), 2, byrow = TRUE), 5), heights = c(3, 3, 1.3))
par(mar = c(4.2, 5.6, 2.4, 1), oma = c(if (nzchar(caption)) 1.6 else 0, 0, 0, 0), las = 1,
    cex = 1, cex.main = 1.05, font.main = 1)
ylim <- range(d$ns_per_value[d$ns_per_value > 0])
xlim <- range(d$n)
powers <- 2^seq(0, 40, by = 2)
for (o in orders) {
  s <- d[d$order == o, ]
  plot(xlim, ylim, log = "xy", type = "n", axes = FALSE, xlab = "n, the length of x",
       ylab = "", main = paste(o, "values"))
  title(ylab = "ns per value (log axis)", line = 4)
  at <- powers[powers >= xlim[1] / 2 & powers <= xlim[2] * 2]
  at <- at[seq(1, length(at), by = if (length(at) > 8) 2 else 1)]
  axis(1, at = at, labels = parse(text = paste0("2^", log2(at))))
  axis(2)
  box()
  abline(v = at, h = axTicks(2), col = "grey90")
  present <- intersect(methods, unique(s$method))
  for (m in present) {
    sm <- s[s$method == m, ]
    sm <- sm[order(sm$n), ]
    lines(sm$n, sm$ns_per_value, col = cols[m], lwd = lwds[m], lty = ltys[m])
    points(sm$n, sm$ns_per_value, col = cols[m], pch = pchs[m], cex = 0.6)
  }
}
for (empty in seq_len(4 - min(4, length(orders)))) plot.new()
par(mar = c(0, 0, 0, 0))
plot.new()
legend("center", labels[methods], col = cols[methods], lwd = lwds[methods], lty = ltys[methods],
       pch = pchs[methods],
       ncol = 2, bty = "n", cex = 1, pt.cex = 1.1, seg.len = 3, y.intersp = 1.2, xpd = NA)
if (nzchar(caption))
  mtext(caption, side = 1, outer = TRUE, line = 0.4, cex = 0.75, col = "grey30")
invisible(dev.off())
