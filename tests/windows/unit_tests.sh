#!/usr/bin/env bash
# The Windows build's unit tests under wine, each case in a process of its
# own, as CTest runs them on Linux (the game's globals start fresh in every
# case). Starting wine for each would cost seconds a case; one cmd.exe runs
# them all, a new process each, in the run folder beside the DLLs, on SDL's
# dummy drivers. Prints each failing case's output and "N passed, N failed".
#
#   unit_tests.sh WINE RUN_DIR WORK
# The caller's WINEPREFIX is used; WORK is a scratch folder.
set -euo pipefail
wine=$1 run_dir=$2 work=$3
# Cases that compare the game with glibc's own answer, which Windows' C
# library does not give: the game keeps glibc's on every system.
#   DigitsOf.MatchesTheCLibraryFcvtForWholeNumbers: msvcrt's fcvt(0) is "",
#   glibc's "0" (DigitsOf.WholeNumbersGiveTheirDigitsWithoutSign checks the
#   game's digits on their own).
not_here='^DigitsOf\.MatchesTheCLibraryFcvtForWholeNumbers$'

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
(cd "$run_dir" && "$wine" brinehop_tests.exe --gtest_list_tests) 2>/dev/null | tr -d '\r' |
  awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' | grep -Ev "$not_here" >"$work/cases.txt" || true
total=$(wc -l <"$work/cases.txt")
[ "$total" -gt 0 ] || { echo "windows unit tests: no test cases listed" >&2; exit 1; }
mkdir -p "$run_dir/unit-results"
rm -f "$run_dir"/unit-results/*
{
  echo '@echo off'
  n=0
  while read -r name; do
    n=$((n + 1))
    echo "brinehop_tests.exe --gtest_filter=$name > unit-results\\$n.txt 2>&1"
    echo "echo $n %ERRORLEVEL% >> unit-results\\status.txt"
  done <"$work/cases.txt"
} | sed 's/$/\r/' >"$run_dir/unit-tests.bat"
(cd "$run_dir" && "$wine" cmd /c unit-tests.bat) >/dev/null 2>&1 || true
passed=0 failed=0
n=0
while read -r name; do
  n=$((n + 1))
  status=$(awk -v n="$n" '$1 == n { print $2 }' "$run_dir/unit-results/status.txt" 2>/dev/null)
  if [ "$status" = 0 ] && tr -d '\r' <"$run_dir/unit-results/$n.txt" | grep -q '^\[  PASSED  \] 1 test\.'; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "--- $name (status ${status:-none}):"
    tr -d '\r' <"$run_dir/unit-results/$n.txt" 2>/dev/null | tail -n 40
  fi
done <"$work/cases.txt"
rm -rf "$run_dir/unit-results" "$run_dir/unit-tests.bat"
echo "windows unit tests: $passed passed, $failed failed"
[ "$failed" = 0 ]
