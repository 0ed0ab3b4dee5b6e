#!/usr/bin/env bash
# The native harness on the other CPU families that R runs on: cross-built
# with Debian's g++ for aarch64, ppc64le, s390x (big-endian) and i686 (32-bit
# size_t and long), against a GoogleTest built for each from
# /usr/src/googletest, and run with ctest under qemu-user; and on this
# machine with the newest clang here at -O3 -march=native. Each target also
# runs native/fast_math_check.cpp built with -O2 -ffast-math. The targets
# build and run side by side; each one's log is shown when it fails. Builds
# in a temporary directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(( $(nproc) / 4 > 1 ? $(nproc) / 4 : 1 ))  # per target: five run at once

newest_clang=clang++-19

# cross_target TRIPLET QEMU: GoogleTest, the harness and the fast-math check for
# one cross target, run under qemu-QEMU with the target's libraries.
cross_target() {
  local triplet=$1 qemu=$2
  local dir="$work/$triplet"
  mkdir -p "$dir"
  cat >"$dir/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${triplet%%-*})
set(CMAKE_CXX_COMPILER /usr/bin/$triplet-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-$qemu;-L;/usr/$triplet)
EOF
  cmake -S /usr/src/googletest -B "$dir/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$dir/toolchain.cmake" \
    -DCMAKE_C_COMPILER="/usr/bin/$triplet-gcc" -DBUILD_GMOCK=OFF \
    -DCMAKE_INSTALL_PREFIX="$dir/gtest" >/dev/null
  cmake --build "$dir/gtest-build" -j "$jobs" >/dev/null
  cmake --install "$dir/gtest-build" >/dev/null
  harness "$dir" -DCMAKE_TOOLCHAIN_FILE="$dir/toolchain.cmake" \
    -DGTest_DIR="$dir/gtest/lib/cmake/GTest"
  "$triplet-g++" -std=c++11 -O2 -ffast-math -static -I"$root/inst/include" \
    "$root/native/fast_math_check.cpp" -o "$dir/fast_math_check"
  fast_math "-O2 -ffast-math" "qemu-$qemu" "$dir/fast_math_check"
}

# fast_math FLAGS COMMAND...: runs the fast-math check, shows its verdict.
fast_math() {
  local flags=$1 verdict
  shift
  verdict=$("$@") || { echo "fast-math check ($flags): FAILED"; echo "$verdict"; return 1; }
  echo "fast-math check ($flags): $(tail -n 1 <<<"$verdict")"
}

# harness DIR CMAKE-ARGS...: configures, builds and runs the native harness.
harness() {
  local dir=$1
  shift
  cmake -S "$root/native" -B "$dir/harness" "$@" >/dev/null
  cmake --build "$dir/harness" -j "$jobs" >/dev/null
  (cd "$dir/harness" && ctest -j "$jobs" --output-on-failure) >"$dir/ctest.log" 2>&1 ||
    { cat "$dir/ctest.log"; return 1; }
  echo "harness: $(grep 'tests passed' "$dir/ctest.log"), $(grep 'Total Test time' "$dir/ctest.log" | sed 's/.*= *//')"
  echo "longest: $(awk '/Test +#/ { print $(NF - 1), $4 }' "$dir/ctest.log" | sort -rn | head -n 3 |
    awk '{ printf "%s%s %s s", sep, $2, $1; sep = ", " }')"
}

# The newest clang on this machine's own CPU, every instruction it has.
native_target() {
  local dir="$work/native"
  mkdir -p "$dir"
  harness "$dir" -DCMAKE_CXX_COMPILER="$newest_clang" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O3 -march=native"
  "$newest_clang" -std=c++11 -O2 -ffast-math -march=native -I"$root/inst/include" \
    "$root/native/fast_math_check.cpp" -o "$dir/fast_math_check"
  fast_math "-O2 -ffast-math -march=native" "$dir/fast_math_check"
}

targets=(
  "aarch64 aarch64-linux-gnu aarch64"
  "ppc64le powerpc64le-linux-gnu ppc64le"
  "s390x s390x-linux-gnu s390x"
  "i686 i686-linux-gnu i386"
)
for tool in qemu-aarch64 qemu-ppc64le qemu-s390x qemu-i386 "$newest_clang" \
  aarch64-linux-gnu-g++ powerpc64le-linux-gnu-g++ s390x-linux-gnu-g++ i686-linux-gnu-g++; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (tools/install-deps.sh installs it)"; exit 1; }
done

# timed COMMAND...: runs it, then says how long it took.
timed() {
  local from=$SECONDS
  "$@"
  echo "took $((SECONDS - from)) s"
}

start=$SECONDS
names=() outs=() pids=()
for target in "${targets[@]}"; do
  read -r name triplet qemu <<<"$target"
  timed cross_target "$triplet" "$qemu" >"$work/$name.out" 2>&1 &
  names+=("$name") outs+=("$work/$name.out") pids+=($!)
done
timed native_target >"$work/native.out" 2>&1 &
names+=("x86_64, $newest_clang -O3 -march=native") outs+=("$work/native.out") pids+=($!)

failed=0
for k in "${!pids[@]}"; do
  out=${outs[$k]}
  if wait "${pids[$k]}"; then
    echo "${names[$k]}:"
    sed 's/^/  /' "$out"
  else
    failed=1
    echo "${names[$k]}: FAILED"
    tail -n 25 "$out" | sed 's/^/  /'
  fi
done
echo "all targets: $((SECONDS - start)) s"
exit "$failed"
