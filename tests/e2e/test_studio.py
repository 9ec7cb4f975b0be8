"""End-to-end tests of the studio: the real page in headless Chromium, driven
by Selenium, against `lumaframer studio` on a folder of generated photos;
what the page sets is what `lumaframer inspect` finds in the screen saver it
builds. The Windows lumaframer.exe serves the same page under Wine. Every
view is written as a screenshot into the native build's studio-screens
folder."""

import base64
import json
import os
import re
import shutil
import tempfile

from e2e_lib import ARGS, PlayerTest, run, wait_for, wine_path
# Selenium through studio_lib, which finds Debian's package from any Python.
from studio_lib import ActionChains, Browser, Keys, Studio, read_manifest, write_photo

# name, top colour, bottom colour, date taken, description (title)
PHOTOS = [
    ("IMG_2.jpg", (196, 64, 52), (250, 222, 200), "2023:07:14 10:30:00", "Beach"),
    ("IMG_10.jpg", (44, 112, 190), (214, 232, 250), "2023:08:02 18:05:00", None),
    ("IMG_3.jpg", (38, 150, 90), (220, 242, 226), None, "Harbour"),
    ("IMG_1.jpg", (232, 150, 30), (252, 236, 200), "2023:06:30 09:00:00", "Hills"),
    ("IMG_4.jpg", (120, 70, 160), (234, 220, 246), "2023:09:21 12:00:00", None),
    ("IMG_5.jpg", (30, 140, 140), (210, 240, 236), "2023:10:01 16:45:00", None),
]
# Natural order: "2" before "10".
NATURAL = ["IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg", "IMG_4.jpg", "IMG_5.jpg", "IMG_10.jpg"]

_photos = {}


def photo_folder():
    """A fresh project folder with the generated photos (made once per run)."""
    if not _photos:
        store = tempfile.mkdtemp(prefix="photos-", dir=ARGS.work)
        for name, top, bottom, date, title in PHOTOS:
            write_photo(os.path.join(store, name), 2400, 1600, top, bottom, date, title)
        _photos["store"] = store
    folder = os.path.join(tempfile.mkdtemp(dir=ARGS.work), "Holiday photos")
    shutil.copytree(_photos["store"], folder)
    return folder


def items_of(manifest):
    return [i if isinstance(i, str) else i["file"] for i in manifest["items"]]


def caption_of(item):
    return item.get("caption", {}).get("text") if isinstance(item, dict) else None


def inspect(saver):
    """`lumaframer inspect` of a screen saver: header values, strings and the
    images (their sizes and captions), as parsed from its report."""
    result = run([ARGS.lumaframer, "inspect", saver], timeout=120)
    assert result.returncode == 0, result.stdout + result.stderr
    header = dict(re.findall(r"^  ([A-Za-z0-9]+) +(\S.*)$", result.stdout.split("\nstrings:")[0].split("\nheader:")[1],
                             re.M))
    images = [{"bytes": int(m.group(1)), "seconds": m.group(2) and int(m.group(2))}
              for m in re.finditer(r"^  #\d+ +\"?\.\w+\"? +at \d+, \d+ -> (\d+) bytes(?:, (\d+) s)?", result.stdout, re.M)]
    captions = re.findall(r'^      caption "(.*?)" font', result.stdout, re.M)
    effects = re.search(r"^  Effect +(\d+) effects?:?((?: \d+)*)", result.stdout, re.M)
    title = re.search(r'^  Title +"(.*)"', result.stdout, re.M)
    return {"header": header, "images": images, "captions": captions, "title": title and title.group(1),
            "effects": [int(n) for n in effects.group(2).split()], "text": result.stdout}


class StudioTest(PlayerTest):
    def setUp(self):
        super().setUp()
        self.folder = photo_folder()
        self.browser = None
        self.studio = None

    def tearDown(self):
        if self.browser:
            errors = self.browser.errors()
            self.browser.quit()
        if self.studio:
            self.studio.stop()
        super().tearDown()
        if self.browser:
            self.assertEqual(errors, [], "the page logged errors")

    def start_studio(self, *args):
        self.studio = Studio([ARGS.lumaframer, "studio", self.folder, "--no-browser", *args])
        self.browser = Browser()
        self.browser.open(self.studio.address)
        return self.browser

    def manifest(self):
        return read_manifest(self.folder)

    def wait_manifest(self, predicate, timeout=5):
        """The manifest on disk once it satisfies predicate: changes are saved within a second."""
        def check():
            try:
                m = self.manifest()
            except (OSError, ValueError):
                return None
            return m if predicate(m) else None
        found = wait_for(check, timeout)
        self.assertIsNotNone(found, "the manifest never showed the change")
        return found

    def click_tile(self, index, *modifiers):
        tile = self.browser.find_all(".tile")[index]
        chain = ActionChains(self.browser.driver)
        for key in modifiers:
            chain.key_down(key)
        chain.click(tile)
        for key in modifiers:
            chain.key_up(key)
        chain.perform()

    def tab(self, name):
        self.browser.find("#tab-" + name).click()
        self.assertTrue(self.browser.wait(lambda: self.browser.visible("#panel-" + name)))

    def keys(self, *keys):
        chain = ActionChains(self.browser.driver)
        modifiers = [k for k in keys[:-1]]
        for k in modifiers:
            chain.key_down(k)
        chain.send_keys(keys[-1])
        for k in reversed(modifiers):
            chain.key_up(k)
        chain.perform()


class StudioPage(StudioTest):
    def test_a_show_made_in_the_page_is_what_its_screen_saver_holds_and_a_reload_keeps_it(self):
        b = self.start_studio()
        sizes = {name: os.path.getsize(os.path.join(self.folder, name)) for name in NATURAL}
        self.assertEqual(b.tile_names(), NATURAL)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "lumaframer.json")), "written before any change")
        b.shot("01-opened")

        # Drag the first thumbnail onto the right half of the fourth: it goes after it.
        tiles = b.find_all(".tile")
        ActionChains(b.driver).click_and_hold(tiles[0]).move_by_offset(12, 0) \
            .move_to_element_with_offset(tiles[3], tiles[3].size["width"] // 4, 0).pause(0.3).perform()
        b.shot("02-dragging")
        ActionChains(b.driver).release().perform()
        order = ["IMG_2.jpg", "IMG_3.jpg", "IMG_4.jpg", "IMG_1.jpg", "IMG_5.jpg", "IMG_10.jpg"]
        self.assertEqual(b.tile_names(), order)
        self.wait_manifest(lambda m: items_of(m) == order)

        # A caption typed once for two items (Ctrl adds the second to the selection).
        self.click_tile(3)
        self.click_tile(4, Keys.CONTROL)
        self.assertIn("2 items", b.text("#panel-item h2"))
        b.find("#item-caption").send_keys("Our summer")
        self.wait_manifest(lambda m: [caption_of(i) for i in m["items"]] == [None, None, None, "Our summer", "Our summer", None])
        b.shot("03-two-items")

        # Captions from the photos' date and title: IMG_2 has both, IMG_4 a
        # date only, IMG_3 a title only (no stray separator either way).
        self.click_tile(0)
        self.click_tile(2, Keys.SHIFT)
        pattern = b.find("#caption-pattern")
        pattern.clear()
        pattern.send_keys("{date:%d %B %Y} · {title}")
        b.find("#caption-from-photos").click()
        captions = ["14 July 2023 · Beach", "Harbour", "21 September 2023", "Our summer", "Our summer", None]
        self.wait_manifest(lambda m: [caption_of(i) for i in m["items"]] == captions)
        self.assertTrue(b.wait(lambda: b.find("#item-caption").get_attribute("placeholder") == "Mixed"))
        b.shot("04-captions-from-photos")

        # One item of its own time.
        self.click_tile(5)
        b.shot("05-one-item")
        b.script("document.getElementById('item-caption').closest('.field').scrollIntoView({block: 'start'})")
        b.shot("05-caption-fields")
        b.find("#item-seconds").send_keys("12")
        self.wait_manifest(lambda m: isinstance(m["items"][5], dict) and m["items"][5].get("seconds") == 12)

        # Settings: time, order, the exit conditions; the dialog's rule keeps the last one on.
        self.tab("settings")
        b.find("#settings-seconds").send_keys(Keys.CONTROL, "a", Keys.NULL, "9", Keys.TAB)
        b.find("#settings-display_order-mixed").click()
        for key in ("exit_mouse_move", "exit_mouse_button", "exit_keyboard"):
            b.find("#settings-" + key).click()
        self.assertTrue(b.find("#settings-exit_keyboard").is_selected())
        self.assertIn("stays on", b.text("#panel-settings [role=status]"))
        b.shot("06-settings")
        self.wait_manifest(lambda m: m.get("settings", {}).get("seconds") == 9
                           and m["settings"].get("display_order") == "mixed"
                           and m["settings"].get("exit_mouse_move") is False
                           and m["settings"].get("exit_mouse_button") is False
                           and m["settings"].get("exit_keyboard", True) is True)

        # Background: two colours and the elliptic style.
        self.tab("background")
        for key, colour in (("color1", "#102040"), ("color2", "#E0B050")):
            # A colour input opens the system's picker; set it as the picker would.
            b.script("const c = document.getElementById(arguments[0]);"
                     "c.value = arguments[1]; c.dispatchEvent(new Event('input', {bubbles: true}));", "background-" + key, colour)
        b.find("label:has(#background-gradient-3)").click()
        b.shot("07-background")
        self.wait_manifest(lambda m: m.get("background", {}) == {"color1": "#102040", "color2": "#E0B050", "gradient": 3})

        # Effects: none, then two, and the speed.
        self.tab("effects")
        b.find("#effects-none").click()
        self.wait_manifest(lambda m: m.get("effects") == "none")
        b.find("#panel-effects details summary").click()  # the first family opens
        b.find("#panel-effects input[data-effect='1']").click()
        b.find("#effect-filter").send_keys("crossfade")
        b.find("#panel-effects input[data-effect='115']").click()
        speed = b.find("#effect-speed")
        speed.send_keys(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
        self.wait_manifest(lambda m: m.get("effects") == [1, 115] and m["settings"].get("effect_speed") == 6)
        b.find("#effect-filter").clear()
        b.shot("08-effects")
        self.assertTrue(b.saved())

        # Undo takes back the speed, redo brings it again; the page follows.
        b.find("#undo").click()
        self.wait_manifest(lambda m: m["settings"].get("effect_speed", 4) != 6)
        self.assertTrue(b.wait(lambda: b.find("#effect-speed").get_attribute("value") != "6"))
        self.keys(Keys.CONTROL, Keys.SHIFT, "z")
        self.wait_manifest(lambda m: m["settings"].get("effect_speed") == 6)
        self.assertTrue(b.wait(lambda: b.find("#effect-speed").get_attribute("value") == "6"))

        # Title, and the other sections as a maker sees them.
        self.tab("texts")
        # A new project is named after its folder at first.
        self.assertEqual(b.find("#field-title").get_attribute("value"), "Holiday photos")
        b.find("#field-title").send_keys(Keys.CONTROL, "a", Keys.NULL, "Summer 2023")
        self.wait_manifest(lambda m: m.get("title") == "Summer 2023")
        b.shot("09-title-and-links")
        self.tab("music")
        b.shot("10-music")
        self.tab("pictures")
        b.shot("11-pictures")

        # Build: the progress bar moves, the result names the file.
        b.script("""
            window.lfProgress = [];
            new MutationObserver(() => {
              const bar = document.querySelector('#build-progress');
              if (bar) window.lfProgress.push(Number(bar.getAttribute('aria-valuenow')));
            }).observe(document.querySelector('#strip'), {subtree: true, childList: true, attributes: true});""")
        b.find("#build").click()
        self.assertTrue(b.wait(lambda: b.visible("#build-progress"), 15), "no progress bar")
        b.shot("12-building", settle=0)  # a small show builds in a moment
        self.assertTrue(b.wait(lambda: b.text("#build-result").startswith("Built"), 120), b.text("#strip"))
        b.shot("13-built")
        b.find("#build-part button").click()  # Build options…
        self.assertTrue(b.wait(lambda: b.visible("dialog #build-output")))
        b.shot("13-build-options")
        b.find("dialog button[value=cancel]").click()
        seen = b.script("return window.lfProgress")
        self.assertTrue(any(0 < v < 100 for v in seen), "the progress bar never stood between 0 and 100: %s" % seen)
        self.assertEqual(seen, sorted(seen), "the progress bar went back")
        saver = os.path.join(self.folder, "Summer 2023.scr")
        self.assertTrue(b.text("#build-result").startswith("Built Summer 2023.scr: "), b.text("#build-result"))
        self.assertIn(self.folder, b.text("#build-result"))
        self.assertIn("6 items", b.text("#build-result"))

        # What the page set is what the screen saver holds.
        got = inspect(saver)
        self.assertEqual([i["bytes"] for i in got["images"]], [sizes[n] for n in order])
        self.assertEqual([i["seconds"] for i in got["images"]], [None] * 5 + [12])
        self.assertEqual(got["captions"], captions[:5])
        self.assertEqual(got["title"], "Summer 2023")
        self.assertEqual(got["effects"], [1, 115])
        h = got["header"]
        self.assertEqual((h["Seconds"], h["DisplayOrder"], h["EffectSpeed"]), ("9", "2", "6"))
        self.assertEqual((h["ExitMouseMove"], h["ExitMouseButton"], h["ExitKeyboard"]), ("no", "no", "yes"))
        self.assertEqual((h["BackColor1"], h["BackColor2"], h["GradientStyle"]), ("#102040", "#E0B050", "3"))

        # A reload loses nothing.
        b.driver.refresh()
        self.assertTrue(b.wait(lambda: b.tile_names() == order, 30))
        labels = [t.get_attribute("aria-label") for t in b.find_all(".tile")]
        self.assertEqual(["with a caption" in label for label in labels], [c is not None for c in captions])
        self.assertIn("12 seconds", labels[5])
        self.tab("settings")
        self.assertEqual(b.find("#settings-seconds").get_attribute("value"), "9")
        self.assertTrue(b.find("#settings-display_order-mixed").is_selected())
        b.shot("14-reloaded")

    def test_the_keyboard_selects_moves_removes_and_undoes(self):
        b = self.start_studio()
        grid = b.find("#grid")
        grid.send_keys(Keys.HOME)
        self.assertEqual(b.find(".tile[aria-selected=true] .tile-name").text, NATURAL[0])
        grid.send_keys(Keys.ALT, Keys.ARROW_RIGHT)
        moved = [NATURAL[1], NATURAL[0]] + NATURAL[2:]
        self.assertEqual(b.tile_names(), moved)
        self.wait_manifest(lambda m: items_of(m) == moved)
        grid.send_keys(Keys.SHIFT, Keys.ARROW_RIGHT)
        self.assertEqual(len(b.find_all(".tile[aria-selected=true]")), 2)
        b.shot("15-keyboard-selection")
        grid.send_keys(Keys.DELETE)
        self.assertEqual(b.tile_names(), [moved[0]] + moved[3:])
        self.wait_manifest(lambda m: items_of(m) == [moved[0]] + moved[3:])
        self.assertTrue(b.saved())
        grid.send_keys(Keys.CONTROL, "z")
        self.assertTrue(b.wait(lambda: b.tile_names() == moved))
        self.wait_manifest(lambda m: items_of(m) == moved)

    def test_sorting_by_the_date_taken_is_one_click_and_one_undo(self):
        b = self.start_studio()
        b.find("#sort-date").click()
        # IMG_3 has no date: it comes last.
        by_date = ["IMG_1.jpg", "IMG_2.jpg", "IMG_10.jpg", "IMG_4.jpg", "IMG_5.jpg", "IMG_3.jpg"]
        self.assertTrue(b.wait(lambda: b.tile_names() == by_date), b.tile_names())
        self.wait_manifest(lambda m: items_of(m) == by_date)
        b.find("#undo").click()
        self.assertTrue(b.wait(lambda: b.tile_names() == NATURAL), b.tile_names())
        self.wait_manifest(lambda m: items_of(m) == NATURAL)

    def test_a_problem_shows_beside_its_field_in_packs_words_and_holds_the_build(self):
        b = self.start_studio()
        self.click_tile(0)
        caption = b.find("#item-caption")
        caption.send_keys("x" * 260)
        problem = ".field:has(#item-caption) .problem"
        self.assertTrue(b.wait(lambda: b.visible(problem)), "no problem beside the caption")
        said = b.script("return fetch('/api/project').then((r) => r.json()).then((p) => p.problems)")
        self.assertEqual([p["path"] for p in said], ["items[0].caption.text"])
        self.assertEqual(b.text(problem), said[0]["message"])
        self.assertEqual(caption.get_attribute("aria-invalid"), "true")
        self.assertIn("1 problem to fix before building", b.text("#strip"))
        b.find("#tab-settings").click()
        b.find("#build").click()
        # Build shows the way to the problem instead of building.
        self.assertTrue(b.wait(lambda: b.visible("#panel-item") and b.visible(problem)
                               and b.script("return document.activeElement.id") == "item-caption"))
        b.shot("29-problem")
        self.assertEqual([n for n in os.listdir(self.folder) if n.endswith(".scr")], [])
        caption.send_keys(Keys.CONTROL, "a", Keys.NULL, "Short")
        self.assertTrue(b.wait(lambda: not b.visible(problem)))
        self.assertNotIn("problem", b.text("#strip"))
        self.assertEqual(caption.get_attribute("aria-invalid"), "false")

    def test_a_link_the_player_would_not_open_is_a_problem_beside_its_field(self):
        b = self.start_studio()
        b.find("#tab-texts").click()
        problem = ".field:has(#field-exit_link) .problem"
        for link, refused in (("file:///bin/sh", True), ("javascript:alert(1)", True),
                              ("https://example.com/thanks", False)):
            with self.subTest(link=link):
                field = b.find("#field-exit_link")
                field.send_keys(Keys.CONTROL, "a", Keys.NULL, link)
                self.wait_manifest(lambda m: m.get("exit_link") == link)
                self.assertTrue(b.wait(lambda: b.visible(problem) == refused), link)
                if refused:
                    self.assertIn("not a web address", b.text(problem))
                    b.shot("30-link-problem")
        # The web site may leave out its http://, as the player adds it.
        site = b.find("#field-website")
        site.send_keys("www.example.com")
        self.wait_manifest(lambda m: m.get("website") == "www.example.com")
        self.assertFalse(b.visible(".field:has(#field-website) .problem"))

    def test_a_manifest_that_cannot_be_written_is_said_at_once_and_so_is_its_recovery(self):
        b = self.start_studio()
        title = b.find("#show-title")
        title.send_keys(Keys.CONTROL, "a", Keys.NULL, "First")
        self.wait_manifest(lambda m: m.get("title") == "First")
        # A folder in the manifest's place: the rename onto it fails.
        manifest = os.path.join(self.folder, "lumaframer.json")
        os.rename(manifest, manifest + ".away")
        os.makedirs(os.path.join(manifest, "in the way"))
        title.send_keys(Keys.CONTROL, "a", Keys.NULL, "Second")
        self.assertTrue(b.wait(lambda: "Not written to lumaframer.json" in b.text("#save-state"), 10),
                        b.text("#save-state"))
        b.shot("31-not-written")
        shutil.rmtree(manifest)
        self.assertTrue(b.wait(lambda: b.text("#save-state").startswith("Saved"), 10), b.text("#save-state"))
        self.assertEqual(self.manifest()["title"], "Second")
        os.remove(manifest + ".away")

    def test_the_page_follows_dark_and_forced_colours_and_works_at_200_percent(self):
        b = self.start_studio()
        self.click_tile(1)
        for name, features in (("16-dark", {"prefers_color_scheme": "dark"}),
                               ("17-forced-colours", {"forced_colors": "active", "prefers_color_scheme": "dark"}),
                               ("18-forced-colours-light", {"forced_colors": "active", "prefers_color_scheme": "light"})):
            b.media(**features)
            b.shot(name)
            # The selected tile stands out from the others by its outline or border.
            look = b.script("""
                const s = getComputedStyle(document.querySelector('.tile[aria-selected=true]'));
                const o = getComputedStyle(document.querySelector('.tile[aria-selected=false]'));
                return [s.outlineStyle + s.outlineColor + s.borderColor + s.backgroundColor,
                        o.outlineStyle + o.outlineColor + o.borderColor + o.backgroundColor];""")
            self.assertNotEqual(look[0], look[1], name)
            self.tab("background")
            b.shot(name + "-background")
            self.tab("item")
        b.media()
        self.tab("effects")
        b.zoom(2)
        b.shot("19-zoom-200")
        # At 200 % nothing needs scrolling sideways, and Build stays in reach.
        self.assertLessEqual(b.script("return document.documentElement.scrollWidth"),
                             b.script("return document.documentElement.clientWidth"))
        self.assertTrue(b.find("#build").is_displayed())
        b.script("document.getElementById('panel-effects').scrollIntoView()")
        b.shot("20-zoom-200-effects")
        b.zoom(1)


class StudioMedia(StudioTest):
    def test_missing_files_are_found_in_a_folder_and_new_photos_land_in_the_project_under_free_names(self):
        # A hand-written manifest whose fifth photo has moved into a subfolder.
        moved = os.path.join(self.folder, "Moved")
        os.makedirs(moved)
        os.rename(os.path.join(self.folder, "IMG_5.jpg"), os.path.join(moved, "IMG_5.jpg"))
        with open(os.path.join(self.folder, "lumaframer.json"), "w", encoding="utf-8") as f:
            f.write('{\n  "title": "Found",\n  "items": %s\n}\n' % json.dumps(NATURAL))
        b = self.start_studio()
        self.assertTrue(b.visible("#missing-bar"))
        self.assertIn("missing", b.find_all(".tile")[4].get_attribute("aria-label"))
        b.shot("25-missing")
        b.find("#missing-bar button").click()
        self.assertTrue(b.wait(lambda: b.visible("dialog #relink-folder")))
        self.assertEqual(b.find("#relink-folder").get_attribute("value"), "Moved")
        b.shot("26-find-in-folder")
        b.find("dialog button[value=ok]").click()
        self.wait_manifest(lambda m: items_of(m)[4] == "Moved/IMG_5.jpg")
        self.assertTrue(b.wait(lambda: not b.visible("#missing-bar")))

        # The file dialog: an upright photo of a name the folder has already.
        outside = tempfile.mkdtemp(dir=ARGS.work)
        write_photo(os.path.join(outside, "IMG_1.jpg"), 800, 1200, (90, 60, 30), (240, 220, 180))
        b.find("#file-picker").send_keys(os.path.join(outside, "IMG_1.jpg"))
        self.wait_manifest(lambda m: items_of(m)[-1] == "IMG_1 (2).jpg")
        self.assertTrue(b.wait(lambda: b.tile_names()[-1] == "IMG_1 (2).jpg"))
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "IMG_1 (2).jpg")))
        # Its thumbnail stands upright inside its box, as every other one fits in its own.
        fits = "return [...document.querySelectorAll('.tile .thumb')].map((t) => { const i = t.querySelector('img');" \
               " return i && i.complete && i.naturalWidth ? [i.naturalWidth < i.naturalHeight," \
               " i.getBoundingClientRect().height <= t.getBoundingClientRect().height + 1] : null; })"
        self.assertTrue(b.wait(lambda: None not in b.script(fits)[:4] + b.script(fits)[5:], 30), b.script(fits))
        self.assertEqual(b.script(fits)[-1], [True, True])
        self.assertTrue(all(f[1] for f in b.script(fits) if f))

        # A photo dropped from the desktop onto the left half of the second
        # tile goes before it.
        b.script("""
            const [target, bytes] = arguments;
            const file = new File([Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0))], 'Dropped photo.jpg',
                                  {type: 'image/jpeg'});
            const data = new DataTransfer();
            data.items.add(file);
            const r = target.getBoundingClientRect();
            const at = {clientX: r.left + r.width / 4, clientY: r.top + r.height / 2, bubbles: true, cancelable: true,
                        dataTransfer: data};
            target.dispatchEvent(new DragEvent('dragenter', at));
            target.dispatchEvent(new DragEvent('dragover', at));
            window.lfDrop = () => target.dispatchEvent(new DragEvent('drop', at));""",
                 b.find_all(".tile")[1], base64.b64encode(open(os.path.join(outside, "IMG_1.jpg"), "rb").read()).decode())
        self.assertTrue(b.visible("#drop-overlay"))
        b.shot("27-drop-zone")
        b.script("window.lfDrop()")
        self.wait_manifest(lambda m: items_of(m)[1] == "Dropped photo.jpg")
        self.assertFalse(b.visible("#drop-overlay"))
        self.assertTrue(b.wait(lambda: b.tile_names()[1] == "Dropped photo.jpg"))
        self.assertEqual(b.find_all(".tile[aria-selected=true] .tile-name")[0].text, "Dropped photo.jpg")
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "Dropped photo.jpg")))
        b.shot("28-added")


class StudioEnd(StudioTest):
    def test_quit_ends_the_studio_and_the_page_says_so(self):
        b = self.start_studio()
        b.find("#quit").click()
        self.assertTrue(self.studio.ended(15), "the studio still runs after Quit")
        self.assertTrue(b.wait(lambda: b.visible("#ended"), 10))
        self.assertIn("You quit the studio", b.text("#ended"))
        b.shot("21-quit")

    def test_a_studio_ended_by_ctrl_c_leaves_the_page_saying_so(self):
        b = self.start_studio()
        self.click_tile(0)
        b.find("#item-caption").send_keys("Kept")
        self.assertTrue(b.saved())
        self.studio.process.send_signal(2)  # SIGINT, as Ctrl+C sends
        self.assertTrue(self.studio.ended(15), "the studio still runs after Ctrl+C")
        self.assertTrue(b.wait(lambda: b.visible("#ended"), 40))
        self.assertIn("The studio has ended", b.text("#ended"))
        self.assertIn("stopped with Ctrl+C", b.text("#ended"))
        self.assertEqual(caption_of(self.manifest()["items"][0]), "Kept")
        b.shot("22-ended")


class WindowsStudio(StudioTest):
    def test_the_windows_studio_serves_the_page_and_builds_a_saver_that_inspects(self):
        self.studio = Studio(["wine", ARGS.windows_command, "studio", wine_path(self.folder), "--no-browser"])
        b = self.browser = Browser()
        b.open(self.studio.address)
        self.assertEqual(b.tile_names(), NATURAL)
        self.click_tile(0)
        b.find("#item-caption").send_keys("From Windows")
        self.wait_manifest(lambda m: caption_of(m["items"][0]) == "From Windows")
        b.shot("23-windows")
        b.find("#build").click()
        self.assertTrue(b.wait(lambda: b.text("#build-result").startswith("Built"), 180), b.text("#strip"))
        b.shot("24-windows-built")
        savers = [n for n in os.listdir(self.folder) if n.endswith(".scr")]
        self.assertEqual(len(savers), 1, savers)
        got = inspect(os.path.join(self.folder, savers[0]))
        self.assertEqual(len(got["images"]), len(NATURAL))
        self.assertEqual(got["captions"], ["From Windows"])
        b.find("#quit").click()
        self.assertTrue(self.studio.ended(30), "the Windows studio still runs after Quit")
