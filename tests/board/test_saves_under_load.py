"""Saves during load: while a client asks for the same feed again and again, the folder is saved
100 times, alternating two states. Every answer is one state's text, never a mix, and the tags
change exactly when the text does."""
import datetime
import hashlib
import http.client
import re
import sys
import threading
import time

import boardlib as b


def main():
    b.setup(sys.argv)
    tmp = b.temp_dir()
    data = b.copy_examples(tmp)
    member, path = 3, "/feeds/members/3.ics"
    today = datetime.date.today()
    add = ["sub", "add", "0", (today + datetime.timedelta(days=3)).isoformat(), str(member), "5",
           "--to", (today + datetime.timedelta(days=40)).isoformat()]
    board = b.Board(data)
    try:
        import json
        status = json.loads(board.get("/api/status")[2])
        state_a = b.cli_ics(data, member, status)
        b.cli(data, *add)
        state_b = b.cli_ics(data, member, status)
        b.cli(data, "sub", "remove", "1")
        b.check(b.cli_ics(data, member, status) == state_a and state_a != state_b, "two states that differ")
        texts = {hashlib.sha256(state_a).hexdigest(): "A", hashlib.sha256(state_b).hexdigest(): "B"}

        seen, stop, errors = [], threading.Event(), []

        def client():
            c = http.client.HTTPConnection("127.0.0.1", board.port, timeout=30)
            for _ in range(100000):
                if stop.is_set():
                    break
                try:
                    c.request("GET", path)
                    r = c.getresponse()
                    body = r.read()
                except (OSError, http.client.HTTPException) as e:
                    errors.append(repr(e))
                    c.close()
                    c = http.client.HTTPConnection("127.0.0.1", board.port, timeout=30)
                    continue
                seen.append((r.status, r.getheader("ETag"), hashlib.sha256(body).hexdigest()))
            c.close()

        clients = [threading.Thread(target=client) for _ in range(4)]
        for t in clients:
            t.start()
        for i in range(100):
            b.cli(data, *(add if i % 2 == 0 else ["sub", "remove", "1"]))
            time.sleep(0.03)
        # The last save left state A: the board comes to it.
        board.wait_for(lambda: hashlib.sha256(board.get(path)[2]).hexdigest() == hashlib.sha256(state_a).hexdigest())
        stop.set()
        for t in clients:
            t.join(60)

        b.check(not errors, "every request answered: %s" % errors[:3])
        b.check(len(seen) > 100, "the clients asked often: %d" % len(seen))
        states = {texts.get(h, "a mix") for _, _, h in seen}
        b.check(all(code == 200 for code, _, _ in seen), "all 200")
        b.check(states <= {"A", "B"}, "only the two states' texts: %s" % states)
        tag_of, text_of = {}, {}
        for _, tag, h in seen:
            b.check(tag_of.setdefault(h, tag) == tag and text_of.setdefault(tag, h) == h,
                    "one tag for one text: %s" % tag)
        version = json.loads(board.get("/api/status")[2])["version"]
        print("answers: %d, states seen: %s, snapshots: %d" % (len(seen), sorted(states), version))
        board.get("/api/status?just-before-the-end")
    finally:
        b.check(board.stop() == 0, "SIGTERM ends the board")
    # Lines of requests served side by side never run into each other, and none is lost at exit.
    lines = [line for line in board.stderr().splitlines() if not line.startswith("rotamint-board:")]
    shape = re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d (GET|HEAD) /\S* \d{3} \d+ \d+\.\dms")
    b.check(all(shape.fullmatch(line) for line in lines), [line for line in lines if not shape.fullmatch(line)][:3])
    logged = sum(1 for line in lines if " GET %s 200 " % path in line)
    b.check(logged >= len(seen), "every answer logged: %d lines, %d answers" % (logged, len(seen)))
    b.check(any(" GET /api/status?just-before-the-end 200 " in line for line in lines),
            "the lines of the last moment are written at exit: %s" % lines[-3:])
    print("ok")


main()
