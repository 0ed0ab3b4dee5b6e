# Makes DEST a library of links to the packages named and to what they need
# to run (their Depends and Imports, recursively), taken from the libraries
# R sees now, and prints how many installed packages it leaves out. With
# DEST as the only site library (R_LIBS_SITE=DEST, R_LIBS_USER pointing
# nowhere), R sees those and its own base and recommended packages
# (.Library), and nothing else: a machine that has those packages and not
# much more.
#   Rscript tools/library-of.R DEST PKG...
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) >= 2)
dest <- args[1]
wanted <- args[-1]
dir.create(dest, recursive = TRUE, showWarnings = FALSE)

installed <- installed.packages()
installed <- installed[!duplicated(installed[, "Package"]), , drop = FALSE]
if (!all(wanted %in% rownames(installed))) {
  stop("not installed: ", paste(setdiff(wanted, rownames(installed)), collapse = " "))
}
needed <- unique(c(wanted, unlist(tools::package_dependencies(
  wanted, db = installed, recursive = TRUE, which = c("Depends", "Imports")))))
# R's own library stays on the path whatever the site library is.
in_site_libraries <- installed[, "LibPath"] != .Library
linked <- intersect(needed, rownames(installed)[in_site_libraries])
for (pkg in linked) {
  stopifnot(file.symlink(file.path(installed[pkg, "LibPath"], pkg), file.path(dest, pkg)))
}
hidden <- sort(setdiff(rownames(installed)[in_site_libraries], linked))
cat(sprintf("a library of %s and %d packages they need; %d installed packages hidden: %s\n",
            paste(wanted, collapse = ", "), length(linked) - length(wanted), length(hidden),
            paste(hidden, collapse = " ")))
