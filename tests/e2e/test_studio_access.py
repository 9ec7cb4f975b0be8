"""The studio's page as a screen reader meets it: in every view (the items,
each inspector tab, the effect list, the show and effect player, the
dialogs, the problems, in light, dark and forced colours), Chromium's own
accessibility tree holds no control, dialog or image without a name, no
aria reference names a missing element, and no text stands from its
background by less than WCAG's contrast."""

import json
import os
import re
import tempfile

from e2e_lib import ARGS
from studio_lib import Browser, Studio
from test_studio import StudioTest
from test_studio_install import write_wav

TABS = ("item", "settings", "effects", "background", "music", "texts", "pictures")


class StudioAccessibility(StudioTest):
    def assertNamed(self, view, contrast=True):
        """No control without a name, and (outside forced colours, where the
        system chooses) no text below WCAG's contrast."""
        self.assertEqual(self.browser.unnamed(), [], view)
        if contrast:
            self.assertEqual(self.browser.low_contrast(), [], "contrast in " + view)

    def test_every_view_names_its_controls(self):
        write_wav(os.path.join(self.folder, "song.wav"), 30)
        names = sorted((n for n in os.listdir(self.folder) if n.endswith(".jpg")),
                       key=lambda n: int(re.sub(r"\D", "", n)))
        # A missing file: the problems in the strip, the missing bar and the tile that stands out.
        with open(os.path.join(self.folder, "lumaframer.json"), "w", encoding="utf-8") as f:
            json.dump({"title": "Holiday", "music": ["song.wav"], "items": names + ["gone.jpg"]}, f)
        # Install writes into a home of its own.
        home = tempfile.mkdtemp(prefix="home-", dir=ARGS.work)
        env = dict(os.environ, HOME=home)
        env.pop("XDG_DATA_HOME", None)
        self.studio = Studio([ARGS.lumaframer, "studio", self.folder, "--no-browser"], env=env)
        b = self.browser = Browser()
        b.open(self.studio.address)
        self.assertTrue(b.wait(lambda: "problem" in b.text("#strip"), 15), b.text("#strip"))
        self.assertTrue(b.visible("#missing-bar"))
        self.click_tile(0)
        self.assertTrue(b.wait(lambda: b.find("#panel-item .item-preview").get_attribute("data-state") == "ready", 30))
        for name, features in (("light", {}), ("dark", {"prefers_color_scheme": "dark"}),
                               ("forced colours", {"forced_colors": "active"})):
            b.media(**features)
            self.assertNamed("the items, " + name, contrast="forced" not in name)
            b.shot("access-00-items-" + name.replace(" ", "-"))
        for scheme in ("dark", "light"):
            b.media(prefers_color_scheme=scheme)
            for tab in TABS:
                self.tab(tab)
                if tab == "effects":  # every family's list open
                    b.script("document.querySelectorAll('#panel-effects details').forEach((d) => d.open = true)")
                self.assertNamed("the %s tab, %s" % (tab, scheme))
        b.shot("access-01-effects-open")

        # The problem shown beside its field, and the relink dialog.
        [e for e in b.find_all("#strip button") if e.text.startswith("Show")][0].click()
        self.assertNamed("a problem shown")
        b.find("#missing-bar button").click()
        self.assertTrue(b.wait(lambda: b.find_all("dialog[open]"), 10))
        self.assertNamed("the relink dialog")
        b.find("dialog[open] button[value=cancel]").click()
        self.assertTrue(b.wait(lambda: not b.find_all("dialog[open]"), 5))

        # Without the missing file: Build's options and result, fit to the music.
        self.click_tile(len(names))
        self.keys("\ue017")  # Delete
        self.assertTrue(b.wait(lambda: "problem" not in b.text("#strip"), 15), b.text("#strip"))
        [e for e in b.find_all("#strip button") if e.text == "Build options…"][0].click()
        self.assertTrue(b.wait(lambda: b.find_all("dialog[open]"), 10))
        self.assertNamed("the build options")
        b.find("dialog[open] button[value=cancel]").click()
        b.find("#build").click()
        self.assertTrue(b.wait(lambda: b.visible("#build-result") and "Built" in b.text("#build-result"), 120),
                        b.text("#strip"))
        self.assertNamed("a build's result")
        self.tab("music")
        b.find("#fit-music").click()
        self.assertTrue(b.wait(lambda: "Fitted" in b.text("#strip"), 15), b.text("#strip"))
        self.assertNamed("the music fitted")

        # Install's confirmation and what it changed.
        b.find("#install").click()
        self.assertTrue(b.wait(lambda: b.visible("#install-dialog"), 10))
        self.assertNamed("the install confirmation")
        b.find("#install-confirm").click()
        self.assertTrue(b.wait(lambda: b.visible("#installed-dialog"), 120), b.text("#strip"))
        self.assertNamed("the installed dialog")
        b.find("#installed-dialog button").click()

        # The effect and the show playing in the page.
        self.click_tile(0)
        self.tab("effects")
        b.script("document.querySelector(\"button[data-play-effect='5']\").closest('details').open = true")
        b.find("button[data-play-effect='5']").click()
        self.assertTrue(b.wait(lambda: b.find("#stage").get_attribute("data-state") == "ended", 30))
        self.assertNamed("an effect played")
        b.find("#stage-close").click()
        self.tab("item")
        b.find("#play-show").click()
        self.assertTrue(b.wait(lambda: b.find("#stage-canvas").get_attribute("data-drawn") not in (None, "", "0"), 30))
        self.assertNamed("the show playing")
        b.find("#stage-pause").click()
        self.assertTrue(b.wait(lambda: b.find("#stage-pause").get_attribute("aria-pressed") == "true"))
        self.assertNamed("the show paused")
        b.shot("access-02-show-paused")
        b.find("#stage-close").click()
