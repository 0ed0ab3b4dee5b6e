#!/usr/bin/env bash
# Builds the libFuzzer target with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it from the committed seed corpus for FUZZ_SECONDS (default 60):
#   FUZZ_SECONDS=3600 bash tools/fuzz.sh
# New inputs go to a scratch corpus (kept with FUZZ_CORPUS=dir); a crash
# leaves its input in the build directory and fails the run. Needs the
# packages of tools/install-deps.sh, as every script here does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${QUORVEL_BUILD:-$root/native/build-ci}/fuzz
mkdir -p "$out"
clang++-14 -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root/src" -I"$root/native" "$root/native/fuzz_last_not_greater.cpp" -o "$out/fuzz_last_not_greater"

corpus=${FUZZ_CORPUS:-$out/corpus}
mkdir -p "$corpus"
cd "$out"
./fuzz_last_not_greater -max_total_time="${FUZZ_SECONDS:-60}" -max_len=8192 -print_final_stats=1 \
  "$corpus" "$root/native/fuzz_corpus" 2>fuzz.log || { tail -n 40 fuzz.log; exit 1; }
grep -E 'INITED|DONE|^Done|stat::new_units_added' fuzz.log
