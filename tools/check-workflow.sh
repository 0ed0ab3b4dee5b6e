#!/usr/bin/env bash
# The GitHub Actions workflows (R CMD check, and the pkgdown website), checked
# here since they only run where the repository is hosted:
# tools/check-workflow.R reads each and checks what it must cover, then
# action-validator checks each against GitHub's published
# workflow schema, which catches what a YAML reader accepts and GitHub
# refuses (a misspelt key, a value of the wrong kind). The validator comes
# from the npm registry, pinned, into a temporary directory: nothing is built
# in the checkout. Fails on any report, and when npm or the registry is not
# there: a check that cannot run must not pass.
#   bash tools/check-workflow.sh [path...]
set -euo pipefail
tools=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 0 ]; then
  set -- "$tools/../.github/workflows/R-CMD-check.yaml" "$tools/../.github/workflows/pkgdown.yaml"
fi
paths=()
for p in "$@"; do paths+=("$(realpath "$p")"); done
validator=@action-validator/cli@0.6.0

for path in "${paths[@]}"; do Rscript "$tools/check-workflow.R" "$path"; done

command -v npm >/dev/null ||
  { echo "npm is missing: cannot install $validator to validate the workflow"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Bounded, so that a registry that does not answer fails the step in minutes.
npm install --prefix "$work" --no-audit --no-fund --loglevel=error \
  --fetch-retries=1 --fetch-timeout=60000 "$validator" >npm.log 2>&1 ||
  { cat npm.log; echo "could not install $validator from the npm registry"; exit 1; }

# It prints nothing and exits 0 when the file is valid; its report is JSON.
for path in "${paths[@]}"; do
  status=0
  report=$("$work/node_modules/.bin/action-validator" "$path" 2>&1) || status=$?
  [ -z "$report" ] || echo "$report"
  [ "$status" -eq 0 ] && [ -z "$report" ] ||
    { echo "$validator: $path does not validate against GitHub's workflow schema"; exit 1; }
  echo "$validator: $(basename "$path") is valid against GitHub's workflow schema"
done
