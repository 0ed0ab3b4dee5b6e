#!/usr/bin/env bash
# Cross-builds quorvel.dll for 64-bit Windows with mingw-w64, against R's
# headers and an import library for R.dll made from the R entry points the
# source calls, with src/quorvel-win.def as R's Windows build uses it; then
# checks that the DLL's export table lists exactly maxLE, undecorated.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >R.def <<'DEF'
LIBRARY R.dll
EXPORTS
 Rf_asReal
 Rf_error
 Rf_isReal
 Rf_length
 Rf_ScalarInteger
 REAL
 R_NilValue DATA
DEF
x86_64-w64-mingw32-dlltool -d R.def -l libR.dll.a

# R's Windows build: the package's flags, then the .def file on the link line.
cp "$root"/src/*.cpp "$root"/src/*.h "$root/src/quorvel-win.def" .
x86_64-w64-mingw32-g++ -std=gnu++14 -O2 -Wall -Werror \
  -I"$(Rscript -e 'cat(R.home("include"))')" -DNDEBUG -c quorvel.cpp -o quorvel.o
x86_64-w64-mingw32-g++ -shared -s -static-libgcc -static-libstdc++ -o quorvel.dll \
  quorvel-win.def quorvel.o -L. -lR.dll

table=$(x86_64-w64-mingw32-objdump -p quorvel.dll | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')
echo "$table"
exports=$(echo "$table" | sed -n 's/^\s*\[ *[0-9]*\] //p')
imports=$(x86_64-w64-mingw32-objdump -p quorvel.dll |
  sed -n '/DLL Name: R.dll/,/^$/p' | awk 'NF == 3 && $1 ~ /^[0-9a-f]+$/ {print $3}' | sort | tr '\n' ' ')
echo "quorvel.dll exports: $exports"
echo "quorvel.dll imports from R.dll: $imports"
[ "$exports" = "maxLE" ]
