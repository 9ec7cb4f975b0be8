#!/usr/bin/env python3
"""Writes the licence list of the Windows programs and checks it against them.

    scripts/licences.py [--out FILE] WIN_BUILD [WIN_BUILD...]

Reads the link maps the Windows builds write beside their programs
(tools/lumaframer.{exe,com,scr}.map, cmake/LfShipped.cmake) and the table
packaging/third-party.tsv. Fails, naming them, when a program links a library
the table does not list, or the table lists a library no program links. With
--out, writes every listed library's copyright and licence text: its Debian
source package's debian/copyright, as dpkg installed it with a binary package
of that source, followed by the full texts of the common licences those
files refer to (a Windows machine has no /usr/share/common-licenses).

    scripts/licences.py --player [--deps PREFIX] [--out FILE] [WIN_BUILD]

The same for the player alone (lumaframer.scr, which every screen saver
carries): the table's rows not marked for the command only, checked against
the player's link map. The build embeds this text in the player before it is
linked, so --out needs no build: the versions then come from the VERSIONS
file of the Windows libraries' PREFIX; the build checks the map after linking.
"""

import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "packaging", "third-party.tsv")
PROGRAMS = ("lumaframer.exe", "lumaframer.com", "lumaframer.scr")
PLAYER = "lumaframer.scr"
# The table's mark of a library that only the command links.
COMMAND_ONLY = "(lumaframer.exe and .com only)"
# "/path/libfoo.a(member.o)" as ld's map names an archive member it took.
ARCHIVE = re.compile(r"([^\s()]+\.a)\(")
COMMON = re.compile(r"/usr/share/common-licenses/([A-Za-z0-9.+-]*[A-Za-z0-9+])")


class Row:
    def __init__(self, source, binary, archives, what):
        self.source, self.binary, self.what = source, binary, what
        self.header_only = archives == "header"
        self.archives = set() if archives in ("-", "header") else set(archives.split())


def read_table():
    rows = []
    with open(TABLE, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                rows.append(Row(*line.rstrip("\n").split("\t")))
    return rows


def dpkg(*args):
    return subprocess.run(["dpkg-query", *args], capture_output=True, text=True).stdout.strip()


def owners(paths):
    """{path: (source package, binary package)} of the files dpkg installed,
    asked in one go (a dpkg call per file would take most of the run)."""
    if not paths:
        return {}
    out = subprocess.run(["dpkg", "-S", *paths], capture_output=True, text=True).stdout
    binaries = {}
    for line in out.splitlines():
        package, _, path = line.partition(": ")
        binaries[path] = package.split(",")[0].strip()
    names = sorted(set(binaries.values()))
    sources = {}
    if names:
        listing = dpkg("-W", "-f", "${binary:Package} ${Package} ${source:Package}\n", *names)
        for line in listing.splitlines():
            full, name, source = (line.split() + ["", "", ""])[:3]
            sources[full] = sources[name] = source or name
    return {path: (sources.get(b, b), b) for path, b in binaries.items()}


def linked_archives(builds, programs):
    """{archive path: [programs that took code from it]} over every link map."""
    found, maps = {}, 0
    for build in builds:
        for program in programs:
            path = os.path.join(build, "tools", program + ".map")
            if not os.path.exists(path):
                continue
            maps += 1
            with open(path, encoding="utf-8", errors="replace") as f:
                for archive in set(ARCHIVE.findall(f.read())):
                    # Relative paths count from the build folder, where the linker ran.
                    found.setdefault(os.path.realpath(os.path.join(build, archive)), []).append(program)
    return found, maps


def linked_sources(builds, rows, programs=PROGRAMS):
    """{source package: version} of every library linked, and the faults."""
    archives, maps = linked_archives(builds, programs)
    faults = [] if maps else ["no link map under " + ", ".join(builds) + " (tools/*.map)"]
    by_archive = {a: r for r in rows for a in r.archives}
    sources = {}
    builds_real = [os.path.realpath(b) + os.sep for b in builds]
    ours = {a for a in archives if any(a.startswith(b) for b in builds_real)}
    owned = owners(sorted(a for a in archives if a not in ours and os.path.basename(a) not in by_archive))
    for archive, programs in sorted(archives.items()):
        if archive in ours:
            continue  # our own code
        row = by_archive.get(os.path.basename(archive))
        if row:
            sources[row.source] = built_version(archive, row.source)
        elif archive in owned:
            source, binary = owned[archive]
            sources[source] = dpkg("-W", "-f", "${Version}", binary)
        else:
            faults.append(f"{archive} (linked into {', '.join(sorted(set(programs)))}): no row of {TABLE} names it")
    return sources, faults


def built_version(archive, source):
    """The version the deps script's VERSIONS file records for `source`."""
    versions = os.path.join(os.path.dirname(os.path.dirname(archive)), "VERSIONS")
    try:
        with open(versions, encoding="utf-8") as f:
            for line in f:
                fields = line.split()
                if len(fields) > 1 and fields[0] == source:
                    return fields[1]  # without the script's notes on newer versions
    except OSError:
        pass
    return "(version not recorded)"


def recorded_versions(rows, prefixes):
    """{source package: version} from the VERSIONS files of the libraries'
    prefixes, for the rows whose archives are there (before any link)."""
    sources = {}
    for r in rows:
        for prefix in prefixes:
            archive = next((a for a in r.archives if os.path.exists(os.path.join(prefix, "lib", a))), None)
            if archive:
                sources[r.source] = built_version(os.path.join(prefix, "lib", archive), r.source)
    return sources


def check(rows, sources, scope=""):
    listed = {r.source for r in rows}
    faults = [f"{s} is linked but not listed in {TABLE}{scope}" for s in sorted(set(sources) - listed)]
    faults += [f"{r.source} is listed in {TABLE} but no program links it"
               for r in rows if not r.header_only and r.source not in sources]
    return faults


INTRO = ("Lumaframer for Windows: the libraries built into its programs\n\n"
         "lumaframer.exe, lumaframer.com and lumaframer.scr (the player, which every\n"
         "screen saver made with Lumaframer carries) are linked with the libraries\n"
         "below. Each is followed by its copyright and licence text: its Debian source\n"
         "package's debian/copyright.")
PLAYER_INTRO = ("Lumaframer's screen saver player: the libraries built into it\n\n"
                "This screen saver's player (lumaframer.scr, which every screen saver made\n"
                "with Lumaframer carries) is linked with the libraries below. Each is\n"
                "followed by its copyright and licence text: its Debian source package's\n"
                "debian/copyright.")


def write(out, rows, sources, intro=INTRO):
    texts, common = [], set()
    for r in rows:
        path = f"/usr/share/doc/{r.binary}/copyright"
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read().rstrip() + "\n"
        common.update(COMMON.findall(text))
        installed = dpkg("-W", "-f", "${Version}", r.binary)
        version = sources.get(r.source) or installed
        texts.append((r, version, installed, text))
    rule = "=" * 78
    with open(out, "w", encoding="utf-8") as f:
        f.write(intro + " The full texts of the common licences these refer\n"
                "to (/usr/share/common-licenses/... on Debian) follow at the end.\n\n")
        for r, version, _, _ in texts:
            f.write(f"  {r.source} {version}: {r.what}\n")
        for r, version, installed, text in texts:
            f.write(f"\n{rule}\n{r.source} {version}: {r.what}\n"
                    f"Debian source package {r.source}; debian/copyright as installed with {r.binary} {installed}\n"
                    f"{rule}\n\n{text}")
        seen = set()
        for name in sorted(common):
            path = os.path.join("/usr/share/common-licenses", name)
            if os.path.isfile(path) and os.path.realpath(path) not in seen:  # GPL is GPL-3, and so on
                seen.add(os.path.realpath(path))
                label = os.path.basename(os.path.realpath(path))
                with open(path, encoding="utf-8", errors="replace") as c:
                    f.write(f"\n{rule}\n{label}: /usr/share/common-licenses/{label} on Debian\n{rule}\n\n"
                            f"{c.read().rstrip()}\n")


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", help="write the licence list to this file")
    ap.add_argument("--player", action="store_true", help="the player's libraries only")
    ap.add_argument("--deps", action="append", default=[],
                    help="with --player and no build: a prefix of the Windows libraries, for their versions")
    ap.add_argument("builds", nargs="*", help="Windows build folders")
    args = ap.parse_args(argv)
    if not args.builds and not (args.player and args.out):
        ap.error("a Windows build folder is needed, except for --player --out")
    table = read_table()
    rows = [r for r in table if COMMAND_ONLY not in r.what] if args.player else table
    if args.builds:
        sources, faults = linked_sources(args.builds, table, (PLAYER,) if args.player else PROGRAMS)
        faults += check(rows, sources, " for the player" if args.player else "")
    else:
        sources, faults = recorded_versions(rows, args.deps), []
    for fault in faults:
        print(f"licences: {fault}", file=sys.stderr)
    if faults:
        return 1
    if args.out:
        write(args.out, rows, sources, PLAYER_INTRO if args.player else INTRO)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
