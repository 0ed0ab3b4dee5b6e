#!/usr/bin/env bash
# Builds the two libFuzzer targets with AddressSanitizer and
# UndefinedBehaviorSanitizer, native/fuzz_last_not_greater.cpp (the search
# and max_le_each) and native/fuzz_index.cpp (the prepared index), and runs
# each from its committed seed corpus for FUZZ_SECONDS (default 60) seconds:
#   FUZZ_SECONDS=3600 bash tools/fuzz.sh
# FUZZ_TARGETS names the targets to run (default both, in that order).
# FUZZ_FORKS=N runs each with libFuzzer's -fork=N, N processes at once, and
# goes on after a crash, collecting every failing input; the run fails at
# the end if there is one. Then the target runs once over its corpus, to
# report how far the corpus reaches (the forked processes' own reports are
# not kept). Long, with forks, keeping the corpus:
#   FUZZ_TARGETS=fuzz_index FUZZ_FORKS=6 FUZZ_SECONDS=4800 \
#     FUZZ_CORPUS=/tmp/quorvel-fuzz-corpus bash tools/fuzz.sh
# Builds in a temporary directory, and new inputs go to a scratch corpus
# there, removed with it; FUZZ_CORPUS=dir keeps them in dir/<target> (and
# reloads them on the next run). A crash keeps the directory, prints where
# its input is and fails the run. Needs the packages of
# tools/install-deps.sh, as every script here does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
targets=${FUZZ_TARGETS:-fuzz_last_not_greater fuzz_index}

# the seed corpus of each target
seeds() {
  case $1 in
  fuzz_last_not_greater) echo "$root/native/fuzz_corpus" ;;
  fuzz_index) echo "$root/native/fuzz_index_corpus" ;;
  *) echo "no such fuzz target: $1" >&2; return 1 ;;
  esac
}

for target in $targets; do
  seeds "$target" >/dev/null
  clang++-14 -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root/inst/include" -I"$root/native" "$root/native/$target.cpp" -o "$out/$target" &
done
for target in $targets; do wait -n; done

cd "$out"
status=0
for target in $targets; do
  corpus=${FUZZ_CORPUS:+$FUZZ_CORPUS/$target}
  corpus=${corpus:-$out/corpus-$target}
  mkdir -p "$corpus" "$out/artifacts-$target"
  forks=()
  [ -n "${FUZZ_FORKS:-}" ] && forks=(-fork="$FUZZ_FORKS" -ignore_crashes=1)
  echo "--- $target"
  if ! "./$target" "${forks[@]}" -max_total_time="${FUZZ_SECONDS:-60}" -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts-$target/" \
    "$corpus" "$(seeds "$target")" 2>"$target.log" ||
    [ -n "$(ls "$out/artifacts-$target")" ]; then
    tail -n 40 "$target.log"
    echo "the failing inputs: $(ls "$out/artifacts-$target"/* 2>/dev/null)"
    status=1
    continue
  fi
  grep -E 'INITED|DONE|^Done|stat::number_of_executed_units|stat::new_units_added|^longest vector' \
    "$target.log" || true
  if [ -n "${FUZZ_FORKS:-}" ]; then
    grep -E '^#[0-9]+: cov' "$target.log" | tail -n 1 || true
    grep -E 'INFO: exiting|INFO: fuzzed for' "$target.log" || true
    "./$target" -runs=0 "$corpus" "$(seeds "$target")" 2>&1 | grep -E '^longest vector' |
      sed 's/^/over the corpus: /' || true
  fi
done
if [ "$status" -ne 0 ]; then
  trap - EXIT
  echo "kept $out"
fi
exit "$status"
