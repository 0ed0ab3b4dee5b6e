#!/usr/bin/env bash
# R CMD check --as-cran on the built tarball, its vignette (Get started)
# knitted by R CMD build, with CRAN's incoming checks run locally (no
# network). Fails on any ERROR or WARNING, and on any NOTE but the one about
# native routines that are not registered: maxLE is found by name, by
# design. Checks that the installed library exports maxLE and nothing else,
# and that the tarball, installed, has its vignette (tools/check-vignette.R).
# Then checks again with the suggested packages hidden but the vignette's
# builder (knitr, rmarkdown), as CRAN's check without them keeps it (plain
# R CMD check): no ERROR or WARNING there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
tarball=$(bash "$root/tools/build-tarball.sh" "$work" --vignettes)

export _R_CHECK_CRAN_INCOMING_=true _R_CHECK_CRAN_INCOMING_REMOTE_=false
export _R_CHECK_SYSTEM_CLOCK_=false
# The manual's LaTeX without the inconsolata font, which only Debian's
# 500 MB texlive-fonts-extra has: the same Rd checks, another typewriter face.
export R_RD4PDF="${R_RD4PDF:-times,hyper}"

# check DIR [ARGS...]: R CMD check into DIR; prints the log's path.
check() {
  local dir=$1
  shift
  mkdir "$dir"
  R CMD check -o "$dir" "$@" "$tarball" >"$dir.out" 2>&1 || true
  [ -f "$dir/quorvel.Rcheck/00check.log" ] || { cat "$dir.out" >&2; return 1; }
  echo "$dir/quorvel.Rcheck/00check.log"
}
# Each finding starts a line "* checking ... ERROR|WARNING|NOTE".
findings() { grep -E '\.\.\. ?(ERROR|WARNING|NOTE)$' "$1" || true; }

log=$(check full --as-cran)
echo "R CMD check --as-cran: $(grep '^Status:' "$log" || echo "Status: unknown")"
unexpected=$(findings "$log" | grep -v -E '^\* checking compiled code \.\.\. NOTE$' || true)
if [ -n "$unexpected" ] || ! grep -q -E '^Status: (OK|1 NOTE)$' "$log"; then
  cat "$log"
  exit 1
fi
if [ -n "$(findings "$log")" ]; then
  # the one NOTE allowed must be the registration one and nothing more
  note=$(sed -n '/^\* checking compiled code \.\.\. NOTE$/,/^\*/p' "$log")
  echo "$note"
  echo "$note" | grep -q 'Found no calls to: .R_registerRoutines., .R_useDynamicSymbols.$' ||
    { cat "$log"; exit 1; }
fi

exports=$(nm -D --defined-only full/quorvel.Rcheck/quorvel/libs/quorvel.so | awk '{print $3}')
echo "exported symbols: $exports"
[ "$exports" = "maxLE" ]

mkdir installed
R CMD INSTALL -l installed "$tarball" >install.log 2>&1 || { cat install.log; exit 1; }
R_LIBS="$work/installed" Rscript "$root/tools/check-vignette.R" "$work/installed"

# Without the suggested packages: a site library of links to knitr,
# rmarkdown and what they need stands in for the system's ones, so that
# testthat and bit64 are missing. Not --as-cran, whose orphaned-package
# check reads CRAN's package list online as soon as a suggested package is
# missing.
Rscript "$root/tools/library-of.R" "$work/vignette-builder" knitr rmarkdown
log=$(R_LIBS_SITE="$work/vignette-builder" R_LIBS_USER="$work/no-user-library" \
  _R_CHECK_FORCE_SUGGESTS_=false check no-suggests --no-manual)
echo "without the suggested packages but knitr and rmarkdown: $(grep '^Status:' "$log" || echo "Status: unknown")"
if findings "$log" | grep -q -E '(ERROR|WARNING)$'; then
  cat "$log"
  exit 1
fi
