#!/usr/bin/env bash
# Lookups from many threads at once under ThreadSanitizer: builds
# native/threads_test.cpp (eight threads, each its own column of values, over
# one shared x and one shared index storage; every answer against a loop of
# max_le) with -fsanitize=thread -O1 -g, by g++ and by clang++-14 (whose
# searches pick by SSE2's masks, other code), in a temporary directory, and
# runs it. Fails on any TSan report (halt_on_error, its own exit code) or
# wrong answer.
#   bash tools/check-threads.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tsan_exit=66
export TSAN_OPTIONS="halt_on_error=1 exitcode=$tsan_exit log_path=$work/tsan"
status=0
for cxx in g++ clang++-14; do
  "$cxx" -std=gnu++17 -fsanitize=thread -O1 -g -pthread -Wall -Wextra -Werror \
    -I"$root/inst/include" "$root/native/threads_test.cpp" -o "$work/threads_test_$cxx"
  echo "threads_test, $cxx -fsanitize=thread -O1 -g:"
  result=0
  "$work/threads_test_$cxx" || result=$?
  if [ "$result" -eq "$tsan_exit" ]; then
    echo "ThreadSanitizer reported (first lines below)"
  elif [ "$result" -ne 0 ]; then
    echo "wrong answers or a failure (exit $result)"
  fi
  [ "$result" -eq 0 ] || status=1
done

reports=$(cat "$work"/tsan* 2>/dev/null | grep -c "WARNING: ThreadSanitizer" || true)
cat "$work"/tsan* 2>/dev/null | head -n 40 || true
echo "ThreadSanitizer reports: $reports"
[ "$status" -eq 0 ] && [ "$reports" -eq 0 ]
