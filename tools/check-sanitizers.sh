#!/usr/bin/env bash
# Installs the package's tarball into a private library with AddressSanitizer and
# UndefinedBehaviorSanitizer (a private Makevars through R_MAKEVARS_USER),
# then runs the testthat suite and tools/heap-vector-calls.R in an R process
# with the sanitizer runtimes preloaded. Fails on any sanitizer report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

san="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cat >"$work/Makevars" <<MAKEVARS
CXX = g++ $san
CXX11 = g++ $san
CXX14 = g++ $san
CXX17 = g++ $san
CXXFLAGS = -g -O1
MAKEVARS
mkdir "$work/lib"
tarball=$(bash "$root/tools/build-tarball.sh" "$work")
R_MAKEVARS_USER="$work/Makevars" R CMD INSTALL --no-test-load -l "$work/lib" "$tarball" \
  >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
grep -q -- "-fsanitize=address" "$work/install.log" || { echo "sanitizer flags not used"; exit 1; }

preload="$(g++ -print-file-name=libasan.so):$(g++ -print-file-name=libubsan.so)"
# R itself frees little at exit; leaks are not what this run looks for.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:log_path=$work/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$work/ubsan"
export LD_PRELOAD="$preload" R_LIBS="$work/lib" QUORVEL_TESTS="$root/tests/testthat"
status=0
Rscript -e 'testthat::test_dir(Sys.getenv("QUORVEL_TESTS"), package = "quorvel",
                               load_package = "installed", stop_on_failure = TRUE,
                               reporter = "summary")' || status=1
Rscript "$root/tools/heap-vector-calls.R" || status=1
unset LD_PRELOAD

reports=$(cat "$work"/asan* "$work"/ubsan* 2>/dev/null | grep -c -E "ERROR: AddressSanitizer|runtime error" || true)
cat "$work"/asan* "$work"/ubsan* 2>/dev/null | head -n 40 || true
echo "sanitizer reports: $reports"
[ "$status" -eq 0 ] && [ "$reports" -eq 0 ]
