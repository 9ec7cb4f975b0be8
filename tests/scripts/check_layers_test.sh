#!/usr/bin/env bash
# Tests scripts/check-layers.py on small trees written here: each case is a
# README Layout table and a few files, and the faults expected of them.
# Prints one line per case; exits non-zero when any case failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check=$root/scripts/check-layers.py
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

# tree NAME: a tree of three layers in which every include keeps the order.
tree() {
  local t=$dir/$1
  mkdir -p "$t/top" "$t/mid/win32" "$t/low" "$t/tests" "$t/scripts"
  cat >"$t/README.md" <<'R'
# A project

## Layout

| folder | what it is for | may include |
|---|---|---|
| `tests/` | tests | any folder |
| `top/` | the program | `mid/`, `low/` |
| `mid/` | the work | `low/` |
| `low/` | the ground | nothing |

## After
R
  printf '#include "mid/work.h"\n#include "low/ground.h"\n#include <vector>\n' >"$t/top/main.cpp"
  printf '#pragma once\n#include "low/ground.h"\n#include "mid/other.h"\n#include "CLI/CLI.hpp"\n' >"$t/mid/work.h"
  printf '#include "mid/work.h"\n' >"$t/mid/win32/work_win32.cpp"
  printf '#pragma once\n#include "ground_detail.h"\n' >"$t/low/ground.h"
  printf '#include "top/main.h"\n#include "tests/support.h"\n' >"$t/tests/top_test.cpp"
  printf 'echo\n' >"$t/scripts/run.sh"
  echo "$t"
}

# expect NAME STATUS PATTERN... : the check of the tree exits with STATUS and
# prints a line matching each PATTERN (grep -E).
expect() {
  local name=$1 want_rc=$2 t=$3 out rc=0 pattern ok=1
  shift 3
  out=$(python3 "$check" "$t" 2>&1) || rc=$?
  [ "$rc" -eq "$want_rc" ] || ok=0
  for pattern in "$@"; do grep -qE "$pattern" <<<"$out" || ok=0; done
  if [ $ok -eq 1 ]; then echo "ok: $name"; else
    echo "FAILED: $name (status $rc, expected $want_rc)"; sed 's/^/    /' <<<"$out"; failed=1
  fi
}

t=$(tree clean)
expect "a tree that keeps the order passes" 0 "$t" "4 folders keep the layer order"

t=$(tree upward)
printf '#pragma once\n\n#include "top/main.h"\n' >"$t/low/bad.h"
expect "an upward include fails, naming file and line" 1 "$t" \
  '^low/bad\.h:3: includes top/main\.h: `low/` may not include `top/`'

t=$(tree skipping)
printf '#include "low/ground.h"\n#include "top/x.h"\n' >"$t/mid/win32/sneaky.cpp"
expect "an include from a subfolder counts for its top folder" 1 "$t" '^mid/win32/sneaky\.cpp:2: includes top/x\.h'

t=$(tree unknown)
mkdir -p "$t/extra" && printf 'int f();\n' >"$t/extra/f.h"
expect "a folder with code missing from the table fails" 1 "$t" '^extra/: holds code but is not in'

t=$(tree cycle)
sed -i 's/| `low\/` | the ground | nothing |/| `low\/` | the ground | `mid\/` |/' "$t/README.md"
expect "a table that lets a folder include one above it fails" 1 "$t" 'README Layout: `low/` may include `mid/`, which is not below it'

t=$(tree notable)
printf '# A project\n' >"$t/README.md"
expect "a README without the table cannot be checked" 2 "$t" 'no .## Layout. section'

exit $failed
