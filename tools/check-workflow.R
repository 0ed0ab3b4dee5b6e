# The GitHub Actions workflows cannot run here: this reads one with R's YAML
# reader, so that a syntax slip fails, and checks what it must cover. For
# R-CMD-check.yaml: the usual r-lib/actions v2 steps, the platform matrix,
# warnings (not the one design NOTE) failing a job, and the export check
# after R CMD check. For pkgdown.yaml: the r-lib/actions v2 steps of a
# website job, the build by tools/build-site.R (which fails on any pkgdown
# warning), and a deployment that pull requests do not reach.
# Whether GitHub would accept them is action-validator's part: see
# tools/check-workflow.sh, which runs this first.
#   Rscript tools/check-workflow.R [path]
args <- commandArgs(trailingOnly = TRUE)
path <- if (length(args)) args[1] else {
  here <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1]))
  file.path(here, "..", ".github", "workflows", "R-CMD-check.yaml")
}
workflow <- yaml::read_yaml(path)
uses_of <- function(steps) vapply(steps, function(s) if (is.null(s$uses)) "" else s$uses, "")

if (!is.null(workflow$jobs$pkgdown)) {
  job <- workflow$jobs$pkgdown
  uses <- uses_of(job$steps)
  for (action in c("setup-pandoc", "setup-r", "setup-r-dependencies")) {
    if (!paste0("r-lib/actions/", action, "@v2") %in% uses) stop("no step uses ", action, "@v2")
  }
  deps <- job$steps[[match("r-lib/actions/setup-r-dependencies@v2", uses)]]$with
  stopifnot(identical(deps$needs, "website"), grepl("any::pkgdown", deps$`extra-packages`),
            grepl("local::.", deps$`extra-packages`, fixed = TRUE))
  runs <- vapply(job$steps, function(s) if (is.null(s$run)) "" else s$run, "")
  build <- grep("tools/build-site.R", runs, fixed = TRUE)
  deploy <- grep("github-pages-deploy-action", uses, fixed = TRUE)
  if (length(build) != 1 || length(deploy) != 1 || deploy < build)
    stop("the job must build with tools/build-site.R, then deploy")
  stopifnot(identical(job$steps[[deploy]]$`if`, "github.event_name != 'pull_request'"),
            identical(job$permissions$contents, "write"))
  cat("workflow: pkgdown site, built by tools/build-site.R, deployed from pushes\n")
  quit(save = "no")
}

job <- workflow$jobs[["R-CMD-check"]]
stopifnot(!is.null(job))

platforms <- vapply(job$strategy$matrix$config, function(c) paste(c$os, c$r), "")
wanted <- c("macos-latest release", "windows-latest release", "ubuntu-latest devel",
            "ubuntu-latest release", "ubuntu-latest oldrel-1")
if (!setequal(platforms, wanted))
  stop("the matrix is ", paste(platforms, collapse = ", "))

uses <- uses_of(job$steps)
for (action in c("setup-r", "setup-r-dependencies", "check-r-package")) {
  if (!paste0("r-lib/actions/", action, "@v2") %in% uses) stop("no step uses ", action, "@v2")
}
check <- job$steps[[match("r-lib/actions/check-r-package@v2", uses)]]
stopifnot(identical(check$with$`error-on`, '"warning"'))
after <- job$steps[-seq_len(match("r-lib/actions/check-r-package@v2", uses))]
runs <- paste(vapply(after, function(s) if (is.null(s$run)) "" else s$run, ""), collapse = "\n")
for (tool in c("nm -D --defined-only", "nm -gU", "objdump\" -p")) {
  if (!grepl(tool, runs, fixed = TRUE)) stop("no export check with ", tool, " after the check")
}
cat("workflow:", paste(platforms, collapse = "; "), "\n")
