"""End-to-end tests of the configuration dialog's effect preview, and of the
player's icon."""

import os
import subprocess
import time

from e2e_lib import (ARGS, PlayerTest, click_at, ScreenReader, pack, parse_ppm, pixel, probe, run, screenshot, visible_window,
                     wait_for, wine_path)

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def children(title):
    """The dialog's child windows: dicts of handle, class, text, visible and
    rect (left, top, right, bottom on the screen)."""
    out = run(["wine", ARGS.probe, "children", title], timeout=120).stdout
    found = []
    for line in out.splitlines():
        if line.startswith("child="):
            handle, cls, text, visible, rect = line.strip()[len("child="):].split("|")
            found.append({"handle": handle, "class": cls, "text": text, "visible": visible == "1",
                          "rect": tuple(int(v) for v in rect.split(","))})
    return found


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def click(point):
    click_at(point[0], point[1])


class EffectPreview(PlayerTest):
    def setUp(self):
        super().setUp()
        self.screen = ScreenReader()

    def tearDown(self):
        self.screen.close()
        super().tearDown()

    def open_effects_page(self, title):
        """Opens the dialog on its Effects page; returns the effect list and
        the preview's picture window."""
        self.start(pack(title), "/c")
        self.assertIsNotNone(wait_for(lambda: visible_window(title, min_size=100), 30), "no dialog")
        windows = children(title)
        effect_list = next((w for w in windows if w["class"] == "SysListView32"), None)
        if effect_list is None:
            self.skipTest("the configuration dialog has no effect list yet")
        for tabs in (w for w in windows if w["class"] == "SysTabControl32" and w["visible"]):
            for index in range(int(probe("item", tabs["handle"], "0").get("count", "0"))):
                tab = probe("item", tabs["handle"], str(index))
                if tab.get("text", "").replace("&", "") == "Effects":
                    click(centre([int(v) for v in tab["rect"].split(",")]))
        self.assertTrue(wait_for(lambda: any(w["handle"] == effect_list["handle"] and w["visible"]
                                             for w in children(title)), 10), "the effect list is not shown")
        frame = next((w for w in children(title) if w["text"] == "Effect preview"), None)
        self.assertIsNotNone(frame, "no preview frame")
        return effect_list, frame

    def builtin_picture(self, which, width, height):
        path = os.path.join(ARGS.work, "picture%d-%dx%d.ppm" % (which, width, height))
        self.assertEqual(probe("picture", str(which), str(width), str(height), wine_path(path)).get("written"), "1")
        with open(path, "rb") as f:
            return parse_ppm(f.read())[2]

    def play(self, effect_list, index, area, end):
        """Clicks item `index` of the list; returns the distinct pictures the
        frame showed until it showed `end` (or the time ran out)."""
        item = probe("item", effect_list["handle"], str(index))
        click(centre([int(v) for v in item["rect"].split(",")]))
        seen = []
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            shown = self.screen.area(*area)
            if not seen or shown != seen[-1]:
                seen.append(shown)
            if shown == end:
                break
            time.sleep(0.002)
        return seen

    def test_a_clicked_effect_plays_from_the_second_picture_to_the_first_and_the_next_back(self):
        effect_list, frame = self.open_effects_page("Preview Play")
        left, top, right, bottom = frame["rect"]
        area = (left, top, right - left, bottom - top)
        self.assertEqual(area[2:], (119, 95))
        first = self.builtin_picture(1, 119, 95)
        second = self.builtin_picture(2, 119, 95)
        self.assertTrue(wait_for(lambda: self.screen.area(*area) == second, 10), "the frame shows another picture")

        for index, start, end in ((0, second, first), (1, first, second)):
            seen = self.play(effect_list, index, area, end)
            self.assertEqual(seen[-1], end, "item %d: the preview did not end on its picture" % index)
            mixes = [p for p in seen if p not in (start, end)]
            self.assertTrue(mixes, "item %d: no picture between the two was shown" % index)
        # It stays there: no preview was asked for.
        time.sleep(0.6)
        self.assertEqual(self.screen.area(*area), second)


class ProgramIcon(PlayerTest):
    def test_the_screen_saver_file_carries_the_icon_at_every_size(self):
        info = probe("icon", wine_path(pack("Icon File")))
        self.assertEqual(info.get("lowest"), "1")
        self.assertEqual(info.get("sizes"), "16,20,24,32,40,48,64,256")
        self.assertEqual(info.get("png"), "256")
        for side in (16, 24, 32, 48, 256):
            self.assertEqual(info.get("loaded%d" % side), "%dx%d" % (side, side))

    def test_the_dialog_shows_it_in_its_title_bar(self):
        title = "Icon Dialog"
        self.start(pack(title), "/c")
        self.assertIsNotNone(wait_for(lambda: visible_window(title, min_size=100), 30), "no dialog")
        info = probe("window", title)
        left, top = (int(v) for v in info["window_rect"].split(",")[:2])
        client_top = int(info["client_rect"].split(",")[1])

        def golden(rgb):
            r, g, b = rgb
            return r >= 150 and 80 <= g <= 200 and b <= 110

        def icon_shown():
            # The frame's gilded wood at the left end of the caption, where
            # the small icon goes.
            shot = screenshot()
            corner = [pixel(shot, x, y) for y in range(top, client_top) for x in range(left, left + client_top - top)]
            return sum(map(golden, corner)) >= 8

        self.assertTrue(wait_for(icon_shown, 10), "no icon in the caption")

    def test_the_committed_icon_is_what_its_script_makes(self):
        made = os.path.join(ARGS.work, "icon.ico")
        subprocess.run(["python3", os.path.join(REPOSITORY, "scripts", "make_icon.py"), made], check=True,
                       capture_output=True, timeout=300)
        with open(made, "rb") as a, open(os.path.join(REPOSITORY, "saver", "lumaframer.ico"), "rb") as b:
            self.assertTrue(a.read() == b.read(), "saver/lumaframer.ico differs from what scripts/make_icon.py makes")
