#!/usr/bin/env bash
# Installs what the R benchmark needs (Debian's r-cran-bench and
# r-cran-rcpp), installs quorvel from this checkout's tarball into a private
# library and runs bench/bench.R: bash bench/run-r.sh [--large]
# It writes bench/results/r-bench.{csv,md}, man/figures/r-bench.png and the
# tables between the marker comments of bench/README.md and README.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../tools/install-deps.sh" r-cran-bench
bash "$here/../tools/install-deps.sh" r-cran-rcpp || echo "Rcpp could not be installed: its row is skipped"
lib=$(mktemp -d)
trap 'rm -rf "$lib"' EXIT
tarball=$(bash "$here/../tools/build-tarball.sh" "$lib")
R CMD INSTALL --no-test-load -l "$lib" "$tarball" >"$lib/install.log" 2>&1 ||
  { cat "$lib/install.log"; exit 1; }
R_LIBS="$lib" Rscript "$here/bench.R" "$@"
