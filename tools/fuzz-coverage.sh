#!/usr/bin/env bash
# Line coverage of a header by a fuzz target's corpus: builds the target
# with clang's source-based coverage (-fprofile-instr-generate
# -fcoverage-mapping, no sanitizer), runs every input of the corpus once
# (-runs=0), and prints llvm-cov's summary for the header and the lines it
# never ran. By default the index target over its seed corpus:
#   bash tools/fuzz-coverage.sh [target [header [corpus dir...]]]
#   bash tools/fuzz-coverage.sh fuzz_index index.h /tmp/quorvel-fuzz-corpus/fuzz_index
# The header is named as under inst/include/quorvel/. Builds in a temporary
# directory, removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-fuzz_index}
header=$root/inst/include/quorvel/${2:-index.h}
shift $(($# < 2 ? $# : 2))
corpora=("$@")
if [ ${#corpora[@]} -eq 0 ]; then
  case $target in
  fuzz_index) corpora=("$root/native/fuzz_index_corpus") ;;
  *) corpora=("$root/native/fuzz_corpus") ;;
  esac
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
clang++-14 -std=c++17 -g -O1 -fsanitize=fuzzer -fprofile-instr-generate -fcoverage-mapping \
  -I"$root/inst/include" -I"$root/native" "$root/native/$target.cpp" -o "$out/$target"
LLVM_PROFILE_FILE="$out/run.profraw" "$out/$target" -runs=0 -max_len=8192 "${corpora[@]}" \
  2>"$out/run.log" || { tail -n 20 "$out/run.log"; exit 1; }
grep -E 'INITED|^longest vector' "$out/run.log" || true
llvm-profdata-14 merge -sparse "$out/run.profraw" -o "$out/run.profdata"
llvm-cov-14 report "$out/$target" -instr-profile="$out/run.profdata" "$header"
# the lines with a count of 0, as ranges
echo "lines of $(basename "$header") never run:"
llvm-cov-14 show "$out/$target" -instr-profile="$out/run.profdata" -show-instantiations=false \
  "$header" |
  awk -F'|' '$2 ~ /^ *0 *$/ { gsub(/ /, "", $1); print $1 }' |
  awk 'NR == 1 { a = b = $1; next } $1 == b + 1 { b = $1; next } { print (a == b ? a : a "-" b); a = b = $1 }
       END { if (NR) print (a == b ? a : a "-" b) }' | paste -sd' ' -
