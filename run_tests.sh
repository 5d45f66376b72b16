#!/usr/bin/env bash
# Builds and runs the whole test suite on a Debian machine, from nothing:
# installs the packages that the build and the tests need where they are
# missing (apt-get, when run as root; otherwise it names the command to run
# and stops), configures the build folder with the tests, builds with two
# jobs and runs every test. Exit status 0 only when every test passed.
#
#   ./run_tests.sh [build folder]        (default: build)
#
# With CXX=clang++ in the environment the folder is configured for Clang
# (a new folder: CMake reads CXX only the first time), and Debian's clang is
# installed with the rest if it is missing.
set -euo pipefail
cd "$(dirname "$0")"
build="${1:-build}"

packages=(cmake g++ libgtest-dev libgmp-dev libmpfr-dev)
[[ "${CXX:-}" == *clang* ]] && packages+=(clang)
missing=()
for package in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
  [[ "$status" == *" installed" ]] || missing+=("$package")
done
if ((${#missing[@]})); then
  if ((EUID == 0)) && command -v apt-get >/dev/null; then
    echo "Installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages: ${missing[*]}. Install them first (as root):" >&2
    echo "    apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 2
  fi
fi

cmake -S . -B "$build" -DBUILD_TESTING=ON
cmake --build "$build" -j2
ctest --test-dir "$build" --output-on-failure -j2
