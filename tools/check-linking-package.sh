#!/usr/bin/env bash
# Another package's view of the C++ header: installs quorvel from its
# tarball into a private library, then builds and checks the fixture package
# quorveltest/ (LinkingTo: quorvel) against it, and installs it again with
# -std=c++11 and -std=c++20 under -Wall -Wextra -pedantic -Werror. Each time
# its tests compare the header's max_le with quorvel::maxLE, and its library
# must export only its R_init_ function: the header adds no symbol of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir lib
export R_LIBS="$work/lib"

tarball=$(bash "$root/tools/build-tarball.sh" "$work")
R CMD INSTALL -l lib "$tarball" >install.log 2>&1 || { cat install.log; exit 1; }
[ -f lib/quorvel/include/quorvel/last_not_greater.h ] ||
  { echo "the installed quorvel has no include/quorvel/last_not_greater.h"; exit 1; }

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
grep -h '^max_le agrees' quorveltest.Rcheck/tests/compare.Rout | sed 's/^/  /'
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
