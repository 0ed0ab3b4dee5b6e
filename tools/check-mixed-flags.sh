#!/usr/bin/env bash
# Units built with different flags, each including the headers and calling
# every function over the same inputs (native/mixed_flags/), linked into
# one program in two orders: the answers must be those of the same units
# all built plainly, and the plain units (plain, -O3 -ffast-math) must run
# under qemu-x86_64 -cpu qemu64, an x86-64 without SSE3 or SSE4.2, whatever
# the linker kept of the others. Builds in a temporary directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=$root/native/mixed_flags
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cxx=${CXX:-g++}

declare -A flags=([plain]="" [sse42]="-msse4.2" [avx2]="-mavx2 -mfma" [native]="-march=native"
  [fast_math]="-O3 -ffast-math")
units=(plain sse42 avx2 native fast_math) # as native/mixed_flags/units.h lists them
without_isa=(plain fast_math)

build() { # build DIR with|without
  mkdir -p "$1"
  for unit in "${units[@]}"; do
    local unit_flags=""
    [ "$2" = with ] && unit_flags=${flags[$unit]}
    # shellcheck disable=SC2086 # the flags are words
    "$cxx" -std=c++11 -O2 $unit_flags -DQUORVEL_UNIT="$unit" \
      -I"$root/inst/include" -c "$src/unit.cpp" -o "$1/$unit.o"
  done
  "$cxx" -std=c++11 -O2 -c "$src/main.cpp" -o "$1/main.o"
}

build "$work/reference" without
build "$work/mixed" with
objects=()
for unit in "${units[@]}"; do objects+=("$work/mixed/$unit.o"); done
reversed=()
for ((k = ${#objects[@]} - 1; k >= 0; k--)); do reversed+=("${objects[k]}"); done
reference_objects=()
for unit in "${units[@]}"; do reference_objects+=("$work/reference/$unit.o"); done
"$cxx" "$work/reference/main.o" "${reference_objects[@]}" -o "$work/reference/program"
"$cxx" "$work/mixed/main.o" "${objects[@]}" -o "$work/forward"
"$cxx" "$work/mixed/main.o" "${reversed[@]}" -o "$work/reversed"

failed=0
compare() { # compare NAME COMMAND... (its output against the reference's for the same units)
  local name=$1 got
  shift
  if ! got=$("$@" 2>&1); then
    echo "  $name: FAILED to run"
    echo "$got" | tail -n 3
    failed=1
    return
  fi
  if [ "$got" = "$(cat "$work/expected")" ]; then
    echo "  $name: the same answers ($(echo "$got" | wc -l) digests)"
  else
    echo "  $name: answers DIFFER from the plain build's"
    diff <(echo "$got") "$work/expected" | head -n 10 || true
    failed=1
  fi
}

echo "units: ${units[*]}"
"$work/reference/program" >"$work/expected"
for order in forward reversed; do
  compare "linked $order, natively" "$work/$order"
done
qemu=$(command -v qemu-x86_64 || true)
if [ -z "$qemu" ]; then
  echo "  qemu-x86_64 not found (Debian's qemu-user)"
  exit 1
fi
"$work/reference/program" "${without_isa[@]}" >"$work/expected"
for order in forward reversed; do
  compare "linked $order, units ${without_isa[*]} under qemu64" \
    "$qemu" -cpu qemu64 "$work/$order" "${without_isa[@]}"
done
[ "$failed" -eq 0 ]
