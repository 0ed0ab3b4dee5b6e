#!/usr/bin/env bash
# Builds the native benchmark with the compiler and flags R uses for package
# code (the C++17 ones: the benchmark library needs C++17) and runs it:
#   bash bench/run-native.sh [largest n] [benchmark flags]
# The ratio table also goes to bench/results/native-bench.txt.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../tools/install-deps.sh" libbenchmark-dev
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
flags="$(R CMD config CXX17FLAGS) $(R CMD config CXXPICFLAGS) $(sed -n "s/^CXX_VISIBILITY = //p" "$(R RHOME)/etc/Makeconf")"
# shellcheck disable=SC2086
$(R CMD config CXX17) $(R CMD config CXX17STD) $flags -I"$here/../inst/include" \
  "$here/search_benchmark.cpp" -o "$out/search_benchmark" -lbenchmark -lpthread
echo "flags: $flags"
mkdir -p "$here/results"
table="$here/results/native-bench.txt"
"$out/search_benchmark" "$@" | tee "$out/native-bench.log"
{
  echo "$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1), $($(R CMD config CXX17) --version | head -n 1), $(date -u +%F)"
  echo "flags: $flags"
  sed -n '/^ *n  *quorvel_ns/,$p' "$out/native-bench.log"
} >"$table"
echo "ratios written to $table"
