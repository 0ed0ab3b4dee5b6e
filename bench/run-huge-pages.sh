#!/usr/bin/env bash
# Builds bench/huge_pages_benchmark.cpp with the compiler and flags R uses
# for package code (as bench/run-native.sh does), in a temporary directory,
# and runs it: the index and max_le_each on 2^20 random values at n = 2^22,
# 2^22 + 2^22/3, 2^24, 2^24 + 2^24/3 and 2^26, with x and the index's
# storage in plain std::vectors (a) and in 2 MiB aligned allocations
# madvised for huge pages before first touch (b), in ns per value and b/a,
# with the kernel's huge-page mode and how much of each buffer
# /proc/self/smaps shows in huge pages. It writes nothing but its output;
# pin it to a quiet core on a shared machine:
#   taskset -c 10 bash bench/run-huge-pages.sh [rounds]    # default 7
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
started=$(date +%s)
cxx="$(R CMD config CXX17) $(R CMD config CXX17STD)"
flags="$(R CMD config CXX17FLAGS) $(R CMD config CXXPICFLAGS) $(sed -n "s/^CXX_VISIBILITY = //p" "$(R RHOME)/etc/Makeconf")"
# shellcheck disable=SC2086
$cxx $flags -I"$here/../inst/include" "$here/huge_pages_benchmark.cpp" -o "$out/huge_pages_benchmark"
echo "$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1), $($(R CMD config CXX17) --version | head -n 1), $(date -u +%F)"
echo "flags: $flags"
echo "command: bash bench/run-huge-pages.sh $*; cores allowed: $(taskset -pc $$ 2>/dev/null | sed 's/.*: //')"
"$out/huge_pages_benchmark" "$@"
seconds=$(( $(date +%s) - started ))
echo "the run took $((seconds / 60)) min $((seconds % 60)) s"
