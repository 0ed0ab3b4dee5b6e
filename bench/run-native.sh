#!/usr/bin/env bash
# Builds the two native benchmarks with the compiler and flags R uses for
# package code (the C++17 ones: the benchmark library needs C++17) and runs
# them, one after the other, then draws the many-values table with R:
#   bash bench/run-native.sh                         # the full run
#   bash bench/run-native.sh [largest n] [repetitions]  # a quick check
#   bash bench/run-native.sh --only=sorted:9,random:98304 [--rounds=R]
# The last form (any of the flags --only=, --orders=, --lengths=, --rounds=
# of many_values_benchmark.cpp, see its header) times just the many-values
# rows asked for, for instance those of a missed target a second time, and
# skips the one-search program.
# The full run writes bench/results/native-bench.txt (one search),
# bench/results/native-bench-many.txt and native-many.csv (many values), the
# picture bench/results/native-many.png, and all of it, with the run's time,
# into the native section of bench/README.md, bench/native-targets.R the
# targets in words below it, and bench/ranges.R the ranges that the prose
# of bench/README.md and README.md quotes. A quick check (any
# argument) prints its tables, draws the picture in its temporary directory
# (so that the drawing is checked too) and writes nothing, so that it leaves
# the results as they were.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../tools/install-deps.sh" libbenchmark-dev libabsl-dev
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
started=$(date +%s)
# BENCH_CXX (a compiler with its -std= flag, say "clang++-19 -std=gnu++17")
# builds with another compiler than R's, with R's flags.
cxx=${BENCH_CXX:-"$(R CMD config CXX17) $(R CMD config CXX17STD)"}
flags="$(R CMD config CXX17FLAGS) $(R CMD config CXXPICFLAGS) $(sed -n "s/^CXX_VISIBILITY = //p" "$(R RHOME)/etc/Makeconf")"
# shellcheck disable=SC2086
$cxx $flags -I"$here/../inst/include" "$here/search_benchmark.cpp" -o "$out/search_benchmark" \
  -lbenchmark -lpthread
# absl::btree_map, one of the index's peers, and the absl libraries it needs
absl=$(pkg-config --cflags --libs absl_btree)
# shellcheck disable=SC2086
$cxx $flags -I"$here/../inst/include" "$here/many_values_benchmark.cpp" -o "$out/many_values_benchmark" \
  $absl
echo "flags: $flags"
# A flag asks for chosen many-values rows, which need no one-search table.
case " $* " in
  *" --"*) ;;
  *) "$out/search_benchmark" "$@" | tee "$out/one.log" ;;
esac
"$out/many_values_benchmark" "$@" --csv="$out/many.csv" | tee "$out/many.log"
about="$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1), $(${cxx%% *} --version | head -n 1), $(date -u +%F)"
Rscript "$here/plot-native.R" "$out/many.csv" "$out/native-many.png" "bash bench/run-native.sh; $about"
seconds=$(( $(date +%s) - started ))
took="$((seconds / 60)) min $((seconds % 60)) s"
echo "the run took $took"
if [ $# -gt 0 ]; then
  echo "a quick check: nothing written (the picture was drawn in a temporary directory)"
  exit 0
fi

mkdir -p "$here/results"
{
  echo "$about"
  echo "flags: $flags"
  sed -n '/^ns per search/,$p' "$out/one.log"
} >"$here/results/native-bench.txt"
{
  echo "$about"
  echo "flags: $flags"
  cat "$out/many.log"
} >"$here/results/native-bench-many.txt"
cp "$out/many.csv" "$here/results/native-many.csv"
cp "$out/native-many.png" "$here/results/native-many.png"

# The native section of bench/README.md, between its markers: the one-search
# tables, the many-values picture and tables, and how long the whole run
# took (bench/native-targets.R writes the targets below it, in words).
{
  echo
  echo "$about. The whole run, both programs, took $took."
  echo
  echo "One search (\`results/native-bench.txt\`):"
  echo
  echo '```'
  sed -n '2,$p' "$here/results/native-bench.txt"
  echo '```'
  echo
  echo "Many values (\`results/native-bench-many.txt\`, the medians in \`results/native-many.csv\`):"
  echo "the picture, then the tables; the targets follow them, in words."
  echo
  echo '![ns per value against n, one panel per order of the values](results/native-many.png)'
  echo
  echo '```'
  sed -n "/^the index's targets:/q;p" "$out/many.log"
  echo '```'
  echo
} >"$out/section.md"
readme="$here/README.md"
awk -v section="$out/section.md" '
  /<!-- native-bench: end -->/ { while ((getline line < section) > 0) print line; skip = 0 }
  !skip { print }
  /<!-- native-bench: begin -->/ { skip = 1 }
' "$readme" >"$out/README.md"
cp "$out/README.md" "$readme"
# The targets in words, and the figures that the prose of both READMEs
# quotes, from these results.
Rscript "$here/native-targets.R" >/dev/null
Rscript "$here/ranges.R"
echo "results written to bench/results/native-bench*.txt, native-many.{csv,png}, bench/README.md and README.md"
