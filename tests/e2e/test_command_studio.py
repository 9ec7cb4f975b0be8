"""End-to-end tests of the studio of the Windows lumaframer.exe under Wine:
a double-click opens it with no console window, and the studio answers
requests from Linux as a browser's, builds a screen saver and ends."""

import http.client
import json
import os
import re
import subprocess
import tempfile
import time
import urllib.parse

from e2e_lib import ARGS, PlayerTest, run, viewable, wait_for, wine_path, write_bmp, x_windows


class StudioPage:
    """What the page does, over HTTP: the launch for its cookie, then requests."""

    def __init__(self, address):
        m = re.match(r"http://127\.0\.0\.1:(\d+)(/launch\?token=[0-9a-f]+)$", address)
        assert m, address
        self.port = int(m.group(1))
        self.host = "127.0.0.1:%d" % self.port
        status, headers, _ = self.request("GET", m.group(2), cookie=False)
        assert status == 200, status
        self.cookie = headers["Set-Cookie"].split(";")[0]

    def request(self, method, path, body=None, cookie=True):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        headers = {"Host": self.host}
        if cookie:
            headers["Cookie"] = self.cookie
        if method == "POST":
            headers.update({"Origin": "http://" + self.host, "X-Lumaframer": "1", "Content-Type": "application/json"})
        conn.request(method, path, body=None if body is None else json.dumps(body), headers=headers)
        r = conn.getresponse()
        data = r.read()
        conn.close()
        return r.status, dict(r.getheaders()), data

    def get(self, path):
        status, _, data = self.request("GET", path)
        return status, json.loads(data)

    def post(self, path, body=None):
        status, _, data = self.request("POST", path, {} if body is None else body)
        return status, json.loads(data)


def windows_studio(program, folder, env=None):
    """Starts `PROGRAM studio --no-browser FOLDER` under Wine; returns the
    process and the page on the address it prints (None when it printed none)."""
    studio = subprocess.Popen(["wine", program, "studio", "--no-browser", wine_path(folder)], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    for line in studio.stdout:
        m = re.search(r"(http://127\.0\.0\.1:\d+/launch\?token=[0-9a-f]+)", line)
        if m:
            return studio, StudioPage(m.group(1))
    return studio, None


class StudioOfTheWindowsCommand(PlayerTest):
    def setUp(self):
        super().setUp()
        self.studio = None

    def tearDown(self):
        if self.studio is not None and self.studio.poll() is None:
            self.studio.kill()
            self.studio.wait(10)
        super().tearDown()

    def test_a_double_click_opens_the_studio_of_the_pictures_folder_with_no_console(self):
        # Windows makes a console for a console program before it runs, even
        # one that closes it at once: lumaframer.exe must be a GUI program.
        with open(ARGS.windows_command, "rb") as f:
            head = f.read(4096)
        pe = int.from_bytes(head[0x3C:0x40], "little")
        self.assertEqual(int.from_bytes(head[pe + 24 + 68:pe + 24 + 70], "little"), 2, "not a GUI program")
        opened_before = len(self.opened())
        consoles_before = self.console_windows()
        # As Explorer starts a program: through the shell, with no argument.
        self.studio = subprocess.Popen(["wine", "start", "/wait", "/unix", ARGS.windows_command],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertTrue(wait_for(lambda: len(self.opened()) > opened_before, 60), "no browser was asked to open")
        time.sleep(1)
        self.assertEqual(self.console_windows(), consoles_before, "a window appeared (a console?)")
        launch_file = self.opened()[-1]
        page = StudioPage(self.launch_address(launch_file))
        status, project = page.get("/api/project")
        self.assertEqual(status, 200)
        self.assertTrue(project["folder"].endswith("Lumaframer"), project["folder"])
        self.assertEqual(project["manifest"]["items"], [])
        self.assertEqual(page.post("/api/quit")[0], 200)
        self.assertEqual(self.studio.wait(30), 0)
        # The launch file went with the studio.
        self.assertFalse(os.path.exists(self.unix_path(launch_file)))

    def test_the_studio_under_wine_opens_a_project_builds_and_ends(self):
        folder = os.path.join(tempfile.mkdtemp(dir=ARGS.work), "Holiday")
        os.makedirs(folder)
        for name, color in (("IMG 10.bmp", (40, 40, 200)), ("IMG 2.bmp", (200, 40, 40))):
            write_bmp(os.path.join(folder, name), 32, 24, lambda x, y, c=color: c)
        self.studio, page = windows_studio(ARGS.windows_command, folder)
        self.assertIsNotNone(page, "the studio printed no address")
        status, project = page.get("/api/project")
        self.assertEqual(status, 200)
        self.assertEqual(project["manifest"]["items"], ["IMG 2.bmp", "IMG 10.bmp"])
        manifest = dict(project["manifest"], author="Ann", settings={"seconds": 9})
        status, saved = page.post("/api/manifest", {"manifest": manifest, "revision": project["revision"]})
        self.assertEqual(status, 200, saved)
        status, thumb = page.request("GET", "/api/thumb?file=" + urllib.parse.quote("IMG 2.bmp"))[::2]
        self.assertEqual(status, 200)
        self.assertEqual(thumb[:2], b"\xff\xd8")

        status, started = page.post("/api/build")
        self.assertEqual(status, 202, started)
        build = wait_for(lambda: (lambda b: b if not b["running"] else None)(page.get("/api/build")[1]["build"]), 120)
        self.assertIsNotNone(build, "the build did not end")
        self.assertIsNotNone(build["result"], build)
        self.assertEqual(build["result"]["items"], 2)
        saver = os.path.join(folder, "Holiday.scr")
        self.assertTrue(os.path.exists(saver))
        inspect = run([ARGS.lumaframer, "inspect", saver])
        self.assertEqual(inspect.returncode, 0, inspect.stdout + inspect.stderr)
        self.assertIn("images (2)", inspect.stdout)
        self.assertIn("Ann", inspect.stdout)

        self.assertEqual(page.post("/api/quit")[0], 200)
        self.assertEqual(self.studio.wait(30), 0)
        with open(os.path.join(folder, "lumaframer.json")) as f:
            self.assertEqual(json.load(f)["author"], "Ann")

    def opened(self):
        try:
            with open(ARGS.opened) as f:
                return [line.rstrip("\n") for line in f]
        except FileNotFoundError:
            return []

    @staticmethod
    def console_windows():
        """The viewable windows: the studio makes none, a console would be one."""
        return sorted(w[0] for w in x_windows() if viewable(w[0]))

    @staticmethod
    def unix_path(address):
        path = urllib.parse.unquote(urllib.parse.urlparse(address).path) if address.startswith("file:") else address
        if re.match(r"^/?[A-Za-z]:", path):
            path = run(["winepath", "-u", path.lstrip("/")]).stdout.strip()
        return path

    def launch_address(self, opened):
        with open(self.unix_path(opened)) as f:
            m = re.search(r'url=(http://[^"]+)"', f.read())
        self.assertIsNotNone(m, "no address in the launch file")
        return m.group(1)
