#!/usr/bin/env bash
# Whole runs of two programs in turn: the largest request (base 10,
# N = 1310715, formula 2) and N = 1000000 (formula 1), PAIRS times each
# (default 5), A then B, each run in a fresh folder. Prints every pair, then
# per request the median time of each program, the median of the pairs'
# ratios B/A, and whether all the reports agree apart from the times.
#
#   bench/alternate_runs.sh PROGRAM_A PROGRAM_B
#
# e.g. the build of another commit against this one:
#   bench/alternate_runs.sh ../old/build/pi_drm build/pi_drm
# Exit status 1 if any two reports differ, 2 on a usage error.
set -euo pipefail
# shellcheck source=SCRIPTDIR/run_timing.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_timing.sh"

(($# == 2)) || { echo "usage: $0 PROGRAM_A PROGRAM_B" >&2; exit 2; }
pairs="${PAIRS:-5}"
[[ "$pairs" =~ ^[1-9][0-9]*$ ]] || { echo "PAIRS must be a positive whole number" >&2; exit 2; }
programs=()
for program in "$1" "$2"; do
  [[ -x "$program" ]] || { echo "not an executable: $program" >&2; exit 2; }
  programs+=("$(realpath "$program")")
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

status=0
for request in "2 1310715" "1 1000000"; do
  read -r formula digits <<<"$request"
  : >"$scratch/a" && : >"$scratch/b" && : >"$scratch/ratios"
  for ((pair = 1; pair <= pairs; ++pair)); do
    times=()
    for side in a b; do
      program="${programs[0]}"
      [[ $side == b ]] && program="${programs[1]}"
      seconds=$(timed_run "$scratch/run_$side" "$formula" "$digits" "$program")
      echo "$seconds" >>"$scratch/$side"
      times+=("$seconds")
    done
    echo "${times[1]} / ${times[0]}" | bc -l >>"$scratch/ratios"
    agree=same
    same_reports "$scratch/run_a" "$scratch/run_b" "$formula" || agree=DIFFERENT
    [[ $agree == same ]] || status=1
    printf 'N=%s formula %s pair %d: A %.2f s, B %.2f s, reports %s\n' \
      "$digits" "$formula" "$pair" "${times[0]}" "${times[1]}" "$agree"
  done
  printf 'N=%s formula %s: median A %.2f s, B %.2f s, median ratio B/A %.3f\n' "$digits" "$formula" \
    "$(median <"$scratch/a")" "$(median <"$scratch/b")" "$(median <"$scratch/ratios")"
done
finish "$status"
