#!/usr/bin/env bash
# Builds the native harness three times, plainly, with AddressSanitizer and
# UndefinedBehaviorSanitizer, and with clang++-14 (whose searches pick by
# SSE2's masks, where GCC and clang 19 select: see detail/walk.h), and runs
# it with ctest each time; then compiles
# the header's templates with clang under warnings as errors, checks that the
# search's second phase has no jump on the data (tools/check-branch-free.sh)
# and the answers under -ffast-math (tools/fast-math-check.sh). Builds in a
# temporary directory, or in QUORVEL_BUILD when that is set (and kept).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_BUILD:-}
if [ -z "$build" ]; then
  build=$(mktemp -d)
  trap 'rm -rf "$build"' EXIT
fi

for variant in plain sanitize clang++-14; do
  flag=OFF compiler=()
  [ "$variant" = sanitize ] && flag=ON
  [ "$variant" = clang++-14 ] && compiler=(-DCMAKE_CXX_COMPILER=clang++-14)
  cmake -S "$root/native" -B "$build/$variant" -DQUORVEL_SANITIZE=$flag "${compiler[@]}" >/dev/null
  cmake --build "$build/$variant" -j "$(nproc)" >/dev/null
  echo "native harness ($variant):"
  (cd "$build/$variant" && ctest --output-on-failure | tail -n 3)
done

# Packages are built with clang too (macOS, CRAN's clang flavours): the same
# templates must compile without a warning there, with the oldest clang here
# and the newest.
for clang in clang++-14 clang++-19; do
  echo "the headers' templates under $clang, warnings as errors:"
  for file in header_warnings.cpp index_warnings.cpp; do
    "$clang" -std=c++11 -fsyntax-only -Wall -Wextra -pedantic -Wconversion -Wsign-conversion \
      -Wshadow -Wold-style-cast -Wdouble-promotion -Wundef -Werror \
      -I"$root/inst/include" "$root/native/$file"
  done
  echo "  no warning"
done

# The search's second phase picks without a jump on the data under every
# compiler here (a jump there is mispredicted at every other probe).
echo "the second phase without a jump on a compare (tools/check-branch-free.sh):"
bash "$root/tools/check-branch-free.sh"

# Built with -ffast-math or -ffinite-math-only, the search must still answer
# exactly on finite data, with every compiler here.
echo "finite data under -ffast-math and -ffinite-math-only (tools/fast-math-check.sh):"
bash "$root/tools/fast-math-check.sh"
