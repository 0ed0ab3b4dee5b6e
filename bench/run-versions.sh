#!/usr/bin/env bash
# Times two versions of the headers against each other: builds
# bench/many_values_benchmark.cpp and bench/key_types_benchmark.cpp with the
# compiler and flags R uses for package code (as bench/run-native.sh and
# bench/run-key-types.sh do), once against an older revision's inst/include
# (REV, default a0ae3b2, 0.9.0) and once against the working tree's, in a
# temporary directory; runs the two builds of each program by turns (old,
# new, then new, old in the next pass, ...), pinned with taskset to one core,
# and keeps for every row the least of each build's medians over the passes;
# prints the rows side by side with the ratio new/old.
#   bash bench/run-versions.sh [REV]             # the full run, writes results
#   bash bench/run-versions.sh [REV] --again     # the rows above 1.05 a second time
#   bash bench/run-versions.sh [REV] --quick     # a check of the script, writes nothing
#   bash bench/run-versions.sh --readme          # the summary again, from the results files
#   bash bench/run-versions.sh [REV] --many='--only=random:2^20 --methods=each,upper_bound' \
#     --keys='--types=int32 --lengths=2^10'      # chosen rows, writes nothing
# Variables: CORE, the core to pin to (default the last one, nproc - 1: keep
# off cores that other jobs use); PASSES (default 10, --again 8, --quick 2)
# and ROUNDS (the programs' --rounds=, default 5, --quick 1); NEW, a
# revision whose inst/include is the new build's in place of the working
# tree's (--again takes by default the commit that the first timing built,
# when its headers were that commit's, so that both timings time the same
# code).
# --many= and --keys= give the flags of many_values_benchmark and
# key_types_benchmark (see their headers) in place of the usual ones, "none"
# skips a program. The usual ones: many values at n = 100, 2^10, 1.5*2^13,
# 2^16+1/3, 2^20, 1.5*2^21 and 2^22+1/3 in all four orders, with the
# package's methods, std::upper_bound and one_read (the last two the same
# code in both builds, so that their ratios show the noise; the branchless
# and galloping loops, the same code too, are left out for time); key types
# double, float, int32 and int64 at 2^10, 2^16+1/3, 2^20 and 2^22+1/3, every
# method (std::upper_bound and the branchless loop are the noise gauges).
# The full run writes bench/results/versions.txt (the table, with the
# machine, compiler, date, command and run time) and versions.csv, and a
# summary between the versions markers at the end of bench/README.md.
# --again times once more, still by turns, the rows of versions.csv whose
# package method took more than 1.05 of the old time, with their peers
# (for the key types, every row of their types and lengths), and adds them
# to both files as the second timing, and to the summary. --readme writes
# the summary again from the two files, timing nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
rev=a0ae3b2
mode=full
many_flags="--orders=random,sorted,nearly,blocks --lengths=100,2^10,1.5*2^13,2^16+1/3,2^20,1.5*2^21,2^22+1/3 --methods=each,each_xlen,max_le,index,upper_bound,one_read"
keys_flags="--types=double,float,int32,int64 --lengths=2^10,2^16+1/3,2^20,2^22+1/3"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  rev=$1
  shift
fi
for arg in "$@"; do
  case $arg in
    --again) mode=again ;;
    --quick) mode=quick ;;
    --readme) mode=readme ;;
    --many=*) mode=chosen; many_flags=${arg#--many=} ;;
    --keys=*) mode=chosen; keys_flags=${arg#--keys=} ;;
    *) echo "usage: bash bench/run-versions.sh [REV] [--again | --quick | --readme | --many='FLAGS' --keys='FLAGS']" >&2
       exit 2 ;;
  esac
done
core=${CORE:-$(( $(nproc) - 1 ))}
case $mode in
  quick) passes=${PASSES:-2}; rounds=${ROUNDS:-1}
         many_flags="--orders=random,sorted --lengths=100,2^10 --methods=each,index,upper_bound"
         keys_flags="--types=int32 --lengths=2^10" ;;
  again) passes=${PASSES:-8}; rounds=${ROUNDS:-5} ;;
  *) passes=${PASSES:-10}; rounds=${ROUNDS:-5} ;;
esac
limit=1.05
results=$here/results
# The package's own methods; the others (the peers) are the same code in both builds.
own='^(each|each_xlen|max_le|index|each_double|index_double|lt_each|index_lt)$'

label_awk='
  function label(n,   k, p) {
    for (k = 10; k < 62; k++) {
      p = 2 ^ k
      if (n == p) return "2^" k
      if (n == p + int(p / 3)) return "2^" k "+1/3"
      if (n == 3 * p / 2) return "1.5*2^" k
    }
    return n
  }'

# The table: every timed row, storage left out (it is checked below).
# n as the programs label it; * marks a peer.
table() {
  awk -F, -v own="$own" -v ov="$old_v" -v nv="$new_v" -v limit="$limit" -v mark="${2:-}" '
    '"$label_awk"'
    FILENAME == mark { if ($5 ~ own && sprintf("%.3f", $9) + 0 > limit) flagged[$1, $2, $3, $4, $5, $6]; next }
    $6 == "bytes_per_element" { next }
    {
      group = $1 "," $2 "," $3 "," $4
      if (group != last && last != "") print ""
      last = group
      m = $5 ($6 == "build_ns_per_element" ? " build" : "") ($5 ~ own ? "" : " *")
      printf "%-5s %-7s %-13s %-9s %-9s %-19s %10.3f %10.3f %7.3f%s\n", $1, $2, $3, label($4), $4, m, $7, $8, $9,
        ((($1, $2, $3, $4, $5, $6) in flagged) ? "  <- above " limit " before" : "")
    }
    BEGIN {
      printf "%-5s %-7s %-13s %-9s %-9s %-19s %10s %10s %7s\n", "prog", "type", "order", "n", "", "method", ov, nv, "new/old"
    }' ${2:+"$2"} "$1"
}

# The summary of a merged file: the range of the package's methods (the
# searches, then the index's builds), the worst row, the rows above the
# limit, the peers' range, and storage.
summary() {
  awk -F, -v own="$own" -v limit="$limit" -v list="${2:-list}" '
    '"$label_awk"'
    function where() { return $1 " " $2 " " ($3 == "build" ? "" : $3 " ") "n = " label($4) " " $5 ($6 == "build_ns_per_element" ? " build" : "") }
    $6 == "bytes_per_element" { if ($7 != $8) bytes = bytes " " $2 ":" $4 "(" $7 "->" $8 ")"; nb++; next }
    {
      r = sprintf("%.3f", $9) + 0
      if ($5 ~ own) {
        c = ($6 == "build_ns_per_element") ? "b" : "s"
        if (!(c in lo) || r < lo[c]) lo[c] = r
        if (!(c in hi) || r > hi[c]) { hi[c] = r; worst[c] = where() }
        if (r > limit) n_above++
        if (r > limit) above = above sprintf("  %s: %.3f (%.3f -> %.3f ns)\n", where(), r, $7, $8)
        count[c]++
      } else {
        if (!($5 in plo) || r < plo[$5]) plo[$5] = r
        if (!($5 in phi) || r > phi[$5]) phi[$5] = r
      }
    }
    END {
      if ("s" in lo) printf "package searches (%d rows): new/old %.3f to %.3f, the worst %s\n", count["s"], lo["s"], hi["s"], worst["s"]
      if ("b" in lo) printf "index builds (%d rows, ns per element): new/old %.3f to %.3f, the worst %s\n", count["b"], lo["b"], hi["b"], worst["b"]
      for (p in plo) printf "peer %s (the same code in both builds): new/old %.3f to %.3f\n", p, plo[p], phi[p]
      if (nb) print "index storage, bytes per element: " (bytes == "" ? "the same in both builds in every row" : "differs:" bytes)
      if (above == "") printf "no row of a package method above %s\n", limit
      else if (list == "list") printf "rows of package methods above %s:\n%s", limit, above
      else printf "rows of package methods above %s: %d\n", limit, n_above
    }' "$1"
}

# The summary of bench/README.md, from the two results files alone: what
# was compared, how, the ranges, per method the range over its rows, and
# the second timing, if any.
write_readme() {
  local work first_about first_old first_new first_command second_command
  work=$(mktemp -d)
  first_about=$(sed -n 's/^machine: //p' "$results/versions.txt" | head -n 1)
  first_old=$(sed -n 's/^old: \(.*\); new: .*$/\1/p' "$results/versions.txt" | head -n 1)
  first_new=$(sed -n 's/^old: .*; new: \(.*\)$/\1/p' "$results/versions.txt" | head -n 1)
  first_command=$(sed -n 's/^command: \(.*\) (pinned with taskset -c \([0-9]*\)); run time: \(.*\)$/`\1`, pinned to core \2; the run took \3/p' "$results/versions.txt" | sed -n 1p)
  second_command=$(sed -n 's/^command: \(.*\) (pinned with taskset -c \([0-9]*\)); run time: \(.*\)$/`\1`, pinned to core \2; it took \3/p' "$results/versions.txt" | sed -n 2p)
  awk -F, 'NR > 1 && $10 == 1' "$results/versions.csv" >"$work/first.csv"
  awk -F, 'NR > 1 && $10 == 2' "$results/versions.csv" >"$work/second.csv"
  {
    echo
    echo "## Versions: ${first_new%%,*} against ${first_old%%,*}"
    echo
    echo "\`bench/run-versions.sh\` builds \`many_values_benchmark.cpp\` and \`key_types_benchmark.cpp\`"
    echo "with R's compiler and flags twice: against $first_old, and against $first_new;"
    echo "it runs the two builds by turns, pinned to one core,"
    echo "and keeps for each row the least of each build's medians over the passes. The rows: many"
    echo "values at n = 100, 2^10, 1.5 · 2^13, 2^16 + 2^16/3, 2^20, 1.5 · 2^21 and 2^22 + 2^22/3 in"
    echo "the four orders; key types double, float, int32 and int64 at 2^10, 2^16 + 2^16/3, 2^20 and"
    echo "2^22 + 2^22/3. \`std::upper_bound\`, \`one_read\` and the branchless loop are the same code"
    echo "in both builds, so that their ratios show the noise. $first_about; $first_command"
    echo "(\`results/versions.txt\`, every row; \`results/versions.csv\`)."
    echo
    if [ -s "$work/second.csv" ]; then summary "$work/first.csv" count; else summary "$work/first.csv"; fi |
      sed 's/^  /- /; s/^/    /'
    echo
    echo "| program | method | rows | new/old, least | new/old, most |"
    echo "| --- | --- | --- | --- | --- |"
    awk -F, -v own="$own" '
      $6 == "bytes_per_element" { next }
      {
        m = "`" $5 "`" ($6 == "build_ns_per_element" ? " build" : "") ($5 ~ own ? "" : " (peer)")
        k = ($1 == "many" ? "many values" : "key types") "|" m
        if (!(k in n)) keys[++nk] = k
        n[k]++
        if (!(k in lo) || $9 + 0 < lo[k]) lo[k] = $9 + 0
        if (!(k in hi) || $9 + 0 > hi[k]) hi[k] = $9 + 0
      }
      END { for (i = 1; i <= nk; i++) { split(keys[i], p, "|"); printf "| %s | %s | %d | %.3f | %.3f |\n", p[1], p[2], n[keys[i]], lo[keys[i]], hi[keys[i]] } }
    ' "$work/first.csv"
    if [ -s "$work/second.csv" ]; then
      echo
      echo "The rows above $limit timed a second time, by turns as before ($second_command; the"
      echo "second table of \`results/versions.txt\`), the first ratio, then the second:"
      echo
      awk -F, -v own="$own" -v limit="$limit" '
        '"$label_awk"'
        FILENAME == ARGV[1] { if ($5 ~ own && sprintf("%.3f", $9) + 0 > limit) first[$1, $2, $3, $4, $5, $6] = $9; next }
        (($1, $2, $3, $4, $5, $6) in first) {
          again = sprintf("%.3f", $9) + 0 > limit
          printf "    %s %s %sn = %s %s%s: %.3f, then %.3f%s\n", $1, $2, ($3 == "build" ? "" : $3 " "), label($4), $5,
            ($6 == "build_ns_per_element" ? " build" : ""), first[$1, $2, $3, $4, $5, $6], $9,
            (again ? "  (above " limit " again)" : "")
          rows++; above += again
        }
        END { printf "\n    %d of these %d rows above %s again\n", above, rows, limit }' "$work/first.csv" "$work/second.csv"
      echo
      echo "The second timing over all its rows:"
      echo
      summary "$work/second.csv" count | sed 's/^/    /'
    fi
    echo
  } >"$work/section.md"
  local readme="$here/README.md"
  if ! grep -q '<!-- versions: begin -->' "$readme"; then
    printf '\n<!-- versions: begin -->\n<!-- versions: end -->\n' >>"$readme"
  fi
  awk -v section="$work/section.md" '
    /<!-- versions: end -->/ { while ((getline line < section) > 0) print line; skip = 0 }
    !skip { print }
    /<!-- versions: begin -->/ { skip = 1 }
  ' "$readme" >"$work/README.md"
  cp "$work/README.md" "$readme"
  rm -rf "$work"
}

if [ "$mode" = readme ]; then
  write_readme
  echo "the summary written again into bench/README.md from bench/results/versions.{txt,csv}"
  exit 0
fi

if [ "$mode" = again ]; then
  [ -f "$results/versions.csv" ] || { echo "no bench/results/versions.csv to take the rows from" >&2; exit 1; }
  if grep -q ',2$' "$results/versions.csv"; then
    echo "versions.csv already holds a second timing: make a full run first" >&2
    exit 1
  fi
  # The rows above the limit: many values as --only=ORDER:N with their
  # methods (and the peers), key types as their types and lengths.
  eval "$(awk -F, -v own="$own" -v limit="$limit" '
    NR > 1 && $10 == 1 && $5 ~ own && sprintf("%.3f", $9) + 0 > limit {
      if ($1 == "many") {
        o = $3; sub(/ sorted$/, "", o); sub(/ of 64$/, "", o)
        if (!((o ":" $4) in only)) { only[o ":" $4]; ol = ol (ol == "" ? "" : ",") o ":" $4 }
        if (!($5 in ms)) { ms[$5]; ml = ml "," $5 }
      } else {
        if (!($2 in ts)) { ts[$2]; tl = tl (tl == "" ? "" : ",") $2 }
        if (!($4 in ls)) { ls[$4]; ll = ll (ll == "" ? "" : ",") $4 }
      }
    }
    END {
      print "many_flags=\"" (ol == "" ? "none" : "--only=" ol " --methods=upper_bound,one_read" ml) "\""
      print "keys_flags=\"" (tl == "" ? "none" : "--types=" tl " --lengths=" ll) "\""
    }' "$results/versions.csv")"
  if [ "$many_flags" = none ] && [ "$keys_flags" = none ]; then
    echo "no row of a package method above $limit in bench/results/versions.csv: nothing to time again"
    exit 0
  fi
  first_new=$(sed -n "s/^old: .*; new: .*the same as commit \([0-9a-f]*\)$/\1/p" "$results/versions.txt" | head -n 1)
  if [ -z "${NEW:-}" ] && [ -n "$first_new" ]; then
    NEW=$first_new
    echo "the new build: the headers of commit $NEW, as in the first timing"
  fi
fi
new_rev=${NEW:-}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
started=$(date +%s)
git -C "$repo" rev-parse --verify --quiet "$rev^{commit}" >/dev/null || { echo "no such revision: $rev" >&2; exit 1; }
mkdir -p "$out/old" "$out/new" "$out/csv" "$out/log"
git -C "$repo" archive "$rev" inst/include | tar -x -C "$out/old"
old_v=$(git -C "$repo" show "$rev:DESCRIPTION" | sed -n 's/^Version: //p')
if [ -n "$new_rev" ]; then
  git -C "$repo" rev-parse --verify --quiet "$new_rev^{commit}" >/dev/null || { echo "no such revision: $new_rev" >&2; exit 1; }
  git -C "$repo" archive "$new_rev" inst/include | tar -x -C "$out/new"
  new_include=$out/new/inst/include
  new_v=$(git -C "$repo" show "$new_rev:DESCRIPTION" | sed -n 's/^Version: //p')
  new_src="the headers of commit $(git -C "$repo" rev-parse --short "$new_rev")"
  [ "$old_v" != "$new_v" ] || { old_v="$old_v ($rev)"; new_v="$new_v ($new_rev)"; }
else
  new_include=$repo/inst/include
  new_v=$(sed -n 's/^Version: //p' "$repo/DESCRIPTION")
  head=$(git -C "$repo" rev-parse --short HEAD)
  if git -C "$repo" diff --quiet HEAD -- inst/include &&
     [ -z "$(git -C "$repo" ls-files --others --exclude-standard -- inst/include)" ]; then
    new_src="the working tree's inst/include, the same as commit $head"
  else
    new_src="the working tree's inst/include, with changes on top of commit $head"
  fi
  [ "$old_v" != "$new_v" ] || { old_v="$old_v ($rev)"; new_v="$new_v (working tree)"; }
fi

cxx=${BENCH_CXX:-"$(R CMD config CXX17) $(R CMD config CXX17STD)"}
flags="$(R CMD config CXX17FLAGS) $(R CMD config CXXPICFLAGS) $(sed -n "s/^CXX_VISIBILITY = //p" "$(R RHOME)/etc/Makeconf")"
bash "$here/../tools/install-deps.sh" libabsl-dev
absl=$(pkg-config --cflags --libs absl_btree) # the index's peer absl::btree_map, for both programs
programs=()
[ "$many_flags" = none ] || programs+=(many)
[ "$keys_flags" = none ] || programs+=(keys)
[ ${#programs[@]} -gt 0 ] || { echo "both programs skipped: nothing to time" >&2; exit 2; }
source_of() { case $1 in many) echo many_values_benchmark.cpp ;; keys) echo key_types_benchmark.cpp ;; esac; }
flags_of() { case $1 in many) echo "$many_flags" ;; keys) echo "$keys_flags" ;; esac; }
for program in "${programs[@]}"; do
  for build in old new; do
    if [ $build = old ]; then include=$out/old/inst/include; else include=$new_include; fi
    # shellcheck disable=SC2086
    $cxx $flags -I"$include" "$here/$(source_of "$program")" -o "$out/$program-$build" $absl
  done
done
about="$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1), $(${cxx%% *} --version | head -n 1), $(date -u +%F)"
command="${new_rev:+NEW=$new_rev }CORE=$core PASSES=$passes ROUNDS=$rounds bash bench/run-versions.sh $rev${*:+ $*}"
echo "$about"
echo "flags: $flags"
echo "old: $old_v, the headers of $rev; new: $new_v, $new_src"
echo "command: $command; pinned with taskset -c $core"
for program in "${programs[@]}"; do echo "$program: $(source_of "$program") $(flags_of "$program") --rounds=$rounds"; done

# The passes: each program's two builds by turns, the first of them
# alternating from pass to pass. Every CSV goes into one long file:
# build,program,type,order,n,method,measure,value.
echo "build,program,type,order,n,method,measure,value" >"$out/all.csv"
for pass in $(seq 1 "$passes"); do
  if [ $((pass % 2)) -eq 1 ]; then builds="old new"; else builds="new old"; fi
  for program in "${programs[@]}"; do
    for build in $builds; do
      csv=$out/csv/$program-$build-$pass.csv
      log=$out/log/$program-$build-$pass.log
      # shellcheck disable=SC2046
      if ! taskset -c "$core" "$out/$program-$build" $(flags_of "$program") --rounds="$rounds" \
           --csv="$csv" >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "$program ($build build) failed in pass $pass" >&2
        exit 1
      fi
      awk -F, -v b="$build" -v p="$program" 'NR > 1 {
        if (p == "many") print b "," p ",double," $1 "," $2 "," $3 ",ns_per_value," $4
        else print b "," p "," $1 "," ($2 == "" ? "build" : $2) "," $3 "," $4 "," $5 "," $6
      }' "$csv" >>"$out/all.csv"
      echo "pass $pass/$passes: $program, $build build, $(sed -n 's/^the timings took //p' "$log") ($(( $(date +%s) - started )) s so far)"
    done
  done
done
seconds=$(( $(date +%s) - started ))
took="$((seconds / 60)) min $((seconds % 60)) s"

# The least median of each build per row, side by side:
# program,type,order,n,method,measure,old,new,ratio,timing.
timing=1
[ "$mode" != again ] || timing=2
awk -F, -v t="$timing" '
  NR == 1 { next }
  {
    k = $2 "," $3 "," $4 "," $5 "," $6 "," $7
    if (!(k in seen)) { seen[k]; keys[++nk] = k }
    if (!((k, $1) in best) || $8 + 0 < best[k, $1]) best[k, $1] = $8 + 0
  }
  END {
    for (i = 1; i <= nk; i++) {
      k = keys[i]
      if (!((k, "old") in best) || !((k, "new") in best)) continue
      o = best[k, "old"]; n = best[k, "new"]
      printf "%s,%.6g,%.6g,%.4f,%s\n", k, o, n, (o > 0 ? n / o : 0), t
    }
  }' "$out/all.csv" >"$out/merged.csv"

{
  echo "least median over $passes passes (each the median of $rounds rounds), ns per value (builds: ns per element); * a peer"
  echo
  if [ "$mode" = again ]; then table "$out/merged.csv" "$results/versions.csv"; else table "$out/merged.csv"; fi
  echo
  summary "$out/merged.csv"
  echo
  echo "the run took $took"
} >"$out/table.txt"
cat "$out/table.txt"
case $mode in
  quick|chosen) echo "a check or chosen rows: nothing written"; exit 0 ;;
esac

# Both results files, and the summary of bench/README.md from them.
runs_flags=$(for program in "${programs[@]}"; do echo "  $program: bench/$(source_of "$program") $(flags_of "$program") --rounds=$rounds"; done)
header="machine: $about
flags: $flags
old: $old_v, the headers of $rev; new: $new_v, $new_src
command: $command (pinned with taskset -c $core); run time: $took
$runs_flags"
if [ "$mode" = full ]; then
  { echo "$header"; cat "$out/table.txt"; } >"$results/versions.txt"
  { echo "program,type,order,n,method,measure,old,new,ratio,timing"; cat "$out/merged.csv"; } >"$results/versions.csv"
else
  {
    echo
    echo "=== second timing: the rows above $limit, with their peers ==="
    echo "$header"
    cat "$out/table.txt"
  } >>"$results/versions.txt"
  cat "$out/merged.csv" >>"$results/versions.csv"
fi

write_readme
echo "results written to bench/results/versions.{txt,csv} and bench/README.md"
