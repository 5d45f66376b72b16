#!/usr/bin/env bash
# Reads the console output of a ctest run (a file, or standard input) and
# says which instruction paths of the fast kernels its tests exercised: a
# path counts as exercised when a test named for it (portable, avx2,
# avx512) ran. Fails when the processor has a path (its /proc/cpuinfo
# flags, the features the kernels are compiled for) and a test of that
# path was skipped or none ran: the path's code went untested on a machine
# that could have tested it.
#
#   tests/check_instruction_paths.sh ctest-output.txt
set -euo pipefail

log="$(cat "${1:-/dev/stdin}")"
flags=" $(grep -m1 '^flags' /proc/cpuinfo 2>/dev/null | cut -d: -f2) "
has_flags() {
  local flag
  for flag in "$@"; do
    [[ "$flags" == *" $flag "* ]] || return 1
  done
}

# Test names as ctest prints them when it starts them, and those it reports
# skipped.
started="$( (grep -oE 'Start +[0-9]+: [^ ]+' <<<"$log" || true) | awk '{ print $3 }' | sort -u)"
skipped="$( (grep -E '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' <<<"$log" || true) |
  sed -E 's/^[[:space:]]+[0-9]+ - (.*) \(Skipped\)$/\1/' | sort -u)"

status=0
exercised=()
for path in portable avx2 avx512; do
  case "$path" in
    portable) needed=() ;;
    avx2) needed=(avx2) ;;
    avx512) needed=(avx2 avx512f avx512vl avx512dq) ;;
  esac
  # avx2 must not match the avx512 tests' names, nor avx512 the avx2 ones.
  pattern="(^|[^a-z0-9])${path}([^0-9]|$)"
  ran="$(comm -23 <(grep -iE "$pattern" <<<"$started" || true) <(echo "$skipped"))"
  skipped_here="$(grep -iE "$pattern" <<<"$skipped" || true)"
  [[ -n "$ran" ]] && exercised+=("$path")
  if has_flags "${needed[@]}"; then
    if [[ -z "$ran" ]]; then
      echo "instruction path $path: the processor has it, but no test of it ran" >&2
      status=1
    fi
    if [[ -n "$skipped_here" ]]; then
      echo "instruction path $path: the processor has it, but these tests of it were skipped:" >&2
      sed 's/^/    /' <<<"$skipped_here" >&2
      status=1
    fi
  fi
done
echo "instruction paths exercised by the tests: ${exercised[*]:-none}"
exit "$status"
