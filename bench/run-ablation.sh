#!/usr/bin/env bash
# The ablation table of bench/README.md: each piece of routing or prefetch
# of the headers switched off in turn, in a copy of inst/include changed by
# one substitution, and the many-values benchmark built from it (with R's
# flags, as bench/run-native.sh builds it) timed against one built from the
# headers as they are, on the methods the piece serves, in every order at a
# few lengths. The two builds take turns, twice each, on one core, and the
# least time of each cell is kept. Prints, for each piece, the time with it
# off over the time with it on (above 1: the piece gains), as Markdown.
#   bash bench/run-ablation.sh             # every piece (about 30 minutes)
#   bash bench/run-ablation.sh path rest   # the pieces named
# Builds in a temporary directory; writes nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cxx="$(R CMD config CXX17) $(R CMD config CXX17STD)"
flags="$(R CMD config CXX17FLAGS) $(R CMD config CXXPICFLAGS) $(sed -n "s/^CXX_VISIBILITY = //p" "$(R RHOME)/etc/Makeconf")"
bash "$here/../tools/install-deps.sh" libabsl-dev
absl=$(pkg-config --cflags --libs absl_btree) # the index's peer absl::btree_map
lengths=${ABLATION_LENGTHS:-64,2^10,2^14+1/3,2^16+1/3,2^20,2^22+1/3}
core=${ABLATION_CORE:-3}

# name@methods@file under quorvel/@the text replaced@by what@what it is
pieces=(
  "path@each@detail/each.h@if (resting == 0 && (following ||@if (false && (following ||@max_le_each's path for ascending blocks"
  "follow@each@detail/each.h@(following || mostly_ascends@(mostly_ascends@the block after a path block that cost little to the path unscanned"
  "climb@each@detail/path.h@if (y >= lo && climb_over(y)) {@if (false) {@the window moved on one level up with no read"
  "rest@each@detail/tuning.h@path_rest_blocks = 64@path_rest_blocks = 0@groups for the blocks after a costly path block"
  "fetch@each@detail/path.h@if (w < 4 || d < path_fetch_from)@if (true)@the path's fetch of the lines ahead"
  "alone@each@detail/path.h@if (next < y || (y < lo && next >= lo)) {@if (false) {@values out of place on the path searched alone"
  "probe@each@detail/path.h@} else if (b == 1) {@} else if (false) {@one probe for a window one bit above the answer"
  "scan@each@detail/each.h@bool nan_free = std::uintmax_t(m) >= std::uintmax_t(d);@bool nan_free = false;@the scan of x for NaN, where values are many"
  "block128@each@detail/tuning.h@block_size = 256;@block_size = 128;@blocks of 256 values, not 128"
  "block1024@each@detail/tuning.h@block_size = 256;@block_size = 1024;@blocks of 256 values, not 1024"
  "narrow@each@detail/tuning.h@wide_group_from = 1 << 16@wide_group_from = 1 << 30@groups of 32, not 16, beyond 2^16 elements"
  "wide@each@detail/tuning.h@wide_group_from = 1 << 16@wide_group_from = 0@groups of 16, not 32, up to 2^16 elements"
  "hint@max_le@detail/walk.h@return d >= prefetch_from ?@return false ?@max_le's fetch of the probe after next"
  "nodes@index@detail/index_lookup.h@tree.prefetch(next + std::int64_t(j[s]));@(void)next;@the index's fetch of the next node"
  "blocks@index@detail/index_lookup.h@prefetch(x, block_start<keys>(shape.shift, n, j[s]));@(void)x;@the index's fetch of x's block"
  "igroup64@index@detail/tuning.h@group = 256;@group = 64;@groups of 256 values in the tree, not 64"
  "igroup512@index@detail/tuning.h@group = 256;@group = 512;@groups of 256 values in the tree, not 512"
  "walk@index@detail/tuning.h@walk_lanes = 16;@walk_lanes = 1;@the walk of the cached levels 16 values at a time, not one"
  "passes@index@detail/tuning.h@std::uint64_t(896) << 10;@std::uint64_t(0);@the walk of the cached levels (a pass for each level below the root)"
  "sample@index@detail/index_lookup.h@close_ascending<Q>(x, n, ys, m))@false)@the column's sample (ascending columns to max_le_each)"
  "short@index@detail/tuning.h@tree_from_bytes = std::int64_t(1) << 16;@tree_from_bytes = 64;@max_le_each below 64 KiB of x"
)
asked=("$@")

build() { # build DIR NAME
  # shellcheck disable=SC2086 # the flags are words
  $cxx $flags -I"$1" "$here/many_values_benchmark.cpp" -o "$work/$2" $absl
}
run() { # run NAME METHODS ROUND
  taskset -c "$core" "$work/$1" --methods="$2" --lengths="$lengths" --rounds=3 \
    --csv="$work/$1.$3.csv" >/dev/null 2>&1
}

build "$here/../inst/include" baseline
echo "| piece switched off | method | order | $(echo "$lengths" | sed 's/,/ | /g') |"
echo "|---|---|---|$(echo "$lengths" | sed 's/[^,]*/---/g; s/,/|/g')|"
for entry in "${pieces[@]}"; do
  IFS='@' read -r name methods file from to what <<<"$entry"
  if [ ${#asked[@]} -gt 0 ] && [[ ! " ${asked[*]} " == *" $name "* ]]; then continue; fi
  rm -rf "$work/include" && cp -r "$here/../inst/include" "$work/include"
  FROM=$from TO=$to python3 -c '
import os, sys
path = sys.argv[1]
text = open(path).read()
if text.count(os.environ["FROM"]) == 0:
    sys.exit("not found in " + path + ": " + os.environ["FROM"])
open(path, "w").write(text.replace(os.environ["FROM"], os.environ["TO"]))' "$work/include/quorvel/$file"
  build "$work/include" "$name"
  for round in 1 2; do run baseline "$methods" "$name$round"; run "$name" "$methods" "$round"; done
  Rscript -e '
    args <- commandArgs(TRUE)
    read <- function(pattern) {
      files <- list.files(args[1], pattern, full.names = TRUE)
      d <- do.call(rbind, lapply(files, read.csv))
      d <- d[d$method == args[3], ]
      aggregate(ns_per_value ~ order + n, d, min)
    }
    on <- read(paste0("^baseline\\.", args[2], "[12]\\.csv$"))
    off <- read(paste0("^", args[2], "\\.[12]\\.csv$"))
    both <- merge(on, off, by = c("order", "n"), suffixes = c(".on", ".off"))
    both$ratio <- both$ns_per_value.off / both$ns_per_value.on
    for (order in c("random", "sorted", "nearly sorted", "blocks of 64")) {
      rows <- both[both$order == order, ]
      rows <- rows[order(rows$n), ]
      cat(sprintf("| %s | %s | %s | %s |\n", args[4], args[3], order,
                  paste(sprintf("%.2f", rows$ratio), collapse = " | ")))
    }' "$work" "$name" "$methods" "$what"
done
