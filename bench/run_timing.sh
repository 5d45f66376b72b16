# shellcheck shell=bash
# The loop of the whole-run scripts (alternate_runs.sh,
# one_core_against_all.sh) and its helpers, sourced by them:
#   source "$(dirname "${BASH_SOURCE[0]}")/run_timing.sh"

# One whole run in a fresh FOLDER: the request base 10, formula FORMULA,
# DIGITS digits on stdin, the console into FOLDER/console.txt. Prints the
# wall-clock seconds; fails if the run fails.
#   timed_run FOLDER FORMULA DIGITS COMMAND [ARGUMENT...]
timed_run() {
  local folder=$1 formula=$2 digits=$3 start end
  shift 3
  rm -rf "$folder" && mkdir -p "$folder" || return
  start=$(date +%s.%N)
  (cd "$folder" && printf '10 0 %s %s\n' "$formula" "$digits" | "$@" >console.txt) || return
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

# The report or console without the times, which are all that may differ.
timeless() {
  sed -E 's/Time= *[0-9.]+/Time=/' "$1"
}

# Whether the runs in FOLDER_A and FOLDER_B left the same console and report
# (AtanDRM<FORMULA>.txt) apart from the times; a missing file differs.
#   same_reports FOLDER_A FOLDER_B FORMULA
same_reports() {
  local file
  for file in console.txt "AtanDRM$3.txt"; do
    [[ -f "$1/$file" && -f "$2/$file" ]] || return 1
    cmp -s <(timeless "$1/$file") <(timeless "$2/$file") || return 1
  done
}

# The median of the numbers on stdin, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Two commands in turn, first then second, each run PAIRS times (default
# 5) in a fresh folder, on the largest request (base 10, N = 1310715,
# formula 2) and on N = 1000000 (formula 1), or on the requests REQUESTS
# names ("FORMULA N" pairs, separated by commas: REQUESTS="2 1310710").
# The commands are the arrays
# first_command and second_command (the program last); NAME_FIRST and
# NAME_SECOND label their times, RATIO labels the pairs' ratio, which is
# second / first, or first / second when INVERSE is "inverse". Prints every
# pair, then per request the median time of each command and the median
# ratio; every run's console and report must agree with those of the
# request's first run apart from the times. Then the last line (finish).
# Exit status 1 if a report differs or a run fails, 2 if PAIRS is not a
# positive whole number.
#   run_pairs NAME_FIRST NAME_SECOND RATIO [inverse]
run_pairs() {
  local names=("$1" "$2") ratio_name=$3 inverse=${4:-} pairs=${PAIRS:-5}
  [[ "$pairs" =~ ^[1-9][0-9]*$ ]] || { echo "PAIRS must be a positive whole number" >&2; exit 2; }
  local scratch status=0 request formula digits pair side times agree
  scratch="$(mktemp -d)"
  # shellcheck disable=SC2064  # the folder is known now
  trap "rm -rf '$scratch'" EXIT
  local requests
  IFS=, read -r -a requests <<<"${REQUESTS:-2 1310715,1 1000000}"
  for request in "${requests[@]}"; do
    read -r formula digits <<<"$request"
    : >"$scratch/0" && : >"$scratch/1" && : >"$scratch/ratios"
    for ((pair = 1; pair <= pairs; ++pair)); do
      times=()
      for side in 0 1; do
        if ((side == 0)); then
          times+=("$(timed_run "$scratch/run_$side" "$formula" "$digits" "${first_command[@]}")")
        else
          times+=("$(timed_run "$scratch/run_$side" "$formula" "$digits" "${second_command[@]}")")
        fi || { echo "N=$digits formula $formula pair $pair: the run of ${names[side]} failed" >&2; exit 1; }
        echo "${times[side]}" >>"$scratch/$side"
      done
      if [[ $inverse == inverse ]]; then
        echo "${times[0]} / ${times[1]}" | bc -l >>"$scratch/ratios"
      else
        echo "${times[1]} / ${times[0]}" | bc -l >>"$scratch/ratios"
      fi
      # Every run of the request against the first one.
      ((pair > 1)) || { rm -rf "$scratch/first" && cp -r "$scratch/run_0" "$scratch/first"; }
      agree=same
      for side in 0 1; do
        same_reports "$scratch/first" "$scratch/run_$side" "$formula" || agree=DIFFERENT
      done
      [[ $agree == same ]] || status=1
      printf 'N=%s formula %s pair %d: %s %.2f s, %s %.2f s, reports %s\n' \
        "$digits" "$formula" "$pair" "${names[0]}" "${times[0]}" "${names[1]}" "${times[1]}" "$agree"
    done
    printf 'N=%s formula %s: median %s %.2f s, %s %.2f s, median %s %.3f\n' "$digits" "$formula" \
      "${names[0]}" "$(median <"$scratch/0")" "${names[1]}" "$(median <"$scratch/1")" \
      "$ratio_name" "$(median <"$scratch/ratios")"
  done
  finish "$status"
}

# The last line of a script: whether every report agreed; then its exit
# status, 0 if so, else 1.
#   finish STATUS
finish() {
  if (($1 == 0)); then
    echo "reports: identical apart from the times"
  else
    echo "reports: DIFFERENT"
  fi
  exit "$1"
}
