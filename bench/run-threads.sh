#!/usr/bin/env bash
# Builds bench/threads_benchmark.cpp with the compiler and flags R uses for
# package code (as bench/run-native.sh does) and -pthread, in a temporary
# directory, and runs it pinned to CORES (default 0-7, through taskset):
# lookups per second from 1, 2, 4 and 8 threads at once over one shared x
# (and index), for max_le_each, the index over doubles and over int32 keys,
# one random read per value, and the first two at a length that fits the
# caches.
#   bash bench/run-threads.sh                 # the full run: writes bench/results/threads.txt
#   bash bench/run-threads.sh --rounds=1      # a quick check (any flag): writes nothing
#   CORES=8-14 bash bench/run-threads.sh
# Flags (--rounds=R, --threads=1,2,...) go to the program; see its header.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cores=${CORES:-0-7}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cxx="$(R CMD config CXX17) $(R CMD config CXX17STD)"
flags="$(R CMD config CXX17FLAGS) $(R CMD config CXXPICFLAGS) $(sed -n "s/^CXX_VISIBILITY = //p" "$(R RHOME)/etc/Makeconf")"
# shellcheck disable=SC2086
$cxx $flags -pthread -I"$here/../inst/include" "$here/threads_benchmark.cpp" -o "$out/threads_benchmark"
{
  echo "$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1), $(nproc --all) cores, $($(R CMD config CXX17) --version | head -n 1), $(date -u '+%F %H:%M UTC')"
  echo "flags: $flags -pthread"
  echo "command: CORES=$cores bash bench/run-threads.sh${*:+ $*} (the program under taskset -c $cores)"
  echo "the machine is shared: other programs ran beside this one (benchmarks pinned to other cores, unpinned work on any), sharing the L3 and the memory"
  taskset -c "$cores" "$out/threads_benchmark" "$@"
} | tee "$out/threads.txt"
if [ $# -gt 0 ]; then
  echo "a quick check: nothing written"
  exit 0
fi
mkdir -p "$here/results"
cp "$out/threads.txt" "$here/results/threads.txt"
echo "wrote bench/results/threads.txt"
