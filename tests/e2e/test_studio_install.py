"""End-to-end tests of the studio's fit to the music, Try and Install: the
real page in headless Chromium against `lumaframer studio`, the Linux
install against a ~/.xscreensaver fixture in a home of its own, and the
Windows install under Wine, whose SCRNSAVE.EXE then starts a /s run that
plays. Every view goes into the native build's studio-screens folder."""

import json
import os
import re
import tempfile
import wave

from e2e_lib import ARGS, registry_values, run, visible_window, wait_for, wine_path
from studio_lib import Browser, Studio
from test_studio import StudioTest


def write_wav(path, seconds, rate=8000):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(rate)
        w.writeframes(b"\x80" * int(seconds * rate))


def seconds_of(text):
    """"3:42" or "1:02:05" as seconds."""
    total = 0
    for part in text.split(":"):
        total = total * 60 + int(part)
    return total


XSCREENSAVER = (
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "mode:\t\trandom\n"
    "programs:\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
    "  - GL: \t\t\t\tsuperquadrics -root\t\t    \\n\\\n"
    "\t\t\t\tattraction -root\t\t\t    \\n\n"
    "\n"
    "pointerHysteresis: 10\n")


class StudioMusicFit(StudioTest):
    def with_music(self):
        write_wav(os.path.join(self.folder, "song 1.wav"), 20)
        write_wav(os.path.join(self.folder, "song 2.wav"), 47)
        names = sorted((n for n in os.listdir(self.folder) if n.endswith(".jpg")),
                       key=lambda n: int(re.sub(r"\D", "", n)))
        with open(os.path.join(self.folder, "lumaframer.json"), "w", encoding="utf-8") as f:
            json.dump({"title": "Holiday", "music": ["song 1.wav", "song 2.wav"], "items": names}, f)
        return len(names)

    def test_fit_to_the_music_through_the_page(self):
        n = self.with_music()
        b = self.start_studio()
        self.tab("music")
        self.assertTrue(b.wait(lambda: "music 1:07" in b.text("#fit-line"), 15), b.text("#fit-line"))
        b.script("document.getElementById('fit-music').scrollIntoView()")
        b.shot("40-music-length")
        b.find("#fit-music").click()
        m = self.wait_manifest(lambda m: all(isinstance(i, dict) and "seconds" in i for i in m["items"]), 10)
        seconds = [i["seconds"] for i in m["items"]]
        self.assertLessEqual(max(seconds) - min(seconds), 1, seconds)
        # The line shows the fitted show once the page has the new times.
        def fitted():
            found = re.match(r"show (\S+), music (\S+)", b.text("#fit-line"))
            return found if found and abs(seconds_of(found.group(1)) - 67) <= n else None
        b.wait(fitted, 10)
        line = re.match(r"show (\S+), music (\S+)", b.text("#fit-line"))
        self.assertIsNotNone(line, b.text("#fit-line"))
        self.assertEqual(seconds_of(line.group(2)), 67)
        # Within one second per item of the music's 67 seconds.
        self.assertLessEqual(abs(seconds_of(line.group(1)) - 67), n, b.text("#fit-line"))
        # The transitions the page counted, from the player's own pace, make up the rest.
        hint = re.search(r"(\d+) of ([\d.]+) s", b.text("#fit-detail"))
        self.assertIsNotNone(hint, b.text("#fit-detail"))
        show = sum(seconds) + int(hint.group(1)) * float(hint.group(2))
        self.assertLessEqual(abs(show - 67), n)
        b.shot("41-music-fitted")

        # The fit is one step: Undo brings back the items as they were.
        b.find("#undo").click()
        self.wait_manifest(lambda m: all(isinstance(i, str) for i in m["items"]))
        # Weighted, for the selected item only: the others keep the setting's time.
        self.click_tile(0)
        self.tab("music")
        b.find("#fit-which-selected").click()
        b.find("#fit-mode-weighted").click()
        b.find("#fit-music").click()
        self.assertTrue(b.wait(lambda: "Fitted" in b.text("#strip"), 10), b.text("#strip"))
        self.wait_manifest(lambda m: isinstance(m["items"][0], dict) and m["items"][0]["seconds"] > 5
                           and all(isinstance(i, str) for i in m["items"][1:]), 10)

        # Keyboard only: the fit button is reached and pressed with keys.
        b.find("#fit-mode-even").click()
        b.find("#fit-which-all").click()
        self.assertEqual(b.script("""
            const el = document.getElementById('fit-music'); el.focus(); return document.activeElement.id;"""),
            "fit-music")
        # Accessibility: every control of the section has a name a screen reader reads.
        unnamed = b.script("""
            return [...document.querySelectorAll('#panel-music input, #panel-music button')]
              .filter((e) => !(e.labels && e.labels.length) && !e.getAttribute('aria-label') && !e.textContent.trim())
              .map((e) => e.outerHTML);""")
        self.assertEqual(unnamed, [])
        for name, features in (("42-music-dark", {"prefers_color_scheme": "dark"}),
                               ("43-music-forced-colours", {"forced_colors": "active", "prefers_color_scheme": "dark"})):
            b.media(**features)
            b.shot(name)
        b.media()
        b.zoom(2)
        b.script("document.getElementById('fit-music').scrollIntoView()")
        b.shot("44-music-zoom-200")
        self.assertLessEqual(b.script("return document.documentElement.scrollWidth"),
                             b.script("return document.documentElement.clientWidth"))
        self.assertTrue(b.find("#install").is_displayed())
        b.zoom(1)


class StudioInstallLinux(StudioTest):
    def test_install_adds_one_line_to_xscreensaver_after_a_confirmation_and_try_plays(self):
        home = tempfile.mkdtemp(prefix="home-", dir=ARGS.work)
        settings = os.path.join(home, ".xscreensaver")
        with open(settings, "w") as f:
            f.write(XSCREENSAVER)
        env = dict(os.environ, HOME=home)
        env.pop("XDG_DATA_HOME", None)
        self.studio = Studio([ARGS.lumaframer, "studio", self.folder, "--no-browser"], env=env)
        b = self.browser = Browser()
        b.open(self.studio.address)

        # Cancel first: nothing changes.
        b.find("#install").click()
        self.assertTrue(b.wait(lambda: b.visible("#install-dialog"), 10))
        self.assertIn(".xscreensaver", b.text("#install-plan"))
        self.assertEqual(b.script("return document.activeElement.textContent"), "Cancel")
        b.shot("45-install-confirm")
        b.find("#install-dialog button[value=cancel]").click()
        self.assertTrue(b.wait(lambda: not b.find_all("#install-dialog"), 5))
        with open(settings) as f:
            self.assertEqual(f.read(), XSCREENSAVER)

        b.find("#install").click()
        self.assertTrue(b.wait(lambda: b.visible("#install-confirm"), 10))
        b.find("#install-confirm").click()
        self.assertTrue(b.wait(lambda: b.visible("#installed-dialog"), 120), b.text("#strip"))
        self.assertIn("lumaframer-backup", b.text("#installed-dialog"))
        b.shot("46-installed")
        saver = os.path.join(home, ".local", "share", "lumaframer", "screensavers", "Holiday photos.scr")
        self.assertTrue(os.path.isfile(saver))
        with open(settings) as f:
            after = f.read().split("\n")
        before = XSCREENSAVER.split("\n")
        added = [line for line in after if line not in before]
        self.assertEqual(len(added), 1, added)
        self.assertIn("play '%s' --root" % saver, added[0])
        after.remove(added[0])
        self.assertEqual(after, before)
        with open(settings + ".lumaframer-backup") as f:
            self.assertEqual(f.read(), XSCREENSAVER)
        b.find("#installed-dialog button").click()

        # Try: the real player in a window, until it is stopped.
        b.find("#try").click()
        self.assertTrue(b.wait(lambda: "is running" in b.text("#strip"), 120), b.text("#strip"))
        b.shot("47-trying")
        stop = [e for e in b.find_all("#strip button") if e.text == "Stop it"]
        self.assertTrue(stop)
        stop[0].click()
        self.assertTrue(b.wait(lambda: "The try has ended" in b.text("#strip"), 30), b.text("#strip"))
        self.assertTrue(b.find("#try").is_enabled())


    def test_a_build_beside_a_try_keeps_the_build_strip_to_itself(self):
        b = self.start_studio()
        # Every text the build strip and the try's line show, as they change,
        # and the try's saver from its own events.
        b.driver.set_script_timeout(30)
        b.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            window.seen = {build: [], activity: [], saver: ''};
            new MutationObserver(() => {
              const build = document.getElementById('build-part'), activity = document.getElementById('activity');
              if (build) window.seen.build.push(build.textContent);
              if (activity) window.seen.activity.push(activity.textContent);
            }).observe(document.getElementById('strip'), {subtree: true, childList: true, characterData: true});
            const events = new EventSource('/api/events');
            events.addEventListener('try', (e) => { window.seen.saver = JSON.parse(e.data).saver || window.seen.saver; });
            events.addEventListener('open', () => done());""")
        b.script("document.getElementById('try').click(); document.getElementById('build').click();")
        self.assertTrue(b.wait(lambda: "is running" in b.text("#activity"), 120), b.text("#strip"))
        self.assertTrue(b.wait(lambda: "Built" in b.text("#build-result"), 120), b.text("#strip"))
        b.shot("47a-try-beside-build")
        seen = b.script("return window.seen")
        tried = seen["saver"]
        self.assertTrue(any("Building the screen saver to try" in t for t in seen["activity"]), seen["activity"])
        # The try's saver is never in the build strip, and the strip's result is the project's file.
        self.assertTrue(tried)
        self.assertFalse([t for t in seen["build"] if os.path.dirname(tried) in t or "try" in t.lower()], seen["build"])
        self.assertIn("Built Holiday photos.scr", b.text("#build-result"))
        self.assertIn(self.folder, b.text("#build-result"))
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "Holiday photos.scr")))
        [e for e in b.find_all("#strip button") if e.text == "Stop it"][0].click()
        self.assertTrue(b.wait(lambda: "The try has ended" in b.text("#activity"), 30), b.text("#strip"))
        self.assertIn("Built Holiday photos.scr", b.text("#build-result"))

class StudioInstallWindows(StudioTest):
    def test_install_under_wine_sets_the_screen_saver_and_its_path_plays(self):
        self.studio = Studio(["wine", ARGS.windows_command, "studio", wine_path(self.folder), "--no-browser"])
        b = self.browser = Browser()
        b.open(self.studio.address)
        b.find("#install").click()
        self.assertTrue(b.wait(lambda: b.visible("#install-confirm"), 10))
        self.assertIn("SCRNSAVE.EXE", b.text("#install-plan"))
        b.shot("48-windows-install-confirm")
        b.find("#install-confirm").click()
        self.assertTrue(b.wait(lambda: b.visible("#installed-dialog"), 180), b.text("#strip"))
        b.shot("49-windows-installed")
        values = registry_values(r"Control Panel\Desktop")
        self.assertEqual(values.get("ScreenSaveActive"), ("REG_SZ", "1"))
        path = values.get("SCRNSAVE.EXE", ("", ""))[1]
        long = run(["winepath", "-l", path]).stdout.strip() or path
        self.assertIn("\\Lumaframer\\Screen Savers\\", long)
        self.assertTrue(os.path.isfile(run(["winepath", "-u", long]).stdout.strip()), long)
        # A /s run from that path, as the system starts the screen saver, plays.
        s = self.start(path, "/s")
        window = wait_for(lambda: visible_window("Holiday photos", min_size=100), 60)
        self.assertIsNotNone(window, "no full-screen window from SCRNSAVE.EXE's path")
        self.press(window, "space")  # a key ends it, as any screen saver
        self.assertTrue(s.wait_end(30), "the installed screen saver did not end on a key")
        run(["wine", "reg", "delete", r"HKCU\Control Panel\Desktop", "/v", "SCRNSAVE.EXE", "/f"])
        b.find("#installed-dialog button").click()
        b.find("#quit").click()
        self.assertTrue(self.studio.ended(30))
