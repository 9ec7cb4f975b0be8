#!/usr/bin/env bash
# Writes what a user installs into dist/ (LF_DIST replaces it):
#   lumaframer_VERSION_ARCH.deb                     the Debian package
#   lumaframer-VERSION-windows-{x86_64,i686}.zip    the Windows programs
#   lumaframer-VERSION-setup-{x86_64,i686}.exe      the Windows installers
#   lumaframer-VERSION-source.tar.xz                the source that the LGPL
#                                                   libraries of the Windows
#                                                   programs ask to go beside them
#
#   scripts/package.sh BUILD_NATIVE BUILD_WIN64 [BUILD_WIN32]
#
# The builds must have built lumaframer (native) and lumaframer_scr,
# lumaframer, lumaframer_windowless (Windows). The licence list is checked
# against the Windows programs' link maps first (scripts/licences.py).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BUILD_NATIVE BUILD_WIN64 [BUILD_WIN32]" >&2
  exit 2
fi
native=$(realpath "$1")
declare -A win=([x86_64]=$(realpath "$2"))
[ $# -lt 3 ] || win[i686]=$(realpath "$3")
dist=${LF_DIST:-$root/dist}
pkg=$root/packaging

say() { echo "package: $*" >&2; }
die() { say "error: $*"; exit 1; }

for tool in dpkg-deb dpkg-shlibdeps lintian help2man makensis zip python3; do
  command -v "$tool" >/dev/null || die "$tool is missing; run scripts/install-deps.sh"
done
lumaframer=$native/tools/lumaframer
[ -x "$lumaframer" ] || die "$lumaframer is not built"
for arch in "${!win[@]}"; do
  for f in lumaframer.exe lumaframer.com lumaframer.scr; do
    [ -f "${win[$arch]}/tools/$f" ] || die "${win[$arch]}/tools/$f is not built"
  done
done

# The version the command reports, and the four numbers of a Windows version
# record (a build between releases counts its commits in the fourth).
version=$("$lumaframer" --version | sed -n 's/^lumaframer //p')
[[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)(\+([0-9]+)\.g[0-9a-f]+)?$ ]] || die "unexpected version '$version'"
numbers="${BASH_REMATCH[1]}.${BASH_REMATCH[2]}.${BASH_REMATCH[3]}.${BASH_REMATCH[5]:-0}"

work=$(mktemp -d "${TMPDIR:-/tmp}/lf-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$dist"
rm -f "$dist"/lumaframer_*.deb "$dist"/lumaframer-*-windows-*.zip "$dist"/lumaframer-*-setup-*.exe \
  "$dist"/lumaframer-*-source.tar.xz

# --- The licence list -----------------------------------------------------------
builds=()
for arch in x86_64 i686; do [ -z "${win[$arch]:-}" ] || builds+=("${win[$arch]}"); done
t0=$SECONDS
"$root/scripts/licences.py" --out "$work/licences.txt" "${builds[@]}" || die "the licence list does not match the programs"
say "the licence list matches the programs' link maps ($((SECONDS - t0)) s)"
t0=$SECONDS
"$root/scripts/source-archive.sh" "$dist/lumaframer-$version-source.tar.xz" "$version" "${builds[@]}" \
  >>"$work/licences.txt" || die "the source archive could not be written"
say "wrote $dist/lumaframer-$version-source.tar.xz ($((SECONDS - t0)) s)"

# --- Windows: zip and installer per architecture ------------------------------------
for arch in x86_64 i686; do
  [ -n "${win[$arch]:-}" ] || continue
  t0=$SECONDS
  name=lumaframer-$version-windows-$arch
  stage=$work/$name
  mkdir -p "$stage"
  cp "${win[$arch]}/tools/lumaframer.exe" "${win[$arch]}/tools/lumaframer.com" "${win[$arch]}/tools/lumaframer.scr" "$stage/"
  sed 's/$/\r/' "$work/licences.txt" >"$stage/licences.txt"
  (cd "$work" && zip -q -X -r "$dist/$name.zip" "$name")
  say "wrote $dist/$name.zip ($((SECONDS - t0)) s)"
  t0=$SECONDS

  size_kb=$(du -sk "$stage" | cut -f1)
  makensis -V2 -NOCD -DARCH="$arch" -DVERSION="$version" -DNUMBERS="$numbers" -DFILES="$stage" \
    -DICON="$root/saver/lumaframer.ico" -DSIZE_KB="$size_kb" -DOUT="$dist/lumaframer-$version-setup-$arch.exe" \
    "$pkg/windows/lumaframer.nsi" >"$work/makensis-$arch.log" 2>&1 ||
    { cat "$work/makensis-$arch.log" >&2; die "makensis failed for $arch"; }
  say "wrote $dist/lumaframer-$version-setup-$arch.exe ($((SECONDS - t0)) s)"
done

# --- The Debian package -------------------------------------------------------------
t0=$SECONDS
deb_arch=$(dpkg --print-architecture)
deb=$work/deb
install -d "$deb/DEBIAN" "$deb/usr/bin" "$deb/usr/share/lumaframer" "$deb/usr/share/doc/lumaframer" \
  "$deb/usr/share/man/man1" "$deb/usr/libexec/lumaframer"
install -m 755 "$lumaframer" "$deb/usr/bin/lumaframer"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$deb/usr/bin/lumaframer"
# The player pack copies: where the command looks beside its bin/ (share/lumaframer/).
install -m 644 "${win[x86_64]}/tools/lumaframer.scr" "$work/licences.txt" "$deb/usr/share/lumaframer/"
install -D -m 644 "$root/host/x11/lumaframer.xml" "$deb/usr/share/xscreensaver/config/lumaframer.xml"
install -D -m 644 "$pkg/debian/lumaframer.desktop" "$deb/usr/share/applications/lumaframer.desktop"
install -m 755 "$pkg/debian/open-studio" "$deb/usr/libexec/lumaframer/open-studio"
install -D -m 644 "$pkg/debian/lumaframer.bash-completion" "$deb/usr/share/bash-completion/completions/lumaframer"
# The icon: the 256-pixel PNG inside the player's icon file.
install -d "$deb/usr/share/icons/hicolor/256x256/apps"
python3 - "$root/saver/lumaframer.ico" "$deb/usr/share/icons/hicolor/256x256/apps/lumaframer.png" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
for i in range(struct.unpack_from("<H", data, 4)[0]):
    width, _, _, _, _, _, size, at = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
    if width == 0 and data[at:at + 4] == b"\x89PNG":
        open(sys.argv[2], "wb").write(data[at:at + size])
        sys.exit(0)
sys.exit("no 256-pixel PNG in " + sys.argv[1])
PY
chmod 644 "$deb/usr/share/icons/hicolor/256x256/apps/lumaframer.png"

# The manual page: the command's --help, each command's --help and examples.
{
  echo "[COMMANDS]"
  for c in pack inspect extract render play studio; do
    echo ".SS \"lumaframer $c\""
    echo ".nf"
    "$deb/usr/bin/lumaframer" "$c" --help | sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"
    echo ".fi"
  done
} >"$work/commands.h2m"
help2man --no-info --section=1 --name="make, check and play slideshow screen savers for Windows" \
  --include="$pkg/debian/lumaframer.h2m" --include="$work/commands.h2m" \
  --output="$work/lumaframer.1" "$deb/usr/bin/lumaframer" || die "help2man failed"
gzip -9n -c "$work/lumaframer.1" >"$deb/usr/share/man/man1/lumaframer.1.gz"

# copyright in Debian's machine-readable format, and a changelog.
# The format's own address, as Debian's copyright files on this machine give it.
copyright_format=$(grep -h -m1 '^Format: ' /usr/share/doc/dpkg/copyright 2>/dev/null || true)
[ -n "$copyright_format" ] || die "no machine-readable copyright file on this machine to take the format's address from"
cat >"$deb/usr/share/doc/lumaframer/copyright" <<COPYRIGHT
$copyright_format
Upstream-Name: Lumaframer

Files: *
Copyright: $(date -u +%Y) The Lumaframer developers
License: Lumaframer

Files: usr/share/lumaframer/lumaframer.scr
Copyright: $(date -u +%Y) The Lumaframer developers, and the authors of the libraries it holds
License: Lumaframer
Comment: The Windows player is linked statically with the libraries listed, with
 their copyright and licence texts (each one's Debian source package's
 debian/copyright), in /usr/share/lumaframer/licences.txt.

License: Lumaframer
 The terms under which Lumaframer itself is distributed are those its
 developers publish with its source.
COPYRIGHT
{
  echo "lumaframer ($version) unstable; urgency=medium"
  echo
  echo "  * Built from $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo 'a tree without git')."
  echo
  echo " -- The Lumaframer developers <lumaframer@example.org>  $(date -uR)"
} | gzip -9n >"$deb/usr/share/doc/lumaframer/changelog.gz"

# Dependencies from the libraries the command links (dpkg-shlibdeps reads a
# debian/control of its own).
mkdir -p "$work/shlibs/debian"
printf 'Source: lumaframer\n\nPackage: lumaframer\nArchitecture: any\n' >"$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O -e"$deb/usr/bin/lumaframer" 2>"$work/shlibdeps.log" |
  sed -n 's/^shlibs:Depends=//p') || { cat "$work/shlibdeps.log" >&2; die "dpkg-shlibdeps failed"; }
[ -n "$depends" ] || { cat "$work/shlibdeps.log" >&2; die "dpkg-shlibdeps found no dependencies"; }
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$deb_arch/" -e "s/@DEPENDS@/$depends/" \
  -e "s/@SIZE@/$(du -sk --exclude=DEBIAN "$deb" | cut -f1)/" "$pkg/debian/control.in" >"$deb/DEBIAN/control"
(cd "$deb" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$deb/DEBIAN/md5sums"
chmod 644 "$deb/DEBIAN/control" "$deb/DEBIAN/md5sums"
out=$dist/lumaframer_${version}_$deb_arch.deb
dpkg-deb --root-owner-group -Zxz --build "$deb" "$out" >/dev/null
say "wrote $out ($((SECONDS - t0)) s)"
t0=$SECONDS
# lintian warns when run as root, as CI does; the warning is no finding.
rc=0
lintian --fail-on error "$out" >"$work/lintian.log" 2>&1 || rc=$?
grep -v 'running with root privileges' "$work/lintian.log" >&2 || true
[ $rc -eq 0 ] || die "lintian found errors in $out"
say "lintian found no error ($((SECONDS - t0)) s)"
