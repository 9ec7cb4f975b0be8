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
from test_command_studio import windows_studio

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
    """The installer in a fresh prefix of its own, silently, as an
    administrator installs it for all users (Wine's user is one, so that is
    the default) and as anyone installs it for themselves."""
    pattern = "lumaframer-*-setup-x86_64.exe"

    def setUp(self):
        super().setUp()
        self.prefix = tempfile.mkdtemp(prefix="install-prefix-", dir=ARGS.work)
        # Wine's menu builder would copy the Start menu into the desktop's
        # menus (and note that in Wine's own keys): not what is tested here.
        overrides = ";".join(filter(None, [os.environ.get("WINEDLLOVERRIDES"), "winemenubuilder.exe=d"]))
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDLLOVERRIDES=overrides)
        r = run(["wineboot", "-i"], env=self.env, timeout=180)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.wait_wine()
        self.user = run(["wine", "cmd", "/c", "echo", "%USERNAME%"], env=self.env).stdout.strip()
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
        """The registry's lines that name us, outside Wine's own keys."""
        lines = []
        for name in ("system.reg", "user.reg"):
            section = ""
            with open(os.path.join(self.prefix, name), encoding="utf-8", errors="replace") as f:
                for line in f:
                    if line.startswith("["):
                        section = line
                    if "lumaframer" in line.lower() and not section.startswith("[Software\\\\Wine\\\\"):
                        lines.append(line.strip())
        return lines

    def mode(self, all_users):
        """Where a mode's install goes: (programs folder, Start-menu entry, registry root)."""
        drive = os.path.join(self.prefix, "drive_c")
        if all_users:
            return (os.path.join(drive, "Program Files", "Lumaframer"),
                    os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                                 "Lumaframer Studio.lnk"), "HKLM")
        home = os.path.join(drive, "users", self.user, "AppData")
        return (os.path.join(home, "Local", "Programs", "Lumaframer"),
                os.path.join(home, "Roaming", "Microsoft", "Windows", "Start Menu", "Programs",
                             "Lumaframer Studio.lnk"), "HKCU")

    def install(self, all_users, switches):
        """Installs silently; checks the files, the Start-menu entry and the keys."""
        programs, start_menu, hive = self.mode(all_users)
        r = self.wine(self.file, *switches, timeout=300)
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        self.wait_wine()
        self.assertEqual(sorted(os.listdir(programs)),
                         ["licences.txt", "lumaframer.com", "lumaframer.exe", "lumaframer.scr", "uninstall.exe"])
        self.assertTrue(os.path.isfile(start_menu), "no Start-menu entry")
        uninstall_key = hive + "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumaframer"
        verb = self.wine("reg", "query", hive + "\\Software\\Classes\\Directory\\shell\\LumaframerStudio\\command")
        self.assertIn("lumaframer.exe\" studio \"%1\"", verb.stdout)
        entry = self.wine("reg", "query", uninstall_key).stdout
        for value in ("DisplayName", "DisplayVersion", "UninstallString", "QuietUninstallString"):
            self.assertIn(value, entry)
        deb = package("lumaframer_*.deb")
        if deb:
            self.assertIn(deb_version(deb), entry)
        return programs

    def uninstall(self, programs, switch, before):
        """As Apps & features runs the quiet uninstaller: nothing of ours is left."""
        r = self.wine(os.path.join(programs, "uninstall.exe"), switch, "/S")
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        self.wait_wine()  # the uninstaller goes on from a copy of itself
        self.assertFalse(os.path.exists(programs))
        # The per-user Programs folder is Windows' own (Wine makes it on demand).
        left = sorted(f for f in self.files() - before if not f.endswith(os.path.join("Local", "Programs")))
        self.assertEqual(left, [])
        self.assertEqual(self.registry_mentions(), [])

    def test_silent_install_for_all_users_studio_pack_and_clean_uninstall(self):
        before = self.files()
        self.assertEqual(self.registry_mentions(), [])
        programs = self.install(True, ["/S"])

        # The installed studio answers on its port.
        folder = picture_folder("Installed Show")
        self.studio, page = windows_studio(os.path.join(programs, "lumaframer.exe"), folder, self.env)
        self.assertIsNotNone(page, "the studio printed no address")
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
        self.uninstall(programs, "/AllUsers", before)

        # For the current user only: the user's own Programs folder and keys.
        programs = self.install(False, ["/S", "/CurrentUser"])
        self.uninstall(programs, "/CurrentUser", before)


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


class SourceArchive(PackageTest):
    pattern = "lumaframer-*-source.tar.xz"

    def test_the_lgpl_libraries_source_as_built_and_ours_go_beside_the_programs(self):
        target = tempfile.mkdtemp(prefix="source-", dir=ARGS.work)
        r = run(["tar", "-xJf", self.file, "-C", target])
        self.assertEqual(r.returncode, 0, r.stderr)
        version = re.match(r"lumaframer-(.+)-source\.tar\.xz$", os.path.basename(self.file)).group(1)
        top = os.path.join(target, "lumaframer-" + version)
        for ours in ("CMakeLists.txt", "README.md", "SOURCE.txt", "scripts/win-heif-deps.sh", "tools"):
            self.assertTrue(os.path.exists(os.path.join(top, ours)), ours)
        # The versions the zip's licence list names are the ones in the
        # archive, and each unpacks with its checksums verified.
        with zipfile.ZipFile(package("lumaframer-*-windows-x86_64.zip")) as z:
            listed = z.read([n for n in z.namelist() if n.endswith("/licences.txt")][0]).decode().replace("\r\n", "\n")
        self.assertIn(os.path.basename(self.file), listed)
        for library in ("libheif", "libde265"):
            built = re.search(r"\n  %s (\S+): " % library, listed).group(1)
            dsc = os.path.join(top, "third-party", "%s_%s.dsc" % (library, built.split(":")[-1]))
            self.assertTrue(os.path.isfile(dsc), dsc)
            r = run(["dpkg-source", "--no-copy", "-x", dsc, os.path.join(target, library)], timeout=120)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            self.assertTrue(os.path.isfile(os.path.join(target, library, "CMakeLists.txt")), library)
        shutil.rmtree(target, ignore_errors=True)
