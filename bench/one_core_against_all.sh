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
taskset -c 0 true 2>/dev/null || { echo "cannot hold a run to CPU 0 (taskset -c 0)" >&2; exit 2; }

echo "program $program; all cores: $(nproc) CPUs (nproc); one core: taskset -c 0"
first_command=(taskset -c 0 "$program")
second_command=("$program")
run_pairs "one core" "all cores" speed-up inverse
