#!/usr/bin/env bash
# Runs tools/heap-vector-calls.R under valgrind memcheck (R -d valgrind), on
# the package's tarball installed as R builds it, into a private library.
# Then native/run_time_tiers.cpp, natively (at -O2 and -O0) and under valgrind, whose CPU has
# no AVX-512: there the code chosen at run time must fall back, and answer
# alike. Fails on any error valgrind reports.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lib"
tarball=$(bash "$root/tools/build-tarball.sh" "$work")
R CMD INSTALL -l "$work/lib" "$tarball" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }

status=0
R_LIBS="$work/lib" R -d "valgrind --tool=memcheck --log-file=$work/valgrind.log" \
  --vanilla --no-echo -f "$root/tools/heap-vector-calls.R" || status=1
summary=$(grep "ERROR SUMMARY" "$work/valgrind.log")
echo "valgrind: ${summary#*== }"
errors=$(echo "$summary" | sed -E 's/.*ERROR SUMMARY: ([0-9]+) errors.*/\1/')
[ "$errors" -eq 0 ] || grep -m 20 -A 6 "Invalid" "$work/valgrind.log"

g++ -std=gnu++17 -O2 -g -I"$root/inst/include" "$root/native/run_time_tiers.cpp" -o "$work/tiers"
# clang at -O0 (GCC builds no AVX-512 code there), whose intrinsics are macros
bash "$root/tools/install-deps.sh" clang-19 >/dev/null
clang++-19 -std=gnu++17 -O0 -I"$root/inst/include" "$root/native/run_time_tiers.cpp" -o "$work/tiers-O0"
for build in tiers tiers-O0; do
  "$work/$build" >"$work/native.out" || status=1
  echo "natively ($build): $(tr '\n' ' ' <"$work/native.out")"
done
valgrind --error-exitcode=1 --log-file="$work/tiers.log" "$work/tiers" >"$work/tiers.out" || status=1
echo "under valgrind: $(tr '\n' ' ' <"$work/tiers.out")$(grep -o 'ERROR SUMMARY: [0-9]* errors' "$work/tiers.log")"
grep -q "AVX-512 tier: not taken" "$work/tiers.out" || { echo "valgrind took the AVX-512 tier"; status=1; }
[ "$status" -eq 0 ] && [ "$errors" -eq 0 ]
