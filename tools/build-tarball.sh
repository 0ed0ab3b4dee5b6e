#!/usr/bin/env bash
# Builds the package tarball from this checkout into the directory given
# (R CMD build works on a copy, so nothing is made in the checkout) and
# prints the tarball's path: tarball=$(bash tools/build-tarball.sh "$dir")
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(cd "$1" && pwd)
(cd "$out" && R CMD build --no-build-vignettes --no-manual "$root" >build.log 2>&1) ||
  { cat "$out/build.log" >&2; exit 1; }
ls "$out"/quorvel_*.tar.gz
