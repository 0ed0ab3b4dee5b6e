# Checks a site that plain pkgdown::build_site() built into PKG/docs: the
# Benchmarks article shows every picture of the benchmarks
# (PKG/bench/results/*.png and PKG/man/figures/r-bench.png), each a PNG file
# of the site, and no page of the site has an image that is not a file of
# the site. The Get started page must be there too.
#   Rscript tools/check-site-plain.R PKG
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) == 1)
pkg <- normalizePath(args[1], mustWork = TRUE)
site <- file.path(pkg, "docs")
failures <- character()
fail <- function(...) failures <<- c(failures, paste0(...))

# The src of every <img> of a page (pkgdown writes them on one line each).
image_sources <- function(page) {
  html <- paste(readLines(page, encoding = "UTF-8", warn = FALSE), collapse = "\n")
  tags <- regmatches(html, gregexpr("<img[^>]*>", html))[[1]]
  sub('^.*\\ssrc="([^"]*)".*$', "\\1", tags[grepl('\\ssrc="', tags)])
}
is_png <- function(file) {
  identical(readBin(file, "raw", 8), as.raw(c(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a)))
}

pages <- list.files(site, pattern = "\\.html$", recursive = TRUE)
for (page in c("index.html", "articles/quorvel.html", "articles/benchmarks.html")) {
  if (!page %in% pages) fail("no page ", page)
}
for (page in pages) {
  for (src in image_sources(file.path(site, page))) {
    # pkgdown 2.0.7 heads the pages of a package without a logo with an
    # empty one; tools/build-site.R removes it, a plain build keeps it.
    if (src == "" || grepl("^(https?:|data:)", src)) next
    file <- file.path(dirname(file.path(site, page)), URLdecode(src))
    if (!file.exists(file) || file.size(file) == 0) fail(page, ": image not in the site: ", src)
  }
}

article <- file.path(site, "articles", "benchmarks.html")
if (file.exists(article)) {
  pictures <- c(Sys.glob(file.path(pkg, "bench", "results", "*.png")),
                file.path(pkg, "man", "figures", "r-bench.png"))
  sources <- setdiff(image_sources(article), "")
  shown <- basename(sources)
  for (picture in basename(pictures)) {
    if (!picture %in% shown) fail("articles/benchmarks.html: does not show ", picture)
  }
  for (src in sources) {
    file <- file.path(dirname(article), URLdecode(src))
    if (file.exists(file) && !is_png(file)) fail("articles/benchmarks.html: not a PNG: ", src)
  }
  cat(sprintf("articles/benchmarks.html: %d pictures of %d shown, from %s\n",
              sum(basename(pictures) %in% shown), length(pictures),
              paste(unique(dirname(sources)), collapse = ", ")))
}
cat(length(pages), "pages built by plain pkgdown::build_site()\n")
if (length(failures)) {
  writeLines(paste("FAILED", failures))
  quit(status = 1)
}
