#!/usr/bin/env bash
# pi_drm against MPFR (mpfr_pi, built where MPFR is found): whole runs of
# the two in turn, pi_drm then mpfr_pi, PAIRS times (default 5), each in a
# fresh folder, for the largest request (base 10, N = 1310715, formula 2)
# and N = 1000000 (formula 1). Each runs as a user would run it: pi_drm on
# every CPU its affinity mask allows, MPFR on one thread (it has no other
# way); CPU=k holds both to CPU k (taskset -c k), for one thread against
# one. Prints every pair, then per request the median time of each side
# and the median of the pairs' ratios pi_drm / MPFR, and checks in every
# pair that the N digits pi_drm lists are MPFR's.
#
#   bench/against_mpfr.sh [PI_DRM [MPFR_PI]]
#
# The programs default to build/pi_drm and build/bench/mpfr_pi of the
# project folder. Exit status 1 if a run fails or the digits differ, 2 on a
# usage error.
set -euo pipefail
# shellcheck source=SCRIPTDIR/run_timing.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_timing.sh"

usage="usage: $0 [PI_DRM [MPFR_PI]]"
(($# <= 2)) || { echo "$usage" >&2; exit 2; }
project="$(dirname "${BASH_SOURCE[0]}")/.."
programs=()
for program in "${1:-$project/build/pi_drm}" "${2:-$project/build/bench/mpfr_pi}"; do
  [[ -x "$program" && ! -d "$program" ]] || { echo "$usage; not an executable: $program" >&2; exit 2; }
  programs+=("$(realpath "$program")")
done
pairs="${PAIRS:-5}"
[[ "$pairs" =~ ^[1-9][0-9]*$ ]] || { echo "PAIRS must be a positive whole number" >&2; exit 2; }
cpu="${CPU:-}"
held=()
if [[ -n $cpu ]]; then
  taskset -c "$cpu" true 2>/dev/null || { echo "cannot hold a run to CPU $cpu (taskset -c $cpu)" >&2; exit 2; }
  held=(taskset -c "$cpu")
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# The first DIGITS digits after the point of pi_drm's report in FOLDER
# (formula FORMULA), and of mpfr_pi's output there.
listed_digits() {
  awk 'listing { printf "%s", $2 } /Pi = / { listing = 1 }' "$1/AtanDRM$2.txt" | head -c "$3"
}
mpfr_digits() {
  cut -d. -f2 "$1/console.txt" | head -c "$2"
}

echo "pi_drm ${programs[0]}; MPFR ${programs[1]}; $([[ -n $cpu ]] && echo "both held to CPU $cpu" ||
  echo "pi_drm on $(nproc) CPUs (nproc), MPFR on one thread")"
status=0
for request in "2 1310715" "1 1000000"; do
  read -r formula digits <<<"$request"
  : >"$scratch/drm" && : >"$scratch/mpfr" && : >"$scratch/ratios"
  for ((pair = 1; pair <= pairs; ++pair)); do
    drm=$(timed_run "$scratch/run_drm" "$formula" "$digits" "${held[@]}" "${programs[0]}") ||
      { echo "pi_drm failed: N=$digits formula $formula" >&2; exit 1; }
    mpfr=$(timed_run "$scratch/run_mpfr" "$formula" "$digits" "${held[@]}" "${programs[1]}" 10 "$digits" \
      2>"$scratch/halves") || { echo "mpfr_pi failed: N=$digits" >&2; exit 1; }
    echo "$drm" >>"$scratch/drm"
    echo "$mpfr" >>"$scratch/mpfr"
    echo "$drm / $mpfr" | bc -l >>"$scratch/ratios"
    agree=agree
    cmp -s <(listed_digits "$scratch/run_drm" "$formula" "$digits") \
      <(mpfr_digits "$scratch/run_mpfr" "$digits") || { agree=DIFFER; status=1; }
    [[ $(mpfr_digits "$scratch/run_mpfr" "$digits" | wc -c) == "$digits" ]] || { agree=DIFFER; status=1; }
    printf 'N=%s formula %s pair %d: pi_drm %.2f s, MPFR %.2f s (%s), ratio %.3f, digits %s\n' \
      "$digits" "$formula" "$pair" "$drm" "$mpfr" "$(cat "$scratch/halves")" \
      "$(tail -1 "$scratch/ratios")" "$agree"
  done
  printf 'N=%s formula %s: median pi_drm %.2f s, MPFR %.2f s, median ratio pi_drm/MPFR %.3f\n' \
    "$digits" "$formula" "$(median <"$scratch/drm")" "$(median <"$scratch/mpfr")" \
    "$(median <"$scratch/ratios")"
done
if ((status == 0)); then
  echo "digits: pi_drm's and MPFR's agree in every pair"
else
  echo "digits: DIFFERENT"
fi
exit "$status"
