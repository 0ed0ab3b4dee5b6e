#!/usr/bin/env bash
# Builds the package tarball from this checkout into the directory given
# (R CMD build works on a copy, so nothing is made in the checkout) and
# prints the tarball's path: tarball=$(bash tools/build-tarball.sh "$dir")
# Without --vignettes it skips the vignette (Get started), as the steps that
# only install the package need; with it, R CMD build knits the vignette
# into the tarball as it does for a release (knitr, rmarkdown and pandoc
# needed, a few seconds more): tools/check-package.sh builds it so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(cd "$1" && pwd)
vignettes=--no-build-vignettes
[ "${2:-}" = --vignettes ] && vignettes=
(cd "$out" && R CMD build $vignettes --no-manual "$root" >build.log 2>&1) ||
  { cat "$out/build.log" >&2; exit 1; }
ls "$out"/quorvel_*.tar.gz
