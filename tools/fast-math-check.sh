#!/usr/bin/env bash
# The header under the flags that let a compiler assume no NaN or infinity:
# native/fast_math_check.cpp compares max_le and max_le_each with
# std::upper_bound on finite data, built with g++ and with clang++-14, -16
# and -19, each at -O2 -ffast-math and at -O3 -ffinite-math-only, and run.
# Then the header's templates must compile under clang++-19 -ffast-math
# without a warning (clang 18 and later warn wherever code leans on a NaN or
# an infinity there). Builds in a temporary directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

compilers=(g++ clang++-14 clang++-16 clang++-19)
flag_sets=("-O2 -ffast-math" "-O3 -ffinite-math-only")

# check NAME CXX FLAGS...: builds and runs the check, its output in NAME.out;
# the last line of NAME.out is the verdict.
check() {
  local name=$1 cxx=$2
  shift 2
  if ! "$cxx" -std=c++11 "$@" -I"$root/inst/include" "$root/native/fast_math_check.cpp" \
    -o "$work/$name" >"$work/$name.out" 2>&1; then
    echo "did not compile" >>"$work/$name.out"
    return 1
  fi
  "$work/$name" >"$work/$name.out" 2>&1
}

pids=() names=()
for cxx in "${compilers[@]}"; do
  command -v "$cxx" >/dev/null || { echo "$cxx is missing (tools/install-deps.sh installs it)"; exit 1; }
  for flags in "${flag_sets[@]}"; do
    name="$cxx${flags// /}"
    # shellcheck disable=SC2086  # the flag set is split into its flags
    check "$name" "$cxx" $flags &
    pids+=($!) names+=("$cxx $flags:$name")
  done
done

failed=0
for k in "${!pids[@]}"; do
  label=${names[$k]%%:*} name=${names[$k]#*:}
  if wait "${pids[$k]}"; then
    echo "  $label: $(tail -n 1 "$work/$name.out")"
  else
    failed=1
    echo "  $label: FAILED"
    sed 's/^/    /' "$work/$name.out" | tail -n 7
  fi
done

for file in header_warnings.cpp index_warnings.cpp; do
  echo "the templates of native/$file under clang++-19 -ffast-math, warnings as errors:"
  if clang++-19 -std=c++11 -ffast-math -fsyntax-only -Wall -Wextra -Werror \
    -I"$root/inst/include" "$root/native/$file" >"$work/warnings.out" 2>&1; then
    echo "  no warning"
  else
    failed=1
    grep -E 'warning|error' "$work/warnings.out" | head -n 10 | sed 's/^/  /'
  fi
done
exit "$failed"
