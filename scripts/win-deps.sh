#!/usr/bin/env bash
# Cross-compiles the third-party libraries of the Windows builds, static, with
# the MinGW-w64 posix compilers, from Debian's own source packages:
# libjpeg-turbo (with its SIMD code and TurboJPEG), libpng, giflib, libtiff (zlib and JPEG
# only), pixman, Little CMS (lcms2), libwebp (with its demuxer) and GoogleTest
# (gtest and gmock). zlib is Debian's
# libz-mingw-w64-dev and is not built here.
#
#   scripts/win-deps.sh [--prefix-only] <x86_64|i686>
#
# The libraries are installed into
#   ${LF_CACHE:-$XDG_CACHE_HOME/lumaframer}/win-deps/<arch>-<key>
# where <key> changes with the source package versions, the compiler, this
# script and the project's toolchain file, so a warm machine reuses them and
# builds nothing. The prefix is printed on the last line of stdout; progress
# goes to stderr. --prefix-only prints the prefix without building and exits
# non-zero when it is not complete yet.
set -euo pipefail

# The whole script is one block, read before it runs: editing or checking out
# this file while a build runs cannot change what the running build does.
{
root=$(cd "$(dirname "$0")/.." && pwd)
self="$root/scripts/win-deps.sh"

prefix_only=0
if [ "${1:-}" = "--prefix-only" ]; then prefix_only=1; shift; fi
arch=${1:-}
case "$arch" in
  x86_64) meson_cpu_family=x86_64 ;;
  i686) meson_cpu_family=x86 ;;
  *) echo "usage: $0 [--prefix-only] <x86_64|i686>" >&2; exit 2 ;;
esac

triple=$arch-w64-mingw32
cc=$triple-gcc-posix
cxx=$triple-g++-posix
sysroot=/usr/$triple
toolchain="$root/cmake/toolchain-mingw-$arch.cmake"
jobs=${LF_JOBS:-$(nproc)}
packages=(libjpeg-turbo libpng1.6 giflib tiff pixman lcms2 libwebp googletest)

say() { echo "win-deps($arch): $*" >&2; }
die() { say "error: $*"; exit 1; }

for tool in "$cc" "$cxx" "$triple-ar" cmake ninja meson nasm dpkg-source apt-get flock; do
  command -v "$tool" >/dev/null || die "$tool is missing; run scripts/install-deps.sh"
done
[ -f "$sysroot/lib/libz.a" ] && [ -f "$sysroot/include/zlib.h" ] ||
  die "$sysroot has no static zlib; run scripts/install-deps.sh (libz-mingw-w64-dev)"

# --- Which source versions: the newest one apt knows for each package --------

# Prints "<package> <version>" for every version of every source package that
# apt's deb-src lists know.
source_versions() {
  apt-cache showsrc --only-source "${packages[@]}" 2>/dev/null |
    awk '/^Package: /{p=$2} /^Version: /{print p, $2}' | sort -u
}

# Debian's version order, by insertion into each package's ordered list.
declare -A versions=()   # package -> versions, newest first, space separated
while read -r p v; do
  list=${versions[$p]:-}
  out=""
  placed=0
  for w in $list; do
    if [ $placed -eq 0 ] && dpkg --compare-versions "$v" gt "$w"; then out+="$v "; placed=1; fi
    out+="$w "
  done
  [ $placed -eq 1 ] || out+="$v "
  versions[$p]=$out
done < <(source_versions)

for p in "${packages[@]}"; do
  [ -n "${versions[$p]:-}" ] ||
    die "apt knows no source package $p; run scripts/install-deps.sh (it enables deb-src)"
done
newest() { local v=${versions[$1]}; echo "${v%% *}"; }

# --- The cache key and the prefix ---------------------------------------------

key=$(
  {
    for p in "${packages[@]}"; do echo "$p $(newest "$p")"; done
    "$cc" -v 2>&1
    "$cxx" -v 2>&1
    dpkg-query -W -f '${Package} ${Version}\n' libz-mingw-w64-dev "mingw-w64-${arch/_/-}-dev" \
      mingw-w64-common nasm meson cmake 2>/dev/null || true
    cat "$self" "$toolchain" | sha256sum  # contents only: clones in other folders share the cache
  } | sha256sum | cut -c1-12
)

cache=${LF_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumaframer}
base="$cache/win-deps"
prefix="$base/$arch-$key"
done_stamp="$prefix/.lf-complete"

if [ -f "$done_stamp" ]; then echo "$prefix"; exit 0; fi
if [ $prefix_only -eq 1 ]; then echo "$prefix"; exit 1; fi

mkdir -p "$base"
# One builder per prefix: a second run waits, then finds the work done.
exec 9>"$base/$arch-$key.lock"
flock 9
if [ -f "$done_stamp" ]; then echo "$prefix"; exit 0; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lf-win-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dl" "$work/src" "$work/build" "$work/logs" "$prefix/.lf-stamps"
# apt downloads as its own user when it may write there.
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$work/dl"; fi

say "building into $prefix (work folder $work)"
started=$SECONDS

# --- Getting the sources --------------------------------------------------------

declare -A used=()   # package -> the version built, with a note when needed

# Sha256 of a file as listed in a .dsc's Checksums-Sha256 field.
dsc_sha256() {
  awk -v f="$2" '/^Checksums-Sha256:/{s=1; next} /^[^ ]/{s=0} s && $3==f {print $1}' "$1"
}

# Unpacks package $1 into $work/src/$1. Tries every version apt knows, newest
# first. When no version can be fetched whole but an upstream tarball and its
# .dsc were (the Debian part missing from the mirror), the verified upstream
# tarball is used and the fact is recorded.
fetch_source() {
  local p=$1 v dsc orig sha
  for v in ${versions[$p]}; do
    if (cd "$work/dl" && apt-get source -qq --only-source --download-only "$p=$v") >>"$work/logs/$p.log" 2>&1; then
      dsc=$(ls "$work/dl/${p}_${v#*:}.dsc")
      dpkg-source -x "$dsc" "$work/src/$p" >>"$work/logs/$p.log" 2>&1 ||
        die "dpkg-source could not unpack $dsc (see output above)"
      used[$p]=$v
      [ "$v" = "$(newest "$p")" ] || used[$p]+=" (newest $(newest "$p") not downloadable)"
      return 0
    fi
  done
  for v in ${versions[$p]}; do
    dsc="$work/dl/${p}_${v#*:}.dsc"
    [ -f "$dsc" ] || continue
    orig=$(awk '/^Checksums-Sha256:/{s=1; next} /^[^ ]/{s=0} s && $3 ~ /\.orig\.tar\./ {print $3}' "$dsc")
    [ -n "$orig" ] && [ -f "$work/dl/$orig" ] || continue
    sha=$(dsc_sha256 "$dsc" "$orig")
    echo "$sha  $work/dl/$orig" | sha256sum -c --quiet - >>"$work/logs/$p.log" 2>&1 || continue
    mkdir -p "$work/src/$p"
    tar xf "$work/dl/$orig" --strip-components=1 -C "$work/src/$p"
    used[$p]="$v (upstream $orig only: the Debian part was not downloadable)"
    say "warning: $p: Debian changes not downloadable, building the upstream tarball $orig"
    return 0
  done
  tail -20 "$work/logs/$p.log" >&2
  die "could not download the source package $p"
}

# --- Building -------------------------------------------------------------------

cat >"$work/toolchain.cmake" <<EOF
include("$toolchain")
list(PREPEND CMAKE_FIND_ROOT_PATH "$prefix")
EOF

cat >"$work/cross.meson" <<EOF
[binaries]
c = '$cc'
cpp = '$cxx'
ar = '$triple-ar'
strip = '$triple-strip'
windres = '$triple-windres'
pkg-config = 'false'

[host_machine]
system = 'windows'
cpu_family = '$meson_cpu_family'
cpu = '$arch'
endian = 'little'
EOF

zlib_args=(-DZLIB_INCLUDE_DIR="$sysroot/include" -DZLIB_LIBRARY="$sysroot/lib/libz.a")

cmake_configure() {
  local p=$1; shift
  cmake -S "$work/src/$p" -B "$work/build/$p" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF \
    "$@"
}

build_libjpeg_turbo() {
  cmake_configure libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=ON -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm
  # Only the libraries: the command-line tools are of no use here. TurboJPEG's
  # transform API turns photographs without loss when the command packs them.
  ninja -C "$work/build/libjpeg-turbo" -j "$jobs" jpeg-static turbojpeg-static
  install -d "$prefix/include" "$prefix/lib"
  install -m 644 "$work/build/libjpeg-turbo/libjpeg.a" "$work/build/libjpeg-turbo/libturbojpeg.a" "$prefix/lib/"
  install -m 644 "$work/build/libjpeg-turbo/jconfig.h" "$prefix/include/"
  local h
  for h in jpeglib.h jmorecfg.h jerror.h turbojpeg.h; do
    install -m 644 "$work/src/libjpeg-turbo/$h" "$prefix/include/"
  done
}

build_libpng1_6() {
  cmake_configure libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_FILES=ON \
    -Dld-version-script=OFF "${zlib_args[@]}"
  ninja -C "$work/build/libpng1.6" -j "$jobs" install
}

build_giflib() {
  # giflib ships a plain Makefile; only its library is wanted.
  make -C "$work/src/giflib" -j "$jobs" libgif.a \
    CC="$cc" AR="$triple-ar" CFLAGS="-std=gnu99 -O2 -Wall"
  install -d "$prefix/include" "$prefix/lib"
  install -m 644 "$work/src/giflib/libgif.a" "$prefix/lib/"
  install -m 644 "$work/src/giflib/gif_lib.h" "$prefix/include/"
}

build_tiff() {
  cmake_configure tiff -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF \
    -Dtiff-docs=OFF -Dtiff-deprecated=OFF -Dcxx=OFF -Dsphinx=OFF \
    -Dzlib=ON -Djpeg=ON -Dold-jpeg=ON -Djpeg12=OFF -Dpixarlog=ON \
    -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF \
    -Dtiff-opengl=OFF \
    "${zlib_args[@]}" \
    -DJPEG_INCLUDE_DIR="$prefix/include" -DJPEG_LIBRARY="$prefix/lib/libjpeg.a"
  ninja -C "$work/build/tiff" -j "$jobs" install
}

build_pixman() {
  # A static pixman must not mark its functions dllexport, or every program
  # linking it would export them.
  sed -i "s/^if cc.has_function_attribute('dllexport')$/if false/" "$work/src/pixman/pixman/meson.build"
  meson setup "$work/build/pixman" "$work/src/pixman" --cross-file "$work/cross.meson" \
    --prefix "$prefix" --libdir lib --buildtype release -Ddefault_library=static \
    -Dtests=disabled -Dgtk=disabled -Dlibpng=disabled -Dopenmp=disabled \
    -Dtimers=false -Dgnuplot=false
  ninja -C "$work/build/pixman" -j "$jobs" install
}

build_lcms2() {
  # Its meson build marks a Windows library dllexport, which a static one must
  # not be; the library is plain C without configuration, so it is compiled
  # here directly, like giflib.
  local f objs=()
  mkdir -p "$work/build/lcms2"
  for f in "$work/src/lcms2/src/"*.c; do
    "$cc" -O2 -DNDEBUG -DHasTHREADS=1 -I"$work/src/lcms2/include" -c "$f" \
      -o "$work/build/lcms2/$(basename "$f" .c).o"
    objs+=("$work/build/lcms2/$(basename "$f" .c).o")
  done
  install -d "$prefix/include" "$prefix/lib"
  rm -f "$prefix/lib/liblcms2.a"
  "$triple-ar" rcs "$prefix/lib/liblcms2.a" "${objs[@]}"
  install -m 644 "$work/src/lcms2/include/lcms2.h" "$prefix/include/"
}

build_libwebp() {
  # The libraries only (decoder, encoder, demuxer for animations' first frame).
  cmake_configure libwebp -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
    -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF \
    -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF \
    -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
  ninja -C "$work/build/libwebp" -j "$jobs" install
}

build_googletest() {
  cmake_configure googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  ninja -C "$work/build/googletest" -j "$jobs" install
}

for p in "${packages[@]}"; do
  stamp="$prefix/.lf-stamps/$p"
  if [ -f "$stamp" ]; then
    used[$p]=$(cat "$stamp")
    say "$p ${used[$p]}: already built"
    continue
  fi
  t0=$SECONDS
  fetch_source "$p"
  say "$p ${used[$p]}: building"
  # Not as a condition: there bash would ignore set -e inside the subshell.
  set +e
  ( set -euo pipefail; "build_${p//[.-]/_}" ) >>"$work/logs/$p.log" 2>&1
  rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    tail -40 "$work/logs/$p.log" >&2
    cp "$work/logs/$p.log" "$base/$arch-$key.$p.failed.log"
    die "$p failed to build; full log in $base/$arch-$key.$p.failed.log"
  fi
  echo "${used[$p]}" >"$stamp"
  say "$p: done in $((SECONDS - t0)) s"
done

{
  echo "# Source packages built into this prefix for $triple"
  for p in "${packages[@]}"; do echo "$p ${used[$p]}"; done
  echo "zlib: $(dpkg-query -W -f '${Package} ${Version}' libz-mingw-w64-dev) (from $sysroot)"
  echo "compiler: $("$cc" --version | head -1)"
} >"$prefix/VERSIONS"
# Written last: a prefix without it is never taken for a finished one.
cp "$prefix/VERSIONS" "$done_stamp"
say "done in $((SECONDS - started)) s"
echo "$prefix"
exit 0
}
