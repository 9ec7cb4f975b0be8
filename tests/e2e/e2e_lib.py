#!/usr/bin/env python3
"""Shared helpers of the end-to-end tests of the player, lumaframer.scr, under
Wine on a virtual X display (see e2e_test.py, which runs them).

Screen savers are made with `lumaframer pack` from tiny pictures written here.
Input comes from xdotool, windows are inspected from outside (xwininfo, and
lf_e2e_probe.exe for what only Windows can tell), the screen through
ImageMagick's `import`, the pointer through XFixes, the registry through
`wine reg`, and every address the player opens is recorded by pointing Wine's
browser setting at a small script: nothing is opened.
"""

import ctypes
import json
import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest


class _Args:
    """The runner's options and the run's folders, set by e2e_test.py."""


ARGS = _Args()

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
    return parse_ppm(subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True,
                                    timeout=30).stdout)


def parse_ppm(data):
    """(width, height, rgb bytes) of a binary PPM picture."""
    magic, width, height, maxval = data.split(maxsplit=4)[:4]  # P6 width height 255, then the pixels
    width, height = int(width), int(height)
    assert magic == b"P6" and maxval == b"255", "unexpected picture format"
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


def cursor_image():
    """The X pointer's picture: its width, height and ARGB pixels."""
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
        width, height = image.width, image.height
        pixels = [image.pixels[i] & 0xFFFFFFFF for i in range(width * height)]
        x11.XFree(image_ptr)
        return width, height, pixels
    finally:
        x11.XCloseDisplay(display)


def pointer_visible():
    """Whether the X pointer shows any pixel (Wine hides it with an empty cursor)."""
    return any(p >> 24 for p in cursor_image()[2])


def row_colors(shot, colors):
    """Which of `colors` show along the middle row of a screenshot."""
    width, height, _ = shot
    seen = set()
    for x in range(2, width - 2, max(1, width // 64)):
        p = pixel(shot, x, height // 2)
        seen.update(c for c in colors if near(p, c))
    return seen


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


_IS_VIEWABLE = 2
_IGNORE_X_ERRORS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)


def viewable_window_count(title):
    """How many viewable X windows called `title` there are, down to the root's
    grandchildren. Through Xlib directly: fast enough to time a window's end."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XWindowAttributes)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    # A window may go between listing it and asking about it (a player's
    # child windows do as the run ends): Xlib's default handler would end
    # this process for that; the window is simply not counted.
    x11.XSetErrorHandler(_IGNORE_X_ERRORS)
    display = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
    try:
        def children(window):
            root, parent = ctypes.c_ulong(), ctypes.c_ulong()
            kids, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
            if not x11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(kids),
                                  ctypes.byref(n)):
                return []
            found = [kids[i] for i in range(n.value)]
            if kids:
                x11.XFree(kids)
            return found

        def matches(window):
            name = ctypes.c_char_p()
            if not x11.XFetchName(display, window, ctypes.byref(name)) or not name.value:
                return False
            same = name.value == title.encode()
            x11.XFree(name)
            attributes = _XWindowAttributes()
            return same and x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)) and \
                attributes.map_state == _IS_VIEWABLE

        count = 0
        for top in children(x11.XDefaultRootWindow(display)):
            count += matches(top) + sum(matches(child) for child in children(top))
        return count
    finally:
        x11.XCloseDisplay(display)


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as reading its pixels needs.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


_Z_PIXMAP = 2
_LSB_FIRST = 0


class ScreenReader:
    """Reads areas of the screen through one X connection, quickly enough to
    follow an animation frame by frame (a screenshot program takes longer
    than a frame lasts)."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(os.environ["DISPLAY"].encode())
        self.root = self.x11.XDefaultRootWindow(self.display)

    def area(self, x, y, width, height):
        """The RGB bytes of the area, row after row."""
        image_ptr = self.x11.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF, _Z_PIXMAP)
        assert image_ptr, "the area is not on the screen"
        image = image_ptr.contents
        try:
            assert image.bits_per_pixel == 32 and image.byte_order == _LSB_FIRST, "unexpected screen format"
            rows = ctypes.string_at(image.data, image.bytes_per_line * height)
        finally:
            self.x11.XFree(image.data)
            self.x11.XFree(image_ptr)
        rgb = bytearray(width * height * 3)
        for row in range(height):
            bgrx = rows[row * image.bytes_per_line:row * image.bytes_per_line + width * 4]
            out = row * width * 3
            rgb[out:out + width * 3:3] = bgrx[2::4]
            rgb[out + 1:out + width * 3:3] = bgrx[1::4]
            rgb[out + 2:out + width * 3:3] = bgrx[0::4]
        return bytes(rgb)

    def close(self):
        self.x11.XCloseDisplay(self.display)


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


def probe_records(*args):
    """Runs lf_e2e_probe.exe; returns its JSON lines as a list of dicts."""
    out = run(["wine", ARGS.probe] + list(args), timeout=120).stdout
    return [json.loads(line) for line in out.splitlines() if line.startswith("{")]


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
         effects=None, extra_items=None, music=None, fields=None, files=None):
    """A screen saver made by `lumaframer pack`; returns its path. `colors`
    gives plain-coloured items stretched over the screen, in this order;
    `extra_items` are manifest items after them, their files copied in;
    `music` the playlist's files, copied in; `fields` adds fields to the
    manifest, and `files` ({name: bytes}) writes files beside it that those
    fields may name."""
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
    for item in extra_items or []:
        shutil.copy(item["file"], folder)
        items.append(dict(item, file=os.path.basename(item["file"])))
    manifest = {"title": title, "effects": effects if effects is not None else [1, 2, 115], "items": items}
    if preview:
        write_bmp(os.path.join(folder, "preview.bmp"), 40, 30, lambda x, y: (0, 0, 255) if x < 20 else (255, 0, 0))
        manifest["preview"] = "preview.bmp"
    if banner:
        write_bmp(os.path.join(folder, "banner.bmp"), 468, 60, lambda x, y: (90, 90, 90))
        manifest["banner"] = "banner.bmp"
    if music:
        for track in music:
            shutil.copy(track, folder)
        manifest["music"] = [os.path.basename(track) for track in music]
    if exit_link is not None:
        manifest["exit_link"] = exit_link
    if settings:
        manifest["settings"] = settings
    if background:
        manifest["background"] = background
    manifest.update(fields or {})
    for name, data in (files or {}).items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    out = os.path.join(folder, "saver.scr")
    links = {key: manifest[key] for key in LINK_FIELDS if key in manifest}
    forged = {key: value for key, value in links.items() if not value.startswith(("http://", "https://"))}
    for key in forged:
        manifest[key] = _stand_in(key, forged[key])
    with open(os.path.join(folder, "saver.json"), "w") as f:
        json.dump(manifest, f)
    result = run([ARGS.lumaframer, "pack", "--quiet", "--player", ARGS.player, "-o", out,
                  os.path.join(folder, "saver.json")])
    if result.returncode != 0:
        raise RuntimeError("pack failed: " + result.stderr)
    if forged:
        _forge_links(out, {_stand_in(key, value): value for key, value in forged.items()})
    return out


LINK_FIELDS = ("website", "exit_link", "banner_link", "f1_link")


def _stand_in(key, value):
    """A web address as long as `value`, which pack accepts in its place."""
    size = len(value.encode("cp1252"))
    stand_in = "http://" + key[0] * max(0, size - 7)
    if len(stand_in) != size:
        raise ValueError("a link too short to forge: %r" % value)
    return stand_in


def _forge_links(saver, links):
    """Puts links pack may refuse into a packed saver, as a stranger's saver may
    hold them: the player must still refuse to open them. A payload stores
    each link as its length and its bytes, so a stand-in of the same length
    is replaced in place."""
    with open(saver, "rb") as f:
        data = f.read()
    for stand_in, value in links.items():
        old, new = stand_in.encode("cp1252"), value.encode("cp1252")
        if data.count(old) != 1:
            raise RuntimeError("the stand-in %r is not in the saver once" % stand_in)
        data = data.replace(old, new)
    with open(saver, "wb") as f:
        f.write(data)


def click_at(x, y):
    """A left click at (x, y) on the screen. The pointer moves first and the
    click follows a moment later: pressed at once, Wine may still take the
    press at the pointer's old place (a second click on the item clicked
    before, which changes nothing)."""
    run(["xdotool", "mousemove", str(x), str(y)])
    time.sleep(0.2)
    run(["xdotool", "click", "1"])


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

    def start_full_screen(self, title, pointer=(200, 200), **pack_options):
        """Starts /s with the pointer at `pointer`; returns the run and its X window."""
        # Now and then, early in a fresh prefix, Wine puts the pointer back to
        # the screen's centre behind our back: move it again until it stays.
        x, y = (str(v) for v in pointer)
        for _ in range(5):
            run(["xdotool", "mousemove", x, y])
            cursor = probe("cursor", x, y).get("cursor")
            if cursor == "%s,%s" % (x, y):
                break
            time.sleep(0.5)
        self.assertEqual(cursor, "%s,%s" % (x, y))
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


def prepare_environment():
    """A scratch folder for the run, and the Wine prefix set up as the tests
    expect it: addresses recorded instead of opened, no pointer grab (the
    environment itself has no window-manager waits: scripts/wine-env.sh).
    ARGS must hold the command-line options."""
    ARGS.work = tempfile.mkdtemp(prefix="lf-e2e-")
    ARGS.opened = os.path.join(ARGS.work, "opened.txt")
    recorder = os.path.join(ARGS.work, "record-address.sh")
    with open(recorder, "w") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % ARGS.opened)
    os.chmod(recorder, 0o755)
    run(["wine", "reg", "add", "HKCU\\Software\\Wine\\WineBrowser", "/v", "Browsers", "/t", "REG_SZ",
         "/d", recorder, "/f"])
    x11_driver = "HKCU\\Software\\Wine\\X11 Driver"
    # Wine confines the pointer to a full-screen window and then reads motion
    # as relative raw input, in which pointer moves made from outside get lost
    # or distorted; a desktop system has no such grab.
    run(["wine", "reg", "add", x11_driver, "/v", "GrabFullscreen", "/t", "REG_SZ", "/d", "N", "/f"])
    run(["wine", "reg", "add", x11_driver, "/v", "GrabPointer", "/t", "REG_SZ", "/d", "N", "/f"])
    temp = run(["wine", "cmd", "/c", "echo", "%TEMP%"]).stdout.strip()
    ARGS.wine_temp = run(["winepath", "-u", temp]).stdout.strip()
