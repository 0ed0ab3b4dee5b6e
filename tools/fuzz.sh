#!/usr/bin/env bash
# Builds the libFuzzer target with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it from the committed seed corpus for FUZZ_SECONDS (default 60):
#   FUZZ_SECONDS=3600 bash tools/fuzz.sh
# Builds in a temporary directory, and new inputs go to a scratch corpus
# there, removed with it; FUZZ_CORPUS=dir keeps them (and reloads them on the
# next run). A crash keeps the directory, prints where its input is and
# fails the run. Needs the packages of tools/install-deps.sh, as every
# script here does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
clang++-14 -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root/inst/include" -I"$root/native" "$root/native/fuzz_last_not_greater.cpp" \
  -o "$out/fuzz_last_not_greater"

corpus=${FUZZ_CORPUS:-$out/corpus}
mkdir -p "$corpus"
cd "$out"
if ! ./fuzz_last_not_greater -max_total_time="${FUZZ_SECONDS:-60}" -max_len=8192 \
  -print_final_stats=1 "$corpus" "$root/native/fuzz_corpus" 2>fuzz.log; then
  tail -n 40 fuzz.log
  trap - EXIT
  echo "kept $out; the failing input: $(ls "$out"/crash-* "$out"/leak-* "$out"/timeout-* 2>/dev/null)"
  exit 1
fi
grep -E 'INITED|DONE|^Done|stat::new_units_added|^longest vector' fuzz.log
