"""End-to-end tests of the Windows lumaframer.exe started the way Explorer
starts it for a folder or manifest dropped onto it: the screen saver is
written beside what was dropped and the outcome shown in a message box."""

import json
import os
import shutil
import subprocess
import sys
import tempfile

from e2e_lib import ARGS, PlayerTest, probe_records, run, visible_window, wait_for, wine_path, write_bmp

TITLE = "Lumaframer"


class DropOnCommand(PlayerTest):
    def setUp(self):
        super().setUp()
        self.folder = os.path.join(tempfile.mkdtemp(dir=ARGS.work), "holiday")
        os.makedirs(self.folder)
        self.dropped = None

    def tearDown(self):
        if self.dropped is not None and self.dropped.poll() is None:
            self.dropped.kill()
            self.dropped.wait(10)
        super().tearDown()

    def drop(self, path):
        """Starts lumaframer.exe with `path` alone, as Explorer does; returns the
        message box's text, once the box is closed and the program has ended,
        and the program's exit code."""
        # Started by `wine` itself with no terminal, a console program has no
        # console at all (GetConsoleProcessList returns 0), as from a shell
        # that would be console use. `start` starts it through the shell with
        # a console made for it alone (the list holds it only), which is what
        # Explorer does for a drop; /wait hands its exit code back.
        self.dropped = subprocess.Popen(["wine", "start", "/wait", "/unix", ARGS.windows_command, wine_path(path)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertIsNotNone(wait_for(lambda: visible_window(TITLE), 60), "no message box")
        texts = [c["text"] for c in probe_records("controls", TITLE) if c["class"] == "Static"]
        run(["wine", ARGS.probe, "close", TITLE])
        self.assertEqual(self.dropped.wait(30), self.dropped.returncode)
        return "\n".join(texts), self.dropped.returncode

    def inspect(self, saver):
        return run([ARGS.lumaframer, "inspect", saver])

    def test_a_dropped_folder_becomes_a_screen_saver_beside_it_and_a_drop_again_replaces_it(self):
        for name, color in (("a.bmp", (200, 40, 40)), ("b.bmp", (40, 200, 40))):
            write_bmp(os.path.join(self.folder, name), 16, 12, lambda x, y, c=color: c)
        saver = self.folder + ".scr"
        text, code = self.drop(self.folder)
        self.assertEqual(code, 0, text)
        self.assertIn("wrote %s: 2 items" % wine_path(saver), text)
        self.assertEqual(self.inspect(saver).returncode, 0)

        write_bmp(os.path.join(self.folder, "c.bmp"), 16, 12, lambda x, y: (40, 40, 200))
        text, code = self.drop(self.folder)
        self.assertEqual(code, 0, text)
        self.assertIn(": 3 items", text)
        self.assertIn("images (3)", self.inspect(saver).stdout)

    def test_a_dropped_manifest_becomes_its_name_scr_beside_it(self):
        write_bmp(os.path.join(self.folder, "a.bmp"), 16, 12, lambda x, y: (200, 40, 40))
        manifest = os.path.join(self.folder, "show.json")
        with open(manifest, "w") as f:
            json.dump({"title": "Show", "items": ["a.bmp"]}, f)
        text, code = self.drop(manifest)
        self.assertEqual(code, 0, text)
        self.assertIn("wrote %s: 1 item" % wine_path(os.path.join(self.folder, "show.scr")), text)

    def test_a_dropped_camera_folder_of_heic_and_avif_pictures_becomes_a_screen_saver(self):
        # Made by Debian's heif-enc, as for the unit tests.
        made = tempfile.mkdtemp(dir=ARGS.work)
        script = os.path.join(os.path.dirname(__file__), "..", "author", "make_heif_fixtures.py")
        run([sys.executable, script, shutil.which("heif-enc"), made]).check_returncode()
        shutil.copy(os.path.join(made, "phone.heic"), os.path.join(self.folder, "IMG_0001.HEIC"))
        shutil.copy(os.path.join(made, "web.avif"), os.path.join(self.folder, "IMG_0002.avif"))
        saver = self.folder + ".scr"
        text, code = self.drop(self.folder)
        self.assertEqual(code, 0, text)
        self.assertIn("wrote %s: 2 items" % wine_path(saver), text)
        listing = self.inspect(saver)
        self.assertEqual(listing.returncode, 0, listing.stdout + listing.stderr)
        self.assertIn("images (2)", listing.stdout)

    def test_a_refusal_shows_its_reason_and_writes_nothing(self):
        with open(os.path.join(self.folder, "notes.txt"), "w") as f:
            f.write("no pictures here")
        text, code = self.drop(self.folder)
        self.assertEqual(code, 1)
        self.assertIn("no picture or video clip in the folder", text)
        self.assertEqual(os.listdir(os.path.dirname(self.folder)), ["holiday"])
