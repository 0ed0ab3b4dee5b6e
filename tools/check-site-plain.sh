#!/usr/bin/env bash
# The website as any R package author builds it: plain pkgdown::build_site()
# in a temporary copy of this checkout (edits not yet committed included),
# offline (options(pkgdown.internet = FALSE), the one thing it needs that
# a connected machine would not), into pkgdown's default docs/. Then
# tools/check-site-plain.R checks the built pages: the Benchmarks article
# shows every benchmark picture, and every image of every page is a file of
# the site; and the build wrote nothing into the copy outside docs/ but
# what R CMD INSTALL leaves in src/. Adds Debian's r-cran-pkgdown through
# tools/install-deps.sh when it is missing.
#   bash tools/check-site-plain.sh
set -euo pipefail
tools=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$tools/.." && pwd)
bash "$tools/install-deps.sh" r-cran-pkgdown

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/quorvel"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$work/quorvel" -xf -
(cd "$work/quorvel" && find . -type f | sort) >"$work/before.txt"

# pkgdown installs the package into a temporary library of its own and
# builds in a new R process, as it does by default.
if ! (cd "$work/quorvel" && HOME="$work" Rscript -e \
  'options(pkgdown.internet = FALSE); pkgdown::build_site(preview = FALSE)') >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  echo "plain pkgdown::build_site() failed"
  exit 1
fi
grep -i -E 'warn|missing' "$work/build.log" || true

(cd "$work/quorvel" && find . -type f | sort) >"$work/after.txt"
written=$(comm -13 "$work/before.txt" "$work/after.txt" | grep -v -E '^\./docs/|^\./src/[^/]+\.(o|so)$' || true)
if [ -n "$written" ]; then
  echo "the build wrote into the package's sources:"
  echo "$written"
  exit 1
fi
Rscript "$tools/check-site-plain.R" "$work/quorvel"
