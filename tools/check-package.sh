#!/usr/bin/env bash
# R CMD check --as-cran on the built tarball, with CRAN's incoming checks run
# locally (no network). Fails on any ERROR or WARNING, and on any NOTE but the
# one about native routines that are not registered: maxLE is found by name,
# by design. Checks that the installed library exports maxLE and nothing
# else. Then checks again with testthat hidden, as a machine without the
# suggested package would (plain R CMD check): no ERROR or WARNING there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
tarball=$(bash "$root/tools/build-tarball.sh" "$work")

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

# Without testthat: an empty site library stands in for the system's ones.
# Not --as-cran, whose orphaned-package check reads CRAN's package list
# online as soon as a suggested package is missing.
mkdir empty-site
log=$(R_LIBS_SITE="$work/empty-site" R_LIBS_USER="$work/empty-site" _R_CHECK_FORCE_SUGGESTS_=false \
  check no-testthat --no-manual)
echo "without testthat: $(grep '^Status:' "$log" || echo "Status: unknown")"
if findings "$log" | grep -q -E '(ERROR|WARNING)$'; then
  cat "$log"
  exit 1
fi
