# Checks that a page whose chunks need a package that is not installed says
# so, rather than leaving out what those chunks would have shown without a
# word. A chunk needs a package when the article's source asks
# requireNamespace("pkg", ...); where pkg is missing from R's library path,
# the built page must have a sentence starting "Not run here" that names
# it. Run it with the library path that built the site.
#   Rscript tools/check-site-notes.R PKG SITE
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) == 2)
pkg_root <- normalizePath(args[1], mustWork = TRUE)
site <- normalizePath(args[2], mustWork = TRUE)
failures <- character()

page_text <- function(page) {
  html <- paste(readLines(page, encoding = "UTF-8", warn = FALSE), collapse = " ")
  gsub("\\s+", " ", gsub("<[^>]+>", " ", html))
}

sources <- list.files(file.path(pkg_root, "vignettes"), pattern = "\\.Rmd$", recursive = TRUE)
for (source in sources) {
  rmd <- readLines(file.path(pkg_root, "vignettes", source), encoding = "UTF-8", warn = FALSE)
  calls <- regmatches(rmd, gregexpr('requireNamespace\\("[A-Za-z0-9.]+"', rmd))
  needed <- unique(sub('^.*"([^"]+)"$', "\\1", unlist(calls)))
  missing <- needed[vapply(needed, function(p) !nzchar(system.file(package = p)), TRUE)]
  if (!length(missing)) next
  page <- file.path(site, "articles", sub("\\.Rmd$", ".html", basename(source)))
  if (!file.exists(page)) {
    failures <- c(failures, paste0(source, ": no page ", page))
    next
  }
  text <- page_text(page)
  for (pkg in missing) {
    said <- grepl(paste0("Not run here[^.]*\\b", gsub(".", "\\.", pkg, fixed = TRUE), "\\b"), text)
    cat(sprintf("%s: needs %s, which is not installed: %s\n", basename(page), pkg,
                if (said) "the page says so" else "the page does NOT say so"))
    if (!said) failures <- c(failures, paste0(basename(page), ": no 'Not run here' note for ", pkg))
  }
}
if (length(failures)) {
  writeLines(paste("FAILED", failures))
  quit(status = 1)
}
