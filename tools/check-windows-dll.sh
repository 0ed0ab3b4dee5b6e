#!/usr/bin/env bash
# Cross-builds quorvel.dll for 64-bit Windows with mingw-w64 as R's Windows
# build does (the package's flags, src/quorvel-win.def on the link line),
# against R's headers and the stand-in R.dll of native/windows/. Checks that
# its export table lists exactly maxLE, undecorated, and that it imports from
# R.dll only the R entry points the source calls. Then runs the host program
# under Wine, in a Wine prefix of its own made in a temporary directory and
# removed afterwards: it loads quorvel.dll, finds maxLE by name and calls it
# through the stand-in, checking answers and the calls into R. Fails unless
# the host exits 0 and its last line is "N passed, 0 failed". First, the
# headers must compile after <windows.h> and R's headers without R_NO_REMAP
# (native/windows/headers_after_windows.cpp): with WIN32_LEAN_AND_MEAN,
# without it, and with MSVC's min and max macros, warnings as errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
wine=$(dpkg -L wine64 2>/dev/null | grep -m 1 '/wine64$' || command -v wine64 || true)
wineserver=$(dpkg -L wine64 libwine 2>/dev/null | grep -m 1 -E '/wineserver(64)?$' ||
  command -v wineserver || true)
[ -x "$wine" ] && [ -x "$wineserver" ] || { echo "wine64 is not installed (tools/install-deps.sh)"; exit 1; }

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# The Wine server outlives the program by a few seconds; stop it before
# removing its prefix.
trap '[ -d "$WINEPREFIX" ] && "$wineserver" -k 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
include=$(Rscript -e 'cat(R.home("include"))')
stand_in="$root/native/windows"
cc=(x86_64-w64-mingw32-gcc -std=c99 -O2 -Wall -Wextra -Werror -I"$include" -I"$stand_in")

# The headers after <windows.h>, whose macros (near, far, small, interface,
# ...) must name nothing of theirs, in C++11 as a package may compile them.
for defines in -DWIN32_LEAN_AND_MEAN "" -DQUORVEL_MIN_MAX_MACROS; do
  case $defines in
    -DWIN32_LEAN_AND_MEAN) what="with WIN32_LEAN_AND_MEAN" ;;
    -DQUORVEL_MIN_MAX_MACROS) what="and min(a, b), max(a, b) macros" ;;
    *) what="without WIN32_LEAN_AND_MEAN" ;;
  esac
  # shellcheck disable=SC2086  # no define is no argument
  x86_64-w64-mingw32-g++ -std=c++11 -O2 -Wall -Wextra -Werror $defines -I"$include" \
    -I"$root/inst/include" -c "$stand_in/headers_after_windows.cpp" -o headers_after_windows.o
  echo "the headers after <windows.h> $what: compiled, no warning"
done

# The stand-in R.dll, and the import library that the DLL and host link to.
"${cc[@]}" -shared -o R.dll "$stand_in/stand_in_r.c" "$stand_in/stand_in_r.def" \
  -Wl,--out-implib,libR.dll.a

# R's Windows build: the package's flags, then the .def file on the link line.
cp "$root/src/quorvel.cpp" "$root/src/quorvel-win.def" .
x86_64-w64-mingw32-g++ -std=gnu++14 -O2 -Wall -Werror -I"$include" -I"$root/inst/include" \
  -DNDEBUG -c quorvel.cpp -o quorvel.o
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
[ "$imports" = "REAL R_NilValue Rf_ScalarInteger Rf_asReal Rf_error Rf_isReal Rf_length " ]

"${cc[@]}" -o host.exe "$stand_in/host.c" -L. -lR.dll
line=$(grep -n 'isReal( Rx )' quorvel.cpp | head -n 1 | cut -d: -f1)
start=$(date +%s.%N)
status=0
"$wine" host.exe "$line" >host.out 2>wine.err || status=$?
tr -d '\r' <host.out >host.log
echo "host under Wine: exit $status, $(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN {printf "%.1f", e - s}') s (the prefix made in it)"
grep -E '^(FAILED|sweep|crash)' host.log || true
tail -n 1 host.log
if [ "$status" -ne 0 ] || ! tail -n 1 host.log | grep -q -E '^[0-9]+ passed, 0 failed$'; then
  cat host.log wine.err
  exit 1
fi
