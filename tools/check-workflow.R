# The GitHub Actions workflow cannot run here: this reads it with R's YAML
# reader, so that a syntax slip fails, and checks what it must cover: the
# usual r-lib/actions v2 steps, the platform matrix, warnings (not the one
# design NOTE) failing a job, and the export check after R CMD check.
# Whether GitHub would accept it is action-validator's part: see
# tools/check-workflow.sh, which runs this first.
#   Rscript tools/check-workflow.R [path]
args <- commandArgs(trailingOnly = TRUE)
path <- if (length(args)) args[1] else {
  here <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1]))
  file.path(here, "..", ".github", "workflows", "R-CMD-check.yaml")
}
job <- yaml::read_yaml(path)$jobs[["R-CMD-check"]]
stopifnot(!is.null(job))

platforms <- vapply(job$strategy$matrix$config, function(c) paste(c$os, c$r), "")
wanted <- c("macos-latest release", "windows-latest release", "ubuntu-latest devel",
            "ubuntu-latest release", "ubuntu-latest oldrel-1")
if (!setequal(platforms, wanted))
  stop("the matrix is ", paste(platforms, collapse = ", "))

uses <- vapply(job$steps, function(s) if (is.null(s$uses)) "" else s$uses, "")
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
