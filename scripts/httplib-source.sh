#!/usr/bin/env bash
# Fetches cpp-httplib, the studio's HTTP server, as one header from Debian's
# source package. Debian's binary package splits it into a header and a
# compiled Linux library; the source keeps the single header (with Debian's
# fixes applied) that both the native and the Windows builds compile.
#
#   scripts/httplib-source.sh [--path-only]
#
# The header and its licence go into
#   ${LF_CACHE:-$XDG_CACHE_HOME/lumaframer}/cpp-httplib/<version>/
# and that folder is printed on the last line. --path-only prints the folder of
# the newest version fetched so far without fetching, and exits non-zero when
# there is none.
set -euo pipefail

cache=${LF_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumaframer}/cpp-httplib
say() { echo "httplib-source: $*" >&2; }

newest_fetched() {
  local d best=""
  for d in "$cache"/*/; do
    [ -f "$d/httplib.h" ] && [ -f "$d/.lf-complete" ] || continue
    d=${d%/}
    if [ -z "$best" ] || dpkg --compare-versions "${d##*/}" gt "${best##*/}"; then best=$d; fi
  done
  [ -n "$best" ] && echo "$best"
}

if [ "${1:-}" = "--path-only" ]; then
  newest_fetched || { say "not fetched yet; run scripts/install-deps.sh"; exit 1; }
  exit 0
fi

version=$(apt-cache showsrc --only-source cpp-httplib 2>/dev/null | awk '/^Version: /{print $2}' |
  while read -r v; do echo "$v"; done | sort -V | tail -1)
[ -n "$version" ] || { say "apt knows no source package cpp-httplib; run scripts/install-deps.sh (it enables deb-src)"; exit 1; }
out=$cache/$version
if [ -f "$out/.lf-complete" ]; then echo "$out"; exit 0; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
say "fetching cpp-httplib $version"
(cd "$work" && apt-get source -qq "cpp-httplib=$version" >/dev/null 2>&1) ||
  { say "apt-get source cpp-httplib=$version failed"; exit 1; }
src=$(find "$work" -mindepth 2 -maxdepth 2 -name httplib.h -print -quit)
[ -n "$src" ] || { say "the source package holds no httplib.h"; exit 1; }
mkdir -p "$out"
cp "$src" "$out/httplib.h"
cp "$(dirname "$src")/LICENSE" "$out/LICENSE"
touch "$out/.lf-complete"
echo "$out"
