#!/usr/bin/env bash
# Installs, with apt-get, whatever of the Debian packages the tests need that
# this machine lacks. Needs root (or sudo) only when something is missing.
set -euo pipefail

needed=(
  cmake g++ libgtest-dev              # native test harness
  qpdf tidy pandoc                    # R CMD check --as-cran: PDF size, HTML, NEWS.md; knits the vignette
  texlive-latex-base texlive-latex-recommended texlive-fonts-recommended  # PDF manual
  clang-14 libclang-rt-14-dev libfuzzer-14-dev llvm-14  # fuzzing; llvm-cov for its coverage
  clang-16 clang-19                   # the header under each clang here, -ffast-math too
  g++-aarch64-linux-gnu g++-powerpc64le-linux-gnu g++-s390x-linux-gnu g++-i686-linux-gnu
  qemu-user googletest                # the harness cross-built, run under qemu
  valgrind                            # memcheck on the R process
  g++-mingw-w64-x86-64 wine64         # the Windows DLL, loaded and called under Wine
  r-cran-yaml                         # reads the GitHub Actions workflow
  r-cran-testthat                     # runs the tests: R CMD check, the sanitizer run
  r-cran-knitr r-cran-rmarkdown       # the vignette (Get started) and the articles: knitted
  r-cran-bit64                        # suggested: R CMD check --as-cran needs it; the vignette's trap
  r-cran-rcpp                         # the Rcpp article's recipe, run on the site and by its step
  r-cran-rcppparallel                 # the Rcpp article's threads section, run as the recipe is
  r-cran-pkgdown chromium             # the website: built with pkgdown, checked in a browser
  libabsl-dev                         # the native benchmarks' peer of the index: absl::btree_map
)
extra=("$@")  # callers add what their own step needs

missing=()
for pkg in "${needed[@]}" "${extra[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
