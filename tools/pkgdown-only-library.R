# Makes DEST a library of links to pkgdown, rmarkdown (which pkgdown needs
# to build articles; upstream's pkgdown imports it, Debian's lists it
# nowhere) and what they need to run, taken from the libraries R sees now,
# and prints the installed packages it leaves out. With DEST as the only
# site library (R_LIBS_SITE=DEST, R_LIBS_USER pointing nowhere), R sees
# those and its own base and recommended packages, and nothing that the
# site's pages merely name or use when they can: as on the machine of an
# author who has pkgdown and not much else.
#   Rscript tools/pkgdown-only-library.R DEST
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) == 1)
dest <- args[1]
dir.create(dest, recursive = TRUE, showWarnings = FALSE)

installed <- installed.packages()
installed <- installed[!duplicated(installed[, "Package"]), , drop = FALSE]
tools_needed <- c("pkgdown", "rmarkdown")
stopifnot(all(tools_needed %in% rownames(installed)))
needed <- unique(c(tools_needed, unlist(tools::package_dependencies(
  tools_needed, db = installed, recursive = TRUE, which = c("Depends", "Imports")))))
# R's own library (.Library) stays on the path whatever the site library is.
in_site_libraries <- installed[, "LibPath"] != .Library
linked <- intersect(needed, rownames(installed)[in_site_libraries])
for (pkg in linked) {
  stopifnot(file.symlink(file.path(installed[pkg, "LibPath"], pkg), file.path(dest, pkg)))
}
hidden <- sort(setdiff(rownames(installed)[in_site_libraries], linked))
cat(sprintf("library of %d packages for pkgdown; %d installed packages hidden: %s\n",
            length(linked), length(hidden), paste(hidden, collapse = " ")))
