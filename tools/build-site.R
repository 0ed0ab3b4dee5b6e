# Builds the pkgdown site of the package in PKG into DEST, offline, and fails
# on any warning or error of pkgdown's. The pages themselves need nothing of
# this script (pkgdown::build_site() builds them from a checkout, the
# Benchmarks article's pictures included); it adds what an offline build and
# an offline visitor need: no question to CRAN, and KaTeX in place of the
# MathJax that Debian's pkgdown loads from a file:// path. quorvel must be
# installed already (the reference pages run its examples).
#   Rscript tools/build-site.R PKG DEST
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) == 2)
pkg <- normalizePath(args[1], mustWork = TRUE)
dir.create(args[2], recursive = TRUE, showWarnings = FALSE)
dest <- normalizePath(args[2], mustWork = TRUE)

# Without this pkgdown asks CRAN and Bioconductor whether the package is
# published, and fails offline.
options(pkgdown.internet = FALSE)
withCallingHandlers(
  pkgdown::build_site(pkg, override = list(destination = dest),
                      preview = FALSE, new_process = FALSE, install = FALSE),
  warning = function(w) stop("pkgdown warned: ", conditionMessage(w), call. = FALSE)
)

# Math: pkgdown writes Rd's \eqn as \( ... \) for MathJax, which Debian's
# pkgdown points at file:///usr/share/javascript/mathjax/, a path that a
# visitor's browser cannot load, and upstream's at a CDN. The site carries
# KaTeX instead, the copy that R ships for its own HTML help, and
# deps/katex/render-math.js typesets the \( ... \) of the page with it, so
# that formulas show without any host but the site's.
katex <- file.path(R.home("doc"), "html", "katex")
stopifnot(file.exists(file.path(katex, "katex.js")))
dir.create(file.path(dest, "deps", "katex"), recursive = TRUE, showWarnings = FALSE)
stopifnot(file.copy(file.path(katex, c("katex.js", "katex.css", "fonts", "LICENSE")),
                    file.path(dest, "deps", "katex"), recursive = TRUE))
writeLines(r"(// Typesets with KaTeX the \( ... \) and \[ ... \] that pkgdown writes for
// the Rd markup \eqn and \deqn, outside code.
document.addEventListener("DOMContentLoaded", function () {
  var math = /(\\\([\s\S]*?\\\)|\\\[[\s\S]*?\\\])/;
  var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  var found = [];
  while (walk.nextNode()) if (math.test(walk.currentNode.nodeValue)) found.push(walk.currentNode);
  found.forEach(function (node) {
    if (node.parentElement.closest("pre, code, script")) return;
    var out = document.createDocumentFragment();
    node.nodeValue.split(math).forEach(function (part, i) {
      if (i % 2 === 0) return out.appendChild(document.createTextNode(part));
      var span = document.createElement("span");
      katex.render(part.slice(2, -2), span, {displayMode: part[1] === "[", throwOnError: false});
      out.appendChild(span);
    });
    node.parentNode.replaceChild(out, node);
  });
});)", file.path(dest, "deps", "katex", "render-math.js"))

# And pkgdown 2.0.7 heads every page but the home page with a logo of no
# source, <img src="" class="logo" alt="">, when the package has no logo: a
# picture that never loads.
no_logo <- '<img src="" class="logo" alt="">'
left <- character()
for (page in list.files(dest, pattern = "\\.html$", recursive = TRUE)) {
  file <- file.path(dest, page)
  html <- paste(readLines(file, encoding = "UTF-8", warn = FALSE), collapse = "\n")
  up <- strrep("../", lengths(strsplit(page, "/")) - 1)
  katex_tags <- paste0(
    '<link rel="stylesheet" href="', up, 'deps/katex/katex.css">',
    '<script defer src="', up, 'deps/katex/katex.js"></script>',
    '<script defer src="', up, 'deps/katex/render-math.js"></script>')
  mathjax <- '<script src="[^"]*mathjax[^"]*"[^>]*></script>\n?'
  fixed <- gsub("<!-- mathjax -->", "<!-- math: KaTeX -->", gsub(no_logo, "", html, fixed = TRUE),
                fixed = TRUE)
  fixed <- sub(mathjax, "\001", fixed, ignore.case = TRUE)
  fixed <- sub("\001", katex_tags, gsub(mathjax, "", fixed, ignore.case = TRUE), fixed = TRUE)
  if (!identical(fixed, html)) writeLines(html <- fixed, file, useBytes = TRUE)
  if (grepl('(src|href)="(file:|[^"]*mathjax)', html, ignore.case = TRUE)) left <- c(left, page)
}
if (length(left)) stop("pages still load MathJax or file:// paths: ", paste(left, collapse = ", "))
