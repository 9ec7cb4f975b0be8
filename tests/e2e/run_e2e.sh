#!/usr/bin/env bash
# End-to-end tests: the real lumaframer.scr under Wine on a virtual X display,
# with screen savers made by the native `lumaframer pack`, and the Windows
# lumaframer.exe started as Explorer starts it for a folder dropped onto it.
#
#   tests/e2e/run_e2e.sh <native build dir> <Windows x86_64 build dir> [test name part...]
#
# Prints GoogleTest-like result lines; exits non-zero when a test failed.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -lt 2 ]; then echo "usage: $0 <native build dir> <win64 build dir> [filter...]" >&2; exit 2; fi
native=$1
win=$2
shift 2

lumaframer=$native/tools/lumaframer
player=$win/tools/lumaframer.scr
probe=$win/saver/lf_e2e_probe.exe
windows_command=$win/tools/lumaframer.exe
for f in "$lumaframer" "$player" "$probe" "$windows_command"; do
  if [ ! -f "$f" ]; then echo "e2e: $f is missing; build first"; echo "[  FAILED  ] 1 test"; exit 1; fi
done

source "$root/scripts/wine-env.sh"
child=""
log=$(mktemp)
cleanup() {
  if [ -n "$child" ]; then kill "$child" 2>/dev/null; fi
  lf_wine_stop
  rm -f "$log"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The address F1 opens, from the one constant that names its host.
host=$(sed -n 's/.*kBuilderHost = "\(.*\)";.*/\1/p' "$root/host/links.h")
passed=0
failed=0

# One pass of the tests in a fresh Wine environment; its own arguments go to
# the test script before the name filters. Adds to the counts above.
run_pass() {
  if ! lf_wine_start; then echo "e2e: no Wine environment"; failed=$((failed + 1)); return; fi
  # In the background, so that a signal ends the tests at once.
  python3 "$root/tests/e2e/e2e_test.py" --lumaframer "$lumaframer" --player "$player" --probe "$probe" \
    --windows-command "$windows_command" --builder-page "https://$host/lumaframer" "$@" >"$log" 2>&1 &
  child=$!
  wait "$child"
  child=""
  lf_wine_stop
  grep -vE '^\[  (PASSED|FAILED)  \] [0-9]+ tests' "$log"
  local p f
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\..*/\1/p' "$log" | tail -1)
  f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests, listed above\..*/\1/p' "$log" | tail -1)
  # A pass that ended without its summary failed as a whole.
  [ -n "$p" ] || f=${f:-1}
  passed=$((passed + ${p:-0}))
  failed=$((failed + ${f:-0}))
}

run_pass "$@"
# Displays of two and of three monitors side by side, for the tests that
# need them.
LF_WINE_SCREENS=1280x1024,800x600 run_pass --monitors 2 "$@"
LF_WINE_SCREENS=1280x720,1024x768,800x600 run_pass --monitors 3 "$@"

echo "[  PASSED  ] $passed tests."
if [ "$failed" -gt 0 ]; then echo "[  FAILED  ] $failed tests, listed above."; exit 1; fi
exit 0
