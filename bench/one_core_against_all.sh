#!/usr/bin/env bash
# Whole runs of one program held to one core (`taskset -c 0`, where it
# starts no thread) and free to use every CPU its affinity mask allows: the
# largest request (base 10, N = 1310715, formula 2) and N = 1000000
# (formula 1), PAIRS times each (default 5), one core then all cores, each
# run in a fresh folder. Prints the CPUs the free runs may use, every pair,
# then per request the median time of each side and the median of the
# pairs' speed-ups (one core / all cores), and whether all the reports agree
# apart from the times.
#
#   bench/one_core_against_all.sh [PROGRAM]
#
# PROGRAM defaults to build/pi_drm in the project folder.
# Exit status 1 if any two reports differ or a run fails, 2 on a usage error.
set -euo pipefail
# shellcheck source=SCRIPTDIR/run_timing.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_timing.sh"

(($# <= 1)) || { echo "usage: $0 [PROGRAM]" >&2; exit 2; }
program="${1:-$(dirname "${BASH_SOURCE[0]}")/../build/pi_drm}"
[[ -x "$program" && ! -d "$program" ]] || { echo "usage: $0 [PROGRAM]; not an executable: $program" >&2; exit 2; }
program="$(realpath "$program")"
pairs="${PAIRS:-5}"
[[ "$pairs" =~ ^[1-9][0-9]*$ ]] || { echo "PAIRS must be a positive whole number" >&2; exit 2; }
taskset -c 0 true 2>/dev/null || { echo "cannot hold a run to CPU 0 (taskset -c 0)" >&2; exit 2; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

echo "program $program; all cores: $(nproc) CPUs (nproc); one core: taskset -c 0"
status=0
for request in "2 1310715" "1 1000000"; do
  read -r formula digits <<<"$request"
  : >"$scratch/one" && : >"$scratch/all" && : >"$scratch/speedups"
  for ((pair = 1; pair <= pairs; ++pair)); do
    one=$(timed_run "$scratch/run_one" "$formula" "$digits" taskset -c 0 "$program") ||
      { echo "N=$digits formula $formula pair $pair: the one-core run failed" >&2; exit 1; }
    all=$(timed_run "$scratch/run_all" "$formula" "$digits" "$program") ||
      { echo "N=$digits formula $formula pair $pair: the all-cores run failed" >&2; exit 1; }
    echo "$one" >>"$scratch/one" && echo "$all" >>"$scratch/all"
    echo "$one / $all" | bc -l >>"$scratch/speedups"
    # Every run of the request against the first one-core run.
    ((pair > 1)) || { rm -rf "$scratch/first" && cp -r "$scratch/run_one" "$scratch/first"; }
    agree=same
    for side in one all; do
      same_reports "$scratch/first" "$scratch/run_$side" "$formula" || agree=DIFFERENT
    done
    [[ $agree == same ]] || status=1
    printf 'N=%s formula %s pair %d: one core %.2f s, all cores %.2f s, reports %s\n' \
      "$digits" "$formula" "$pair" "$one" "$all" "$agree"
  done
  printf 'N=%s formula %s: median one core %.2f s, all cores %.2f s, median speed-up %.3f\n' "$digits" "$formula" \
    "$(median <"$scratch/one")" "$(median <"$scratch/all")" "$(median <"$scratch/speedups")"
done
finish "$status"
