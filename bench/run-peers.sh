#!/usr/bin/env bash
# The index against its peers, what a C++ user would pick in its place: a
# loop of std::upper_bound, absl::btree_map and the Eytzinger layout (one
# value at a time and 32 in lockstep), on random values, over doubles
# (bench/many_values_benchmark.cpp, every method of its tables) and int32
# keys (bench/key_types_benchmark.cpp). Builds both with the compiler and
# flags R uses for package code (as bench/run-native.sh does), in a
# temporary directory; runs them by turns (many, keys, many, keys, ...)
# pinned with taskset to one core, and keeps for every row the least of its
# medians over the passes; prints the index's time over each peer's and the
# target (the index at most 0.5 of the fastest peer's time from n = 2^20 on,
# which never fails the run).
#   CORE=8 bash bench/run-peers.sh           # writes bench/results/peers.txt and
#                                            # the peers section of bench/README.md
#   CORE=8 bash bench/run-peers.sh --quick   # a check of the script: writes nothing
# Variables: CORE, the core to pin to (default the last one, nproc - 1: keep
# off cores that other jobs use); PASSES (default 2, --quick 1) and ROUNDS
# (the programs' --rounds=, default 7, --quick 1).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=full
case "${1:-}" in
  "") ;;
  --quick) mode=quick ;;
  *) echo "usage: [CORE=N] bash bench/run-peers.sh [--quick]" >&2; exit 2 ;;
esac
core=${CORE:-$(( $(nproc) - 1 ))}
lengths="65536 1048576 5592405 22369621 67108864" # 2^16, 2^20, 2^22+1/3, 2^24+1/3, 2^26
passes=${PASSES:-2}
rounds=${ROUNDS:-7}
if [ $mode = quick ]; then
  lengths="65536 1048576"
  passes=${PASSES:-1}
  rounds=${ROUNDS:-1}
fi
many_flags="--only=$(for n in $lengths; do printf 'random:%s,' "$n"; done | sed 's/,$//')"
keys_flags="--types=int32 --lengths=$(echo "$lengths" | tr ' ' ',')"

bash "$here/../tools/install-deps.sh" libabsl-dev
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
started=$(date +%s)
cxx=${BENCH_CXX:-"$(R CMD config CXX17) $(R CMD config CXX17STD)"}
flags="$(R CMD config CXX17FLAGS) $(R CMD config CXXPICFLAGS) $(sed -n "s/^CXX_VISIBILITY = //p" "$(R RHOME)/etc/Makeconf")"
absl=$(pkg-config --cflags --libs absl_btree)
for program in many_values key_types; do
  # shellcheck disable=SC2086
  $cxx $flags -I"$here/../inst/include" "$here/${program}_benchmark.cpp" -o "$out/$program" $absl
done

cpu="$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)"
grep -qw avx512f /proc/cpuinfo && cpu="$cpu with AVX-512"
about="$cpu, $(nproc) cores, $(${cxx%% *} --version | head -n 1), $(date -u +%F)"
command="CORE=$core${PASSES:+ PASSES=$PASSES}${ROUNDS:+ ROUNDS=$ROUNDS} bash bench/run-peers.sh${1:+ $1}"
for pass in $(seq "$passes"); do
  # shellcheck disable=SC2086
  taskset -c "$core" "$out/many_values" $many_flags --rounds="$rounds" --csv="$out/many.$pass.csv" \
    >"$out/many.$pass.log"
  # shellcheck disable=SC2086
  taskset -c "$core" "$out/key_types" $keys_flags --rounds="$rounds" --csv="$out/keys.$pass.csv" \
    >"$out/keys.$pass.log"
  echo "pass $pass of $passes done" >&2
done
seconds=$(( $(date +%s) - started ))
took="$((seconds / 60)) min $((seconds % 60)) s"

Rscript "$here/peers-report.R" "$out" >"$out/summary.md"
{
  echo "$about"
  echo "flags: $flags"
  echo "command: $command; pinned with taskset -c $core; $passes pass(es) by turns, $rounds rounds each; the run took $took"
  echo "many_values_benchmark $many_flags; key_types_benchmark $keys_flags"
  echo
  cat "$out/summary.md"
  for pass in $(seq "$passes"); do
    echo
    echo "==== pass $pass: many_values_benchmark $many_flags --rounds=$rounds"
    cat "$out/many.$pass.log"
    echo
    echo "==== pass $pass: key_types_benchmark $keys_flags --rounds=$rounds"
    cat "$out/keys.$pass.log"
  done
} >"$out/peers.txt"
cat "$out/summary.md"
echo "the run took $took"
if [ $mode = quick ]; then
  echo "a quick check: nothing written"
  exit 0
fi

mkdir -p "$here/results"
cp "$out/peers.txt" "$here/results/peers.txt"
{
  echo
  echo "$about; \`$command\`, pinned to core $core; the run took $took (\`results/peers.txt\`)."
  echo
  cat "$out/summary.md"
  echo
} >"$out/section.md"
readme="$here/README.md"
awk -v section="$out/section.md" '
  /<!-- peers: end -->/ { while ((getline line < section) > 0) print line; skip = 0 }
  !skip { print }
  /<!-- peers: begin -->/ { skip = 1 }
' "$readme" >"$out/README.md"
cp "$out/README.md" "$readme"
echo "results written to bench/results/peers.txt and the peers section of bench/README.md"
