"""What the board's end-to-end tests share: a private copy of a data folder, the board started on
a free loopback port and ended by its pid, plain HTTP requests, and the command line's output."""
import atexit
import datetime
import hashlib
import http.client
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

BOARD, CLI, EXAMPLES = None, None, None


def setup(argv):
    global BOARD, CLI, EXAMPLES
    BOARD, CLI, EXAMPLES = argv[1], argv[2], argv[3]
    # Everything here talks to loopback: no proxy of the environment may stand in between.
    for name in list(os.environ):
        if name.lower().endswith("_proxy"):
            del os.environ[name]


def temp_dir():
    path = tempfile.mkdtemp(prefix="rotamint-board-")
    atexit.register(shutil.rmtree, path, True)
    return path


def copy_examples(parent):
    data = os.path.join(parent, "TobanData")
    shutil.copytree(EXAMPLES, data)
    return data


class Board:
    """rotamint-board on 127.0.0.1 and a port the system chose."""

    def __init__(self, data, *args, wait_ready=True):
        self.log_path = os.path.join(os.path.dirname(data.rstrip("/")) or ".", "board-%d.log" % time.monotonic_ns())
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen([BOARD, "--data", data, "--listen", "127.0.0.1:0", *args],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.log)
        self.port = None
        for _ in range(200):
            m = re.search(r"on http://127\.0\.0\.1:(\d+)/", self.stderr())
            if m:
                self.port = int(m.group(1))
                break
            if self.proc.poll() is not None:
                raise AssertionError("the board ended at start: " + self.stderr())
            time.sleep(0.025)
        assert self.port, "the board never said its address: " + self.stderr()
        if wait_ready:
            self.wait_for(lambda: self.get(self.prefix() + "/api/status")[0] in (200, 503))
        self.token = None

    def prefix(self):
        return "/t/%s" % self.token if getattr(self, "token", None) else ""

    def stderr(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def get(self, path, headers=None, method="GET"):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            c.request(method, path, headers=headers or {})
            r = c.getresponse()
            return r.status, {k.lower(): v for k, v in r.getheaders()}, r.read()
        finally:
            c.close()

    def wait_for(self, condition, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if condition():
                return
            time.sleep(0.05)
        raise AssertionError("waited %ss in vain" % seconds)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()
        return self.proc.returncode


def cli(data, *args, check=True):
    r = subprocess.run([CLI, "--data", data, *args], stdin=subprocess.DEVNULL, capture_output=True)
    if check and r.returncode != 0:
        raise AssertionError("rotamint-cli %s failed: %s" % (" ".join(args), r.stderr.decode()))
    return r.stdout


def feed_window(status, past=31, ahead=400):
    """The days the feeds hold (today from the board's clock, which is this machine's), clipped to
    the calendar as the board clips them; and the DTSTAMP the board writes."""
    today = datetime.date.today()
    return today - datetime.timedelta(days=past), today + datetime.timedelta(days=ahead), status["feedStamp"]


def calendar_range(data):
    with open(os.path.join(data, "calender.txt"), "rb") as f:
        days = [line.split(b",")[0].decode() for line in f.read().splitlines() if line.strip()]
    as_date = lambda ymd: datetime.date(int(ymd[:4]), int(ymd[4:6]), int(ymd[6:8]))
    return as_date(days[0]), as_date(days[-1])


def cli_ics(data, member, status, past=31, ahead=400):
    first, last = calendar_range(data)
    f, t, stamp = feed_window(status, past, ahead)
    f, t = max(f, first), min(t, last)
    return cli(data, "ics", str(member), "--from", f.isoformat(), "--to", t.isoformat(), "--now", stamp)


def folder_listing(data):
    """Every entry of the folder with a checksum of its bytes."""
    out = {}
    for name in sorted(os.listdir(data)):
        with open(os.path.join(data, name), "rb") as f:
            out[name] = hashlib.sha256(f.read()).hexdigest()
    return out


def check(condition, message):
    if not condition:
        raise AssertionError(message)
