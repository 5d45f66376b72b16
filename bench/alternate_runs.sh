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
# Exit status 1 if any two reports differ or a run fails, 2 on a usage
# error.
set -euo pipefail
# shellcheck source=SCRIPTDIR/run_timing.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_timing.sh"

(($# == 2)) || { echo "usage: $0 PROGRAM_A PROGRAM_B" >&2; exit 2; }
for program in "$1" "$2"; do
  [[ -x "$program" ]] || { echo "not an executable: $program" >&2; exit 2; }
done
first_command=("$(realpath "$1")")
second_command=("$(realpath "$2")")
run_pairs A B "ratio B/A"
