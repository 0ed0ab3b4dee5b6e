#!/usr/bin/env bash
# Builds the native benchmark with the compiler and flags R uses for package
# code and runs it: bash bench/run-native.sh [largest n] [benchmark flags].
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../tools/install-deps.sh" libbenchmark-dev
out=${QUORVEL_BUILD:-$here/build}
mkdir -p "$out"
flags="$(R CMD config CXXFLAGS) $(R CMD config CXXPICFLAGS) $(sed -n "s/^CXX_VISIBILITY = //p" "$(R RHOME)/etc/Makeconf")"
# shellcheck disable=SC2086
$(R CMD config CXX17) $(R CMD config CXX17STD) $flags -I"$here/../src" \
  "$here/search_benchmark.cpp" -o "$out/search_benchmark" -lbenchmark -lpthread
echo "flags: $flags"
"$out/search_benchmark" "$@"
