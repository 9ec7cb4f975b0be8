"""End-to-end tests of the Linux player, `lumaframer play`, on the virtual X
display of the pass (no Wine involved): stand-alone on every monitor and
ended by input, and as a screen-saver hack inside someone else's window."""

import glob
import os
import signal
import subprocess
import sys
import tempfile
import time

from e2e_lib import ARGS, PlayerTest, Saver, near, pack, pixel, pointer_visible, run, screenshot, viewable, wait_for, x_windows
from test_media import clip_color, clip_file, picture_file, tone_frequency, write_tone

RED, GREEN, BLUE, YELLOW = (230, 20, 20), (20, 230, 20), (20, 20, 230), (230, 230, 20)

# A window of our own, as a screen-saver daemon makes one: created and
# mapped, its id printed; a line on stdin destroys it.
_WINDOW_HELPER = r"""
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
for name in ("XMapWindow", "XDestroyWindow"):
    getattr(x11, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x11.XOpenDisplay(None)
x, y, w, h = (int(v) for v in sys.argv[1:5])
win = x11.XCreateSimpleWindow(d, x11.XDefaultRootWindow(d), x, y, w, h, 0, 0, 0x808080)
x11.XMapWindow(d, win)
x11.XSync(d, 0)
print(hex(win), flush=True)
sys.stdin.readline()
x11.XDestroyWindow(d, win)
x11.XSync(d, 0)
sys.stdin.readline()
"""


class HostWindow:
    """A window made by another client, as a daemon's."""

    def __init__(self, x, y, w, h):
        self.process = subprocess.Popen([sys.executable, "-c", _WINDOW_HELPER, str(x), str(y), str(w), str(h)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.id = self.process.stdout.readline().strip()

    def destroy(self):
        self.process.stdin.write("\n")
        self.process.stdin.flush()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)


class Play(Saver):
    """One run of `lumaframer play`, with its own temporary folder, settings
    folder and an xdg-open that records what it is asked to open (the run's
    life as a Saver's)."""

    def __init__(self, saver, *args, env=None):
        self.home = tempfile.mkdtemp(prefix="lf-play-", dir=ARGS.work)
        self.tmp = os.path.join(self.home, "tmp")
        os.makedirs(self.tmp)
        bin_dir = os.path.join(self.home, "bin")
        os.makedirs(bin_dir)
        self.opened = os.path.join(self.home, "opened.txt")
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % self.opened)
        os.chmod(opener, 0o755)
        self.env = dict(os.environ, TMPDIR=self.tmp, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        PATH=bin_dir + os.pathsep + os.environ["PATH"])
        self.env.pop("XSCREENSAVER_WINDOW", None)
        self.env.update(env or {})
        self.said = None
        self.process = subprocess.Popen([ARGS.lumaframer, "play", saver] + list(args), env=self.env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def stderr(self):
        """What the run said, once it has ended."""
        if self.process.poll() is not None and self.said is None:
            self.said = self.process.stderr.read()
        return self.said or ""

    def opened_addresses(self):
        # The opener runs detached: give it a moment to write.
        wait_for(lambda: os.path.exists(self.opened), 3)
        try:
            with open(self.opened) as f:
                return [line.rstrip("\n") for line in f]
        except FileNotFoundError:
            return []

    def temp_left(self):
        return os.listdir(self.tmp)


def settings(**changes):
    base = {"seconds": 1, "display_order": "sequential", "desktop_start": False}
    base.update(changes)
    return base


class LinuxPlayTest(PlayerTest):
    def setUp(self):
        super().setUp()
        self.plays = []
        self.windows = []
        self.pointer_to(200, 200)

    def tearDown(self):
        for p in self.plays:
            p.kill()
        for w in self.windows:
            w.close()
        super().tearDown()

    def pointer_to(self, x, y):
        """Whether the pointer could be put at (x, y). Early in a fresh Wine
        environment, Wine may put it back to the screen's centre behind our
        back: it is moved until it stays. (Xvfb on our machines at times
        ignores every pointer move; the Xorg display of the two-monitor pass
        does not, so the tests of moves run there.)"""
        at = "x:%d y:%d " % (x, y)
        for _ in range(5):
            run(["xdotool", "mousemove", str(x), str(y)])
            time.sleep(0.3)
            if run(["xdotool", "getmouselocation"]).stdout.startswith(at):
                return True
        return False

    def play(self, saver, *args, **kw):
        p = Play(saver, *args, **kw)
        self.plays.append(p)
        return p

    def host_window(self, *geometry):
        w = HostWindow(*geometry)
        self.windows.append(w)
        return w

    def assert_clean_end(self, p):
        self.assertTrue(p.wait_end(10), "the run did not end")
        self.assertEqual(p.process.returncode, 0, p.stderr())
        self.assertEqual(p.temp_left(), [], "files left in the temporary folder")

    def colours_seen(self, at, colours, seconds):
        """The colours of `colours` seen at point `at`, in the order they came."""
        seen = []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            p = pixel(screenshot(), *at)
            for c in colours:
                if near(p, c) and (not seen or seen[-1] != c):
                    seen.append(c)
            time.sleep(0.1)
        return seen

    def wait_colour(self, at, colour, timeout=10):
        return wait_for(lambda: near(pixel(screenshot(), *at), colour), timeout, interval=0.1)


class StandAlone(LinuxPlayTest):
    def test_items_in_order_without_effects(self):
        saver = pack("Order", colors=[RED, GREEN, BLUE], effects="none", settings=settings())
        p = self.play(saver)
        self.assertTrue(self.wait_colour((640, 512), RED), "the first item never showed")
        self.assertFalse(pointer_visible(), "the pointer shows over the run")
        seen = self.colours_seen((640, 512), [RED, GREEN, BLUE], 4.5)
        self.assertGreaterEqual(len(seen), 4, seen)
        order = [RED, GREEN, BLUE]
        start = order.index(seen[0])
        self.assertEqual(seen, [order[(start + i) % 3] for i in range(len(seen))])
        # Every corner is covered: the window spans the whole screen.
        shot = screenshot()
        for corner in ((0, 0), (1279, 0), (0, 1023), (1279, 1023)):
            self.assertTrue(any(near(pixel(shot, *corner), c) for c in order), corner)
        run(["xdotool", "key", "a"])
        self.assert_clean_end(p)

    def test_slide_shows_both_pictures_then_the_new_one(self):
        # Slide From Left at the slowest speed: the new picture comes in from the left.
        saver = pack("Slide", colors=[RED, GREEN], effects=[5], settings=settings(seconds=2, effect_speed=3))
        p = self.play(saver)
        self.assertTrue(self.wait_colour((640, 512), RED))
        both = wait_for(lambda: (lambda s: near(pixel(s, 5, 512), GREEN) and near(pixel(s, 1270, 512), RED))(
            screenshot()), 6, interval=0.05)
        self.assertTrue(both, "no frame showed the new picture beside the old one")
        self.assertTrue(self.wait_colour((1270, 512), GREEN, 15), "the new picture never covered the screen")
        run(["xdotool", "key", "a"])
        self.assert_clean_end(p)

    def test_exit_conditions(self):
        cases = [
            # (what, settings, input, ends)
            ("key", {}, ["key", "space"], True),
            ("button", {}, ["click", "1"], True),
            ("right button", {}, ["click", "3"], True),
            ("key switched off", {"exit_keyboard": False}, ["key", "space"], False),
            ("button switched off", {"exit_mouse_button": False}, ["click", "1"], False),
            ("wheel", {}, ["click", "4"], False),
        ]
        for what, changes, action, ends in cases:
            with self.subTest(what):
                self.pointer_to(200, 200)
                p = self.play(pack("Exit", colors=[BLUE], settings=settings(**changes)))
                self.assertTrue(self.wait_colour((640, 512), BLUE))
                run(["xdotool"] + action)
                if ends:
                    self.assert_clean_end(p)
                else:
                    time.sleep(1)
                    self.assertTrue(p.running(), what)
                    p.process.send_signal(signal.SIGTERM)
                    self.assert_clean_end(p)
                # Nothing opens without an exit link.
                self.assertEqual(p.opened_addresses() if ends else [], [])

    def test_exit_link_and_f1(self):
        p = self.play(pack("Link", colors=[RED], exit_link="https://example.com/after?x=1", settings=settings()))
        self.assertTrue(self.wait_colour((640, 512), RED))
        run(["xdotool", "key", "a"])
        self.assert_clean_end(p)
        self.assertEqual(p.opened_addresses(), ["https://example.com/after?x=1"])

        p = self.play(pack("F1", colors=[RED], exit_link="https://example.com/after", settings=settings()))
        self.assertTrue(self.wait_colour((640, 512), RED))
        run(["xdotool", "key", "F2"])  # the Windows wallpaper command; its release ends the run
        self.assert_clean_end(p)
        self.assertEqual(p.opened_addresses(), ["https://example.com/after"])

        p = self.play(pack("F1", colors=[RED], exit_link="file:///bin/sh", settings=settings()))
        self.assertTrue(self.wait_colour((640, 512), RED))
        run(["xdotool", "key", "F1"])
        self.assert_clean_end(p)
        self.assertEqual(p.opened_addresses(), [ARGS.builder_page])

        p = self.play(pack("Unsafe", colors=[RED], exit_link="file:///bin/sh", settings=settings()))
        self.assertTrue(self.wait_colour((640, 512), RED))
        run(["xdotool", "key", "a"])
        self.assert_clean_end(p)
        self.assertEqual(p.opened_addresses(), [])

    def test_desktop_start(self):
        # What the screen showed before the run (a grey window of another
        # client) is the first picture; Slide From Left then brings the item in.
        self.host_window(900, 400, 200, 150)
        time.sleep(0.3)
        # Two items: with one, there are no transitions.
        p = self.play(pack("Desk", colors=[RED, GREEN], effects=[5],
                           settings=settings(desktop_start=True, effect_speed=3)))
        self.assertTrue(wait_for(lambda: [w for w in _windows("Desk") if viewable(w[0])], 10), "no window")
        # Once the run's window covers the screen (black until it paints):
        self.assertTrue(self.wait_colour((1000, 475), (128, 128, 128), 5), "the desktop is not the first picture")
        self.assertTrue(self.wait_colour((1000, 475), RED, 15), "the item never came")
        run(["xdotool", "key", "a"])
        self.assert_clean_end(p)

    def test_failures_are_told(self):
        plain = os.path.join(ARGS.work, "plain.scr")
        with open(plain, "wb") as f:
            f.write(b"MZ" + b"\0" * 4000)
        for args, env, message in [
            ([plain], {}, "The screen saver can not run"),
            ([os.path.join(ARGS.work, "missing.scr")], {}, "missing.scr"),
            ([pack("NoDisplay", colors=[RED])], {"DISPLAY": ":99"}, "cannot open the X display ':99'"),
            ([pack("BadWindow", colors=[RED]), "--window-id", "0x7fffff0"], {}, "no window 0x7fffff0"),
        ]:
            with self.subTest(message):
                p = self.play(*args, env=env)
                self.assertTrue(p.wait_end(10))
                self.assertEqual(p.process.returncode, 1)
                self.assertIn(message, p.stderr())
                self.assertEqual(p.temp_left(), [])


class AsHack(LinuxPlayTest):
    def test_window_id_draws_into_the_window_and_ends_with_it(self):
        host = self.host_window(100, 100, 320, 240)
        p = self.play(pack("Hack", colors=[GREEN], settings=settings()), "--window-id", host.id, "--fps",
                      "--delay", "20000")
        self.assertTrue(self.wait_colour((260, 220), GREEN), "nothing drawn into the window")
        shot = screenshot()
        self.assertTrue(near(pixel(shot, 101, 101), GREEN))
        self.assertFalse(near(pixel(shot, 98, 98), GREEN), "drawn outside the window")
        # Input belongs to the daemon: the run goes on.
        run(["xdotool", "mousemove", "600", "600", "key", "a", "click", "1"])
        time.sleep(0.5)
        self.assertTrue(p.running())
        host.destroy()
        self.assert_clean_end(p)
        self.assertIn("frame intervals through MIT-SHM:", p.stderr())

    def test_root_with_xscreensaver_window(self):
        host = self.host_window(400, 300, 200, 150)
        # Decimal, as the daemon writes it; through plain XPutImage.
        p = self.play(pack("Root", colors=[YELLOW], settings=settings()), "--root", "--fps",
                      env={"XSCREENSAVER_WINDOW": str(int(host.id, 16)), "LF_X11_NO_SHM": "1"})
        self.assertTrue(self.wait_colour((500, 375), YELLOW), "nothing drawn into the daemon's window")
        self.assertFalse(near(pixel(screenshot(), 390, 290), YELLOW), "drawn outside the window")
        p.process.send_signal(signal.SIGTERM)
        self.assert_clean_end(p)
        self.assertIn("frame intervals through XPutImage: no transition frames", p.stderr())

    def test_window_mode_restarts_at_a_new_size(self):
        p = self.play(pack("Try", colors=[BLUE], settings=settings()), "--window")
        found = wait_for(lambda: [w for w in _windows("Try") if w[2] == 800], 10)
        self.assertTrue(found, "no window of 800 pixels")
        run(["xdotool", "windowsize", found[0][0], "500", "400"])
        run(["xdotool", "windowmove", found[0][0], "0", "0"])
        self.assertTrue(wait_for(lambda: near(pixel(screenshot(), 490, 390), BLUE), 10))
        p.process.send_signal(signal.SIGINT)
        self.assert_clean_end(p)


class Media(LinuxPlayTest):
    """Tracks through SDL and clips through FFmpeg, in the run's panel."""

    def sound_env(self, name):
        """A HOME whose ALSA device writes each opening's sound to a file of
        its own (name.raw, name.raw.0001, ...); SDL told to use ALSA."""
        home = tempfile.mkdtemp(prefix="lf-sound-", dir=ARGS.work)
        base = os.path.join(home, name + ".raw")
        with open(os.path.join(home, ".asoundrc"), "w") as f:
            f.write('pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw"; truncate false }\n' % base)
        return {"HOME": home, "SDL_AUDIODRIVER": "alsa"}, base

    def test_two_tracks_play_in_order_and_their_files_go(self):
        low = write_tone(os.path.join(ARGS.work, "linux-low.wav"), 440, 0.6)
        high = write_tone(os.path.join(ARGS.work, "linux-high.wav"), 1200, 0.6)
        env, base = self.sound_env("tracks")
        saver = pack("Linux Tracks", colors=[RED], effects="none", music=[low, high],
                     settings=settings(seconds=60, loop=False))
        p = self.play(saver, env=env)
        files = lambda: sorted(glob.glob(base + "*"), key=lambda f: (f != base, f))  # noqa: E731
        self.assertTrue(wait_for(lambda: len(files()) >= 2, 20), files())
        time.sleep(1)
        heard = []
        for path in files():
            with open(path, "rb") as f:
                # SDL plays 16-bit stereo at 44100 Hz: 88200 samples a second.
                frequency = tone_frequency(f.read(), rate=88200)
            if frequency is not None:
                heard.append(frequency)
        self.assertEqual(len(heard), 2, heard)
        self.assertAlmostEqual(heard[0], 440, delta=20)
        self.assertAlmostEqual(heard[1], 1200, delta=40)
        run(["xdotool", "key", "a"])
        self.assert_clean_end(p)

    def test_a_clip_plays_in_its_panel_and_the_next_picture_follows_its_end(self):
        # A 64 x 48 clip centred on the 1280 x 1024 screen, between a red
        # picture and a blue one; the display time is long, so blue comes
        # early only when the clip's end brings it.
        items = [{"file": picture_file("linux-red.bmp", RED), "size_mode": "stretch", "seconds": 1},
                 {"file": clip_file("linux-clip.avi"), "size_mode": "center"},
                 {"file": picture_file("linux-blue.bmp", BLUE), "size_mode": "stretch"}]
        saver = pack("Linux Clip", colors=[], extra_items=items, effects="none", settings=settings(seconds=10))
        p = self.play(saver, env={"SDL_AUDIODRIVER": "dummy"})
        self.assertTrue(self.wait_colour((640, 512), RED), p.stderr())
        start = time.monotonic()
        shot = wait_for(lambda: (lambda sh: sh if clip_color(pixel(sh, 640, 512)) else None)(screenshot()), 10,
                        interval=0)
        self.assertIsNotNone(shot, "the clip never showed")
        self.assertFalse(clip_color(pixel(shot, 600, 512)), "the clip spread beyond its panel")
        self.assertTrue(self.wait_colour((640, 512), BLUE, 8), "the clip's end did not bring the next item")
        self.assertLess(time.monotonic() - start, 8)
        run(["xdotool", "key", "a"])
        self.assert_clean_end(p)


def _windows(title):
    return [w for w in x_windows() if w[1] == title]


class TwoMonitors(LinuxPlayTest):
    monitors = 2

    def test_each_monitor_covered_and_items_go_round(self):
        # Screens 1280x1024 and 800x600 side by side.
        saver = pack("Two", colors=[RED, GREEN, BLUE], effects="none", settings=settings())
        p = self.play(saver)
        self.assertTrue(wait_for(lambda: _windows("Two") and sorted((w[2], w[3], w[4], w[5]) for w in _windows("Two"))
                                 == [(800, 600, 1280, 0), (1280, 1024, 0, 0)], 10), _windows("Two"))
        first = self.colours_seen((640, 512), [RED, GREEN, BLUE], 3.5)
        second = self.colours_seen((1680, 300), [RED, GREEN, BLUE], 3.5)
        self.assertGreaterEqual(len(first), 2, first)
        self.assertGreaterEqual(len(second), 2, second)
        run(["xdotool", "key", "a"])
        self.assert_clean_end(p)

    def test_mouse_threshold(self):
        for changes, ends in (({}, True), ({"exit_mouse_move": False}, False)):
            self.assertTrue(self.pointer_to(200, 200), "the pointer cannot be moved")
            self.threshold_run(changes, ends)

    def threshold_run(self, changes, ends):
        p = self.play(pack("Threshold", colors=[RED], settings=settings(**changes)))
        self.assertTrue(self.wait_colour((640, 512), RED))
        run(["xdotool", "mousemove", "204", "196"])
        time.sleep(1)
        self.assertTrue(p.running(), "a move of 4 pixels ended the run: " + p.stderr())
        run(["xdotool", "mousemove", "206", "200"])
        if not ends:
            # Switched off, no move ends the run, however far.
            run(["xdotool", "mousemove", "1500", "300"])
            time.sleep(1)
            self.assertTrue(p.running(), "a move ended the run")
            p.process.send_signal(signal.SIGTERM)
        self.assert_clean_end(p)
