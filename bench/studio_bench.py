#!/usr/bin/env python3
"""The studio with a large project: `lumaframer studio` opened on a folder of
camera-like 24-megapixel photographs, asked for the thumbnails a page shows
first while the rest are made in the background.

    bench/studio_bench.py --lumaframer build/native/tools/lumaframer --photos DIR [--count 1000]

DIR holds photo-001.jpg and on (bench/make_photos.cpp); the project is a fresh
folder of COUNT hard links to them (in turn, when DIR holds fewer), so no
thumbnail is cached.
Prints: the time from starting the command to its first answer, to the first
thumbnail and to the first screenful of them; how long the project's list
takes to answer while the rest are made (median, 90th percentile, most); the
time until every thumbnail is made; the processor time against the wall time
(the most the thumbnail workers can use is the machine's cores); and the
server's peak memory (VmHWM).
"""

import argparse
import http.client
import json
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import threading
import time


def peak_memory_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Page:
    """One keep-alive connection, as a browser's."""

    def __init__(self, port, cookie):
        self.port = port
        self.headers = {"Host": "127.0.0.1:%d" % port, "Cookie": cookie}
        self.conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)

    def get(self, path):
        for attempt in range(2):
            try:
                self.conn.request("GET", path, headers=self.headers)
                r = self.conn.getresponse()
                return r.status, r.read()
            except (http.client.HTTPException, OSError):
                # The server closes idle keep-alive connections; a browser opens another.
                self.conn.close()
                self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
        raise RuntimeError("no answer to " + path)

    def post(self, path, body):
        headers = dict(self.headers)
        headers.update({"Origin": "http://127.0.0.1:%d" % self.port, "X-Lumaframer": "1",
                        "Content-Type": "application/json"})
        self.conn.request("POST", path, body=json.dumps(body), headers=headers)
        r = self.conn.getresponse()
        return r.status, r.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lumaframer", required=True)
    parser.add_argument("--photos", required=True)
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--first", type=int, default=24, help="thumbnails of the first screen")
    parser.add_argument("--connections", type=int, default=6, help="a browser's connections to one host")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="lf-studio-bench-", dir=os.path.dirname(os.path.abspath(args.photos)))
    try:
        project = os.path.join(work, "Holiday")
        os.makedirs(project)
        # Fewer photographs than COUNT are used in turn (each name is a file
        # of its own to the studio, decoded and cached on its own).
        distinct = len([n for n in os.listdir(args.photos) if re.match(r"photo-\d+\.jpg$", n)])
        if distinct == 0:
            raise SystemExit("studio_bench: no photo-*.jpg in " + args.photos)
        for i in range(1, args.count + 1):
            source = "photo-%03d.jpg" % ((i - 1) % distinct + 1)
            os.link(os.path.join(args.photos, source), os.path.join(project, "photo-%04d.jpg" % i))

        t0 = time.monotonic()
        studio = subprocess.Popen([args.lumaframer, "studio", "--no-browser", project], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True)
        address = None
        for line in studio.stdout:
            m = re.search(r"http://127\.0\.0\.1:(\d+)(/launch\?token=\w+)", line)
            if m:
                address = (int(m.group(1)), m.group(2))
                break
        if address is None:
            raise SystemExit("studio_bench: the studio printed no address")
        threading.Thread(target=lambda: [None for _ in studio.stdout], daemon=True).start()
        port, launch = address
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        conn.request("GET", launch, headers={"Host": "127.0.0.1:%d" % port})
        r = conn.getresponse()
        r.read()
        cookie = r.getheader("Set-Cookie").split(";")[0]
        page = Page(port, cookie)
        status, body = page.get("/api/project")
        t_open = time.monotonic() - t0
        items = json.loads(body)["manifest"]["items"]
        assert status == 200 and len(items) == args.count, status

        # The first screen, over a browser's connections, in show order.
        done = []
        lock = threading.Lock()
        queue = list(range(args.first))

        def fetch():
            p = Page(port, cookie)
            while True:
                with lock:
                    if not queue:
                        return
                    i = queue.pop(0)
                status, jpeg = p.get("/api/thumb?file=%s&size=256" % items[i])
                assert status == 200 and jpeg[:2] == b"\xff\xd8", (status, jpeg[:80])
                with lock:
                    done.append(time.monotonic() - t0)

        threads = [threading.Thread(target=fetch) for _ in range(args.connections)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        t_first, t_screen = min(done), max(done)

        # The page stays responsive: the project's list, asked for while the
        # rest are made.
        thumbs = os.path.join(project, ".lumaframer", "thumbs")
        latencies = []
        samples = 0
        while True:
            made = len([n for n in os.listdir(thumbs) if n.endswith(".jpg")]) if os.path.isdir(thumbs) else 0
            if made >= args.count:
                break
            start = time.monotonic()
            status, _ = page.get("/api/project")
            latencies.append(time.monotonic() - start)
            assert status == 200
            samples += 1
            if samples % 20 == 0:
                page.post("/api/heartbeat", {})
            time.sleep(0.25)
        t_all = time.monotonic() - t0
        cpu = cpu_seconds(studio.pid)
        peak = peak_memory_kib(studio.pid)
        page.post("/api/quit", {})
        studio.wait(60)

        latencies.sort()
        ms = lambda s: "%.0f ms" % (s * 1000)
        print("studio of %d photographs of 24 megapixels (%d distinct, %.1f GB), %d cores, load %s" % (
            args.count, min(distinct, args.count), sum(os.path.getsize(os.path.join(project, n)) for n in os.listdir(project)
                            if n.endswith(".jpg")) / 1e9, os.cpu_count(), os.getloadavg()[0]))
        print("  first answer (project of %d items):  %s after start" % (args.count, ms(t_open)))
        print("  first thumbnail:                      %s after start" % ms(t_first))
        print("  first %d thumbnails:                  %s after start" % (args.first, ms(t_screen)))
        print("  project list while the rest are made: median %s, p90 %s, most %s (%d requests)" % (
            ms(statistics.median(latencies)), ms(latencies[int(len(latencies) * 0.9)]), ms(latencies[-1]),
            len(latencies)))
        print("  all %d thumbnails:                  %.1f s after start (%.1f a second)" % (
            args.count, t_all, args.count / t_all))
        print("  processor time %.1f s over %.1f s: %.2f cores busy on average" % (cpu, t_all, cpu / t_all))
        print("  peak memory (VmHWM):                  %.0f MiB" % (peak / 1024))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
