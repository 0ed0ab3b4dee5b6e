#!/usr/bin/env bash
# R CMD build and R CMD check --as-cran on the tarball, offline. Fails on any
# ERROR or WARNING, and on any NOTE but the one about native routines that
# are not registered: maxLE is found by name, by design. Then checks that the
# installed library exports maxLE and nothing else.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

R CMD build --no-build-vignettes "$root" >build.log 2>&1 || { cat build.log; exit 1; }
tarball=$(ls quorvel_*.tar.gz)

export _R_CHECK_CRAN_INCOMING_=false _R_CHECK_CRAN_INCOMING_REMOTE_=false
export _R_CHECK_SYSTEM_CLOCK_=false
# The manual's LaTeX without the inconsolata font, which only Debian's
# 500 MB texlive-fonts-extra has: the same Rd checks, another typewriter face.
export R_RD4PDF="${R_RD4PDF:-times,hyper}"
R CMD check --as-cran "$tarball" >check.out 2>&1 || true
log=quorvel.Rcheck/00check.log
[ -f "$log" ] || { cat check.out; exit 1; }

status=$(grep '^Status:' "$log" || echo "Status: unknown")
echo "R CMD check --as-cran: $status"
# Each finding starts a line "* checking ... ERROR|WARNING|NOTE".
findings=$(grep -E '\.\.\. ?(ERROR|WARNING|NOTE)$' "$log" || true)
unexpected=$(printf '%s\n' "$findings" | grep -v -E '^\* checking compiled code \.\.\. NOTE$' | grep . || true)
if [ -n "$unexpected" ] || ! grep -q -E '^Status: (OK|1 NOTE)$' "$log"; then
  cat "$log"
  exit 1
fi
if [ -n "$findings" ]; then
  # the one NOTE allowed must be the registration one and nothing more
  sed -n '/^\* checking compiled code \.\.\. NOTE$/,/^\*/p' "$log"
  sed -n '/^\* checking compiled code \.\.\. NOTE$/,/^\*/p' "$log" |
    grep -q 'Found no calls to: .R_registerRoutines., .R_useDynamicSymbols.$' ||
    { cat "$log"; exit 1; }
fi

exports=$(nm -D --defined-only quorvel.Rcheck/quorvel/libs/quorvel.so | awk '{print $3}')
echo "exported symbols: $exports"
[ "$exports" = "maxLE" ]
