"""End-to-end tests of the media: the music playlist heard through a sound
device that writes what it plays into files, video clips seen on the
screen, and the wallpaper command (F2)."""

import array
import contextlib
import glob
import math
import os
import shutil
import subprocess
import sys
import time
import wave

from e2e_lib import (ARGS, PlayerTest, near, pack, pixel, registry_values, run, screenshot, viewable_window_count,
                     wait_for, write_bmp)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples"))
from make_clip import write_avi  # noqa: E402

RED, BLUE = (220, 30, 30), (30, 30, 220)
MAGENTA, CYAN = (255, 0, 255), (0, 255, 255)


# --- Sound --------------------------------------------------------------------

def write_tone(path, frequency, seconds, rate=22050):
    """A 16-bit mono WAV of a sine tone."""
    samples = array.array("h", (int(12000 * math.sin(2 * math.pi * frequency * i / rate))
                                for i in range(int(rate * seconds))))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())
    return path


def tone_frequency(raw, rate=22050):
    """The frequency of a 16-bit mono tone, from its zero crossings; None for
    silence."""
    samples = array.array("h")
    samples.frombytes(raw[:len(raw) // 2 * 2])
    loud = [i for i, v in enumerate(samples) if abs(v) >= 1000]
    if len(loud) < rate // 20:
        return None
    # Only the tone, without the silence a device may add around it.
    samples = samples[loud[0]:loud[-1] + 1]
    crossings = sum(1 for a, b in zip(samples, samples[1:]) if (a < 0) != (b < 0))
    return crossings / 2 / (len(samples) / rate)


class SoundFiles:
    """The test prefix's sound device made to write what it plays into files:
    each opening of the device writes one of its own (sound.raw,
    sound.raw.0001, ...) in the played sound's own format. The programs
    started afterwards find it in the HOME of the Wine environment."""

    def __init__(self, name):
        self.base = os.path.join(ARGS.work, name + ".raw")
        self.asoundrc = os.path.join(os.environ["HOME"], ".asoundrc")
        with open(self.asoundrc) as f:
            self.saved = f.read()
        with open(self.asoundrc, "w") as f:
            f.write('pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw"; truncate false }\n'
                    % self.base)

    def restore(self):
        with open(self.asoundrc, "w") as f:
            f.write(self.saved)

    def files(self):
        """The files written so far, in the order of the openings."""
        return sorted(glob.glob(self.base + "*"), key=lambda p: (p != self.base, p))

    def contents(self):
        result = []
        for path in self.files():
            with open(path, "rb") as f:
                result.append(f.read())
        return result

    def settled(self, seconds=1.0):
        """Waits until nothing more has been written for `seconds`."""
        last, since = None, time.monotonic()
        while time.monotonic() - since < seconds:
            sizes = [os.path.getsize(p) for p in self.files()]
            if sizes != last:
                last, since = sizes, time.monotonic()
            time.sleep(0.1)


class MediaTest(PlayerTest):
    def sound(self, name):
        files = SoundFiles(name)
        self.addCleanup(files.restore)
        return files


class Music(MediaTest):
    def test_two_tracks_play_in_order_and_their_files_go(self):
        low = write_tone(os.path.join(ARGS.work, "low.wav"), 440, 0.6)
        high = write_tone(os.path.join(ARGS.work, "high.wav"), 1200, 0.6)
        sound = self.sound("two-tracks")
        s, window = self.start_full_screen("Two Tracks", music=[low, high], settings={"seconds": 60, "loop": False})
        self.assertTrue(wait_for(lambda: len(sound.files()) >= 2, 20), sound.files())
        sound.settled()
        heard = [tone_frequency(c) for c in sound.contents()]
        heard = [f for f in heard if f is not None]
        self.assertEqual(len(heard), 2, heard)
        self.assertAlmostEqual(heard[0], 440, delta=20)
        self.assertAlmostEqual(heard[1], 1200, delta=40)
        # Each track whole: 0.6 s of 16-bit samples at 22050 Hz.
        lengths = sorted(len(c) for c in sound.contents())[-2:]
        for n in lengths:
            self.assertAlmostEqual(n, 2 * int(22050 * 0.6), delta=2 * 2205)
        self.press(window, "a")
        self.assertTrue(s.wait_end())
        # tearDown: no track's file is left in the temporary folder.

    def test_muted_the_playlist_never_sounds(self):
        tone = write_tone(os.path.join(ARGS.work, "muted.wav"), 440, 0.5)
        sound = self.sound("muted")
        s, window = self.start_full_screen("Muted", music=[tone], settings={"seconds": 60, "mute": True, "loop": True})
        time.sleep(2)
        self.assertEqual([tone_frequency(c) for c in sound.contents() if tone_frequency(c)], [])
        self.press(window, "a")
        self.assertTrue(s.wait_end())

    def test_an_mp3_track_plays_where_wine_has_a_decoder_for_it(self):
        mp3 = os.path.join(ARGS.work, "tone.mp3")
        made = subprocess.run(["gst-launch-1.0", "-q", "audiotestsrc", "freq=440", "num-buffers=40", "!",
                               "audioconvert", "!", "lamemp3enc", "!", "filesink", "location=" + mp3],
                              capture_output=True, timeout=60) if shutil.which("gst-launch-1.0") else None
        if made is None or made.returncode != 0 or not os.path.getsize(mp3):
            self.skipTest("no MP3 encoder here to make a track with")
        sound = self.sound("mp3")
        s, window = self.start_full_screen("MP3 Track", music=[mp3], settings={"seconds": 60})
        played = wait_for(lambda: any(len(c) > 1000 and max(c) != min(c) for c in sound.contents()), 20)
        self.press(window, "a")
        self.assertTrue(s.wait_end())
        if not played:
            self.skipTest("Wine played nothing of the MP3 track: no decoder for it here")
        print("MP3 track played: %d bytes of sound" % max(len(c) for c in sound.contents()))


# --- Clips --------------------------------------------------------------------

def clip_file(name, width=64, height=48, seconds=3.0, fps=10):
    """An uncompressed 32-bit AVI: magenta frames, then cyan ones."""
    count = int(seconds * fps)
    frames = [[[MAGENTA if i < count // 2 else CYAN] * width for _ in range(height)] for i in range(count)]
    path = os.path.join(ARGS.work, name)
    write_avi(path, width, height, fps, frames)
    return path


def picture_file(name, color):
    path = os.path.join(ARGS.work, name)
    write_bmp(path, 32, 24, lambda x, y: color)
    return path


def clip_color(p):
    return any(near(p, c) for c in (MAGENTA, CYAN))


class Clips(MediaTest):
    def clip_saver(self, title, clip, size_mode, seconds=10):
        """Red for a second, the clip, then blue; the display time is long, so
        blue comes early only when the clip's end brings it."""
        items = [{"file": picture_file("red.bmp", RED), "size_mode": "stretch", "seconds": 1},
                 {"file": clip, "size_mode": size_mode},
                 {"file": picture_file("blue.bmp", BLUE), "size_mode": "stretch"}]
        return self.start_full_screen(title, colors=[], extra_items=items, effects="none",
                                      settings={"seconds": seconds, "display_order": "sequential"})

    def test_a_clip_plays_in_its_panel_and_the_next_picture_follows_its_end(self):
        # 64 x 48 on the 1280 x 1024 screen: centred, the panel is 65 x 49 at
        # (608, 488); fitted, 1281 x 966 from the top 29.
        cases = {
            "center": {"inside": [(640, 512), (610, 490), (671, 535)], "outside": [(600, 512), (640, 480)]},
            "fit": {"inside": [(640, 512), (5, 40), (1275, 990)], "outside": [(640, 10), (640, 1012)]},
        }
        clip = clip_file("clip.avi")
        for mode, points in cases.items():
            with self.subTest(size_mode=mode):
                s, window = self.clip_saver("Clip %s" % mode, clip, mode)
                start = time.monotonic()
                shot = wait_for(lambda: (lambda sh: sh if clip_color(pixel(sh, 640, 512)) else None)(screenshot()),
                                10, interval=0)
                self.assertIsNotNone(shot, "the clip never showed")
                for x, y in points["inside"]:
                    self.assertTrue(clip_color(pixel(shot, x, y)), (mode, x, y, pixel(shot, x, y)))
                for x, y in points["outside"]:
                    self.assertFalse(clip_color(pixel(shot, x, y)), (mode, x, y, pixel(shot, x, y)))
                # Three seconds of clip, then blue at once, long before the
                # ten seconds of display time.
                self.assertTrue(wait_for(lambda: near(pixel(screenshot(), 640, 512), BLUE), 8, interval=0))
                self.assertLess(time.monotonic() - start, 7)
                self.press(window, "a")
                self.assertTrue(s.wait_end())

    def test_a_key_during_a_clip_ends_the_run_and_leaves_nothing(self):
        title = "Clip Key"
        s, window = self.clip_saver(title, clip_file("key.avi", seconds=8), "center")
        self.assertTrue(wait_for(lambda: clip_color(pixel(screenshot(), 640, 512)), 10, interval=0))
        self.press(window, "a")
        self.assertTrue(s.wait_end())
        self.assertEqual(viewable_window_count(title), 0)
        # tearDown: the clip's file went with the run.

    def test_an_mpeg_clip_plays_where_wine_has_a_decoder_for_it(self):
        mpg = os.path.join(ARGS.work, "clip.mpg")
        made = subprocess.run(["gst-launch-1.0", "-q", "videotestsrc", "pattern=smpte", "num-buffers=50", "!",
                               "video/x-raw,format=I420,width=160,height=128,framerate=25/1", "!",
                               "mpeg2enc", "format=0", "!", "mpegpsmux", "!", "filesink", "location=" + mpg],
                              capture_output=True, timeout=60) if shutil.which("gst-launch-1.0") else None
        if made is None or made.returncode != 0 or not os.path.getsize(mpg):
            self.skipTest("no MPEG encoder here to make a clip with")
        s, window = self.clip_saver("MPEG Clip", mpg, "center")
        # Two seconds of clip: blue follows its end long before the display
        # time; a clip that cannot be played leaves the background for it.
        # Only the clip's course is checked: Wine 8 decodes MPEG through
        # GStreamer here, but its picture does not reach the screen.
        played = wait_for(lambda: near(pixel(screenshot(), 640, 512), BLUE), 8, interval=0.2)
        self.press(window, "a")
        self.assertTrue(s.wait_end())
        if not played:
            self.skipTest("Wine did not play the MPEG clip: no decoder for it here")


class ClipsOnTwoMonitors(MediaTest):
    monitors = 2

    def test_the_clip_plays_on_the_main_monitor_and_the_second_shows_the_frame(self):
        title = "Clip Two Monitors"
        items = [{"file": clip_file("two.avi"), "size_mode": "center"}]
        s, window = self.start_full_screen(title, colors=[], extra_items=items, effects="none",
                                           background={"color1": "#208020", "color2": "#208020", "gradient": 0})
        shot = wait_for(lambda: (lambda sh: sh if clip_color(pixel(sh, 640, 512)) else None)(screenshot()), 10,
                        interval=0)
        self.assertIsNotNone(shot, "the clip never showed")
        # The second monitor (800 x 600, right of the first): the background.
        self.assertTrue(near(pixel(shot, 1280 + 400, 300), (32, 128, 32)), pixel(shot, 1280 + 400, 300))
        self.press(window, "a")
        self.assertTrue(s.wait_end())


# --- The wallpaper command ----------------------------------------------------

def wallpaper_file():
    local = run(["wine", "cmd", "/c", "echo", "%LOCALAPPDATA%"]).stdout.strip()
    return os.path.join(run(["winepath", "-u", local]).stdout.strip(), "Lumaframer", "Screen Saver Wallpaper.bmp")


def bmp_size(path):
    with open(path, "rb") as f:
        head = f.read(30)
    return int.from_bytes(head[18:22], "little", signed=True), int.from_bytes(head[22:26], "little", signed=True), \
        int.from_bytes(head[28:30], "little")


@contextlib.contextmanager
def read_only_folder(folder):
    """`folder`, empty and not writable, for the length of the block. Root
    ignores a folder's modes: it gets a read-only mount over the folder
    instead, or, where it may not mount, a file in the folder's place."""
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    undo = None
    if os.geteuid() != 0:
        os.chmod(folder, 0o555)
        undo = lambda: os.chmod(folder, 0o755)  # noqa: E731
    elif run(["mount", "-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", folder]).returncode == 0:
        undo = lambda: run(["umount", folder])  # noqa: E731
    else:
        os.rmdir(folder)
        open(folder, "w").close()
        undo = lambda: os.remove(folder)  # noqa: E731
    try:
        with open(os.path.join(folder, "probe"), "w"):
            pass
        writable = True
    except OSError:
        writable = False
    try:
        if writable:
            raise RuntimeError("could not make %s read-only" % folder)
        yield
    finally:
        undo()


class Wallpaper(MediaTest):
    def setUp(self):
        super().setUp()
        self.target = wallpaper_file()
        if os.path.exists(self.target):
            os.remove(self.target)

    def f2(self, window):
        run(["xdotool", "windowfocus", "--sync", window[0]], timeout=10)
        run(["xdotool", "keydown", "F2"])

    def test_f2_writes_the_picture_sets_the_values_and_its_release_ends_the_run(self):
        jpeg = os.path.join(ARGS.work, "photo.jpg")
        run(["convert", "-size", "200x150", "gradient:#ff8000-#0040ff", "-quality", "90", jpeg])
        bmp = os.path.join(ARGS.work, "PICTURE.BMP")
        write_bmp(bmp, 40, 30, lambda x, y: (x * 6, y * 8, 100))
        cases = [
            # A JPEG becomes a BMP of its own size; pictures stretched, so is the wallpaper.
            ("F2 JPEG", jpeg, "stretch", "2", lambda data: bmp_size(self.target) == (200, 150, 24)),
            # A ".BMP" is copied unchanged; pictures centred, so is the wallpaper.
            ("F2 BMP", bmp, "center", "0", lambda data: data == open(bmp, "rb").read()),
        ]
        for title, picture, size_mode, style, written_as_expected in cases:
            with self.subTest(picture=os.path.basename(picture)):
                s, window = self.start_full_screen(title, colors=[], extra_items=[{"file": picture}],
                                                   settings={"size_mode": size_mode, "seconds": 60})
                self.f2(window)
                self.assertTrue(wait_for(lambda: os.path.exists(self.target), 10), "no wallpaper file")
                time.sleep(0.5)
                with open(self.target, "rb") as f:
                    self.assertTrue(written_as_expected(f.read()))
                values = registry_values("Control Panel\\Desktop")
                self.assertEqual(values["TileWallpaper"][1], "0")
                self.assertEqual(values["WallpaperStyle"][1], style)
                self.assertEqual(values["WallpaperOriginX"][1], "0")
                self.assertEqual(values["WallpaperOriginY"][1], "0")
                self.assertTrue(values["Wallpaper"][1].endswith("\\Lumaframer\\Screen Saver Wallpaper.bmp"),
                                values["Wallpaper"])
                self.assertTrue(s.running(), "F2 ended the run")
                run(["xdotool", "keyup", "F2"])
                self.assertTrue(s.wait_end(), "the release of F2 did not end the run")

    def test_f2_into_a_read_only_folder_tells_the_failure_on_screen_and_a_mouse_move_ends_the_run(self):
        dark = os.path.join(ARGS.work, "dark.bmp")
        write_bmp(dark, 64, 48, lambda x, y: (20, 20, 60))
        title = "F2 Read Only"
        with read_only_folder(os.path.dirname(self.target)):
            s, window = self.start_full_screen(title, colors=[], extra_items=[{"file": dark, "size_mode": "stretch"}],
                                               settings={"seconds": 60})
            try:
                self.f2(window)
                # The failure's notice, longer than the one of the command
                # at work, on the saver's own screen; no box of its own.
                notice = wait_for(lambda: (lambda shot: shot if near(pixel(shot, 380, 205), (255, 255, 255))
                                           else None)(screenshot()), 10)
                self.assertIsNotNone(notice, "no failure notice on the screen")
                self.assertTrue(near(pixel(notice, 700, 300), (20, 20, 60)), pixel(notice, 700, 300))
                self.assertEqual(viewable_window_count(title), 1, "another window beside the saver's")
                self.assertTrue(s.running(), "F2 ended the run")
                run(["xdotool", "mousemove", "600", "600"])
                self.assertTrue(s.wait_end(), "a mouse move after the failure did not end the run")
            finally:
                run(["xdotool", "keyup", "F2"])
        self.assertFalse(os.path.exists(self.target))

    def test_f2_does_nothing_without_the_keyboard_condition(self):
        s, window = self.start_full_screen("F2 No Keyboard", settings={"exit_keyboard": False})
        self.f2(window)
        run(["xdotool", "keyup", "F2"])
        time.sleep(1.5)
        self.assertFalse(os.path.exists(self.target))
        self.assertTrue(s.running())
        run(["xdotool", "mousemove", "600", "600"])
        self.assertTrue(s.wait_end())
