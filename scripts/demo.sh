#!/usr/bin/env bash
# Installs what is needed, builds, makes the demo screen saver from the
# bundled sample content and shows it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
builds=${LF_BUILD_DIR:-$root/build}

scripts/install-deps.sh
cmake -S "$root" -B "$builds/native" -G Ninja >/dev/null
ninja -C "$builds/native"
echo "demo: the sample screen saver is not packed yet in this version"
