"""End-to-end tests of the configuration dialog."""

import json
import os
import runpy
import subprocess
import tempfile
import time
import zlib

from e2e_lib import (ARGS, PlayerTest, click_at, cursor_image, near, pack, pixel, probe, probe_records,
                     registry_values, run, screenshot, visible_window, wait_for, wine_path, write_bmp)
from test_media import write_tone

# The About window's link to the licences (config/panel_layout.h, kLicencesNote).
LICENCES_NOTE = "Licences of the libraries in this program"


def player_libraries():
    """The source packages of the libraries in the player's link map, as
    scripts/licences.py finds them."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "licences.py")
    licences = runpy.run_path(path)
    build = os.path.dirname(os.path.dirname(os.path.abspath(ARGS.player)))
    sources, faults = licences["linked_sources"]([build], licences["read_table"](), (licences["PLAYER"],))
    assert not faults, faults
    return sorted(sources)


# --- Configuration dialog -----------------------------------------------------

SETTINGS = ["Seconds", "Stretch", "DisplayOrder", "DesktopStart", "Loop", "Mute", "ShuffleMelody", "Effect",
            "EffectSpeed", "PlayOneRandom", "ExitMouseMove", "ExitMouseButton", "ExitKeyboard"]

# The window class of each kind of control in the layout table.
KIND_CLASSES = {
    "panel": "LumaframerWindow", "bevel_panel": "LumaframerWindow", "page": "LumaframerWindow",
    "image": "LumaframerWindow", "label": "Static", "link_label": "Static", "tab": "SysTabControl32",
    "group": "Button", "button": "Button", "default_button": "Button", "radio": "Button", "check_box": "Button",
    "spin_edit": "Edit", "up_down": "msctls_updown32", "track_bar": "msctls_trackbar32", "check_list": "SysListView32",
}

PAGES = ["tsGeneral", "tsPosition", "tsEffects", "tsSound", "tsBehavior"]
VK_SPACE, VK_RIGHT = 0x20, 0x27


def layout(*options):
    """The panel's layout table as the native lf_panel_layout prints it: {name: row}."""
    native = os.path.dirname(os.path.dirname(os.path.abspath(ARGS.lumaframer)))
    out = subprocess.run([os.path.join(native, "config", "lf_panel_layout")] + list(options), capture_output=True,
                         text=True, check=True).stdout
    rows = [json.loads(line) for line in out.splitlines()]
    return {row["name"]: row for row in rows}


def controls(title):
    """The dialog's controls as the probe reads them: {control id: record}."""
    return {c["id"]: c for c in probe_records("controls", title)}


def tracks(count):
    """Short playlist files; the dialog only counts them."""
    return [write_tone(os.path.join(ARGS.work, "track%d.wav" % i), 440, 0.1) for i in range(count)]


def bmp_bytes(width, height, color_at):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "picture.bmp")
        write_bmp(path, width, height, color_at)
        with open(path, "rb") as f:
            return f.read()


def banner_fields():
    """A banner of its own: a gradient narrower than the strip."""
    return {"banner": "strip.bmp"}, {"strip.bmp": bmp_bytes(400, 50, lambda x, y: (x * 255 // 400, 80, 200 - 2 * y))}


def pack_every_part(title):
    """A banner, two tracks and a web site: every part of the panel shows."""
    fields, files = banner_fields()
    fields["website"] = "https://www.example.org/"
    return pack(title, music=tracks(2), fields=fields, files=files)


def store_effect(title, codes):
    """Stores an Effect string whose characters have these codes, in this order."""
    probe("regbytes", "Software\\Lumaframer\\" + title, "Effect", "".join("%02x" % c for c in codes))


def stored_bytes(title, name):
    return probe("regbytes", "Software\\Lumaframer\\" + title, name).get("bytes")


def screens_folder():
    """Where the run leaves its screenshots: beside the build's player."""
    folder = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(ARGS.player))), "e2e-screens")
    os.makedirs(folder, exist_ok=True)
    return folder


def save_screenshot(title, name):
    info = probe("window", title)
    left, top, right, bottom = (int(v) for v in info["window_rect"].split(","))
    path = os.path.join(screens_folder(), name + ".png")
    run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top), "+repage",
         path])
    return path


def set_dpi(dpi):
    """The prefix's scale, as the display settings set it; the Wine server restarts to take it."""
    for key in ("HKCU\\Control Panel\\Desktop",
                "HKLM\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts"):
        run(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"])
    run(["wineserver", "-k"])
    run(["wineserver", "-w"], timeout=120)
    # The first program after the restart brings the server and the desktop
    # process up again (seconds on a busy machine): let the probe pay for it,
    # not the first dialog's wait.
    probe("monitors")


# The system colours of a high-contrast scheme with white text on black, by
# their indexes: window, window text, button face and text, highlight and
# its text, grey text, links, the 3-D edges and the window frame.
HIGH_CONTRAST_BLACK = {5: "000000", 8: "ffffff", 15: "000000", 18: "ffffff", 13: "00ffff", 14: "000000",
                       17: "3ff23f", 26: "ffff00", 20: "ffffff", 16: "808080", 22: "000000", 21: "ffffff",
                       6: "ffffff"}


def set_system_colors(colors):
    """Sets system colours as the display settings do (every top-level
    window hears of it); returns the old ones."""
    out = probe("syscolors", *["%d:%s" % item for item in colors.items()])
    return {int(k[3:]): v for k, v in out.items() if k.startswith("old")}


def light_pixels(shot, rect):
    """How many pixels of a screen rectangle are light (white text, or the
    yellow of links)."""
    left, top, right, bottom = rect
    return sum(1 for y in range(top, bottom) for x in range(left, right) if min(pixel(shot, x, y)[:2]) > 200)


class DialogTest(PlayerTest):
    def open_dialog(self, path, title):
        s = self.start(path, "/c")
        window = wait_for(lambda: visible_window(title, min_size=100), 30)
        self.assertIsNotNone(window, "no dialog (the player %s)" % (
            "still runs" if s.running() else "ended with %s" % s.process.returncode))
        time.sleep(0.5)
        return s, window

    def check_layout(self, title, options, dpi=96):
        """Every control of the layout table is there, of its class, with its
        caption, at its rectangle (within a pixel)."""
        rows = layout("--dpi", str(dpi), *options)
        found = controls(title)
        for name, row in rows.items():
            c = found.get(row["id"])
            self.assertIsNotNone(c, name)
            if row["kind"] in KIND_CLASSES:
                self.assertEqual(c["class"], KIND_CLASSES[row["kind"]], name)
            if row["kind"] not in ("spin_edit", "page"):
                self.assertEqual(c["text"], row["caption"], name)
            expected, actual = row["rect"], c["rect"]
            if row["kind"] == "link_label":
                # As wide as its text, at most its row.
                self.assertEqual(actual[:2], expected[:2], name)
                self.assertLessEqual(actual[2], expected[2], name)
                self.assertGreater(actual[2] - actual[0], (expected[2] - expected[0]) // 2, name)
            else:
                for a, e in zip(actual, expected):
                    self.assertLessEqual(abs(a - e), 1, "%s: %s, not %s" % (name, actual, expected))
        return rows, found

    def click_at(self, record, x=None, y=None):
        """A real click on a control: in its middle, or at (x, y) on the screen."""
        left, top, right, bottom = record["screen"]
        x = (left + right) // 2 if x is None else x
        y = (top + bottom) // 2 if y is None else y
        click_at(x, y)
        time.sleep(0.5)

    def cursor_over(self, record):
        """The pointer's picture over the middle of a control."""
        left, top, right, bottom = record["screen"]
        run(["xdotool", "mousemove", str((left + right) // 2), str((top + bottom) // 2)])
        time.sleep(0.3)
        run(["xdotool", "mousemove_relative", "--", "1", "0"])
        time.sleep(0.3)
        return cursor_image()

    def page_shots(self, title, window, rows, prefix):
        """Each page in turn (Ctrl+Tab), photographed."""
        shown = []
        for _ in PAGES:
            found = controls(title)
            page = [name for name in PAGES if found[rows[name]["id"]]["visible"]]
            self.assertEqual(len(page), 1, "one page at a time")
            shown.append(page[0])
            save_screenshot(title, "%s-%s" % (prefix, page[0]))
            self.press(window, "ctrl+Tab")
            time.sleep(0.3)
        return shown


class Configuration(DialogTest):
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

    def test_texts_show_in_a_high_contrast_scheme(self):
        # Chosen before the dialog opens: Wine 8 gives a running program
        # no new colours (a change while the dialog is open is a unit test).
        title = "High Contrast"
        path = pack_every_part(title)
        old = set_system_colors(HIGH_CONTRAST_BLACK)
        try:
            s, window = self.open_dialog(path, title)
            for page in ("general", "effects"):
                if page == "effects":
                    for _ in range(2):
                        self.press(window, "ctrl+Tab")
                    time.sleep(1.0)
                shot = screenshot()
                save_screenshot(title, "high-contrast-" + page)
                # The push buttons are drawn by the visual style, in its own colours.
                kinds = {row["id"]: row["kind"] for row in layout().values()}
                texts = [c for c in controls(title).values() if c["visible"] and c["text"] and
                         c["class"] in ("Static", "Button") and
                         kinds.get(c["id"]) not in ("button", "default_button")]
                self.assertGreater(len(texts), 2)
                for c in texts:
                    left, top, right, bottom = c["screen"]
                    light = light_pixels(shot, c["screen"])
                    # Light text on a dark face: some light pixels, most of them dark.
                    self.assertGreater(light, 3, "%s %r cannot be read" % (c["class"], c["text"]))
                    if kinds.get(c["id"]) == "group":
                        # The frame is light too: the caption itself, where the frame leaves it room.
                        caption = (left + 10, top, left + 40, top + 11)
                        self.assertGreater(light_pixels(shot, caption), 10, "group caption %r cannot be read" % c["text"])
                    self.assertLess(light, (right - left) * (bottom - top) // 2, "%s %r" % (c["class"], c["text"]))
            self.press(window, "Escape")
            self.assertTrue(s.wait_end())
        finally:
            set_system_colors(old)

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

    def test_every_control_of_the_layout_table_with_its_caption_and_place(self):
        title = "Config Layout"
        s, window = self.open_dialog(pack_every_part(title), title)
        rows, found = self.check_layout(title, [])
        tab = found[rows["PageControl"]["id"]]
        self.assertEqual((tab["tabs"], tab["selected"]), (5, 0))
        self.assertTrue(found[rows["btnWebsite"]["id"]]["visible"])
        self.assertTrue(found[rows["btnClose"]["id"]]["default"])
        # Ctrl+Tab goes through the pages in order and back to the first.
        self.assertEqual(self.page_shots(title, window, rows, "config-96dpi"), PAGES)
        self.assertEqual(controls(title)[rows["PageControl"]["id"]]["selected"], 0)
        self.press(window, "ctrl+shift+Tab")
        time.sleep(0.3)
        self.assertEqual(controls(title)[rows["PageControl"]["id"]]["selected"], 4)
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())

    def test_sound_page_follows_the_music_and_the_banner_strip_its_size(self):
        # No music: no Sound page, even when not hidden; no banner: 312 high.
        title = "Config No Music"
        s, window = self.open_dialog(pack(title), title)
        rows = layout("--no-banner", "--tracks", "0")
        found = controls(title)
        self.assertEqual(found[rows["PageControl"]["id"]]["tabs"], 4)
        self.assertEqual(rows["PageControl"]["rect"][1], 7)
        self.check_layout(title, ["--no-banner", "--tracks", "0"])
        info = probe("window", title)
        cl, ct, cr, cb = (int(v) for v in info["client_rect"].split(","))
        self.assertEqual(cb - ct, 312)
        self.assertFalse(found[rows["BannerPlaceHolderPanel"]["id"]]["shown"])
        self.assertFalse(found[rows["btnWebsite"]["id"]]["shown"])
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())

        # One track: the Sound page even when hidden, two check boxes, a 47-pixel group.
        title = "Config One Track"
        fields, files = banner_fields()
        path = pack(title, settings={"hide_sound_tab": True}, music=tracks(1), fields=fields, files=files)
        s, window = self.open_dialog(path, title)
        rows, found = self.check_layout(title, ["--tracks", "1"])
        self.assertEqual(found[rows["PageControl"]["id"]]["tabs"], 5)
        group = found[rows["GroupBox1"]["id"]]["rect"]
        self.assertEqual(group[3] - group[1], 47)
        shown = {name: found[rows[name]["id"]]["shown"] for name in ("cbMute", "cbLoop", "cbShuffle",
                                                                      "cbPlayOneRandom")}
        self.assertEqual(shown, {"cbMute": 1, "cbLoop": 1, "cbShuffle": 0, "cbPlayOneRandom": 0})
        self.assertTrue(found[rows["BannerPlaceHolderPanel"]["id"]]["visible"])
        # Without a banner link, no hand over the banner.
        self.assertEqual(self.cursor_over(found[rows["imgBanner"]["id"]]),
                         self.cursor_over(found[rows["btnAbout"]["id"]]))
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())

    def test_clicks_keep_the_rules_and_what_is_changed_is_saved_and_shown_again(self):
        title = "Config Clicks"
        path = pack(title)
        rows = layout("--no-banner", "--tracks", "0")
        ids = {name: row["id"] for name, row in rows.items()}
        # The Effect string of codes 115 and 1, in that order, checks both and saves as 1, 115.
        store_effect(title, [115, 1])
        s, window = self.open_dialog(path, title)
        effects = controls(title)[ids["lbEffects"]]
        self.assertEqual(len(effects["items"]), 116)
        self.assertEqual(effects["checked_items"], [1, 115])
        self.assertEqual((effects["items"][0], effects["items"][114]), ("Slide From Up Left", "Crossfade"))
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())
        self.assertEqual(stored_bytes(title, "Effect"), "017300")

        s, window = self.open_dialog(path, title)
        # Unchecking the last exit condition is refused.
        for name in ("cbExitMouseMove", "cbExitMouseButton", "cbExitKeyboard"):
            probe("click", title, str(ids[name]))
        found = wait_for(lambda: (lambda c: c if not c[ids["cbExitMouseButton"]]["checked"] else None)(
            controls(title)), 10)
        self.assertEqual([found[ids[n]]["checked"] for n in ("cbExitMouseMove", "cbExitMouseButton",
                                                             "cbExitKeyboard")], [0, 0, 1])
        # One control of each kind changed.
        probe("settext", title, str(ids["edSeconds"]), "42")
        for name in ("rbMixed", "cbDesktop", "rbSizeNone", "rbPosRandom"):
            probe("click", title, str(ids[name]))
        probe("key", title, str(ids["tbEffectSpeed"]), str(VK_RIGHT))
        probe("key", title, str(ids["lbEffects"]), str(VK_SPACE), "2")
        # On the Effects page, a click on an item's check box toggles it and,
        # as in other check lists of the system, leaves the selection where
        # it was; one on its name only selects it.
        self.press(window, "ctrl+Tab")
        self.press(window, "ctrl+Tab")
        time.sleep(0.3)
        found = controls(title)
        left, top = found[ids["lbEffects"]]["screen"][:2]
        self.click_at(found[ids["lbEffects"]], left + 2 + 8, top + 2 + 4 * 16 + 8)
        self.assertEqual(controls(title)[ids["lbEffects"]]["selected"], 2)
        self.click_at(found[ids["lbEffects"]], left + 2 + 100, top + 2 + 5 * 16 + 8)
        found = controls(title)
        self.assertEqual(found[ids["lbEffects"]]["selected"], 5)
        self.assertTrue(found[ids["rbPosRandom"]]["enabled"])
        self.assertEqual(found[ids["lbEffects"]]["checked_items"], [1, 3, 5, 115])
        # The keyboard: Down moves the selection only, Space toggles the
        # selected item. The probe reads the checks from the list view's
        # items, as a screen reader does.
        self.press(window, "Down")
        self.press(window, "space")
        time.sleep(0.3)
        found = controls(title)
        self.assertEqual(found[ids["lbEffects"]]["selected"], 6)
        self.assertEqual(found[ids["lbEffects"]]["checked_items"], [1, 3, 5, 7, 115])
        probe("click", title, str(ids["btnClose"]))
        self.assertTrue(s.wait_end())
        values = registry_values("Software\\Lumaframer\\" + title)
        expected = {"Seconds": "0x2a", "DisplayOrder": "0x2", "DesktopStart": "0x1", "Stretch": "0x3",
                    "EffectSpeed": "0x5", "ExitMouseMove": "0x0", "ExitMouseButton": "0x0", "ExitKeyboard": "0x1"}
        self.assertEqual({name: values[name][1] for name in expected}, expected)
        self.assertEqual(stored_bytes(title, "Effect"), "010305077300")

        s, window = self.open_dialog(path, title)
        found = controls(title)
        self.assertEqual(found[ids["edSeconds"]]["text"], "42")
        self.assertEqual(found[ids["tbEffectSpeed"]]["position"], 5)
        self.assertEqual(found[ids["lbEffects"]]["checked_items"], [1, 3, 5, 7, 115])
        checked = {name for name in ids if found[ids[name]].get("checked") == 1}
        self.assertEqual(checked, {"rbMixed", "cbDesktop", "rbSizeNone", "rbPosRandom", "cbLoop", "cbExitKeyboard"})
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())

    def focused(self, title, ids):
        found = controls(title)
        names = [name for name, i in ids.items() if found.get(i, {}).get("focused")]
        return names[0] if names else None

    def test_keyboard_tab_order_accelerators_and_page_keys(self):
        title = "Config Keys"
        path = pack(title, fields={"website": "https://www.example.org/"})
        rows = layout("--no-banner", "--tracks", "0")
        ids = {name: row["id"] for name, row in rows.items()}
        s, window = self.open_dialog(path, title)
        # Tab goes in reading order; a radio group is entered at its checked button.
        self.assertEqual(self.focused(title, ids), "PageControl")
        order = []
        for _ in range(8):
            self.press(window, "Tab")
            order.append(self.focused(title, ids))
        self.assertEqual(order, ["edSeconds", "rbSequential", "cbDesktop", "btnAbout", "btnWebsite", "btnClose",
                                 "Link", "PageControl"])
        # The credit link is reached with the keyboard and Enter opens it.
        self.press(window, "shift+Tab")
        self.assertEqual(self.focused(title, ids), "Link")
        self.press(window, "Return")
        self.assertTrue(wait_for(lambda: s.new_addresses() == [ARGS.builder_page + "/?refid=scr"], 10),
                        s.new_addresses())
        self.assertTrue(s.running(), "Enter on the link closed the dialog")
        self.press(window, "shift+Tab")
        self.assertEqual(self.focused(title, ids), "btnClose")
        # Alt+letter, then a plain letter while the focus is on a radio button.
        self.press(window, "alt+m")
        time.sleep(0.3)
        self.assertEqual(controls(title)[ids["rbMixed"]]["checked"], 1)
        self.press(window, "r")
        time.sleep(0.3)
        self.assertEqual(controls(title)[ids["rbRandom"]]["checked"], 1)
        # A label's letter goes to the box after it, its number selected for typing over.
        self.press(window, "alt+d")
        self.assertEqual(self.focused(title, ids), "edSeconds")
        self.press(window, "9")
        # Ctrl+Tab: the Position page, where Alt+D is "Do not change size".
        self.press(window, "ctrl+Tab")
        time.sleep(0.3)
        self.assertEqual(controls(title)[ids["PageControl"]]["selected"], 1)
        self.press(window, "alt+d")
        time.sleep(0.3)
        found = controls(title)
        self.assertEqual(found[ids["rbSizeNone"]]["checked"], 1)
        self.assertTrue(found[ids["rbPosCenter"]]["enabled"])
        # Enter presses Close.
        self.press(window, "Return")
        self.assertTrue(s.wait_end())
        values = registry_values("Software\\Lumaframer\\" + title)
        self.assertEqual((values["DisplayOrder"][1], values["Stretch"][1], values["Seconds"][1]),
                         ("0x1", "0x2", "0x9"))

    def test_links_open_their_addresses(self):
        title = "Config Links"
        fields, files = banner_fields()
        fields.update(website="www.example.org/site", banner_link="https://banner.example/x", author="Ann Author")
        s, window = self.open_dialog(pack(title, fields=fields, files=files), title)
        ids = {name: row["id"] for name, row in layout().items()}
        site = "http://www.example.org/site"
        # The hand over the links, the arrow elsewhere.
        found = controls(title)
        hand = self.cursor_over(found[ids["Link"]])
        self.assertEqual(self.cursor_over(found[ids["imgBanner"]]), hand)
        self.assertNotEqual(self.cursor_over(found[ids["btnAbout"]]), hand)
        probe("click", title, str(ids["btnWebsite"]))
        self.assertTrue(wait_for(lambda: s.new_addresses() == [site], 10), s.new_addresses())
        found = controls(title)
        self.click_at(found[ids["imgBanner"]])
        self.click_at(found[ids["Link"]])
        credit = ARGS.builder_page + "/?refid=scr"
        self.assertTrue(wait_for(lambda: s.new_addresses() == [site, "https://banner.example/x", credit], 10),
                        s.new_addresses())
        # The About window shows the title, the author and the web site in
        # its longer form, which its link opens.
        probe("click", title, str(ids["btnAbout"]))
        about = wait_for(lambda: visible_window("About", min_size=50), 10)
        self.assertIsNotNone(about, "no About window")
        texts = {c["id"]: c for c in probe_records("controls", "About")}
        self.assertEqual(sorted(c["text"] for c in texts.values() if c["class"] == "Static"),
                         sorted([title, "Ann Author", site, LICENCES_NOTE]))
        link = [c for c in texts.values() if c["text"] == site][0]
        self.assertTrue(link["visible"])
        save_screenshot("About", "config-96dpi-about")
        self.click_at(link)
        self.assertTrue(wait_for(lambda: len(s.new_addresses()) == 4, 10), s.new_addresses())
        self.assertEqual(s.new_addresses()[3], site)
        self.press(about, "Escape")
        self.assertTrue(wait_for(lambda: visible_window("About", min_size=50) is None, 10))
        self.assertTrue(s.running())
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())

    def test_addresses_that_are_not_web_addresses_are_not_opened(self):
        title = "Config Unsafe Links"
        fields, files = banner_fields()
        fields.update(website="C:\\Windows\\notepad.exe", banner_link="file:///C:/Windows/notepad.exe")
        s, window = self.open_dialog(pack(title, fields=fields, files=files), title)
        ids = {name: row["id"] for name, row in layout().items()}
        probe("click", title, str(ids["btnWebsite"]))
        self.click_at(controls(title)[ids["imgBanner"]])
        probe("click", title, str(ids["btnAbout"]))
        about = wait_for(lambda: visible_window("About", min_size=50), 10)
        self.assertIsNotNone(about, "no About window")
        link = [c for c in probe_records("controls", "About") if c["text"].startswith("http://C:")][0]
        self.click_at(link)
        self.press(about, "Escape")
        time.sleep(1)
        self.assertEqual(s.new_addresses(), [])
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())

    def test_about_window_without_author_or_web_site(self):
        title = "Config Plain About"
        s, window = self.open_dialog(pack(title), title)
        ids = {name: row["id"] for name, row in layout("--no-banner").items()}
        probe("click", title, str(ids["btnAbout"]))
        about = wait_for(lambda: visible_window("About", min_size=50), 10)
        self.assertIsNotNone(about, "no About window")
        statics = [c for c in probe_records("controls", "About") if c["class"] == "Static"]
        self.assertEqual(sorted(c["text"] for c in statics if c["shown"]),
                         sorted([title, "Created by Unknown Author", LICENCES_NOTE]))
        self.press(about, "Return")
        self.assertTrue(wait_for(lambda: visible_window("About", min_size=50) is None, 10))
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())

    def test_the_player_carries_its_libraries_licences_and_the_about_window_shows_them(self):
        # The player's resource names every library its link map names.
        path = os.path.join(ARGS.work, "licences.z")
        self.assertEqual(probe("resource", wine_path(ARGS.player), "LICENCES", wine_path(path)).get("written"), "1")
        with open(path, "rb") as f:
            text = zlib.decompress(f.read()).decode("utf-8")
        libraries = player_libraries()
        self.assertIn("libjpeg-turbo", libraries)
        listed = text.split("\n\n")[2]
        for source in libraries:
            self.assertIn("  %s " % source, listed)
        self.assertNotIn("libheif", listed)
        # The keyboard reaches the About window's link (Tab from Close), Enter
        # opens the text, Esc closes it and leaves the About window open.
        title = "Config Licences"
        s, window = self.open_dialog(pack(title), title)
        probe("click", title, str(layout("--no-banner")["btnAbout"]["id"]))
        about = wait_for(lambda: visible_window("About", min_size=50), 10)
        self.assertIsNotNone(about, "no About window")
        link = [c for c in probe_records("controls", "About") if c["text"] == LICENCES_NOTE][0]
        self.assertTrue(link["visible"])
        self.press(about, "Tab")
        self.assertEqual([c["text"] for c in probe_records("controls", "About") if c["focused"]], [LICENCES_NOTE])
        self.press(about, "Return")
        licences = wait_for(lambda: visible_window("Licences", min_size=50), 10)
        self.assertIsNotNone(licences, "no licences window")
        shown = probe_records("controls", "Licences")
        self.assertEqual([c["class"] for c in shown], ["Edit"])
        self.assertTrue(shown[0]["focused"])
        # Its opening, as the probe reads it (without line ends).
        self.assertEqual(shown[0]["text"][:600], text.replace("\n", "")[:600])
        save_screenshot("Licences", "config-96dpi-licences")
        self.press(licences, "Page_Down")
        self.press(licences, "Escape")
        self.assertTrue(wait_for(lambda: visible_window("Licences", min_size=50) is None, 10))
        self.assertIsNotNone(visible_window("About", min_size=50))
        self.press(about, "Escape")
        self.assertTrue(wait_for(lambda: visible_window("About", min_size=50) is None, 10))
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())


class ConfigurationAt192Dpi(DialogTest):
    """The dialog at twice the scale: the prefix set to 192 dots per inch for
    this class only."""

    @classmethod
    def setUpClass(cls):
        set_dpi(192)

    @classmethod
    def tearDownClass(cls):
        set_dpi(96)

    def test_every_rectangle_doubles_and_every_page_is_photographed(self):
        title = "Config 192 DPI"
        s, window = self.open_dialog(pack_every_part(title), title)
        info = probe("window", title)
        cl, ct, cr, cb = (int(v) for v in info["client_rect"].split(","))
        self.assertEqual((cr - cl, cb - ct), (1010, 762))
        rows, found = self.check_layout(title, [], dpi=192)
        # Twice the 96-DPI table, within a pixel.
        for name, row in layout().items():
            if row["kind"] == "link_label":
                continue
            actual = found[row["id"]]["rect"]
            for a, e in zip(actual, row["rect"]):
                self.assertLessEqual(abs(a - 2 * e), 1, "%s: %s, not twice %s" % (name, actual, row["rect"]))
        self.assertEqual(self.page_shots(title, window, rows, "config-192dpi"), PAGES)
        probe("click", title, str(rows["btnAbout"]["id"]))
        about = wait_for(lambda: visible_window("About", min_size=50), 10)
        self.assertIsNotNone(about, "no About window")
        info = probe("window", "About")
        cl, ct, cr, cb = (int(v) for v in info["client_rect"].split(","))
        self.assertEqual((cr - cl, cb - ct), (628, 336))
        save_screenshot("About", "config-192dpi-about")
        self.press(about, "Escape")
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())
