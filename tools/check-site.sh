#!/usr/bin/env bash
# The website as a visitor sees it: loads every page of the built site in
# headless Chromium (Debian's chromium, driven by puppeteer-core from npm,
# which downloads no browser) and checks titles and main content, maxLE's
# usage and examples, that every image on the home and benchmark pages
# loaded, that every link inside the site resolves to a file of the site and
# that no page fails to load a local resource (tools/check-site.js). What
# the pages ask of other hosts (CDNs) is listed, not loaded; Get started
# and the Rcpp article must show what they ran. Screenshots of the home
# page, ?maxLE, Get started, the Rcpp article and the Benchmarks article go
# to a directory that it prints and keeps. Builds the site with
# tools/build-site.sh unless given.
#   bash tools/check-site.sh [site]
set -euo pipefail
tools=$(cd "$(dirname "$0")" && pwd)
bash "$tools/install-deps.sh" r-cran-pkgdown chromium
command -v npm >/dev/null || { echo "npm is missing: cannot install puppeteer-core"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -ge 1 ]; then
  site=$(cd "$1" && pwd)
else
  site=$(bash "$tools/build-site.sh" "$work/site" 2>"$work/build.log" | tail -n 1) ||
    { cat "$work/build.log"; exit 1; }
fi

# Bounded, so that a registry that does not answer fails the step in minutes.
PUPPETEER_SKIP_DOWNLOAD=true npm install --prefix "$work/npm" --no-audit --no-fund \
  --loglevel=error --fetch-retries=1 --fetch-timeout=60000 puppeteer-core@23 >"$work/npm.log" 2>&1 ||
  { cat "$work/npm.log"; echo "could not install puppeteer-core from the npm registry"; exit 1; }

shots=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-site-screenshots.XXXXXX")
# Chromium's profile and caches go to the temporary directory too.
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  NODE_PATH="$work/npm/node_modules" node "$tools/check-site.js" "$site" "$shots"
