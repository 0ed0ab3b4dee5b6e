#!/usr/bin/env bash
# The recipe of the article "Looking up many values from R, through Rcpp"
# (vignettes/articles/many-values-rcpp.Rmd) run as the page gives it: its R
# code, drawn out with knitr::purl(), run by Rscript against quorvel
# installed from its tarball into a temporary library, with Debian's Rcpp.
# It compiles max_le_each through Rcpp::cppFunction(), the index through
# Rcpp::sourceCpp() and both split over threads by RcppParallel's
# parallelFor() (Debian's r-cran-rcppparallel), checks their answers against
# findInterval() (its stopifnot() calls), and times them. Rcpp compiles here
# under PKG_CXXFLAGS="-Wall -Wextra -Wconversion -Werror", with Rcpp's and
# RcppParallel's own headers as system headers (their warnings are theirs,
# not the recipe's), so that a warning in the recipe's C++ or in quorvel's
# headers fails the step.
#   bash tools/check-rcpp-article.sh
set -euo pipefail
tools=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$tools/.." && pwd)
bash "$tools/install-deps.sh" r-cran-rcpp r-cran-rcppparallel r-cran-knitr

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lib" "$work/tmp" "$work/run"
tarball=$(bash "$tools/build-tarball.sh" "$work")
R CMD INSTALL -l "$work/lib" "$tarball" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }

Rscript -e 'knitr::purl(commandArgs(TRUE)[1], output = commandArgs(TRUE)[2], quiet = TRUE)' \
  "$root/vignettes/articles/many-values-rcpp.Rmd" "$work/recipe.R" >/dev/null

# The threads section is in the recipe, not left out as a chunk that does
# not run is.
grep -q '^  stopifnot(identical(positions_each_parallel(' "$work/recipe.R" ||
  { echo "the section on threads is not in the purled recipe"; exit 1; }

rcpp_include=$(Rscript -e 'cat(system.file("include", package = "Rcpp"))')
[ -n "$rcpp_include" ] || { echo "Rcpp is not installed"; exit 1; }
parallel_include=$(Rscript -e 'cat(system.file("include", package = "RcppParallel"))')
[ -n "$parallel_include" ] || { echo "RcppParallel is not installed"; exit 1; }
status=0
(cd "$work/run" && TMPDIR="$work/tmp" R_LIBS="$work/lib" \
  PKG_CXXFLAGS="-Wall -Wextra -Wconversion -Werror -isystem $rcpp_include -isystem $parallel_include" \
  Rscript "$work/recipe.R") >"$work/run.log" 2>&1 || status=$?
cat "$work/run.log"
[ "$status" -eq 0 ] || { echo "the recipe failed (exit $status)"; exit 1; }
# The timed lookups searched the index, not x alone: each index usable.
grep -q -E '^\[1\] TRUE TRUE TRUE TRUE$' "$work/run.log" ||
  { echo "not every index of the timed vectors was usable"; exit 1; }
echo "the Rcpp recipe ran: answers identical to findInterval(), no compiler warning"
