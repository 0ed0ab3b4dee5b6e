#!/usr/bin/env bash
# Builds the package's pkgdown website, offline, into the directory given or
# a new temporary one, and prints the site's path on its last line:
#   site=$(bash tools/build-site.sh [dir] | tail -n 1)
# It works on a temporary copy of this checkout (tracked and new files, not
# the ignored ones), with quorvel installed from its tarball into a private
# library, so nothing is made in the checkout. tools/build-site.R does the
# build, offline, with KaTeX for the formulas, and fails on any pkgdown
# warning or error. Adds Debian's
# r-cran-pkgdown through tools/install-deps.sh when it is missing.
set -euo pipefail
tools=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$tools/.." && pwd)
bash "$tools/install-deps.sh" r-cran-pkgdown >&2

if [ $# -ge 1 ]; then
  mkdir -p "$1"
  site=$(cd "$1" && pwd)
else
  site=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-site.XXXXXX")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The checkout as it is, edits not yet committed included.
mkdir "$work/quorvel" "$work/lib" "$work/tarball"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$work/quorvel" -xf -

tarball=$(bash "$tools/build-tarball.sh" "$work/tarball")
R CMD INSTALL -l "$work/lib" "$tarball" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; exit 1; }

# pkgdown writes its progress to stdout; keep it off the last line.
status=0
(cd "$work" && R_LIBS="$work/lib" Rscript "$tools/build-site.R" "$work/quorvel" "$site") >&2 ||
  status=$?
[ "$status" -eq 0 ] || { echo "the site did not build" >&2; exit 1; }
echo "site built: $(find "$site" -name '*.html' | wc -l) pages" >&2
echo "$site"
