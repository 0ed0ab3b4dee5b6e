#!/usr/bin/env bash
# Another package's view of the C++ header: installs quorvel from its
# tarball into a private library, then builds and checks the fixture package
# quorveltest/ (LinkingTo: quorvel) against it, and installs it again with
# -std=c++11 and -std=c++20 under -Wall -Wextra -pedantic -Werror, and with
# clang++-19 under -Wall -Wextra -Wconversion -Werror. Each time
# its tests compare the header's max_le and max_le_each with quorvel::maxLE,
# max_le, max_lt, their _each and the index over R's integers and bit64's
# integer64 with findInterval(), and the header's version with the
# installed quorvel's, and its library must export
# only its R_init_ function: the header adds no symbol of its own. Last, a C
# file that includes the header must stop at its #error, which says how a C
# package uses it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir lib
export R_LIBS="$work/lib"

tarball=$(bash "$root/tools/build-tarball.sh" "$work")
R CMD INSTALL -l lib "$tarball" >install.log 2>&1 || { cat install.log; exit 1; }
for header in last_not_greater.h index.h; do
  [ -f "lib/quorvel/include/quorvel/$header" ] ||
    { echo "the installed quorvel has no include/quorvel/$header"; exit 1; }
done

# exports_only_init LIBDIR: the fixture's installed library exports R_init_quorveltest alone.
exports_only_init() {
  local exports
  exports=$(nm -D --defined-only "$1/quorveltest/libs/quorveltest.so" | awk '{print $3}')
  echo "  exported symbols: $exports"
  [ "$exports" = "R_init_quorveltest" ]
}

echo "fixture package, R's default standard ($(R CMD config CXX)):"
cp -R "$root/quorveltest" fixture
R CMD build --no-manual fixture >fixture-build.log 2>&1 || { cat fixture-build.log; exit 1; }
R CMD check --no-manual quorveltest_*.tar.gz >fixture-check.log 2>&1 || true
log=quorveltest.Rcheck/00check.log
grep -q '^Status: OK$' "$log" || { cat "$log" quorveltest.Rcheck/tests/compare.Rout* 2>/dev/null; exit 1; }
echo "  R CMD check: $(grep '^Status:' "$log")"
grep -h -e '^max_le, max_le_each and max_le_each_real agree' -e '^index_max_le_each agrees' \
  -e '^max_le, max_lt, their _each and the index over integer keys' -e '^integer64 keys skipped' \
  quorveltest.Rcheck/tests/compare.Rout | sed 's/^/  /'
exports_only_init quorveltest.Rcheck

for std in c++11 c++20; do
  echo "fixture package, -std=$std:"
  printf 'CXX = g++ -std=%s\nCXXFLAGS = -O2 -Wall -Wextra -pedantic -Werror\n' "$std" >Makevars-$std
  mkdir "lib-$std"
  R_MAKEVARS_USER="$work/Makevars-$std" R CMD INSTALL --preclean -l "lib-$std" fixture >"install-$std.log" 2>&1 ||
    { cat "install-$std.log"; exit 1; }
  grep -q -- "-std=$std" "install-$std.log" || { echo "  -std=$std was not used"; exit 1; }
  R_LIBS="$work/lib-$std:$work/lib" Rscript fixture/tests/compare.R | sed 's/^/  /'
  exports_only_init "lib-$std"
done

# Packages are built with clang too (macOS, CRAN's clang flavours), where
# -Wconversion includes -Wsign-conversion: the fixture's R_xlen_t counts of
# values must go in without a cast.
echo "fixture package, clang++-19 -Wconversion:"
printf 'CXX = clang++-19 -std=gnu++14\nCXXFLAGS = -O2 -Wall -Wextra -Wconversion -Werror\n' >Makevars-clang
mkdir lib-clang
R_MAKEVARS_USER="$work/Makevars-clang" R CMD INSTALL --preclean -l lib-clang fixture >install-clang.log 2>&1 ||
  { cat install-clang.log; exit 1; }
grep -q -- "^clang++-19 .*-Wconversion" install-clang.log || { echo "  clang++-19 -Wconversion was not used"; exit 1; }
R_LIBS="$work/lib-clang:$work/lib" Rscript fixture/tests/compare.R | sed 's/^/  /'
exports_only_init lib-clang

echo "the header from C:"
printf '#include <quorvel/last_not_greater.h>\nint main(void) { return 0; }\n' >from_c.c
if $(R CMD config CC) -Ilib/quorvel/include -c from_c.c -o from_c.o >from_c.log 2>&1; then
  echo "  a C compiler accepted the header"; exit 1
fi
grep -o 'error: #error "quorvel/last_not_greater.h is a C++ header.*' from_c.log | head -n 1 | sed 's/^/  /'
[ "$(grep -c 'error' from_c.log)" -le 2 ] || { echo "  more than the #error:"; cat from_c.log; exit 1; }
grep -q 'is a C++ header' from_c.log || { cat from_c.log; exit 1; }
