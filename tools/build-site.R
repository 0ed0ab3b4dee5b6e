# Builds the pkgdown site of the package in PKG into DEST, offline, and fails
# on any warning or error of pkgdown's. PKG is a copy that may be written in
# (tools/build-site.sh makes one; CI uses its own checkout): the pictures of
# the benchmarks, bench/results/*.png and man/figures/r-bench.png, are copied
# into vignettes/articles/bench-figures/, where the Benchmarks article finds
# them and from where pkgdown puts them on the site. quorvel must be
# installed already (the reference pages run its examples).
#   Rscript tools/build-site.R PKG DEST
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) == 2)
pkg <- normalizePath(args[1], mustWork = TRUE)
dest <- args[2]

figures <- file.path(pkg, "vignettes", "articles", "bench-figures")
dir.create(figures, recursive = TRUE, showWarnings = FALSE)
pictures <- c(Sys.glob(file.path(pkg, "bench", "results", "*.png")),
              Sys.glob(file.path(pkg, "man", "figures", "r-bench.png")))
stopifnot(all(file.copy(pictures, figures, overwrite = TRUE)))
cat("benchmark pictures:", basename(pictures), "\n")

# Without this pkgdown asks CRAN and Bioconductor whether the package is
# published, and fails offline.
options(pkgdown.internet = FALSE)
withCallingHandlers(
  pkgdown::build_site(pkg, override = list(destination = normalizePath(dest)),
                      preview = FALSE, new_process = FALSE, install = FALSE),
  warning = function(w) stop("pkgdown warned: ", conditionMessage(w), call. = FALSE)
)

# Debian's pkgdown points MathJax at file:///usr/share/javascript/mathjax/,
# which a visitor's browser cannot load; upstream pkgdown 2.0.7 loads the
# same file (the integrity hash is unchanged) from cdnjs.
local_mathjax <- "file:///usr/share/javascript/mathjax/MathJax.js"
cdn_mathjax <- "https://cdnjs.cloudflare.com/ajax/libs/mathjax/2.7.5/MathJax.js"
# And pkgdown 2.0.7 heads every page but the home page with a logo of no
# source, <img src="" class="logo" alt="">, when the package has no logo: a
# picture that never loads.
no_logo <- '<img src="" class="logo" alt="">'
left <- character()
for (page in list.files(dest, pattern = "\\.html$", recursive = TRUE, full.names = TRUE)) {
  html <- readLines(page, encoding = "UTF-8", warn = FALSE)
  fixed <- gsub(no_logo, "", gsub(local_mathjax, cdn_mathjax, html, fixed = TRUE), fixed = TRUE)
  if (!identical(fixed, html)) writeLines(html <- fixed, page, useBytes = TRUE)
  if (any(grepl("file://", html, fixed = TRUE))) left <- c(left, page)
}
if (length(left)) stop("pages refer to file:// paths: ", paste(left, collapse = ", "))
