# shellcheck shell=bash
# Helpers of the whole-run scripts (alternate_runs.sh,
# one_core_against_all.sh), sourced by them:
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
