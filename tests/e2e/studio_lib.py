#!/usr/bin/env python3
"""Helpers of the studio's browser tests: photographs made here (a gradient
with grain, through cjpeg, with an Exif segment written by hand), the
`lumaframer studio` server started on a folder, and headless Chromium driven
by Selenium with the screenshots written into the native build's
studio-screens folder."""

import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

try:
    from selenium import webdriver
except ImportError:  # a Python of its own (pyenv, a venv) beside Debian's python3-selenium
    sys.path.append("/usr/lib/python3/dist-packages")
    from selenium import webdriver
from selenium.common.exceptions import StaleElementReferenceException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains  # noqa: F401 (for the tests)
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys  # noqa: F401 (for the tests)

from e2e_lib import ARGS, wait_for

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
ADDRESS = re.compile(r"http://(?:127\.0\.0\.1|localhost):\d+/launch\?token=[0-9A-Za-z]+")


# --- Photographs ---------------------------------------------------------------


def exif_segment(date_taken=None, description=None):
    """An APP1 Exif segment (little-endian TIFF): IFD0 with ImageDescription and
    the pointer to the Exif IFD, which holds DateTimeOriginal."""
    def text(value):
        return value.encode("ascii") + b"\0"

    ifd0 = [(0x010E, 2, text(description))] if description is not None else []
    exif = [(0x9003, 2, text(date_taken))] if date_taken else []
    ifd0_size = 2 + 12 * (len(ifd0) + 1) + 4
    exif_size = 2 + 12 * len(exif) + 4
    data_at = 8 + ifd0_size + exif_size
    blob = bytearray()

    def directory(entries):
        out = struct.pack("<H", len(entries))
        for tag, kind, value in sorted(entries, key=lambda e: e[0]):
            if kind == 4:  # LONG, held in the entry
                out += struct.pack("<HHII", tag, kind, 1, value)
            elif len(value) <= 4:
                out += struct.pack("<HHI", tag, kind, len(value)) + value.ljust(4, b"\0")
            else:
                out += struct.pack("<HHII", tag, kind, len(value), data_at + len(blob))
                blob.extend(value + b"\0" * (len(value) % 2))
        return out + struct.pack("<I", 0)

    tiff = b"II*\0" + struct.pack("<I", 8) + directory(ifd0 + [(0x8769, 4, 8 + ifd0_size)]) + directory(exif)
    payload = b"Exif\0\0" + tiff + bytes(blob)
    return b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload


def write_photo(path, width, height, top, bottom, date_taken=None, description=None, grain=40):
    """A JPEG of a vertical gradient from `top` to `bottom` (RGB) with grain, so
    that it weighs about what a photograph of its size does."""
    noise = os.urandom(width * 3 * 64)
    tables = {}

    def table(base):
        if base not in tables:
            tables[base] = bytes(min(255, max(0, base - grain // 2 + (r * grain >> 8))) for r in range(256))
        return tables[base]

    rows = []
    for y in range(height):
        t = y / max(1, height - 1)
        source = noise[(y % 64) * width * 3:(y % 64 + 1) * width * 3]
        row = bytearray(width * 3)
        for c in range(3):
            row[c::3] = source[c::3].translate(table(round(top[c] + (bottom[c] - top[c]) * t)))
        rows.append(bytes(row))
    ppm = b"P6 %d %d 255\n" % (width, height) + b"".join(rows)
    jpeg = subprocess.run(["cjpeg", "-quality", "90"], input=ppm, capture_output=True, check=True).stdout
    segment = exif_segment(date_taken, description) if (date_taken or description) else b""
    with open(path, "wb") as f:
        f.write(jpeg[:2] + segment + jpeg[2:])


# --- The server ----------------------------------------------------------------


class Studio:
    """`lumaframer studio FOLDER --no-browser` (or any command line that starts
    one): its process and the launch address it prints."""

    def __init__(self, command, env=None):
        self.output = tempfile.TemporaryFile(mode="w+")
        # The effects' frame counts are kept in the run's folder, not the user's cache.
        env = dict(os.environ if env is None else env, XDG_CACHE_HOME=os.path.join(ARGS.work, "cache"))
        self.process = subprocess.Popen(command, stdout=self.output, stderr=subprocess.STDOUT, text=True, env=env)
        self.address = wait_for(self._address, 90)
        if not self.address:
            self.stop()
            raise AssertionError("the studio printed no address:\n" + self.printed())

    def printed(self):
        self.output.seek(0)
        return self.output.read()

    def _address(self):
        found = ADDRESS.search(self.printed())
        if found:
            return found.group(0)
        if self.process.poll() is not None:
            raise AssertionError("the studio ended (%s) before it answered:\n%s" % (self.process.returncode, self.printed()))
        return None

    @property
    def origin(self):
        return self.address.split("/launch")[0]

    def ended(self, timeout):
        try:
            self.process.wait(timeout)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            if not self.ended(10):
                self.process.kill()
                self.process.wait(10)


# --- The browser ---------------------------------------------------------------

# Roles a screen reader needs a name for; focusable nodes need one too unless
# their role only groups or holds text.
NAMED_ROLES = {"button", "checkbox", "combobox", "link", "listbox", "menuitem", "menuitemcheckbox", "menuitemradio",
               "option", "radio", "searchbox", "slider", "spinbutton", "switch", "tab", "textbox", "treeitem",
               "dialog", "alertdialog", "progressbar", "meter", "image", "img", "tabpanel", "tree", "grid", "figure"}
UNNAMED_ROLES = {"generic", "none", "presentation", "RootWebArea", "WebArea", "StaticText", "InlineTextBox",
                 "paragraph", "group", "region", "main", "Section"}


def screens_folder():
    """<native build>/studio-screens, beside the command's tools/ folder."""
    build = os.path.dirname(os.path.dirname(os.path.abspath(ARGS.lumaframer)))
    folder = os.path.join(build, "studio-screens")
    os.makedirs(folder, exist_ok=True)
    return folder


class Browser:
    """Headless Chromium with a profile of its own, at 1440 × 900."""

    def __init__(self, width=1440, height=900):
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        self.profile = tempfile.mkdtemp(prefix="lf-chromium-", dir=ARGS.work)
        for arg in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height)):
            options.add_argument(arg)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_page_load_timeout(60)

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, address):
        self.driver.get(address)
        if not self.wait(lambda: self.find_all(".tile") or self.visible("#empty"), 60):
            raise AssertionError("the page showed no items: " + self.driver.page_source[:2000])

    def find(self, css):
        return self.driver.find_element(By.CSS_SELECTOR, css)

    def find_all(self, css):
        return self.driver.find_elements(By.CSS_SELECTOR, css)

    def visible(self, css):
        found = self.find_all(css)
        return bool(found) and found[0].is_displayed()

    def text(self, css):
        found = self.find_all(css)
        return found[0].text if found else ""

    def wait(self, predicate, timeout=15):
        def safe():
            try:
                return predicate()
            except (StaleElementReferenceException, WebDriverException):
                return None
        return wait_for(safe, timeout, interval=0.05)

    def script(self, code, *args):
        return self.driver.execute_script(code, *args)

    def media(self, **features):
        """Emulates the system's light or dark scheme and forced colours."""
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": name.replace("_", "-"), "value": value} for name, value in features.items()]})

    def zoom(self, factor, width=1440, height=900):
        """The layout a browser zoomed to `factor` gives: fewer CSS pixels, each larger."""
        if factor == 1:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        else:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": int(width / factor), "height": int(height / factor), "deviceScaleFactor": factor,
                "mobile": False})

    def shot(self, name, settle=0.3):
        time.sleep(settle)  # the last frame painted
        self.driver.save_screenshot(os.path.join(screens_folder(), name + ".png"))

    def errors(self):
        """Script errors the page logged (not failed requests the test made on purpose)."""
        return [e["message"] for e in self.driver.get_log("browser")
                if e["level"] == "SEVERE" and "Failed to load resource" not in e["message"]]

    def unnamed(self):
        """What a screen reader would meet without a name, from Chromium's own
        accessibility tree: every control, dialog, image and focusable node
        that is not hidden from it and has an empty name; and every aria-*
        reference to an id the page does not hold."""
        found = []
        tree = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        for node in tree:
            if node.get("ignored"):
                continue
            role = node.get("role", {}).get("value", "")
            name = str(node.get("name", {}).get("value", "")).strip()
            focusable = any(p["name"] == "focusable" and p["value"].get("value") for p in node.get("properties", []))
            if name or not (role in NAMED_ROLES or (focusable and role not in UNNAMED_ROLES)):
                continue
            found.append("%s without a name: %s" % (role, self._describe(node.get("backendDOMNodeId"))))
        found += self.script("""
            const out = [];
            for (const el of document.querySelectorAll('*')) {
              for (const a of ['aria-labelledby', 'aria-describedby', 'aria-controls', 'aria-owns', 'for']) {
                const v = el.getAttribute(a);
                if (v === null || (a === 'for' && el.tagName !== 'LABEL')) continue;
                for (const id of v.split(/\\s+/).filter(Boolean))
                  if (!document.getElementById(id)) out.push(a + '="' + id + '" names no element: ' + el.outerHTML.slice(0, 160));
              }
            }
            return out;""")
        return found

    def low_contrast(self):
        """Text whose colour stands from its background by less than WCAG's
        4.5 : 1 (3 : 1 for large text), the background being the first opaque
        one behind it; text over a picture or a gradient is left out."""
        return self.script("""
            const rgb = (c) => (c.match(/[\\d.]+/g) || []).map(Number);
            const lum = ([r, g, b]) => [r, g, b].map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; })
              .reduce((s, v, i) => s + v * [0.2126, 0.7152, 0.0722][i], 0);
            const out = [];
            for (const el of document.querySelectorAll('body *')) {
              const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
              if (!own || !el.checkVisibility({opacityProperty: true, visibilityProperty: true})) continue;
              const r = el.getBoundingClientRect();
              if (r.width < 2 || r.height < 2 || el.closest('.visually-hidden, [aria-hidden=true], :disabled')) continue;  // disabled controls are exempt
              const style = getComputedStyle(el);
              let back = null, over = false;
              for (let e = el; e; e = e.parentElement) {
                const s = getComputedStyle(e);
                if (s.backgroundImage !== 'none' || e.tagName === 'IMG' || e.tagName === 'CANVAS') { over = true; break; }
                const c = rgb(s.backgroundColor);
                if (c.length === 3 || (c.length === 4 && c[3] === 1)) { back = c.slice(0, 3); break; }
                if (c.length === 4 && c[3] > 0) { over = true; break; }  // see-through: not judged
              }
              if (over) continue;
              back = back || [255, 255, 255];
              const fore = rgb(style.color);
              if (fore.length === 4 && fore[3] < 1) continue;
              const [a, b] = [lum(fore.slice(0, 3)), lum(back)];
              const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
              const size = parseFloat(style.fontSize), bold = Number(style.fontWeight) >= 700;
              const large = size >= 24 || (bold && size >= 18.66);
              if (ratio < (large ? 3 : 4.5))
                out.push(ratio.toFixed(2) + ': "' + el.textContent.trim().slice(0, 40) + '" ' + style.color + ' on ' + back.join(',') + ' ' + el.outerHTML.slice(0, 100));
            }
            return out;""")

    def _describe(self, backend_id):
        if backend_id is None:
            return "(no element)"
        try:
            node = self.driver.execute_cdp_cmd("DOM.describeNode", {"backendNodeId": backend_id})["node"]
        except WebDriverException:
            return "(gone)"
        attributes = node.get("attributes", [])
        return "<%s %s>" % (node.get("localName", "?"),
                            " ".join('%s="%s"' % (attributes[i], attributes[i + 1]) for i in range(0, len(attributes), 2)))

    def tile_names(self):
        return [e.text for e in self.find_all(".tile .tile-name")]

    def saved(self, timeout=10):
        """Waits until the page says every change is saved."""
        return self.wait(lambda: self.text("#save-state").startswith("Saved"), timeout)


def read_manifest(folder, name="lumaframer.json"):
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        return json.load(f)
