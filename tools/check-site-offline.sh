#!/usr/bin/env bash
# The website built with no network and with only pkgdown and what it needs
# installed (tools/library-of.R; pkgdown builds articles with rmarkdown,
# which upstream's pkgdown imports and Debian's does not list): every other
# package, those that the pages name in prose or use when they can (bit64,
# Rcpp, testthat, ...), hidden from R's library path. downlit links
# library(pkg) and {pkg} of an absent package by asking CRAN's package
# database for its URL, which an offline build cannot reach and pkgdown
# reports as a warning; here that warning fails the build
# (tools/build-site.R), so such a link fails this step and not an author's
# build. Then tools/check-site-notes.R checks that each page whose chunks
# need a hidden package says so on the page. The network is taken away with
# a network namespace of its own (unshare -n, as root), else with proxies
# that point nowhere. Builds in temporary directories only.
#   bash tools/check-site-offline.sh
set -euo pipefail
tools=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$tools/.." && pwd)
bash "$tools/install-deps.sh" r-cran-pkgdown r-cran-rmarkdown

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
Rscript "$tools/library-of.R" "$work/site-library" pkgdown rmarkdown

offline=(env)
if unshare -n true 2>/dev/null; then
  offline=(unshare -n)
  echo "offline: a network namespace with no interface up"
else
  # Port 9 on the loopback: nothing listens, every request is refused.
  nowhere=http://127.0.0.1:9
  offline=(env http_proxy=$nowhere https_proxy=$nowhere HTTP_PROXY=$nowhere HTTPS_PROXY=$nowhere
    ALL_PROXY=$nowhere no_proxy= NO_PROXY=)
  echo "offline: every request sent to a proxy that refuses ($nowhere)"
fi

status=0
"${offline[@]}" env R_LIBS_SITE="$work/site-library" R_LIBS_USER="$work/no-user-library" \
  bash "$tools/build-site.sh" "$work/site" >"$work/build.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/build.log"
  echo "the site did not build offline with only pkgdown's packages installed"
  exit 1
fi
grep -E '^site built' "$work/build.log"
R_LIBS_SITE="$work/site-library" R_LIBS_USER="$work/no-user-library" \
  Rscript "$tools/check-site-notes.R" "$root" "$work/site"
