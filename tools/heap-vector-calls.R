# Calls maxLE on vectors long enough (more than 128 bytes) that R takes
# them from malloc, so that a memory checker sees a read one element past
# either end: every length 17..300 and the lengths next to powers of two up
# to 2^12, every value position (on, between, below and above the elements).
library(quorvel)
lengths <- sort(unique(c(17:300, unlist(lapply(2^(5:12), function(p) p + -1:1)))))
calls <- 0L
for (n in lengths) {
  x <- as.double(seq_len(n))
  ys <- c(-Inf, 0.5, seq(1, n, by = 0.5), n + 1, Inf, NaN)
  for (y in ys) {
    r <- maxLE(x, y)
    want <- if (is.nan(y)) n else sum(x <= y)
    if (!identical(if (is.null(r)) 0L else r, as.integer(want)))
      stop(sprintf("n = %d, y = %g: got %s", n, y, format(r)))
    calls <- calls + 1L
  }
}
cat(sprintf("%d calls on %d lengths, all answers right\n", calls, length(lengths)))
