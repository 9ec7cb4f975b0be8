#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run the
# demo, and enables Debian's source packages (the Windows libraries are
# cross-compiled from them). Quick when everything is already there.
set -euo pipefail

packages=(
  # native build and tests
  build-essential cmake ninja-build pkg-config git python3 ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev  # the command's argument parser (header-only; the Windows builds use it too)
  zlib1g-dev libjpeg62-turbo-dev libpng-dev libgif-dev libtiff-dev libpixman-1-dev
  libjpeg-turbo-progs  # djpeg, the peer of the JPEG decoding benchmark
  time                 # GNU time: the pack benchmark's peak memory
  libturbojpeg0-dev    # lossless turns of photographs when packing
  liblcms2-dev         # pictures converted to sRGB when packing
  libwebp-dev libheif-dev  # WebP, HEIC and AVIF pictures read when packing
  libheif-examples         # heif-enc, which makes the tests' HEIC and AVIF pictures
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # fuzzing
  clang libclang-rt-14-dev
  # Windows builds
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools libz-mingw-w64-dev
  dpkg-dev nasm meson
  # running under Wine on a virtual display, and looking at it
  wine wine64 xvfb xauth xdotool imagemagick x11-apps xserver-xorg-core xserver-xorg-video-dummy
  # the player's end-to-end tests and demo: window inspection, the pointer image
  x11-utils libxfixes3
  xrestop  # the Linux player's soak: the X resources it holds
  # what Wine's media player plays MP3 tracks and MPEG clips through, and the
  # encoders the tests make such files with
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly
  gstreamer1.0-libav gstreamer1.0-tools
  # the Linux player's media: tracks through SDL2_mixer, clips through FFmpeg
  libsdl2-mixer-dev libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  timgm6mb-soundfont  # the General MIDI sound font SDL2_mixer plays MIDI tracks with
  # the Linux player: Xlib with the shared-memory extension, the monitor list
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev
  # packages for users (scripts/package.sh): the Windows installers, the Debian
  # package's manual page and check, the zip
  nsis lintian help2man zip
  # the studio's browser tests: the real page in headless Chromium, driven by Selenium
  chromium chromium-driver python3-selenium
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The source packages come from the same places as this machine's packages:
# a deb-src entry for each of its configured deb entries that has none yet.
source "$(dirname "$0")/apt-sources.sh"
src_list=/etc/apt/sources.list.d/lumaframer-deb-src.sources
shopt -s nullglob
apt_lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
shopt -u nullglob
own_lists=()
for f in "${apt_lists[@]}"; do [ "$f" = "$src_list" ] || own_lists+=("$f"); done
rc=0
entries=$(lf_deb_src_list "${own_lists[@]}") || rc=$?
if [ $rc -ne 0 ]; then
  echo "install-deps: no deb entry in /etc/apt/sources.list, /etc/apt/sources.list.d/*.list or *.sources;" \
    "cannot tell where Debian's source packages come from" >&2
  exit 1
fi
wanted=""
if [ -n "$entries" ]; then
  wanted="# Written by Lumaframer's scripts/install-deps.sh from this machine's deb entries.
$entries"
fi
need_update=0
if [ "$wanted" != "$(cat "$src_list" 2>/dev/null || true)" ]; then
  if [ -n "$wanted" ]; then
    printf '%s\n' "$wanted" | as_root tee "$src_list" >/dev/null
  else
    as_root rm -f "$src_list"
  fi
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ] || [ "$need_update" -eq 1 ]; then
  echo "install-deps: installing ${missing[*]:-(source lists only)}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  if [ "${#missing[@]}" -gt 0 ]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
fi

# cpp-httplib, the studio's server, comes as one header from Debian's source
# package (kept in the user's cache, as the Windows libraries are).
"$(dirname "$0")/httplib-source.sh" >/dev/null
