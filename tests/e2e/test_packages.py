"""End-to-end tests of what a user installs, the files scripts/package.sh
wrote in the same run (LF_PACKAGES_DIR names their folder): the Debian
package unpacked into a throwaway root, the Windows installer in a fresh Wine
prefix of its own, and the zip's programs in the pass's prefix."""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import zipfile

from e2e_lib import ARGS, PlayerTest, near, pixel, run, screenshot, visible_window, wait_for, wine_path, write_bmp
from test_command_studio import StudioPage

RED, GREEN = (230, 20, 20), (20, 230, 20)
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def package(pattern):
    """The one file of `pattern` in the packages folder; None without a folder."""
    if not ARGS.packages:
        return None
    found = glob.glob(os.path.join(ARGS.packages, pattern))
    assert len(found) == 1, "%s in %s: %s" % (pattern, ARGS.packages, found)
    return found[0]


def picture_folder(name, colors=(RED, GREEN)):
    """A folder of plain-coloured pictures, in name order."""
    folder = os.path.join(tempfile.mkdtemp(dir=ARGS.work), name)
    os.makedirs(folder)
    for i, color in enumerate(colors):
        write_bmp(os.path.join(folder, "%d.bmp" % i), 32, 24, lambda x, y, c=color: c)
    return folder


def deb_version(deb):
    return run(["dpkg-deb", "-f", deb, "Version"]).stdout.strip()


class PackageTest(PlayerTest):
    pattern = None

    def setUp(self):
        super().setUp()
        if not ARGS.packages:
            self.skipTest("no packages: scripts/package.sh writes them, LF_PACKAGES_DIR names their folder")
        self.file = package(self.pattern)


class DebianPackage(PackageTest):
    pattern = "lumaframer_*.deb"

    def setUp(self):
        super().setUp()
        self.root = tempfile.mkdtemp(prefix="deb-root-", dir=ARGS.work)
        r = run(["dpkg-deb", "-x", self.file, self.root])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.command = os.path.join(self.root, "usr", "bin", "lumaframer")
        self.version = deb_version(self.file)

    def test_lintian_finds_no_error_and_the_dependencies_are_installable_here(self):
        r = run(["lintian", "--fail-on", "error", self.file], timeout=300)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        # Every dependency dpkg-shlibdeps wrote is met on this machine.
        depends = run(["dpkg-deb", "-f", self.file, "Depends"]).stdout
        self.assertIn("libc6", depends)
        for dep in depends.split(","):
            m = re.match(r"\s*([a-z0-9.+-]+)(?:\s*\((>=|=)\s*([^)]+)\))?", dep)
            name, op, version = m.groups()
            installed = run(["dpkg-query", "-W", "-f", "${Version}", name]).stdout.strip()
            self.assertTrue(installed, name)
            if op:
                r = run(["dpkg", "--compare-versions", installed, {"=": "eq", ">=": "ge"}[op], version])
                self.assertEqual(r.returncode, 0, "%s %s %s %s" % (name, installed, op, version))

    def test_the_command_packs_with_its_own_player_and_plays_the_result(self):
        r = run([self.command, "--version"])
        self.assertEqual(r.stdout, "lumaframer %s\n" % self.version)
        folder = picture_folder("Deb Show")
        out = os.path.join(ARGS.work, "deb-show.scr")
        r = run([self.command, "pack", "-o", out, folder], timeout=120)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        inspect = run([self.command, "inspect", out])
        self.assertIn("player version: %s\n" % self.version, inspect.stdout)
        with open(out, "rb") as f, open(os.path.join(self.root, "usr/share/lumaframer/lumaframer.scr"), "rb") as p:
            player = p.read()
            self.assertEqual(f.read(len(player)), player)

        env = dict(os.environ, SDL_AUDIODRIVER="dummy", TMPDIR=tempfile.mkdtemp(dir=ARGS.work),
                   XDG_CONFIG_HOME=tempfile.mkdtemp(dir=ARGS.work))
        play = subprocess.Popen([self.command, "play", out, "--window"], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        try:
            window = wait_for(lambda: visible_window("Deb Show", min_size=100), 30)
            self.assertIsNotNone(window, "no window")
            w, h, x, y = window[2:6]
            self.assertTrue(wait_for(lambda: near(pixel(screenshot(), x + w // 2, y + h // 2), RED), 10),
                            "the first item never showed")
        finally:
            play.terminate()
            play.wait(10)

    def test_the_manual_page_renders_with_the_commands_and_examples(self):
        env = dict(os.environ, MANPATH=os.path.join(self.root, "usr/share/man"), MANWIDTH="80", MAN_KEEP_FORMATTING="")
        r = run(["man", "lumaframer"], env=env)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr, "")
        text = re.sub(r".\x08", "", r.stdout)
        for part in ("lumaframer pack", "lumaframer studio", "EXAMPLES", "--max-size", self.version):
            self.assertIn(part, text)

    def test_files_for_the_desktop_the_shell_and_the_screen_saver(self):
        usr = os.path.join(self.root, "usr")
        for path in ("share/xscreensaver/config/lumaframer.xml", "share/icons/hicolor/256x256/apps/lumaframer.png",
                     "share/lumaframer/licences.txt", "share/doc/lumaframer/copyright"):
            self.assertTrue(os.path.isfile(os.path.join(usr, path)), path)
        with open(os.path.join(usr, "share/applications/lumaframer.desktop")) as f:
            entry = f.read()
        exec_line = re.search(r"^Exec=(\S+)", entry, re.M).group(1)
        self.assertTrue(os.access(os.path.join(self.root, exec_line.lstrip("/")), os.X_OK), exec_line)
        # Completion: the commands, then a command's options from its --help.
        script = ('PATH=%s:$PATH; source %s; ' % (os.path.dirname(self.command),
                                                  os.path.join(usr, "share/bash-completion/completions/lumaframer")) +
                  'COMP_WORDS=(lumaframer pa); COMP_CWORD=1; _lumaframer; echo "${COMPREPLY[*]}"; '
                  'COMP_WORDS=(lumaframer pack --max); COMP_CWORD=2; _lumaframer; echo "${COMPREPLY[*]}"')
        r = run(["bash", "-c", script])
        self.assertEqual(r.stdout.splitlines(), ["pack", "--max-size"], r.stderr)


class WindowsInstaller(PackageTest):
    """The installer in a fresh prefix of its own, as an administrator
    installs it silently (Wine's user is one): into Program Files."""
    pattern = "lumaframer-*-setup-x86_64.exe"
    uninstall_key = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumaframer"
    folder_verb = "HKLM\\Software\\Classes\\Directory\\shell\\LumaframerStudio"

    def setUp(self):
        super().setUp()
        self.prefix = tempfile.mkdtemp(prefix="install-prefix-", dir=ARGS.work)
        self.env = dict(os.environ, WINEPREFIX=self.prefix)
        r = run(["wineboot", "-i"], env=self.env, timeout=180)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.wait_wine()
        self.studio = None

    def tearDown(self):
        if self.studio is not None and self.studio.poll() is None:
            self.studio.kill()
            self.studio.wait(10)
        run(["wineserver", "-k"], env=self.env)
        run(["wineserver", "-w"], env=self.env)
        super().tearDown()

    def wait_wine(self):
        """Until every program of the prefix has ended and the registry is on disk."""
        run(["wineserver", "-w"], env=self.env, timeout=180)

    def wine(self, *args, timeout=120):
        return run(["wine"] + list(args), env=self.env, timeout=timeout)

    def key_exists(self, key):
        return self.wine("reg", "query", key).returncode == 0

    def files(self):
        """Every file and folder of the prefix's drive C, but Wine's own temporary ones."""
        drive = os.path.join(self.prefix, "drive_c")
        found = set()
        for base, dirs, names in os.walk(drive):
            rel = os.path.relpath(base, drive)
            if re.search(r"(^|/)(Temp|temp|INF|logs)(/|$)", rel):
                continue
            found.update(os.path.join(rel, n) for n in dirs + names)
        return found

    def registry_mentions(self):
        lines = []
        for name in ("system.reg", "user.reg"):
            with open(os.path.join(self.prefix, name), encoding="utf-8", errors="replace") as f:
                lines += [line.strip() for line in f if "lumaframer" in line.lower()]
        return lines

    def test_silent_install_start_menu_studio_pack_and_clean_uninstall(self):
        before = self.files()
        self.assertEqual(self.registry_mentions(), [])
        r = self.wine(self.file, "/S", timeout=300)
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        self.wait_wine()
        programs = os.path.join(self.prefix, "drive_c", "Program Files", "Lumaframer")
        self.assertEqual(sorted(os.listdir(programs)),
                         ["licences.txt", "lumaframer.com", "lumaframer.exe", "lumaframer.scr", "uninstall.exe"])
        start_menu = os.path.join(self.prefix, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu",
                                  "Programs", "Lumaframer Studio.lnk")
        self.assertTrue(os.path.isfile(start_menu), "no Start-menu entry")
        self.assertTrue(self.key_exists(self.uninstall_key), "no uninstall key")
        self.assertTrue(self.key_exists(self.folder_verb), "no folder verb")
        version = self.wine("reg", "query", self.uninstall_key, "/v", "DisplayVersion").stdout
        deb = package("lumaframer_*.deb")
        if deb:
            self.assertIn(deb_version(deb), version)

        # The installed studio answers on its port.
        folder = picture_folder("Installed Show")
        self.studio = subprocess.Popen(["wine", os.path.join(programs, "lumaframer.exe"), "studio", "--no-browser",
                                        wine_path(folder)], env=self.env, stdout=subprocess.PIPE,
                                       stderr=subprocess.STDOUT, text=True)
        address = None
        for line in self.studio.stdout:
            m = re.search(r"(http://127\.0\.0\.1:\d+/launch\?token=[0-9a-f]+)", line)
            if m:
                address = m.group(1)
                break
        self.assertIsNotNone(address, "the studio printed no address")
        page = StudioPage(address)
        status, project = page.get("/api/project")
        self.assertEqual(status, 200)
        self.assertEqual(len(project["manifest"]["items"]), 2)
        self.assertEqual(page.post("/api/quit")[0], 200)
        self.assertEqual(self.studio.wait(30), 0)

        # The installed command packs with the player beside it.
        out = os.path.join(ARGS.work, "installed.scr")
        r = self.wine(os.path.join(programs, "lumaframer.com"), "pack", "-o", wine_path(out), wine_path(folder))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        inspect = run([ARGS.lumaframer, "inspect", out])
        self.assertEqual(inspect.returncode, 0, inspect.stdout)

        # The uninstaller (run as Apps & features runs it) takes away all of it.
        quiet = self.wine("reg", "query", self.uninstall_key, "/v", "QuietUninstallString").stdout
        self.assertIn("/S", quiet)
        r = self.wine(os.path.join(programs, "uninstall.exe"), "/AllUsers", "/S")
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        self.wait_wine()
        self.assertFalse(os.path.exists(programs))
        self.assertFalse(self.key_exists(self.uninstall_key))
        self.assertFalse(self.key_exists(self.folder_verb))
        self.assertEqual(sorted(self.files() - before), [])
        self.assertEqual(self.registry_mentions(), [])


class WindowsZip(PackageTest):
    pattern = "lumaframer-*-windows-x86_64.zip"

    def test_the_zips_command_packs_and_the_saver_runs(self):
        target = tempfile.mkdtemp(prefix="zip-", dir=ARGS.work)
        with zipfile.ZipFile(self.file) as z:
            names = z.namelist()
            z.extractall(target)
        top = names[0].split("/")[0]
        self.assertEqual(sorted(n.split("/", 1)[1] for n in names if not n.endswith("/")),
                         ["licences.txt", "lumaframer.com", "lumaframer.exe", "lumaframer.scr"])
        programs = os.path.join(target, top)
        # The licence list names every library of the table, which matches
        # what the programs of this build link (their link maps).
        build = os.path.dirname(os.path.dirname(os.path.abspath(ARGS.player)))
        r = run([os.path.join(ROOT, "scripts", "licences.py"), build], timeout=300)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(os.path.join(programs, "licences.txt"), encoding="utf-8") as f:
            listed = f.read()
        with open(os.path.join(ROOT, "packaging", "third-party.tsv")) as f:
            for row in f:
                if row.strip() and not row.startswith("#"):
                    source = row.split("\t")[0]
                    self.assertIn("\n  %s " % source, listed.replace("\r\n", "\n"))
        folder = picture_folder("Zip Show")
        out = os.path.join(ARGS.work, "Zip Show.scr")
        r = run(["wine", os.path.join(programs, "lumaframer.com"), "pack", "-o", wine_path(out), wine_path(folder)],
                timeout=120)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        s = self.start(out, "/s")
        window = wait_for(lambda: visible_window("Zip Show", min_size=100), 30)
        self.assertIsNotNone(window, "no full-screen window")
        self.assertTrue(wait_for(lambda: near(pixel(screenshot(), 640, 512), RED), 10), "the first item never showed")
        self.press(window, "Escape")
        self.assertTrue(s.wait_end())
        shutil.rmtree(target, ignore_errors=True)
