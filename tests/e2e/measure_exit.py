#!/usr/bin/env python3
"""How fast a full-screen run ends: from a key press to the moment no window
of the player is viewable on the X display, and to the end of its process.

Run inside a Wine environment, with the builds made:

  scripts/with-wine.sh python3 tests/e2e/measure_exit.py \\
      --lumaframer build/native/tools/lumaframer --player build/win64/tools/lumaframer.scr \\
      --probe build/win64/saver/lf_e2e_probe.exe [--runs 5] [case...]

Cases: "still" (a picture shown, nothing else going on), "transition" (in the
middle of a slow slide), "prepare" (while a 24-megapixel JPEG is being
prepared for the next step), "track" (while a music track plays), "clip"
(while a video clip plays). Prints every run and the medians, in ms. The
prefix is set up as for the tests (no window-manager waits).
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_lib import (ARGS, Saver, pack, pixel, prepare_environment, row_colors, run, screenshot,  # noqa: E402
                     viewable_window_count, wait_for, visible_window)
from test_media import clip_color, clip_file, write_tone  # noqa: E402

RED, BLUE = (220, 30, 30), (30, 30, 220)


def big_jpeg():
    """A 6000 x 4000 JPEG of coarse noise, made once per run of this script."""
    path = os.path.join(ARGS.work, "big.jpg")
    if not os.path.exists(path):
        subprocess.run(["convert", "-size", "600x400", "xc:gray", "+noise", "Gaussian", "-resize", "6000x4000!",
                        "-quality", "90", path], check=True, timeout=300)
    return path


def saver_for(case, serial):
    title = "Exit %s %d" % (case, serial)
    if case == "track":
        tone = write_tone(os.path.join(ARGS.work, "long.wav"), 440, 30)
        return title, pack(title, colors=[RED], effects="none", music=[tone], settings={"seconds": 60})
    if case == "clip":
        items = [{"file": clip_file("long.avi", seconds=30), "size_mode": "center"}]
        return title, pack(title, colors=[], extra_items=items, effects="none", settings={"seconds": 60})
    if case == "still":
        return title, pack(title, colors=[RED], effects="none", settings={"seconds": 60})
    if case == "transition":
        return title, pack(title, colors=[RED, BLUE], effects=[5],
                           settings={"seconds": 1, "display_order": "sequential", "effect_speed": 1})
    return title, pack(title, colors=[RED], effects="none", extra_items=[{"file": big_jpeg(), "size_mode": "fit"}],
                       settings={"seconds": 60, "display_order": "sequential"})


def measure(case, serial):
    title, path = saver_for(case, serial)
    run(["xdotool", "mousemove", "200", "200"])
    s = Saver(path, "/s")
    window = wait_for(lambda: visible_window(title, min_size=100), 30)
    if window is None:
        s.kill()
        raise RuntimeError("no full-screen window for " + case)
    if case == "transition":
        if not wait_for(lambda: row_colors(screenshot(), [RED, BLUE]) == {RED, BLUE}, 20, interval=0):
            print("transition: no screenshot showed both pictures; measured anyway", flush=True)
    elif case == "clip":
        if not wait_for(lambda: clip_color(pixel(screenshot(), 640, 512)), 20, interval=0):
            print("clip: no screenshot showed the clip; measured anyway", flush=True)
    elif case == "prepare":
        # The next item's preparation begins as soon as the first is shown.
        time.sleep(0.05)
    else:
        time.sleep(1.0)
    run(["xdotool", "windowfocus", "--sync", window[0]], timeout=10)
    start = time.monotonic()
    subprocess.run(["xdotool", "keydown", "a"])
    gone = wait_for(lambda: viewable_window_count(title) == 0, 10, interval=0.002)
    windows_ms = (time.monotonic() - start) * 1000 if gone else float("nan")
    ended = s.wait_end(10)
    process_ms = (time.monotonic() - start) * 1000 if ended else float("nan")
    subprocess.run(["xdotool", "keyup", "a"])
    s.kill()
    return windows_ms, process_ms


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lumaframer", required=True)
    parser.add_argument("--player", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("cases", nargs="*", default=["still", "transition", "prepare"])
    vars(ARGS).update(vars(parser.parse_args()))
    prepare_environment()
    serial = 0
    for case in ARGS.cases:
        figures = []
        for _ in range(ARGS.runs):
            serial += 1
            figures.append(measure(case, serial))
            print("%-10s windows gone %7.1f ms, process ended %7.1f ms" % (case, *figures[-1]), flush=True)
        print("%-10s median: windows gone %7.1f ms, process ended %7.1f ms" %
              (case, statistics.median(f[0] for f in figures), statistics.median(f[1] for f in figures)),
              flush=True)


if __name__ == "__main__":
    main()
