#!/usr/bin/env bash
# Builds bench/key_types_benchmark.cpp with the compiler and flags R uses for
# package code (as bench/run-native.sh does), in a temporary directory, runs
# it and draws its medians with bench/plot-key-types.R. Pin it to one quiet
# core on a shared machine:
#   taskset -c 5 bash bench/run-key-types.sh           # the full run
#   bash bench/run-key-types.sh --lengths=2^10,2^20 --types=int32,double --rounds=3
# Any argument (the program's flags --rounds=, --lengths=, --types=, see its
# header) makes a quick check, which prints the tables, draws the picture in
# the temporary directory (so that the drawing is checked too) and writes
# nothing. The full run writes bench/results/key-types.txt, key-types.csv and
# key-types.png, and the targets' table, with the machine, the date and the
# run's time, between the key-types markers of bench/README.md.
# BENCH_CXX (a compiler with its -std= flag, say "clang++-19 -std=gnu++17")
# builds with another compiler than R's, with R's flags.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
started=$(date +%s)
cxx=${BENCH_CXX:-"$(R CMD config CXX17) $(R CMD config CXX17STD)"}
flags="$(R CMD config CXX17FLAGS) $(R CMD config CXXPICFLAGS) $(sed -n "s/^CXX_VISIBILITY = //p" "$(R RHOME)/etc/Makeconf")"
bash "$here/../tools/install-deps.sh" libabsl-dev
# absl::btree_map, one of the index's peers, and the absl libraries it needs
absl=$(pkg-config --cflags --libs absl_btree)
# shellcheck disable=SC2086
$cxx $flags -I"$here/../inst/include" "$here/key_types_benchmark.cpp" -o "$out/key_types_benchmark" \
  $absl
about="$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1), $(${cxx%% *} --version | head -n 1), $(date -u +%F)"
cores=$(taskset -pc $$ 2>/dev/null | sed 's/.*: //')
echo "$about"
echo "flags: $flags"
echo "command: bash bench/run-key-types.sh $*; cores allowed: $cores"
"$out/key_types_benchmark" "$@" --csv="$out/key-types.csv" | tee "$out/key-types.log"
Rscript "$here/plot-key-types.R" "$out/key-types.csv" "$out/key-types.png" \
  "bash bench/run-key-types.sh on core(s) $cores; $about"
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
  echo "command: bash bench/run-key-types.sh; cores allowed: $cores; the run took $took"
  cat "$out/key-types.log"
} >"$here/results/key-types.txt"
cp "$out/key-types.csv" "$here/results/key-types.csv"
cp "$out/key-types.png" "$here/results/key-types.png"

# The targets' table of the log, already markdown, between the markers.
{
  echo
  echo "$about; core(s) $cores; the run took $took (\`results/key-types.txt\`)."
  echo
  sed -n '/^| target/,/^$/p' "$out/key-types.log"
} >"$out/section.md"
readme="$here/README.md"
awk -v section="$out/section.md" '
  /<!-- key-types: end -->/ { while ((getline line < section) > 0) print line; skip = 0 }
  !skip { print }
  /<!-- key-types: begin -->/ { skip = 1 }
' "$readme" >"$out/README.md"
cp "$out/README.md" "$readme"
echo "results written to bench/results/key-types.{txt,csv,png} and bench/README.md"
