# Checks that quorvel installed in LIB (from a tarball that R CMD build made
# with its vignette) has its vignette as R users open it:
# vignette("quorvel", package = "quorvel") finds it, the index lists it
# under its title, and its HTML holds the loop's check against findInterval
# with its TRUE and the table of times, from the full loop (R CMD build, not
# R CMD check, knitted it).
#   Rscript tools/check-vignette.R LIB
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) == 1)
lib <- normalizePath(args[1], mustWork = TRUE)

info <- tools::getVignetteInfo("quorvel", lib.loc = lib)
stopifnot(nrow(info) == 1, info[, "Topic"] == "quorvel",
          info[, "Title"] == "Get started with quorvel", info[, "PDF"] == "quorvel.html")

found <- vignette("quorvel", package = "quorvel", lib.loc = lib)
stopifnot(inherits(found, "vignette"), nzchar(found$PDF))
html_file <- file.path(found$Dir, "doc", found$PDF)
stopifnot(file.exists(html_file), file.exists(file.path(found$Dir, "doc", found$R)))

html <- paste(readLines(html_file, encoding = "UTF-8", warn = FALSE), collapse = "\n")
# The text of the page, its spaces and line breaks each made one space.
text <- gsub("&gt;", ">", gsub("&amp;", "&", gsub("<[^>]+>", "", html), fixed = TRUE), fixed = TRUE)
text <- gsub("\\s+", " ", text)
expected <- c(
  "the check against findInterval" = "identical(answers$maxLE, answers$findInterval) #> [1] TRUE",
  "the full loop" = "(the full loop)",
  "the table of times" = "seconds for the loop"
)
missing <- names(expected)[!vapply(expected, grepl, TRUE, x = text, fixed = TRUE)]
if (length(missing)) stop(html_file, " lacks ", paste(missing, collapse = ", "))
if (!grepl("<table", html, fixed = TRUE)) stop(html_file, " has no table")
cat(sprintf("vignette(\"quorvel\"): \"%s\", %s (%d bytes), with %s\n", info[, "Title"],
            html_file, file.size(html_file), paste(names(expected), collapse = ", ")))
