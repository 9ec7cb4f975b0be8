#!/usr/bin/env bash
# Runs a command inside a throwaway Wine environment on a virtual X display
# (see scripts/wine-env.sh) and removes the environment afterwards, also when
# the command fails or this script is interrupted. Exits with the command's
# status.
#
#   scripts/with-wine.sh wine build/win64/tests/lf_tests.exe
set -uo pipefail

if [ $# -eq 0 ]; then echo "usage: $0 <command> [args...]" >&2; exit 2; fi
source "$(dirname "$0")/wine-env.sh"

child=""
cleanup() {
  if [ -n "$child" ]; then kill "$child" 2>/dev/null; fi
  lf_wine_stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

lf_wine_start || exit 1
# In the background so that a signal is handled at once, not when the command
# has ended.
"$@" &
child=$!
wait "$child"
rc=$?
child=""
exit $rc
