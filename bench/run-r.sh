#!/usr/bin/env bash
# The R-level benchmarks: bash bench/run-r.sh [--large] [--quick]
#
# Installs what they need from Debian (r-cran-bench, r-cran-rcpp,
# r-cran-data.table, r-cran-vctrs; a row whose package cannot be installed
# is skipped), then, into a private library in a temporary directory:
# quorvel from this checkout's tarball, the fixture package quorveltest/
# (LinkingTo: quorvel) built from a copy, and bsearchtools from CRAN (its row
# is skipped when it cannot be installed). Then runs bench/bench.R (one
# lookup per call) and bench/bench-many.R (many values per call).
#
# The full run writes bench/results/r-bench.{csv,md}, man/figures/r-bench.png,
# bench/results/r-many.{csv,md,png} and the tables between the marker
# comments of bench/README.md and README.md, then bench/ranges.R the figures
# that their prose quotes. --large adds n = 10^8 to the
# one-lookup table. --quick times a few small cases, prints them and writes
# nothing (the pictures are drawn in a temporary directory).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../tools/install-deps.sh" r-cran-bench
bash "$here/../tools/install-deps.sh" r-cran-rcpp || echo "Rcpp could not be installed: its row is skipped"
bash "$here/../tools/install-deps.sh" r-cran-data.table ||
  echo "data.table could not be installed: its row is skipped"
bash "$here/../tools/install-deps.sh" r-cran-vctrs || echo "vctrs could not be installed: its row is skipped"
lib=$(mktemp -d)
trap 'rm -rf "$lib"' EXIT
tarball=$(bash "$here/../tools/build-tarball.sh" "$lib")
R CMD INSTALL --no-test-load -l "$lib" "$tarball" >"$lib/install.log" 2>&1 ||
  { cat "$lib/install.log"; exit 1; }
# The fixture is installed from a copy, so that its build leaves nothing in
# the checkout.
cp -R "$here/../quorveltest" "$lib/fixture"
R_LIBS="$lib" R CMD INSTALL --no-test-load -l "$lib" "$lib/fixture" >"$lib/fixture.log" 2>&1 ||
  { cat "$lib/fixture.log"; exit 1; }
R_LIBS="$lib" Rscript -e 'install.packages("bsearchtools", lib = Sys.getenv("R_LIBS"),
                                            repos = "https://cloud.r-project.org", quiet = TRUE)' \
  >"$lib/bsearchtools.log" 2>&1 || true
R_LIBS="$lib" Rscript -e 'quit(status = !requireNamespace("bsearchtools", quietly = TRUE))' ||
  { tail -n 5 "$lib/bsearchtools.log"; echo "bsearchtools could not be installed from CRAN: its row is skipped"; }
R_LIBS="$lib" Rscript "$here/bench.R" "$@"
R_LIBS="$lib" Rscript "$here/bench-many.R" "$@"
# The figures that the prose quotes, from the results just written.
case " $* " in
  *" --quick "*) ;;
  *) Rscript "$here/ranges.R" ;;
esac
