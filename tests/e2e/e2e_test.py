#!/usr/bin/env python3
"""End-to-end tests of the player, lumaframer.scr, under Wine on a virtual X display.

tests/e2e/run_e2e.sh runs this inside a fresh Wine environment (DISPLAY and
WINEPREFIX set). Screen savers are made with `lumaframer pack` from tiny
pictures written here. Input comes from xdotool, windows are inspected from
outside (xwininfo, and lf_e2e_probe.exe for what only Windows can tell), the
screen through ImageMagick's `import`, the pointer through XFixes, the
registry through `wine reg`, and every address the player opens is recorded
by pointing Wine's browser setting at a small script: nothing is opened.

The summary lines follow GoogleTest's, so scripts/test.sh counts them.
"""

import argparse
import ctypes
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None  # set in main()

# --- Helpers ------------------------------------------------------------------


def wait_for(predicate, timeout, interval=0.1):
    """Polls until predicate() is true; returns its last value."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() >= end:
            return value
        time.sleep(interval)


def write_bmp(path, width, height, color_at):
    """A 24-bit Windows bitmap; color_at(x, y) gives (r, g, b)."""
    stride = (width * 3 + 3) & ~3
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = color_at(x, y)
            row += bytes((b, g, r))
        rows += row + b"\0" * (stride - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + rows)


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run(cmd, timeout=60, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, **kw)


def x_windows():
    """(id, name, width, height, x, y) of the X windows below the root."""
    out = run(["xwininfo", "-root", "-tree"]).stdout
    found = []
    for line in out.splitlines():
        line = line.strip()
        if not line.startswith("0x") or '"' not in line:
            continue
        wid = line.split()[0]
        name = line.split('"')[1]
        geometry = line.rsplit(")", 1)[-1].split()[0]  # WxH+X+Y
        size, x, y = geometry.split("+")[0], geometry.split("+")[1], geometry.split("+")[2]
        w, h = size.split("x")
        found.append((wid, name, int(w), int(h), int(x), int(y)))
    return found


def visible_window_at(title, x, y, w, h):
    """Whether a viewable X window called `title` covers exactly (x, y, w, h)."""
    return any(name == title and (wx, wy, ww, wh) == (x, y, w, h) and viewable(wid)
               for wid, name, ww, wh, wx, wy in x_windows())


def viewable(wid):
    return "IsViewable" in run(["xwininfo", "-id", wid]).stdout


def visible_window(title, min_size=2):
    """The largest viewable X window called `title`, or None."""
    best = None
    for wid, name, w, h, x, y in x_windows():
        if name == title and w >= min_size and h >= min_size and viewable(wid):
            if best is None or w * h > best[2] * best[3]:
                best = (wid, name, w, h, x, y)
    return best


def screenshot():
    """(width, height, rgb bytes) of the whole screen."""
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True,
                          timeout=30).stdout
    magic, width, height, maxval = data.split(maxsplit=4)[:4]  # P6 width height 255, then the pixels
    width, height = int(width), int(height)
    assert magic == b"P6" and maxval == b"255", "unexpected screenshot format"
    return width, height, data[-width * height * 3:]


def pixel(shot, x, y):
    width, _, pixels = shot
    i = (y * width + x) * 3
    return tuple(pixels[i:i + 3])


def near(a, b, tolerance=24):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def pointer_visible():
    """Whether the X pointer shows any pixel (Wine hides it with an empty cursor)."""
    x11 = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
    try:
        image_ptr = xfixes.XFixesGetCursorImage(display)
        image = image_ptr.contents
        shown = any((image.pixels[i] >> 24) & 0xFF for i in range(image.width * image.height))
        x11.XFree(image_ptr)
        return shown
    finally:
        x11.XCloseDisplay(display)


def registry_values(key):
    """The values of an HKCU key as {name: (type, text)}; None when it does not exist."""
    result = run(["wine", "reg", "query", "HKCU\\" + key])
    if result.returncode != 0:
        return None
    values = {}
    for line in result.stdout.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            values[parts[0]] = (parts[1], parts[2] if len(parts) > 2 else "")
    return values


def probe(*args):
    """Runs lf_e2e_probe.exe; returns its name=value lines as a dict."""
    out = run(["wine", ARGS.probe] + list(args), timeout=120).stdout
    return dict(line.strip().split("=", 1) for line in out.splitlines() if "=" in line)


def temp_entries():
    return set(os.listdir(ARGS.wine_temp)) if os.path.isdir(ARGS.wine_temp) else set()


# --- The fixture --------------------------------------------------------------


class Saver:
    """One run of a screen saver: the process and what it opened."""

    def __init__(self, path, *args):
        self.path = path
        self.opened_before = opened_addresses()
        self.temp_before = temp_entries()
        self.process = subprocess.Popen(["wine", path] + list(args), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def running(self):
        return self.process.poll() is None

    def wait_end(self, timeout=15):
        try:
            self.process.wait(timeout)
            return True
        except subprocess.TimeoutExpired:
            return False

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait(10)

    def new_addresses(self):
        return opened_addresses()[len(self.opened_before):]


def opened_addresses():
    try:
        with open(ARGS.opened) as f:
            return [line.rstrip("\n") for line in f]
    except FileNotFoundError:
        return []


_serial = [0]


def pack(title, exit_link=None, settings=None, background=None, banner=False, preview=True, colors=None,
         effects=None):
    """A screen saver made by `lumaframer pack`; returns its path. `colors`
    gives plain-coloured items stretched over the screen, in this order."""
    _serial[0] += 1
    folder = os.path.join(ARGS.work, "saver%d" % _serial[0])
    os.makedirs(folder)
    if colors is None:
        write_bmp(os.path.join(folder, "item.bmp"), 64, 48, lambda x, y: (200, 200, 40))
        # A small item, centred at its own size, leaves the edges to the background.
        items = [{"file": "item.bmp", "size_mode": "center"}]
    else:
        items = []
        for i, color in enumerate(colors):
            name = "item%d.bmp" % i
            write_bmp(os.path.join(folder, name), 32, 24, lambda x, y, c=color: c)
            items.append({"file": name, "size_mode": "stretch"})
    manifest = {"title": title, "effects": effects if effects is not None else [1, 2, 115], "items": items}
    if preview:
        write_bmp(os.path.join(folder, "preview.bmp"), 40, 30, lambda x, y: (0, 0, 255) if x < 20 else (255, 0, 0))
        manifest["preview"] = "preview.bmp"
    if banner:
        write_bmp(os.path.join(folder, "banner.bmp"), 468, 60, lambda x, y: (90, 90, 90))
        manifest["banner"] = "banner.bmp"
    if exit_link is not None:
        manifest["exit_link"] = exit_link
    if settings:
        manifest["settings"] = settings
    if background:
        manifest["background"] = background
    with open(os.path.join(folder, "saver.json"), "w") as f:
        json.dump(manifest, f)
    out = os.path.join(folder, "saver.scr")
    result = run([ARGS.lumaframer, "pack", "--quiet", "--player", ARGS.player, "-o", out,
                  os.path.join(folder, "saver.json")])
    if result.returncode != 0:
        raise RuntimeError("pack failed: " + result.stderr)
    return out


class PlayerTest(unittest.TestCase):
    def setUp(self):
        self.savers = []

    def tearDown(self):
        # Whatever a run that ended by itself extracted, it took away again.
        for s in self.savers:
            if not s.running():
                left = temp_entries() - s.temp_before
                self.assertEqual(left, set(), "files left in the temporary folder")
        for s in self.savers:
            s.kill()

    def start(self, path, *args):
        s = Saver(path, *args)
        self.savers.append(s)
        return s

    def start_full_screen(self, title, **pack_options):
        """Starts /s with the pointer at (200, 200); returns the run and its X window."""
        run(["xdotool", "mousemove", "200", "200"])
        self.assertEqual(probe("cursor", "200", "200").get("cursor"), "200,200")
        s = self.start(pack(title, **pack_options), "/s")
        window = wait_for(lambda: visible_window(title, min_size=100), 30)
        self.assertIsNotNone(window, "no full-screen window")
        time.sleep(0.5)
        return s, window

    def press(self, window, key):
        # No window manager hands out the keyboard focus here: give it to the
        # saver's window as the system does for a starting screen saver.
        run(["xdotool", "windowfocus", "--sync", window[0]], timeout=10)
        run(["xdotool", "key", key])


# --- Full-screen runs ---------------------------------------------------------


class FullScreen(PlayerTest):
    def test_covers_the_screen_on_top_without_pointer_showing_the_background(self):
        title = "Full Screen"
        s, window = self.start_full_screen(
            title, background={"color1": "#FF0000", "color2": "#0000FF", "gradient": 0})
        info = probe("window", title)
        sw, sh = (int(v) for v in info["screen"].split(","))
        self.assertEqual(info["window_rect"], "0,0,%d,%d" % (sw, sh))
        self.assertEqual(info["topmost"], "1")
        self.assertEqual(info["caption"], "0")
        self.assertEqual(window[2:], (sw, sh, 0, 0))
        self.assertFalse(pointer_visible())
        # The horizontal gradient: colour 1 at the left edge, colour 2 at the
        # right, a quarter of the way band 64 of 255.
        shot = screenshot()
        for x, expected in ((2, (255, 0, 0)), (sw // 4, (191, 0, 64)), (sw - 3, (0, 0, 255))):
            self.assertTrue(near(pixel(shot, x, 10), expected, 8), (x, pixel(shot, x, 10)))
        self.press(window, "a")
        self.assertTrue(s.wait_end())
        self.assertTrue(wait_for(pointer_visible, 5))

    def test_mouse_moves_of_five_pixels_are_ignored_and_of_six_end_the_run(self):
        s, _ = self.start_full_screen("Mouse Move")
        run(["xdotool", "mousemove", "205", "205"])
        time.sleep(1.5)
        run(["xdotool", "mousemove", "195", "195"])
        time.sleep(1.5)
        self.assertTrue(s.running(), "a move of 5 pixels ended the run")
        run(["xdotool", "mousemove", "206", "200"])
        self.assertTrue(s.wait_end(), "a move of 6 pixels did not end the run")

    def test_mouse_moves_do_nothing_when_their_condition_is_off(self):
        s, window = self.start_full_screen("No Mouse Move", settings={"exit_mouse_move": False})
        run(["xdotool", "mousemove", "600", "500"])
        time.sleep(1.5)
        self.assertTrue(s.running())
        self.press(window, "a")
        self.assertTrue(s.wait_end())

    def test_key_ends_the_run_only_with_the_keyboard_condition(self):
        s, window = self.start_full_screen("No Keyboard", settings={"exit_keyboard": False})
        for key in ("a", "F1", "Escape"):
            self.press(window, key)
        time.sleep(1.5)
        self.assertTrue(s.running(), "a key ended the run without the keyboard condition")
        self.assertEqual(s.new_addresses(), [])
        run(["xdotool", "mousemove", "300", "300"])
        self.assertTrue(s.wait_end())

    def test_all_exit_conditions_off_still_lets_a_key_end_the_run(self):
        # Only a hand-edited store turns all three off.
        title = "No Exit"
        for name in ("ExitMouseMove", "ExitMouseButton", "ExitKeyboard"):
            run(["wine", "reg", "add", "HKCU\\Software\\Lumaframer\\" + title, "/v", name, "/t", "REG_DWORD",
                 "/d", "0", "/f"])
        s, window = self.start_full_screen(title)
        run(["xdotool", "mousemove", "600", "500"])
        time.sleep(1.0)
        self.assertTrue(s.running())
        self.press(window, "a")
        self.assertTrue(s.wait_end())

    def test_f1_ends_the_run_and_opens_the_builder_page(self):
        s, window = self.start_full_screen("Builder Page", exit_link="http://example.com/thanks")
        self.press(window, "F1")
        self.assertTrue(s.wait_end())
        self.assertEqual(wait_for(s.new_addresses, 10), [ARGS.builder_page])

    def test_exit_link_is_opened_at_the_end(self):
        s, window = self.start_full_screen("Exit Link", exit_link="https://example.com/thanks?from=saver")
        self.press(window, "a")
        self.assertTrue(s.wait_end())
        self.assertEqual(wait_for(s.new_addresses, 10), ["https://example.com/thanks?from=saver"])

    def test_links_that_are_no_web_addresses_are_not_opened(self):
        for link in ("file:///C:/windows/system32/winver.exe", "C:\\windows\\system32\\winver.exe"):
            with self.subTest(link=link):
                s, window = self.start_full_screen("Bad Link %d" % _serial[0], exit_link=link)
                self.press(window, "a")
                self.assertTrue(s.wait_end())
                time.sleep(2)
                self.assertEqual(s.new_addresses(), [])
                self.assertIsNone(visible_window("About Wine"))

    def test_program_without_payload_shows_the_message_and_ends(self):
        s = self.start(ARGS.player, "/s")
        box = wait_for(lambda: visible_window("Screen Saver"), 30)
        self.assertIsNotNone(box, "no message box")
        self.assertLess(box[2], 800)  # the box, not a full-screen window
        time.sleep(0.5)
        self.assertTrue(s.running())
        self.press(box, "Return")
        self.assertTrue(s.wait_end())


# --- The slideshow ------------------------------------------------------------

RED, GREEN, BLUE = (220, 30, 30), (30, 200, 30), (30, 30, 220)
MAGENTA = (255, 0, 255)


def row_colors(shot, colors):
    """Which of `colors` show along the middle row of a screenshot."""
    width, height, _ = shot
    seen = set()
    for x in range(2, width - 2, max(1, width // 64)):
        p = pixel(shot, x, height // 2)
        seen.update(c for c in colors if near(p, c))
    return seen


class Slideshow(PlayerTest):
    def watch(self, colors, seconds):
        """Screenshots for `seconds`: the colours each showed along the middle row."""
        shots = []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            shots.append(row_colors(screenshot(), colors))
        return shots

    def test_items_without_effects_show_one_after_another_in_order(self):
        colors = [RED, GREEN, BLUE]
        s, window = self.start_full_screen("Plain Order", colors=colors, effects="none",
                                           settings={"seconds": 1, "display_order": "sequential"})
        # The first item as soon as the window has taken the screen.
        self.assertTrue(wait_for(lambda: row_colors(screenshot(), colors) == {RED}, 10, interval=0))
        shots = self.watch(colors, 7)
        # Without effects every screenshot shows one picture whole.
        self.assertTrue(all(len(seen) == 1 for seen in shots), shots)
        order = [RED]
        for seen in shots:
            color = next(iter(seen))
            if order[-1] != color:
                order.append(color)
        self.assertGreaterEqual(len(order), 4, order)
        for before, after in zip(order, order[1:]):
            self.assertEqual(colors.index(after), (colors.index(before) + 1) % len(colors), order)
        self.press(window, "a")
        self.assertTrue(s.wait_end())

    def start_transitions(self, title):
        """A run of two items changing through a slow slide."""
        return self.start_full_screen(title, colors=[RED, BLUE], effects=[5],
                                      settings={"seconds": 1, "display_order": "sequential", "effect_speed": 1})

    def test_a_transition_shows_both_pictures_and_then_the_new_one_alone(self):
        s, window = self.start_transitions("Slide Both")
        # Screenshots until one picture alone, both, then the other alone.
        changes = []

        def changed_through_both():
            seen = frozenset(row_colors(screenshot(), [RED, BLUE]))
            if seen and (not changes or changes[-1] != seen):
                changes.append(seen)
            return any(len(a) == 1 and len(b) == 2 and len(c) == 1 and a != c
                       for a, b, c in zip(changes, changes[1:], changes[2:]))

        self.assertTrue(wait_for(changed_through_both, 20, interval=0), changes)
        self.press(window, "a")
        self.assertTrue(s.wait_end())

    def test_an_exit_during_a_transition_ends_the_run_leaving_no_temporary_file(self):
        s, window = self.start_transitions("Slide Exit")
        both = wait_for(lambda: row_colors(screenshot(), [RED, BLUE]) == {RED, BLUE}, 20, interval=0)
        self.assertTrue(both, "no screenshot showed a transition")
        self.press(window, "a")
        self.assertTrue(s.wait_end(), "the run did not end during a transition")
        # tearDown checks the temporary folder of the ended run.


    def test_desktop_start_begins_from_what_the_desktop_showed(self):
        # A window in one colour over the whole screen is what the desktop
        # shows when the run starts.
        cover = subprocess.Popen(["wine", ARGS.probe, "cover", "255", "0", "255", "60"], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True)
        try:
            self.assertEqual(cover.stdout.readline().strip(), "shown=1")
            colors = [MAGENTA, RED, BLUE]
            s, window = self.start_full_screen("Desktop Start", colors=[RED, BLUE], effects=[5],
                                               settings={"seconds": 1, "display_order": "sequential",
                                                         "effect_speed": 1, "desktop_start": True})
            # The run's own window shows the desktop going over into the first
            # item: both at once, then the item alone.
            changes = []

            def desktop_then_first_item():
                seen = frozenset(row_colors(screenshot(), colors))
                if seen and (not changes or changes[-1] != seen):
                    changes.append(seen)
                return {MAGENTA, RED} in changes and changes[-1] == {RED}

            self.assertTrue(wait_for(desktop_then_first_item, 20, interval=0), changes)
            self.assertNotIn(BLUE, set().union(*changes[:changes.index({MAGENTA, RED})]), changes)
            self.press(window, "a")
            self.assertTrue(s.wait_end())
        finally:
            cover.kill()
            cover.wait(10)


class SecondMonitor(PlayerTest):
    """Runs only on a display of two monitors (run_e2e.sh's second pass)."""

    def test_the_first_item_goes_to_both_monitors_then_items_alternate(self):
        found = probe("monitors")
        self.assertEqual(found.get("monitors"), "2", found)
        main_left, main_top, main_right, main_bottom = map(int, found["monitor0"].split(","))
        left, top, right, bottom = map(int, found["monitor1"].split(","))
        colors = [RED, GREEN, BLUE]
        s, window = self.start_full_screen("Two Monitors", colors=colors, effects="none",
                                           settings={"seconds": 2, "display_order": "sequential"})

        def shown():
            shot = screenshot()
            return (next((c for c in colors if near(pixel(shot, (main_left + main_right) // 2,
                                                          (main_top + main_bottom) // 2), c)), None),
                    next((c for c in colors if near(pixel(shot, (left + right) // 2, (top + bottom) // 2), c)),
                         None))

        # The run's second window covers the second monitor.
        self.assertTrue(wait_for(lambda: visible_window_at("Two Monitors", left, top, right - left, bottom - top),
                                 10), "no window on the second monitor")
        states = []
        end = time.monotonic() + 11
        while time.monotonic() < end:
            state = shown()
            if None not in state and (not states or states[-1] != state):
                states.append(state)
        # The first item shows on both; then each new item goes to the
        # monitor that did not get the last one, in the payload's order.
        self.assertEqual(states[0], (RED, RED), states)
        self.assertGreaterEqual(len(states), 4, states)
        for before, after in zip(states, states[1:]):
            changed = [i for i in (0, 1) if before[i] != after[i]]
            self.assertEqual(len(changed), 1, states)
        expected = [(RED, RED), (RED, GREEN), (BLUE, GREEN), (BLUE, RED), (GREEN, RED), (GREEN, BLUE)]
        self.assertEqual(states, expected[:len(states)], states)
        self.press(window, "a")
        self.assertTrue(s.wait_end())

# --- Configuration dialog -----------------------------------------------------

SETTINGS = ["Seconds", "Stretch", "DisplayOrder", "DesktopStart", "Loop", "Mute", "ShuffleMelody", "Effect",
            "EffectSpeed", "PlayOneRandom", "ExitMouseMove", "ExitMouseButton", "ExitKeyboard"]


class Configuration(PlayerTest):
    def open_dialog(self, path, title):
        s = self.start(path, "/c")
        window = wait_for(lambda: visible_window(title, min_size=100), 30)
        self.assertIsNotNone(window, "no dialog")
        time.sleep(0.5)
        return s, window

    def check_centred(self, title, client_height):
        info = probe("window", title)
        sw, sh = (int(v) for v in info["screen"].split(","))
        left, top, right, bottom = (int(v) for v in info["window_rect"].split(","))
        cl, ct, cr, cb = (int(v) for v in info["client_rect"].split(","))
        self.assertEqual((cr - cl, cb - ct), (505, client_height))
        self.assertLessEqual(abs((left + right) - sw), 1)
        self.assertLessEqual(abs((top + bottom) - sh), 1)
        self.assertEqual(info["caption"], "1")

    def test_dialog_is_centred_and_esc_closes_it_saving_all_settings(self):
        title = "Config Esc"
        path = pack(title, settings={"seconds": 12, "exit_mouse_move": False})
        s, window = self.open_dialog(path, title)
        self.check_centred(title, 312)
        self.assertIsNone(registry_values("Software\\Lumaframer\\" + title))
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())
        values = registry_values("Software\\Lumaframer\\" + title)
        self.assertEqual(sorted(values), sorted(SETTINGS))
        self.assertEqual(values["Seconds"], ("REG_DWORD", "0xc"))
        self.assertEqual(values["ExitMouseMove"], ("REG_DWORD", "0x0"))
        self.assertEqual(values["Effect"][0], "REG_SZ")

    def test_close_box_saves_and_a_second_run_reads_the_values_back(self):
        title = "Config Close Box"
        path = pack(title, banner=True)
        key = "HKCU\\Software\\Lumaframer\\" + title
        s, _ = self.open_dialog(path, title)
        self.check_centred(title, 381)
        self.assertEqual(probe("close", title)["found"], "1")
        self.assertTrue(s.wait_end())
        self.assertEqual(len(registry_values("Software\\Lumaframer\\" + title)), 13)
        # Stored values that the dialog reads back and saves again unchanged;
        # exit conditions stored all off come back with the keyboard on.
        for name, value in (("Seconds", "33"), ("DisplayOrder", "7"), ("ExitMouseMove", "0"),
                            ("ExitMouseButton", "0"), ("ExitKeyboard", "0")):
            run(["wine", "reg", "add", key, "/v", name, "/t", "REG_DWORD", "/d", value, "/f"])
        s, window = self.open_dialog(path, title)
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())
        values = registry_values("Software\\Lumaframer\\" + title)
        self.assertEqual(values["Seconds"], ("REG_DWORD", "0x21"))
        self.assertEqual(values["DisplayOrder"], ("REG_DWORD", "0x0"))
        self.assertEqual(values["ExitKeyboard"], ("REG_DWORD", "0x1"))
        self.assertEqual(values["ExitMouseMove"], ("REG_DWORD", "0x0"))

    def test_stored_value_of_the_wrong_type_fails_the_load(self):
        title = "Config Wrong Type"
        path = pack(title)
        run(["wine", "reg", "add", "HKCU\\Software\\Lumaframer\\" + title, "/v", "Seconds", "/t", "REG_SZ",
             "/d", "5", "/f"])
        s = self.start(path, "/c")
        # The settings are read before the payload's title is taken.
        box = wait_for(lambda: visible_window("Screen Saver", min_size=100), 30)
        self.assertIsNotNone(box, "no message box")
        self.assertIsNone(visible_window(title))
        self.press(box, "Return")
        self.assertTrue(s.wait_end())


# --- Preview ------------------------------------------------------------------


class Preview(PlayerTest):
    def setUp(self):
        super().setUp()
        self.temp_before = temp_entries()

    def tearDown(self):
        # The probe has waited for the preview's end: what it extracted is gone.
        self.assertEqual(temp_entries() - self.temp_before, set(), "files left in the temporary folder")
        super().tearDown()

    def test_preview_becomes_a_child_of_the_host_and_ends_with_it(self):
        saver = pack("Preview Child")
        info = probe("preview", wine_path(saver), "MONITOR")
        self.assertEqual(info.get("child_rect"), "0,0,152,112", info)
        self.assertEqual(info.get("child_style_child"), "1")
        self.assertEqual(info.get("child_parent_is_monitor"), "1")
        self.assertEqual(info.get("ended_after_destroy"), "1")
        self.assertLess(int(info.get("end_ms", "99999")), 5000)

    def test_handles_that_are_no_window_leave_the_saver_unparented(self):
        saver = pack("Preview Loose")
        for arg in ("abc", "-1"):
            with self.subTest(arg=arg):
                info = probe("preview", wine_path(saver), arg)
                self.assertEqual(info.get("top_level"), "1", info)
                self.assertEqual(info.get("children"), "0")
                self.assertEqual(info.get("top_style_child"), "0")
                self.assertEqual(info.get("ended"), "1")


# --- Password change ----------------------------------------------------------


class PasswordChange(PlayerTest):
    def test_password_change_ends_by_itself(self):
        # Current systems have no password-change routine: nothing to show, and the run ends.
        s = self.start(pack("Password Change"), "/a", "0")
        self.assertTrue(s.wait_end())
        self.assertIsNone(visible_window("Password Change"))


# --- Running ------------------------------------------------------------------


class GTestStyleResult(unittest.TextTestResult):
    """Prints GoogleTest-like lines, which the test script counts."""

    def __init__(self, *args, **kw):
        super().__init__(*args, **kw)
        self.failed_tests = set()

    def startTest(self, test):
        super().startTest(test)
        self.stream.write("[ RUN      ] %s\n" % test.id())
        self.stream.flush()

    def addSuccess(self, test):
        super().addSuccess(test)
        self.stream.write("[       OK ] %s\n" % test.id())

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self.failed_tests.add(test.id())
        self.stream.write(self._exc_info_to_string(err, test) + "[  FAILED  ] %s\n" % test.id())

    def addError(self, test, err):
        super().addError(test, err)
        self.failed_tests.add(test.id())
        self.stream.write(self._exc_info_to_string(err, test) + "[  FAILED  ] %s\n" % test.id())

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self.failed_tests.add(test.id())
            self.stream.write(self._exc_info_to_string(err, subtest) + "[  FAILED  ] %s\n" % subtest.id())


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--lumaframer", required=True, help="the native lumaframer command")
    parser.add_argument("--player", required=True, help="lumaframer.scr of the Windows build")
    parser.add_argument("--probe", required=True, help="lf_e2e_probe.exe of the Windows build")
    parser.add_argument("--builder-page", required=True, help="the address F1 opens")
    parser.add_argument("--second-monitor", action="store_true",
                        help="the display has two monitors: run the tests that need them, and only those")
    parser.add_argument("filter", nargs="*", help="test names to run (default: all)")
    ARGS = parser.parse_args()

    ARGS.work = tempfile.mkdtemp(prefix="lf-e2e-")
    ARGS.opened = os.path.join(ARGS.work, "opened.txt")
    recorder = os.path.join(ARGS.work, "record-address.sh")
    with open(recorder, "w") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % ARGS.opened)
    os.chmod(recorder, 0o755)
    run(["wine", "reg", "add", "HKCU\\Software\\Wine\\WineBrowser", "/v", "Browsers", "/t", "REG_SZ",
         "/d", recorder, "/f"])
    # Wine confines the pointer to a full-screen window and then reads motion
    # as relative raw input, in which pointer moves made from outside get lost
    # or distorted; a desktop system has no such grab.
    run(["wine", "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "GrabFullscreen", "/t", "REG_SZ",
         "/d", "N", "/f"])
    run(["wine", "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "GrabPointer", "/t", "REG_SZ",
         "/d", "N", "/f"])
    temp = run(["wine", "cmd", "/c", "echo", "%TEMP%"]).stdout.strip()
    ARGS.wine_temp = run(["winepath", "-u", temp]).stdout.strip()

    loader = unittest.TestLoader()
    suite = unittest.TestSuite()
    cases = (SecondMonitor,) if ARGS.second_monitor else (FullScreen, Slideshow, Configuration, Preview,
                                                           PasswordChange)
    for case in cases:
        for name in loader.getTestCaseNames(case):
            test = case(name)
            if not ARGS.filter or any(f in test.id() for f in ARGS.filter):
                suite.addTest(test)
    runner = unittest.TextTestRunner(stream=sys.stdout, resultclass=GTestStyleResult, verbosity=0)
    result = runner.run(suite)
    failed = len(result.failed_tests)
    passed = result.testsRun - failed
    print("[  PASSED  ] %d tests." % passed)
    if failed:
        print("[  FAILED  ] %d tests, listed above." % failed)
    shutil.rmtree(ARGS.work, ignore_errors=True)
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
