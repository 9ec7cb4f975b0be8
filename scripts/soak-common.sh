# Shared by scripts/soak.sh and scripts/soak-wine.sh (sourced): their
# settings from the environment, and the screen saver both soak.

transitions=${LF_SOAK_TRANSITIONS:-2000}
every=${LF_SOAK_EVERY:-100}
screen=${LF_SOAK_SCREEN:-1280x720}
count=${LF_SOAK_PHOTOS:-50}
size=${LF_SOAK_PHOTO_SIZE:-3000x2000}
settle=${LF_SOAK_SETTLE:-500}
memory_mib=${LF_SOAK_MEMORY_MIB:-16}
[[ $screen =~ ^[0-9]+x[0-9]+$ ]] || { echo "soak: LF_SOAK_SCREEN must be WxH" >&2; exit 2; }

# soak_check_native BUILD: the native programs the soak needs are built.
soak_check_native() {
  local tool
  for tool in "$1/tools/lumaframer" "$1/bench/lf_make_photos"; do
    if [ ! -x "$tool" ]; then echo "soak: $tool is missing; build with -DLF_BENCH=ON" >&2; exit 1; fi
  done
}

# soak_make_saver BUILD PLAYER OUT: packs $count photographs of $size (made
# once and kept in BUILD), one second each, every effect at its fastest (the
# most transitions in the time), looping, with PLAYER into OUT.
soak_make_saver() {
  local build=$1 player=$2 out=$3 photos=$1/soak-photos-$size
  echo "soak: $count photographs of $size in $photos (kept for later runs)"
  "$build/bench/lf_make_photos" "$photos" "$count" "$size"
  python3 - "$out.json" "$photos" "$count" <<'PY'
import json, os, sys
out, photos, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
items = [os.path.join(photos, "photo-%03d.jpg" % i) for i in range(1, count + 1)]
manifest = {"title": "Soak", "effects": "all",
            "settings": {"seconds": 1, "display_order": "sequential", "loop": True, "effect_speed": 10},
            "items": items}
with open(out, "w") as f:
    json.dump(manifest, f)
PY
  "$build/tools/lumaframer" pack --quiet --player "$player" -o "$out" "$out.json"
}
