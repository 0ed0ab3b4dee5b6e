#!/usr/bin/env bash
# Checks that the searches' inner loops have no jump on the data under each
# compiler here: native/branch_free.cpp compiled to assembly by g++ and by
# clang++ 14, 16 and 19, at -O2 (R's flags), -O3 -march=native and -O2
# -ffast-math. In max_le's second phase (climb_free, int and 64-bit
# indexes), max_le_each's groups (search_group) and the index's descent
# (descend), over floating and integer keys, no conditional jump may read
# the flags of a floating-point compare (comisd, ucomisd, comiss, ucomiss),
# nor an ordered jump (not je, jne) those of an integer compare with an
# element in memory, before a conditional move or a set has taken them, or
# another instruction has set them again; a jump on parity alone (jp, jnp:
# the test for a NaN, which numbers never take) is allowed. A compare with
# a register's spill slot (clang marks its reload "Folded Reload") is a
# compare of registers, as the loops' bounds of the index's descent are
# under clang, and is not taken for one with an element. clang made
# max_le's select a jump until the header took SSE2's compare there (and,
# for integer keys, a mask that clang cannot read as a compare), and GCC
# made the groups' answer for values below x[0] one until it took a mask.
#   bash tools/check-branch-free.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for compiler in g++ clang++-14 clang++-16 clang++-19; do
  for flags in "-O2" "-O3 -march=native" "-O2 -ffast-math"; do
    # shellcheck disable=SC2086 # the flags are words
    "$compiler" -std=c++11 $flags -S -o "$work/out.s" -I"$root/inst/include" \
      "$root/native/branch_free.cpp"
    verdict=$(awk '
      /^_Z[^ \t]*(climb_free|search_group|descend)[^ \t]*:/ { in_f = 1; name = $1; funcs++; next }
      in_f && /\.cfi_endproc|^\.Lfunc_end/ { in_f = 0; flags = 0; next }
      !in_f { next }
      $1 ~ /^v?u?comis[sd]$/ { flags = 1; ordered = 0; next }
      $1 ~ /^cmp[bwlq]?$/ && $2 ~ /\(/ && $0 !~ /Folded Reload/ { flags = 1; ordered = 1; next }
      $1 ~ /^(v?cmov|set)/ { flags = 0; next }
      $1 ~ /^j(n?p|pe|po)$/ { next }
      $1 ~ /^j/ && $1 != "jmp" && !(ordered && $1 ~ /^j(e|ne|z|nz)$/) {
        if (flags) { bad++; if (!(name in seen)) print "a jump on a compare in " name; seen[name] = 1 }
        next
      }
      $1 ~ /^(cmp|test|and|or|xor|add|sub|inc|dec|neg|shl|shr|sar|sal)/ { flags = 0 }
      END { if (funcs != 16) print "found " funcs + 0 " instantiations, not 16"
            else if (!bad) print "ok" }' "$work/out.s")
    echo "  $compiler $flags: $verdict"
    [ "$verdict" = ok ] || status=1
  done
done
exit "$status"
