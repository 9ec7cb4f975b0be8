"""End-to-end tests of the Linux player, `lumaframer play`, on the virtual X
display of the pass (no Wine involved): stand-alone on every monitor and
ended by input, and as a screen-saver hack inside someone else's window."""

import glob
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time

from e2e_lib import (ARGS, PlayerTest, Saver, ScreenReader, near, pack, parse_ppm, pixel, pointer_visible, run,
                     screenshot, viewable, wait_for, x_windows)
from test_media import clip_color, clip_file, picture_file, tone_frequency, write_tone

RED, GREEN, BLUE, YELLOW = (230, 20, 20), (20, 230, 20), (20, 20, 230), (230, 230, 20)

# A window of our own, as a screen-saver daemon makes one: created and
# mapped, its id printed; "resize W H" on stdin resizes it (and prints
# "resized"), any other line destroys it, the next one ends the helper.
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
x11.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x11.XOpenDisplay(None)
x, y, w, h = (int(v) for v in sys.argv[1:5])
win = x11.XCreateSimpleWindow(d, x11.XDefaultRootWindow(d), x, y, w, h, 0, 0, 0x808080)
x11.XMapWindow(d, win)
x11.XSync(d, 0)
print(hex(win), flush=True)
for line in sys.stdin:
    words = line.split()
    if words[:1] == ["resize"]:
        x11.XResizeWindow(d, win, int(words[1]), int(words[2]))
        x11.XSync(d, 0)
        print("resized", flush=True)
        continue
    x11.XDestroyWindow(d, win)
    x11.XSync(d, 0)
    break
sys.stdin.readline()
"""


class HostWindow:
    """A window made by another client, as a daemon's."""

    def __init__(self, x, y, w, h):
        self.process = subprocess.Popen([sys.executable, "-c", _WINDOW_HELPER, str(x), str(y), str(w), str(h)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.id = self.process.stdout.readline().strip()

    def resize(self, w, h):
        self.process.stdin.write("resize %d %d\n" % (w, h))
        self.process.stdin.flush()
        self.process.stdout.readline()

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

    def __init__(self, saver, *args, env=None, before_start=None):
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
        # None takes a variable away.
        for name, value in (env or {}).items():
            if value is None:
                self.env.pop(name, None)
            else:
                self.env[name] = value
        if before_start:
            before_start(self)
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


    def test_a_key_held_when_the_run_starts_ends_it_only_when_pressed_again(self):
        # As the Enter that started the run from a terminal.
        run(["xdotool", "keydown", "Return"])
        try:
            p = self.play(pack("Held", colors=[BLUE], settings=settings()))
            self.assertTrue(self.wait_colour((640, 512), BLUE))
        finally:
            run(["xdotool", "keyup", "Return"])
        time.sleep(1)
        self.assertTrue(p.running(), "the release of a key held before the run ended it")
        run(["xdotool", "key", "Return"])
        self.assert_clean_end(p)

    def test_without_the_input_that_could_end_it_the_run_ends_at_once(self):
        cases = [
            # (held by another client, exit settings, ends at once)
            ("keyboard pointer", {}, True),
            ("keyboard", {}, False),
            ("keyboard", {"exit_mouse_move": False, "exit_mouse_button": False}, True),
        ]
        for held, changes, ends in cases:
            with self.subTest(held=held, settings=changes):
                holder = subprocess.Popen([sys.executable, "-c", _GRAB_HELPER] + held.split(), stdin=subprocess.PIPE,
                                          stdout=subprocess.PIPE, text=True)
                try:
                    self.assertEqual(holder.stdout.readline().strip(), "held")
                    p = self.play(pack("Grabbed", colors=[RED], settings=settings(**changes)))
                    if ends:
                        self.assertTrue(p.wait_end(10), "the run went on without input to end it")
                        self.assertEqual(p.process.returncode, 1)
                        self.assertIn("another program holds the", p.stderr())
                        self.assertEqual(p.temp_left(), [])
                        self.assertFalse(_windows("Grabbed"), "a window stayed")
                    else:
                        self.assertTrue(self.wait_colour((640, 512), RED))
                        run(["xdotool", "click", "1"])
                        self.assert_clean_end(p)
                finally:
                    holder.stdin.write("\n")
                    holder.stdin.flush()
                    holder.wait(10)

    def test_end_signals_at_any_moment_leave_nothing_behind(self):
        # A large background picture keeps the start busy for a while after
        # the run's folder is made.
        saver = pack("Signals", colors=[RED, GREEN], settings=settings(),
                     background={"picture": "large.bmp"}, files={"large.bmp": _plain_bmp(4000, 3000)})
        moments = [(signal.SIGTERM, i * 0.025) for i in range(16)]
        moments += [(s, 1.5) for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT)]
        for sig, delay in moments:
            with self.subTest(signal=sig, after=delay):
                p = self.play(saver)
                time.sleep(delay)
                p.process.send_signal(sig)
                self.assertTrue(p.wait_end(10), "the run did not end")
                self.assertEqual(p.temp_left(), [], "files left in the temporary folder")
                if delay >= 1.5:
                    self.assertEqual(p.process.returncode, 0, p.stderr())

    def test_a_run_removes_what_killed_runs_left_and_keeps_what_live_ones_use(self):
        ended = subprocess.Popen(["true"])
        ended.wait()
        with open("/proc/self/stat") as f:
            own_start = f.read().rsplit(")", 1)[1].split()[19]
        stale = "lumaframer-%d-1-0123456789abcdef" % ended.pid
        live = "lumaframer-%d-%s-0123456789abcdef" % (os.getpid(), own_start)

        def leave_folders(play):
            for name in (stale, live, "lumaframer-0123456789abcdef"):
                os.makedirs(os.path.join(play.tmp, name, "inside"))

        p = self.play(pack("Stale", colors=[RED], settings=settings()), before_start=leave_folders)
        self.assertTrue(self.wait_colour((640, 512), RED))
        self.assertEqual(sorted(n for n in p.temp_left() if n in (stale, live, "lumaframer-0123456789abcdef")),
                         sorted([live, "lumaframer-0123456789abcdef"]))
        own = [n for n in p.temp_left() if n not in (live, "lumaframer-0123456789abcdef")]
        self.assertEqual(len(own), 1, own)
        self.assertEqual(os.stat(os.path.join(p.tmp, own[0])).st_mode & 0o777, 0o700)
        run(["xdotool", "key", "a"])
        self.assertTrue(p.wait_end(10))
        self.assertEqual(sorted(p.temp_left()), sorted([live, "lumaframer-0123456789abcdef"]))

    def test_a_damaged_settings_file_is_told_and_mended_and_no_configuration_folder_is_refused(self):
        saver = pack("Settings", colors=[RED], settings=settings())

        def damage(play):
            os.makedirs(os.path.join(play.home, "config", "lumaframer"))
            with open(os.path.join(play.home, "config", "lumaframer", "settings.ini"), "w") as f:
                f.write("[Software\\Lumaframer\\Settings]\nSeconds=dword:x\n")

        p = self.play(saver, before_start=damage)
        self.assertTrue(self.wait_colour((640, 512), RED), "a damaged settings file stopped the run")
        run(["xdotool", "key", "a"])
        self.assert_clean_end(p)
        self.assertIn("settings.ini is damaged", p.stderr())

        changed = run([ARGS.lumaframer, "play", saver, "--set", "Seconds=7"], env=p.env)
        self.assertEqual(changed.returncode, 0, changed.stderr)
        printed = run([ARGS.lumaframer, "play", saver, "--settings"], env=p.env)
        self.assertIn("Seconds=7\n", printed.stdout)
        self.assertNotIn("damaged", printed.stderr)
        self.assertTrue(os.path.exists(os.path.join(p.home, "config", "lumaframer", "settings.ini.damaged")))

        for args in ([], ["--settings"]):
            q = self.play(saver, *args, env={"HOME": None, "XDG_CONFIG_HOME": None})
            self.assertTrue(q.wait_end(10))
            self.assertEqual(q.process.returncode, 1)
            self.assertIn("no configuration folder", q.stderr())
            self.assertEqual(q.temp_left(), [])


class OtherVisuals(LinuxPlayTest):
    """Displays of 16-bit and 30-bit colour, on X servers of their own."""

    def test_pictures_and_transitions_show_on_16_and_30_bit_displays(self):
        for depth in (16, 30):
            with self.subTest(depth=depth), OwnDisplay(640, 480, depth) as display:
                p = self.play(pack("Depth %d" % depth, colors=[RED, GREEN], effects=[115], settings=settings()), "--fps",
                              env={"DISPLAY": display.name})
                self.assertTrue(wait_for(lambda: near(pixel(display.screenshot(), 320, 240), RED), 10), p.stderr())
                self.assertTrue(wait_for(lambda: near(pixel(display.screenshot(), 320, 240), GREEN), 10), p.stderr())
                self.assertTrue(near(pixel(display.screenshot(), 639, 479), GREEN))
                p.process.send_signal(signal.SIGTERM)
                self.assert_clean_end(p)
                self.assertIn("frame intervals through XPutImage:", p.stderr())
                self.assertNotIn("no transition frames", p.stderr())


class AsHack(LinuxPlayTest):
    def test_window_id_draws_into_the_window_and_ends_with_it(self):
        host = self.host_window(100, 100, 320, 240)
        # As a preview dialog starts a hack: its window id after the command's --root.
        p = self.play(pack("Hack", colors=[GREEN], settings=settings()), "--root", "--fps", "--delay", "20000",
                      "-window-id", host.id)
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
        p = self.play(pack("Root", colors=[YELLOW], settings=settings()), "-root", "--fps",
                      env={"XSCREENSAVER_WINDOW": str(int(host.id, 16)), "LF_X11_NO_SHM": "1"})
        self.assertTrue(self.wait_colour((500, 375), YELLOW), "nothing drawn into the daemon's window")
        self.assertFalse(near(pixel(screenshot(), 390, 290), YELLOW), "drawn outside the window")
        p.process.send_signal(signal.SIGTERM)
        self.assert_clean_end(p)
        self.assertIn("frame intervals through XPutImage: no transition frames", p.stderr())

    def resize_during_transitions(self, p, origin, size, resize):
        """Resizes the run's window 20 times in a row, each time while a
        transition runs (the new picture sliding in from the left over the
        old), alternating between two sizes; the run goes on throughout."""
        reader = ScreenReader()
        try:
            def mid_transition():
                w, h = size
                row = reader.area(origin[0] + 2, origin[1] + h // 2, w - 4, 1)
                left, right = tuple(row[:3]), tuple(row[-3:])
                items = (RED, GREEN)
                return any(near(left, c) for c in items) and any(near(right, c) for c in items) and \
                    not near(left, right)

            for i in range(20):
                self.assertTrue(wait_for(mid_transition, 15, interval=0.01), "no transition at resize %d" % i)
                size = (520, 390) if size != (520, 390) else (600, 450)
                resize(*size)
                self.assertTrue(p.running(), "resize %d during a transition ended the run: %s" % (i, p.stderr()))
            time.sleep(1.5)
            self.assertTrue(p.running(), p.stderr())
            # The pictures fill the window at its last size.
            corner = pixel(screenshot(), origin[0] + size[0] - 3, origin[1] + size[1] - 3)
            self.assertTrue(wait_for(lambda: any(near(pixel(screenshot(), origin[0] + size[0] - 3,
                                                             origin[1] + size[1] - 3), c) for c in (RED, GREEN)), 10),
                            corner)
        finally:
            reader.close()

    def test_resizes_during_transitions_never_end_a_window_run(self):
        # Music plays on over every restart; the settings file is damaged
        # meanwhile, which a restart does not read again.
        low = write_tone(os.path.join(ARGS.work, "resize-low.wav"), 440, 0.4)
        saver = pack("Resize", colors=[RED, GREEN], effects=[5], music=[low, low],
                     settings=settings(effect_speed=2, loop=True))
        p = self.play(saver, "--window", env={"SDL_AUDIODRIVER": "dummy"})
        found = wait_for(lambda: [w for w in _windows("Resize") if w[2] == 800], 10)
        self.assertTrue(found, "no window of 800 pixels")
        config = os.path.join(p.home, "config", "lumaframer")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "settings.ini"), "w") as f:
            f.write("not a settings file\n")
        self.resize_during_transitions(p, (0, 0), (800, 600),
                                       lambda w, h: run(["xdotool", "windowsize", found[0][0], str(w), str(h)]))
        p.process.send_signal(signal.SIGTERM)
        self.assert_clean_end(p)

    def test_resizes_during_transitions_never_end_a_hack(self):
        host = self.host_window(100, 100, 600, 450)
        p = self.play(pack("Resize Hack", colors=[RED, GREEN], effects=[5], settings=settings(effect_speed=2)),
                      "--window-id", host.id)
        self.resize_during_transitions(p, (100, 100), (600, 450), host.resize)
        host.destroy()
        self.assert_clean_end(p)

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

    def test_a_clip_that_claims_a_frame_a_million_seconds_long_ends_soon(self):
        items = [{"file": picture_file("slow-red.bmp", RED), "size_mode": "stretch", "seconds": 1},
                 {"file": _slow_clip("slow.avi"), "size_mode": "center"},
                 {"file": picture_file("slow-blue.bmp", BLUE), "size_mode": "stretch"}]
        saver = pack("Slow Clip", colors=[], extra_items=items, effects="none", settings=settings(seconds=30))
        p = self.play(saver, env={"SDL_AUDIODRIVER": "dummy"})
        self.assertTrue(self.wait_colour((640, 512), RED), p.stderr())
        self.assertTrue(self.wait_colour((640, 512), BLUE, 15), "the clip held the slideshow")
        run(["xdotool", "key", "a"])
        self.assert_clean_end(p)


def _slow_clip(name):
    """An AVI clip of one frame that claims a rate of one frame every million
    seconds."""
    path = clip_file(name, seconds=0.1, fps=10)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    at = data.index(b"strh") + 8
    struct.pack_into("<II", data, at + 20, 1000000, 1)  # the stream's scale and rate
    with open(path, "wb") as f:
        f.write(data)
    return path


def _windows(title):
    return [w for w in x_windows() if w[1] == title]


# Another client that holds the keyboard and, or, the pointer (its
# arguments say which) until a line arrives on stdin.
_GRAB_HELPER = r"""
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
x11.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_int, ctypes.c_int,
                             ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(d)
ok = True
if "keyboard" in sys.argv:
    ok &= x11.XGrabKeyboard(d, root, 0, 1, 1, 0) == 0
if "pointer" in sys.argv:
    ok &= x11.XGrabPointer(d, root, 0, 0, 1, 1, 0, 0, 0) == 0
x11.XSync(d, 0)
print("held" if ok else "not held", flush=True)
sys.stdin.readline()
"""


def _plain_bmp(width, height):
    """A 24-bit Windows bitmap of one colour, made quickly."""
    stride = (width * 3 + 3) & ~3
    row = b"\x40\x80\xc0" * width + b"\0" * (stride - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + stride * height, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height, 2835, 2835, 0, 0)
    return header + info + row * height


class OwnDisplay:
    """An X server of its own (Xvfb) with one screen of the given depth."""

    def __init__(self, width, height, depth):
        self.process = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "%dx%dx%d" % (width, height, depth),
                                         "-nolisten", "tcp"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True)
        self.name = ":" + self.process.stdout.readline().strip()

    def screenshot(self):
        return parse_ppm(subprocess.run(["import", "-display", self.name, "-window", "root", "-depth", "8", "ppm:-"],
                                        capture_output=True, timeout=30).stdout)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(10)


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

    def test_of_one_hack_per_monitor_only_the_primarys_plays_the_music(self):
        # As a daemon starts a hack in a window on each monitor; SDL's disk
        # output keeps time, and the playlist plays once.
        tone = write_tone(os.path.join(ARGS.work, "hacks.wav"), 440, 0.5)
        saver = pack("Hacks", colors=[RED], effects="none", music=[tone], settings=settings(seconds=60, loop=False))
        sounds = {}
        plays = []
        for name, geometry in (("second", (1280, 0, 800, 600)), ("primary", (0, 0, 1280, 1024))):
            host = self.host_window(*geometry)
            sounds[name] = os.path.join(ARGS.work, "hack-%s.raw" % name)
            plays.append(self.play(saver, "--window-id", host.id,
                                   env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": sounds[name]}))
        self.assertTrue(wait_for(lambda: os.path.exists(sounds["primary"]), 10), "the primary's hack played nothing")
        time.sleep(1.5)
        with open(sounds["primary"], "rb") as f:
            self.assertAlmostEqual(tone_frequency(f.read(), rate=88200), 440, delta=20)
        self.assertFalse(os.path.exists(sounds["second"]), "the other monitor's hack played the music too")
        for p in plays:
            p.process.send_signal(signal.SIGTERM)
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
