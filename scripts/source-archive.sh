#!/usr/bin/env bash
# Writes the source that goes beside the Windows programs:
#
#   scripts/source-archive.sh OUT.tar.xz VERSION WIN_BUILD [WIN_BUILD...]
#
# lumaframer.exe and lumaframer.com are linked statically with libraries
# under the GNU LGPL (the names in $lgpl below). Their users may change those
# libraries and rebuild the programs with the changed copy, so what we ship
# must come with the libraries' source, as built, and with ours:
#   lumaframer-VERSION/                  this tree (as its files are now, when
#                                        it is a git checkout; else as it is)
#   lumaframer-VERSION/third-party/      each LGPL library's Debian source
#                                        package (.dsc, upstream and Debian
#                                        parts) at the version the builds used
#   lumaframer-VERSION/SOURCE.txt        what is inside and how to rebuild
# and prints the paragraph for licences.txt that says where this source is.
# The versions come from the VERSIONS file of each build's HEIF prefix; the
# downloads are checked against their .dsc and kept in the user's cache.
set -euo pipefail

lgpl=(libheif libde265)

root=$(cd "$(dirname "$0")/.." && pwd)
say() { echo "source-archive: $*" >&2; }
die() { say "error: $*"; exit 1; }
[ $# -ge 3 ] || { echo "usage: $0 OUT.tar.xz VERSION WIN_BUILD [WIN_BUILD...]" >&2; exit 2; }
out=$(realpath -m "$1")
version=$2
shift 2
for tool in apt-get git tar xz sha256sum; do
  command -v "$tool" >/dev/null || die "$tool is missing; run scripts/install-deps.sh"
done

# "package version" of each LGPL library, over every build's prefix.
declare -A want=()
for build in "$@"; do
  prefix=$(sed -n 's/^LF_WIN_HEIF_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
  [ -f "$prefix/VERSIONS" ] || die "$build names no HEIF prefix with a VERSIONS file (LF_WIN_HEIF_PREFIX)"
  for p in "${lgpl[@]}"; do
    v=$(awk -v p="$p" '$1 == p {print $2}' "$prefix/VERSIONS")
    [ -n "$v" ] || die "$prefix/VERSIONS names no version of $p"
    want["$p $v"]=1
  done
done

# Every file a .dsc lists, with its sha256, as "sha  name" lines.
dsc_files() { awk '/^Checksums-Sha256:/{s=1; next} /^[^ ]/{s=0} s && NF == 3 {print $1 "  " $3}' "$1"; }

# Checks that a folder holds the .dsc of package $1 at version $2 and every
# file it lists, unchanged.
complete() {
  local dsc=$3/${1}_${2#*:}.dsc
  [ -f "$dsc" ] && [ -n "$(dsc_files "$dsc")" ] &&
    (cd "$3" && dsc_files "$dsc" | sha256sum -c --quiet - >/dev/null 2>&1)
}

cache=${LF_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumaframer}/sources
work=$(mktemp -d "${TMPDIR:-/tmp}/lf-source.XXXXXX")
trap 'rm -rf "$work"' EXIT
top=lumaframer-$version
tree=$work/$top

# Our tree: a git checkout as its tracked files stand now (a commit of the
# working tree that changes nothing), anything else copied as it is.
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  commit=$(git -C "$root" stash create 2>/dev/null || true)
  commit=${commit:-$(git -C "$root" rev-parse HEAD)}
  git -C "$root" archive --format=tar --prefix="$top/" "$commit" | tar -x -C "$work"
  from="git commit $(git -C "$root" rev-parse --short HEAD)$([ "$commit" = "$(git -C "$root" rev-parse HEAD)" ] || echo ', with changes not committed')"
else
  mkdir -p "$tree"
  tar -C "$root" --exclude=./build --exclude=./dist -c . | tar -x -C "$tree"
  from="a tree without git"
fi

mkdir -p "$tree/third-party"
listed=""
for pv in $(printf '%s\n' "${!want[@]}" | sort | tr ' ' '='); do
  p=${pv%%=*}
  v=${pv#*=}
  kept=$cache/${p}_${v#*:}
  if ! complete "$p" "$v" "$kept"; then
    rm -rf "$kept.part" && mkdir -p "$kept.part"
    # apt downloads as its own user when it may write there.
    if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$kept.part"; fi
    (cd "$kept.part" && apt-get source -qq --only-source --download-only "$p=$v") >"$work/apt.log" 2>&1 ||
      { cat "$work/apt.log" >&2; die "could not download the source package $p $v (is deb-src enabled? run scripts/install-deps.sh)"; }
    complete "$p" "$v" "$kept.part" || die "the download of $p $v does not match its .dsc"
    rm -rf "$kept" && mv "$kept.part" "$kept"
  fi
  cp "$kept/${p}_${v#*:}.dsc" "$tree/third-party/"
  (cd "$kept" && dsc_files "${p}_${v#*:}.dsc" | awk '{print $2}' | xargs cp -t "$tree/third-party/")
  listed+="  $p $v"$'\n'
done

cat >"$tree/SOURCE.txt" <<EOF
Lumaframer $version: the source of its Windows programs

This is Lumaframer's own source, from $from,
and, in third-party/, the Debian source packages of the libraries under the
GNU Lesser General Public License that lumaframer.exe and lumaframer.com are
built with:

$listed
Each is a .dsc with the upstream tarball and Debian's changes; unpack one with
"dpkg-source -x NAME.dsc" (Debian's dpkg-dev), or use the upstream tarball with
the patches in the Debian tarball's debian/patches. Their licence texts are in
licences.txt beside the programs.

To build the programs with a changed copy of one of these libraries:
  1. Build libheif with libde265 and dav1d into a folder of your own the
     way scripts/win-heif-deps.sh does (it builds them statically with the
     MinGW-w64 compilers; see its build_* functions for the options).
  2. Configure and build Lumaframer with that folder:
       cmake -S . -B build/win64 -G Ninja \\
         -DCMAKE_TOOLCHAIN_FILE=\$PWD/cmake/toolchain-mingw-x86_64.cmake \\
         -DLF_WIN_HEIF_PREFIX=/path/to/your/folder
       ninja -C build/win64 lumaframer
     (README.md, "Windows builds", says what else it needs.)
EOF

mkdir -p "$(dirname "$out")"
tar -C "$work" --sort=name --owner=0 --group=0 --numeric-owner -c "$top" | xz -T1 -6 >"$out.part"
mv "$out.part" "$out"
say "wrote $out ($(du -k "$out" | cut -f1) KiB)"

names=$(printf '%s\n' "${lgpl[@]}" | sort | paste -sd ' ' | sed 's/ \([^ ]*\)$/ and \1/')
rule=$(printf '=%.0s' {1..78})
cat <<EOF

$rule
The source of the LGPL libraries, and of Lumaframer
$rule

$names are under the GNU Lesser General Public License, version 3
or later. Their source, as built into lumaframer.exe and lumaframer.com, and
Lumaframer's own source, with which to rebuild those programs with a changed
copy of either library, are in

  $(basename "$out")

published beside this package (SOURCE.txt inside it says how).
EOF
