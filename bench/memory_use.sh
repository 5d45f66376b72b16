#!/usr/bin/env bash
# Peak resident memory of one whole run (base 10, formula ID given as the
# first argument, default 1; digits as the third, default 1310715, the
# largest accepted request), measured with GNU time.
# Usage: bench/memory_use.sh [ID] [path to pi_drm] [digits]
set -euo pipefail
id=${1:-1}
program=$(realpath "${2:-build/pi_drm}")
digits=${3:-1310715}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
printf '10\n0\n%s\n%s\n' "$id" "$digits" | /usr/bin/time -v "$program" >console.txt 2>time.txt
grep -E 'Maximum resident set size|Elapsed \(wall clock\)' time.txt
tail -n 1 console.txt
