#!/usr/bin/env bash
# Every test of the package, one step after another; ends on the line
# "N passed, N failed" over the steps. Installs missing Debian packages first.
set -uo pipefail
tools=$(cd "$(dirname "$0")" && pwd)
bash "$tools/install-deps.sh" || { echo "0 passed, 1 failed"; exit 1; }

passed=0 failed=0
step() {
  local name=$1
  shift
  echo "=== $name"
  if "$@"; then
    passed=$((passed + 1))
    echo "=== $name: passed"
  else
    failed=$((failed + 1))
    echo "=== $name: FAILED"
  fi
}

step "R CMD check --as-cran" bash "$tools/check-package.sh"
step "package linking to the C++ header" bash "$tools/check-linking-package.sh"
step "native harness" bash "$tools/test-native.sh"
step "units built with different flags, linked in both orders (natively, qemu64)" \
  bash "$tools/check-mixed-flags.sh"
step "native harness on aarch64, ppc64le, s390x, i686 (qemu) and clang -march=native" \
  bash "$tools/check-platforms.sh"
step "fuzzing (two targets, ${FUZZ_SECONDS:-60} s each)" bash "$tools/fuzz.sh"
step "R under AddressSanitizer and UBSan" bash "$tools/check-sanitizers.sh"
step "R under valgrind memcheck" bash "$tools/check-valgrind.sh"
step "Windows x64 DLL under Wine" bash "$tools/check-windows-dll.sh"
step "GitHub Actions workflows parse and validate" bash "$tools/check-workflow.sh"
step "website built offline, checked in Chromium" bash "$tools/check-site.sh"
step "website built by plain pkgdown::build_site()" bash "$tools/check-site-plain.sh"
step "website built offline with only pkgdown's packages" bash "$tools/check-site-offline.sh"
step "lookups from eight threads at once under ThreadSanitizer" bash "$tools/check-threads.sh"
step "the Rcpp article's recipe, purled and run" bash "$tools/check-rcpp-article.sh"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
