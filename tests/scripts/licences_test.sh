#!/usr/bin/env bash
# Tests scripts/licences.py on link maps written here: a map naming every
# library of packaging/third-party.tsv passes and gives a list with each
# one's copyright text; a map with a library the table lacks, or without one
# the table lists, fails naming it; a build's own archives count as ours.
# Prints one line per case; exits non-zero when any case failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

# A deps prefix as win-deps.sh leaves one: its archives and VERSIONS.
prefix=$dir/prefix
mkdir -p "$prefix/lib"
archives=$(awk -F'\t' '!/^#/ && $3 != "-" && $3 != "header" {print $3}' "$root/packaging/third-party.tsv")
for a in $archives; do : >"$prefix/lib/$a"; done
awk -F'\t' '!/^#/ {print $1, "9.9-" NR}' "$root/packaging/third-party.tsv" >"$prefix/VERSIONS"
# Debian's own runtime files, which dpkg knows.
system=(/usr/x86_64-w64-mingw32/lib/libz.a /usr/x86_64-w64-mingw32/lib/libmingw32.a
  /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++.a)

# map BUILD PROGRAM ARCHIVE...: a link map naming each archive as ld does.
map() {
  local build=$1 program=$2 a
  shift 2
  mkdir -p "$build/tools" "$build/base"
  : >"$build/base/liblf_base.a"
  {
    echo "Archive member included to satisfy reference by file (symbol)"
    echo
    echo "base/liblf_base.a(clock.cpp.obj)"
    for a in "$@"; do echo "$a(member.o)"; echo "                              main.cpp.obj (symbol)"; done
  } >"$build/tools/$program.map"
}

# check NAME EXPECTED_STATUS EXPECTED_TEXT BUILD...
check() {
  local name=$1 want_rc=$2 want=$3 out rc=0
  shift 3
  out=$("$root/scripts/licences.py" --out "$dir/licences.txt" "$@" 2>&1) || rc=$?
  if [ "$rc" -eq "$want_rc" ] && grep -qF -- "$want" <<<"$out$(cat "$dir/licences.txt" 2>/dev/null)"; then
    echo "ok: $name"
  else
    echo "FAILED: $name (status $rc, expected $want_rc; wanted '$want')"
    sed 's/^/    /' <<<"$out"
    failed=1
  fi
  rm -f "$dir/licences.txt"
}

all=()
for a in $archives; do all+=("$prefix/lib/$a"); done
map "$dir/complete" lumaframer.exe "${all[@]}" "${system[@]}"
check "every library linked and listed" 0 "libheif 9.9-" "$dir/complete"
check "the list holds each copyright text" 0 "Independent JPEG Group" "$dir/complete"
check "and the common licences' texts" 0 "GNU LESSER GENERAL PUBLIC LICENSE" "$dir/complete"

map "$dir/extra" lumaframer.com "${all[@]}" "${system[@]}" "$dir/elsewhere/libsecret.a"
check "a library the table lacks" 1 "libsecret.a (linked into lumaframer.com): no row" "$dir/extra"

map "$dir/short" lumaframer.scr "${all[@]/*libheif.a/}" "${system[@]}"
check "a listed library no program links" 1 "libheif is listed" "$dir/short"

# Two builds: what one links counts for the list of both.
map "$dir/part1" lumaframer.exe "${all[@]/*libheif.a/}" "${system[@]}"
map "$dir/part2" lumaframer.exe "$prefix/lib/libheif.a"
check "libraries of several builds together" 0 "libheif 9.9-" "$dir/part1" "$dir/part2"

check "no link map" 1 "no link map" "$dir/none"

# The player alone: the table's rows not marked for the command only, from
# the prefix's VERSIONS before any link, and checked against its map after.
player=()
for a in $(awk -F'\t' '!/^#/ && $3 != "-" && $3 != "header" && $4 !~ /lumaframer.exe and .com only/ {print $3}' \
  "$root/packaging/third-party.tsv"); do player+=("$prefix/lib/$a"); done
check "the player's list before its link" 0 "  libpng1.6 9.9-" --player --deps "$prefix"
out=$("$root/scripts/licences.py" --player --deps "$prefix" --out "$dir/player.txt" && cat "$dir/player.txt")
if grep -q "libheif" <<<"$out"; then echo "FAILED: the player's list names a library of the command"; failed=1
else echo "ok: the player's list leaves out the command's libraries"; fi
map "$dir/player" lumaframer.scr "${player[@]}" "${system[@]}"
check "the player's map matches its list" 0 "  tiff 9.9-" --player "$dir/player"
map "$dir/player-heif" lumaframer.scr "${player[@]}" "${system[@]}" "$prefix/lib/libheif.a"
check "a command's library in the player" 1 "libheif is linked but not listed" --player "$dir/player-heif"
exit $failed
