#!/usr/bin/env bash
# Cross-compiles the Windows command's HEIC, HEIF and AVIF reader, static,
# with the MinGW-w64 posix compilers, from Debian's own source packages:
# libde265 (HEVC), dav1d (AV1) and libheif with both as built-in decoders
# (no encoders, no plugin loading). Only the command links them; the player
# does not.
#
#   scripts/win-heif-deps.sh [--prefix-only] <x86_64|i686>
#
# The libraries are installed into
#   ${LF_CACHE:-$XDG_CACHE_HOME/lumaframer}/win-heif/<arch>-<key>
# a prefix of their own beside scripts/win-deps.sh's, so that either can
# change without rebuilding the other. <key> changes with the source package
# versions, the compilers, this script, scripts/win-build-common.sh and the
# project's toolchain file. The prefix is printed on the last line of stdout;
# progress goes to stderr. --prefix-only prints the prefix without building
# and exits non-zero when it is not complete yet.
set -euo pipefail

# The whole script is one block, read before it runs: editing or checking out
# this file while a build runs cannot change what the running build does.
{
root=$(cd "$(dirname "$0")/.." && pwd)
packages=(libde265 dav1d libheif)
source "$root/scripts/win-build-common.sh"
lf_win_setup win-heif "$root/scripts/win-heif-deps.sh" "$root/scripts/win-build-common.sh" -- "$@"

build_libde265() {
  # The decoding library only: no sample decoder, encoder or SDL viewer.
  # Its SSE code is chosen at run time by the processor's features.
  cmake_configure libde265 -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF
  ninja -C "$work/build/libde265" -j "$jobs" install
}

build_dav1d() {
  # Both bit depths, as Debian's: AVIF pictures may hold 10 or 12 bits.
  meson setup "$work/build/dav1d" "$work/src/dav1d" --cross-file "$work/cross.meson" \
    --prefix "$prefix" --libdir lib --buildtype release -Ddefault_library=static \
    -Denable_tools=false -Denable_tests=false -Denable_examples=false -Denable_docs=false \
    -Dbitdepths=8,16 -Denable_asm=true
  ninja -C "$work/build/dav1d" -j "$jobs" install
}

build_libheif() {
  # libheif finds its decoders through pkg-config: only this prefix's files,
  # never the build machine's.
  export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
  cmake_configure libheif -DWITH_EXAMPLES=OFF -DENABLE_PLUGIN_LOADING=OFF -DBUILD_TESTING=OFF \
    -DWITH_LIBDE265=ON -DWITH_LIBDE265_PLUGIN=OFF -DWITH_DAV1D=ON -DWITH_DAV1D_PLUGIN=OFF \
    -DWITH_X265=OFF -DWITH_AOM_ENCODER=OFF -DWITH_AOM_DECODER=OFF -DWITH_SvtEnc=OFF -DWITH_RAV1E=OFF \
    -DWITH_DEFLATE_HEADER_COMPRESSION=OFF \
    -DLIBDE265_INCLUDE_DIR="$prefix/include" -DLIBDE265_LIBRARY="$prefix/lib/libde265.a" \
    -DDAV1D_INCLUDE_DIR="$prefix/include" -DDAV1D_LIBRARY="$prefix/lib/libdav1d.a"
  grep -q "HAVE_LIBDE265=1" "$work/build/libheif/build.ninja" || { echo "libheif found no libde265"; exit 1; }
  grep -q "HAVE_DAV1D=1" "$work/build/libheif/build.ninja" || { echo "libheif found no dav1d"; exit 1; }
  # The library and its headers only: the thumbnailer and pixbuf loader are
  # of no use here.
  ninja -C "$work/build/libheif" -j "$jobs" heif
  install -d "$prefix/include/libheif" "$prefix/lib"
  install -m 644 "$work/build/libheif/libheif/libheif.a" "$prefix/lib/"
  install -m 644 "$work/src/libheif/libheif/heif.h" "$work/src/libheif/libheif/heif_plugin.h" \
    "$work/build/libheif/libheif/heif_version.h" "$prefix/include/libheif/"
}

lf_win_build_all
exit 0
}
