#!/usr/bin/env bash
# End-to-end tests: the real lumaframer.scr under Wine on a virtual X display,
# with screen savers made by the native `lumaframer pack`.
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
for f in "$lumaframer" "$player" "$probe"; do
  if [ ! -f "$f" ]; then echo "e2e: $f is missing; build first"; echo "[  FAILED  ] 1 test"; exit 1; fi
done

source "$root/scripts/wine-env.sh"
child=""
cleanup() {
  if [ -n "$child" ]; then kill "$child" 2>/dev/null; fi
  lf_wine_stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
if ! lf_wine_start; then echo "e2e: no Wine environment"; echo "[  FAILED  ] 1 test"; exit 1; fi

# The address F1 opens, from the one constant that names its host.
host=$(sed -n 's/.*kBuilderHost = "\(.*\)";.*/\1/p' "$root/host/links.h")
# In the background, so that a signal ends the tests at once.
python3 "$root/tests/e2e/e2e_test.py" --lumaframer "$lumaframer" --player "$player" --probe "$probe" \
  --builder-page "https://$host/lumaframer" "$@" &
child=$!
wait "$child"
rc=$?
child=""
exit $rc
