"""End-to-end tests of the studio's previews in headless Chromium: the item
preview after a caption edit is what `lumaframer render --item` composes from
the screen saver the project builds; an effect clicked in the page plays the
frames `lumaframer render --effect` writes; "Play" streams the show as
`lumaframer render --saver` plays it. Pictures are compared in the browser
itself (its decoders read both the page's JPEG frames and the PNG files)."""

import base64
import json
import os
import statistics
import tempfile
import time

from e2e_lib import ARGS, run
from studio_lib import Keys, write_photo
from test_studio import StudioTest

# Mean difference per channel and the share of pixels off by more than 48
# that a JPEG at quality 90 may bring.
MEAN_LIMIT = 2.5
FAR_LIMIT = 0.005

COMPARE = """
const [a, b, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
const load = (src) => new Promise((ok, bad) => { const i = new Image(); i.onload = () => ok(i); i.onerror = bad; i.src = src; });
Promise.all([load(a), load(b)]).then(([x, y]) => {
  if (x.naturalWidth !== y.naturalWidth || x.naturalHeight !== y.naturalHeight)
    return done({size: [x.naturalWidth, x.naturalHeight, y.naturalWidth, y.naturalHeight]});
  const pixels = (img) => { const c = document.createElement('canvas'); c.width = img.naturalWidth; c.height = img.naturalHeight;
    const g = c.getContext('2d'); g.drawImage(img, 0, 0); return g.getImageData(0, 0, c.width, c.height).data; };
  const p = pixels(x), q = pixels(y);
  let sum = 0, far = 0;
  for (let i = 0; i < p.length; i += 4) {
    let worst = 0;
    for (let k = 0; k < 3; k++) { const d = Math.abs(p[i + k] - q[i + k]); sum += d; worst = Math.max(worst, d); }
    if (worst > 48) far++;
  }
  done({mean: sum / (p.length / 4 * 3), far: far / (p.length / 4)});
}).catch((e) => done({error: String(e)}));
"""


def data_url(path):
    with open(path, "rb") as f:
        return "data:image/png;base64," + base64.b64encode(f.read()).decode()


class StudioPreviews(StudioTest):
    def setUp(self):
        super().setUp()
        self.out = tempfile.mkdtemp(prefix="previews-", dir=ARGS.work)

    def compare(self, a, b):
        self.browser.driver.set_script_timeout(30)
        return self.browser.driver.execute_async_script(COMPARE, a, b)

    def assertAlike(self, a, b, what):
        found = self.compare(a, b)
        self.assertIn("mean", found, "%s: %s" % (what, found))
        self.assertLess(found["mean"], MEAN_LIMIT, "%s: %s" % (what, found))
        self.assertLess(found["far"], FAR_LIMIT, "%s: %s" % (what, found))

    def build_saver(self):
        """The screen saver the project's manifest makes, as `pack` builds it."""
        saver = os.path.join(self.out, "show.scr")
        # The manifest as the studio holds it (a folder's is written on its first change only).
        manifest = os.path.join(self.folder, "as-the-studio-holds-it.json")
        with open(manifest, "w", encoding="utf-8") as f:
            f.write(self.browser.script(
                "return fetch('/api/project').then((r) => r.json()).then((p) => JSON.stringify(p.manifest))"))
        result = run([ARGS.lumaframer, "pack", "--quiet", "--player", ARGS.player, "-o", saver, manifest], timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return saver

    def render_item(self, saver, index, width, height):
        png = os.path.join(self.out, "item%d-%dx%d.png" % (index, width, height))
        result = run([ARGS.lumaframer, "render", saver, "--item", str(index), "--size", "%dx%d" % (width, height),
                      "--out", png], timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return png

    def write_smooth_show(self, manifest, count, first_seconds=None):
        """The project's manifest: `manifest` with `count` smooth gradient pictures as its items."""
        names = []
        for n, (top, bottom) in enumerate((((232, 150, 30), (252, 236, 200)), ((196, 64, 52), (250, 222, 200)),
                                           ((44, 112, 190), (214, 232, 250)))[:count]):
            names.append("smooth_%d.jpg" % (n + 1))
            write_photo(os.path.join(self.folder, names[-1]), 1600, 1200, top, bottom, grain=0)
        if first_seconds:
            names[0] = {"file": names[0], "seconds": first_seconds}
        with open(os.path.join(self.folder, "lumaframer.json"), "w", encoding="utf-8") as f:
            json.dump({"title": "Show", **manifest, "items": names}, f)

    def canvas_shot(self):
        """The stage's canvas as drawn, with what its frame says, in one step."""
        return self.browser.script("""
            const c = document.getElementById('stage-canvas');
            if (!c.dataset.drawn || c.dataset.drawn === '0') return null;
            return {frame: c.dataset.frame, time: c.dataset.time, item: c.dataset.item, effect: c.dataset.effect,
                    png: c.toDataURL('image/png')};""")

    def test_a_caption_edit_redraws_the_item_as_render_item_composes_it(self):
        b = self.start_studio()
        self.click_tile(0)
        b.script("const s = document.getElementById('preview-size'); s.value = '1280x720';"
                 "s.dispatchEvent(new Event('change'));")
        figure = "#panel-item .item-preview"
        self.assertTrue(b.wait(lambda: b.find(figure).get_attribute("data-state") == "ready"
                               and b.find(figure).get_attribute("data-size") == "1280x720", 60))
        before = b.script("return document.querySelector(arguments[0] + ' img').src", figure)
        b.script("document.getElementById('item-caption').closest('.field').scrollIntoView({block: 'start'})")
        field = b.find("#item-caption")
        field.click()
        timings = []
        for letter in "Harbour at dusk":
            draws = int(b.find(figure).get_attribute("data-draws") or 0)
            field.send_keys(letter)
            self.assertTrue(b.wait(lambda: int(b.find(figure).get_attribute("data-draws") or 0) > draws
                                   and b.find(figure).get_attribute("data-state") == "ready", 10))
            timings.append(int(b.find(figure).get_attribute("data-ms")))
        print("\n  change to picture at 1280 x 720 in the page: median %d ms, worst %d ms over %d edits"
              % (statistics.median(timings), max(timings), len(timings)))
        self.assertTrue(b.saved())
        after = b.script("return document.querySelector(arguments[0] + ' img').src", figure)
        self.assertNotEqual(before, after)
        shown = b.script("""
            const img = document.querySelector(arguments[0] + ' img');
            const c = document.createElement('canvas'); c.width = img.naturalWidth; c.height = img.naturalHeight;
            c.getContext('2d').drawImage(img, 0, 0); return c.toDataURL('image/png');""", figure)
        reference = self.render_item(self.build_saver(), 0, 1280, 720)
        self.assertAlike(shown, data_url(reference), "the item preview")
        b.shot("previews-01-item")

        # A second screen beside the first, in light, dark, forced colours and at 200 %.
        b.script("const s = document.getElementById('preview-size-2'); s.value = '1080x1920';"
                 "s.dispatchEvent(new Event('change'));")
        self.assertTrue(b.wait(lambda: b.find_all(figure)[1].get_attribute("data-state") == "ready", 30))
        b.script("document.getElementById('preview-heading').scrollIntoView({block: 'start'})")
        b.shot("previews-02-item-two-sizes")
        for name, features in (("previews-03-dark", {"prefers_color_scheme": "dark"}),
                               ("previews-04-forced-colours", {"forced_colors": "active"})):
            b.media(**features)
            b.shot(name)
        b.media()
        b.zoom(2)
        b.script("document.getElementById('preview-heading').scrollIntoView({block: 'start'})")
        b.shot("previews-05-zoom-200")
        self.assertLessEqual(b.script("return document.documentElement.scrollWidth"),
                             b.script("return document.documentElement.clientWidth"))
        b.zoom(1)

    def test_an_effect_clicked_plays_the_frames_render_effect_writes(self):
        # Two smooth pictures and the quickest effect speed: the off-screen
        # run to compare with writes a hundred small PNG files rather than
        # hundreds of grainy ones of most of a megabyte each.
        self.write_smooth_show({"effects": [5], "settings": {"effect_speed": 10}}, 2)
        b = self.start_studio()
        self.click_tile(0)
        self.tab("effects")
        button = b.find("button[data-play-effect='5']")
        self.assertIn("Play", button.get_attribute("aria-label"))
        b.script("arguments[0].closest('details').open = true; arguments[0].scrollIntoView({block: 'center'})", button)
        b.shot("previews-06-effects-list")
        button.click()
        shots = []
        deadline = time.time() + 30
        while time.time() < deadline:
            shot = self.canvas_shot()
            if shot and (not shots or shot["frame"] != shots[-1]["frame"]):
                shots.append(shot)
            if b.find("#stage").get_attribute("data-state") in ("ended", "error"):
                break
        self.assertEqual(b.find("#stage").get_attribute("data-state"), "ended", b.text("#stage"))
        final = self.canvas_shot()
        if final["frame"] != shots[-1]["frame"]:
            shots.append(final)
        b.shot("previews-07-effect")
        self.assertGreaterEqual(len(shots), 4, "too few frames seen")
        self.assertEqual(shots[-1]["effect"], "5")

        saver = self.build_saver()
        old = self.render_item(saver, 0, 960, 540)
        new = self.render_item(saver, 1, 960, 540)
        frames = os.path.join(self.out, "effect")
        # The player's step count at 960 pixels and the default speed.
        steps = b.script("return fetch('/api/preview/effect', {method: 'POST', headers: {'Content-Type': "
                         "'application/json', 'X-Lumaframer': '1'}, body: JSON.stringify({index: 0, effect: 5, "
                         "width: 960, height: 540})}).then((r) => { r.body.cancel(); return r.headers.get('X-Steps'); })")
        started = time.time()
        result = run([ARGS.lumaframer, "render", "--effect", "5", "--size", "960x540", "--steps", steps, "--old", old,
                      "--new", new, "--out", frames], timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        print("\n  the off-screen run: %s steps, %d pictures in %.1f s"
              % (steps, len(os.listdir(frames)), time.time() - started))
        last = max(int(n[6:10]) for n in os.listdir(frames))
        self.assertEqual(int(shots[-1]["frame"]), last, "the play ends on the final frame")
        numbers = [int(s["frame"]) for s in shots]
        self.assertEqual(numbers, sorted(numbers))
        for s in shots:
            self.assertAlike(s["png"], data_url(os.path.join(frames, "frame_%04d.png" % int(s["frame"]))),
                             "frame " + s["frame"])

        # The next random pick of the chosen ones plays too, and says which.
        b.find("#effects-play-random").click()
        self.assertTrue(b.wait(lambda: b.find("#stage").get_attribute("data-state") == "ended", 30))
        self.assertTrue(b.text("#stage-heading").startswith("Effect "), b.text("#stage-heading"))
        b.find("#stage").send_keys(Keys.ESCAPE)
        self.assertTrue(b.wait(lambda: not b.visible("#stage")))

    def test_play_streams_the_show_as_render_saver_plays_it(self):
        # Three smooth pictures, the first on screen for a second, and a
        # quick effect: the second item comes within two seconds, so the
        # off-screen run to compare with writes a hundred small PNG files
        # (grain would make each weigh most of a megabyte).
        self.write_smooth_show({"effects": [5], "settings": {"effect_speed": 10}}, 3, first_seconds=1)
        b = self.start_studio()
        self.click_tile(0)
        b.find("#play-show").click()
        shots = []
        deadline = time.time() + 30
        while time.time() < deadline:
            shot = self.canvas_shot()
            if shot and (not shots or shot["time"] != shots[-1]["time"]):
                shots.append(shot)
            # Watched until the second item has arrived, and a moment more.
            if shots and shots[-1]["item"] == "1":
                deadline = min(deadline, time.time() + 0.5)
        b.shot("previews-08-show")
        b.find("#stage-pause").click()
        self.assertTrue(b.wait(lambda: b.find("#stage-pause").get_attribute("aria-pressed") == "true"))
        b.shot("previews-09-show-paused")
        b.find("#stage-close").click()
        self.assertTrue(b.wait(lambda: not b.visible("#stage")))

        items = [s["item"] for s in shots]
        self.assertEqual(items[0], "0")
        self.assertIn("1", items)
        self.assertEqual(items, sorted(items), "the items come in show order")
        # Each picture is the off-screen run's at its time; at 20 ms a sample.
        saver = self.build_saver()
        frames = os.path.join(self.out, "show")
        # Only as long as the page was watched: every picture is a PNG file.
        seconds = max(int(s["time"]) for s in shots) // 1000 + 1
        started = time.time()
        result = run([ARGS.lumaframer, "render", "--saver", saver, "--size", "960x540", "--seconds", str(seconds),
                      "--fps", "50", "--out", frames], timeout=900)
        print("\n  the off-screen run: %d s of the show, %d pictures in %.1f s"
              % (seconds, len(os.listdir(frames)), time.time() - started))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        first = self.render_item(saver, 0, 960, 540)
        second = self.render_item(saver, 1, 960, 540)
        timeline = list(shots)
        between = 0
        # Every picture between the items, and a few of the still ones.
        still = [s for s in shots if self.compare(s["png"], data_url(first))["mean"] < MEAN_LIMIT]
        shots = [s for s in shots if s not in still] + still[:: max(1, len(still) // 4)]
        for s in shots:
            t = int(s["time"])
            self.assertEqual(t % 20, 0)
            self.assertAlike(s["png"], data_url(os.path.join(frames, "frame_%04d.png" % (t // 20))), "time %d" % t)
            looks_first = self.compare(s["png"], data_url(first))["mean"] < MEAN_LIMIT
            looks_second = self.compare(s["png"], data_url(second))["mean"] < MEAN_LIMIT
            between += not looks_first and not looks_second and s["item"] == "0"
        self.assertGreater(between, 0, "no frame of the first effect between the items")
        self.assertTrue(any(self.compare(s["png"], data_url(second))["mean"] < MEAN_LIMIT for s in timeline[-3:]))
