"""Hostile requests, slow clients and odd folders: the right status, the board still up, and the
folder's files untouched."""
import json
import os
import socket
import subprocess
import sys
import threading
import time

import boardlib as b


def exchange(port, data, timeout=15):
    """Sends data, returns the status line of the answer (or why there is none) and the seconds."""
    start = time.monotonic()
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        try:
            s.sendall(data)
        except OSError:
            pass  # the board may refuse before reading it all; its answer still counts
        reply = b""
        try:
            while b"\r\n" not in reply:
                chunk = s.recv(65536)
                if not chunk:
                    break
                reply += chunk
        except OSError as e:
            return "no answer (%s)" % e, time.monotonic() - start
    return reply.split(b"\r\n")[0].decode("latin-1"), time.monotonic() - start


def request(target, extra=b""):
    return b"GET " + target + b" HTTP/1.1\r\nHost: board\r\n" + extra + b"Connection: close\r\n\r\n"


CASES = [
    # (name, bytes, expected status)
    ("dot segments", request(b"/feeds/../api/groups"), 404),
    ("encoded dot segments", request(b"/feeds/members/%2e%2e%2f%2e%2e%2fmember.txt"), 404),
    ("encoded slash", request(b"/feeds%2fmembers/1.ics"), 404),
    ("a data file's name", request(b"/member.txt"), 404),
    ("absolute path", request(b"/etc/passwd"), 404),
    ("encoded NUL", request(b"/feeds/members/1%00.ics"), 400),
    ("raw NUL", request(b"/feeds/members/1\x00.ics"), 400),
    ("invalid UTF-8", request(b"/feeds/members/%C0%AF.ics"), 400),
    ("raw invalid UTF-8", request(b"/feeds/members/\xff\xfe.ics"), None),  # 400 or 404: no crash
    ("broken escape", request(b"/feeds/members/%e3%8.ics"), 400),
    ("over-long request line", request(b"/" + b"a" * 20000), 414),
    ("over-long header", request(b"/api/groups", b"X-Long: " + b"a" * 20000 + b"\r\n"), 431),
    ("10 000 headers", request(b"/api/groups", b"".join(b"X-%d: a\r\n" % i for i in range(10000))), 431),
    ("a megabyte of headers", request(b"/api/groups", b"".join(b"X-%d: %s\r\n" % (i, b"a" * 8000)
                                                                for i in range(200))), 431),
    ("POST", b"POST /api/groups HTTP/1.1\r\nHost: board\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello", 405),
    ("PUT", b"PUT /feeds/members/1.ics HTTP/1.1\r\nHost: board\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 405),
    ("DELETE", b"DELETE /api/groups HTTP/1.1\r\nHost: board\r\nConnection: close\r\n\r\n", 405),
    ("an unknown method", b"BREW /api/groups HTTP/1.1\r\nHost: board\r\nConnection: close\r\n\r\n", 405),
    ("not HTTP", b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 400),
    ("a wrong token", request(b"/t/00000000000000000000000000000000/api/groups"), 404),
    ("a good request", request(b"/feeds/members/1.ics"), 200),
]


def main():
    b.setup(sys.argv)
    tmp = b.temp_dir()
    data = b.copy_examples(tmp)
    # What killed saves leave: temporaries. The board must neither use nor sweep them.
    for name in ("member.txt.~rotamint.0badc0de.123.abcdef.tmp", "toban.txt.~rotamint.0badc0de.123.abcdef.tmp"):
        with open(os.path.join(data, name), "wb") as f:
            f.write(b"half a file")
    before = b.folder_listing(data)
    board = b.Board(data)
    try:
        for name, data_bytes, expected in CASES:
            line, _ = exchange(board.port, data_bytes)
            if expected is None:
                b.check(line.startswith("HTTP/1.1 4"), "%s: %s" % (name, line))
            else:
                b.check(line.startswith("HTTP/1.1 %d" % expected), "%s: %s, not %d" % (name, line, expected))
        # What follows a request the board could not read is never taken for a second request.
        line, seconds = exchange(board.port, request(b"/" + b"a" * 9000) + request(b"/api/groups"))
        b.check(line.startswith("HTTP/1.1 414") and seconds < 3, "%s in %.1fs" % (line, seconds))

        # A client that sends a byte a second is dropped, and others are served meanwhile.
        slow_result = {}

        def slow():
            start = time.monotonic()
            try:
                with socket.create_connection(("127.0.0.1", board.port), timeout=30) as s:
                    for byte in request(b"/api/groups"):
                        s.send(bytes([byte]))
                        time.sleep(1)
                        if time.monotonic() - start > 25:
                            break
                    slow_result["reply"] = s.recv(100)
            except OSError as e:
                slow_result["error"] = str(e)
            slow_result["seconds"] = time.monotonic() - start

        t = threading.Thread(target=slow)
        t.start()
        time.sleep(1)
        b.check(board.get("/api/groups")[0] == 200, "others are served beside a slow client")
        t.join(40)
        b.check(slow_result.get("seconds", 99) < 20 and not slow_result.get("reply", b"").startswith(b"HTTP/1.1 200"),
                "the slow client is dropped: %r" % slow_result)

        # Many connections that send nothing: the board goes on answering.
        idle = [socket.create_connection(("127.0.0.1", board.port)) for _ in range(100)]
        b.check(board.get("/api/status")[0] == 200, "served beside 100 idle connections")
        for s in idle:
            s.close()
        b.check(board.proc.poll() is None, "the board is still up")
        b.check(b.folder_listing(data) == before, "the folder is untouched")

        # A save in progress from the start: nothing to serve yet, the reason in the status.
        with open(os.path.join(data, "save.commit"), "wb") as f:
            f.write(b"member.txt.~rotamint.0badc0de.123.abcdef.tmp\n")
        before = b.folder_listing(data)
    finally:
        b.check(board.stop() == 0, "SIGTERM ends the board")
    board = b.Board(data)
    try:
        code, _, body = board.get("/api/status")
        b.check(code == 503 and "save" in json.loads(body)["problem"], body)
        b.check(board.get("/feeds/members/1.ics")[0] == 503, "503 while nothing complete was read")
        b.check(b.folder_listing(data) == before, "the commit record and the temporaries are left alone")
        os.remove(os.path.join(data, "save.commit"))
        board.wait_for(lambda: board.get("/feeds/members/1.ics")[0] == 200)
    finally:
        board.stop()

    # A missing folder: the status says why until it appears.
    missing = os.path.join(tmp, "later")
    board = b.Board(missing)
    try:
        code, _, body = board.get("/api/status")
        b.check(code == 503 and "missing" in json.loads(body)["problem"], body)
        b.check(board.get("/api/groups")[0] == 503, "503 elsewhere")
        os.rename(data, missing)
        board.wait_for(lambda: board.get("/api/groups")[0] == 200)
    finally:
        board.stop()

    # Start-up refusals: a clear message and exit status 1.
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        port = taken.getsockname()[1]
        r = subprocess.run([b.BOARD, "--data", missing, "--listen", "127.0.0.1:%d" % port], capture_output=True,
                           timeout=20, stdin=subprocess.DEVNULL)
        b.check(r.returncode == 1 and b"cannot listen on" in r.stderr, r.stderr)
    r = subprocess.run([b.BOARD, "--data", missing, "--listen", "0.0.0.0:0"], capture_output=True, timeout=20,
                       stdin=subprocess.DEVNULL)
    b.check(r.returncode == 1 and b"--token-file" in r.stderr, r.stderr)
    print("ok")


main()
