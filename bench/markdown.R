# Helpers that bench.R and bench-many.R share: number formats, markdown
# table rows and the filling of a file's marker comments.

fmt <- function(v) formatC(v, format = "fg", digits = 3, big.mark = ",")
row_md <- function(cells) paste("|", paste(cells, collapse = " | "), "|")
head_md <- function(first, cols)
  c(row_md(c(first, cols)), paste0("|---|", paste(rep("---:|", length(cols)), collapse = "")))
label_n <- function(n) ifelse(n >= 1e4 & log10(n) == round(log10(n)),
                              sprintf("10^%d", as.integer(round(log10(n)))),
                              format(n, scientific = FALSE, trim = TRUE))

# Replaces what lies between the file's marker comments; a file without
# them is left alone.
fill <- function(path, marker, lines) {
  if (!file.exists(path)) return(message("not found: ", path))
  old <- readLines(path)
  begin <- which(old == sprintf("<!-- %s: begin -->", marker))
  end <- which(old == sprintf("<!-- %s: end -->", marker))
  if (length(begin) != 1 || length(end) != 1 || end < begin)
    return(message("no ", marker, " markers in ", path, ": left alone"))
  writeLines(c(old[seq_len(begin)], "", lines, "", old[end:length(old)]), path)
}

# The machine, R's version and the day, for the captions.
about_run <- function() {
  cpu <- sub(".*: ", "", grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)[1])
  sprintf("%s, %s, %s", cpu, R.version.string, format(Sys.Date()))
}

# The png device without an X display: cairo where R has it.
png_device <- function(path, ...) {
  type <- if (isTRUE(capabilities("cairo"))) "cairo" else getOption("bitmapType")
  png(path, type = type, ...)
}
