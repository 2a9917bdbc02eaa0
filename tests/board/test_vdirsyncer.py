"""A real calendar client: vdirsyncer subscribes to a member's feed over HTTP and syncs it into a
local folder. The events equal the ics export; after a substitute is added to the folder, the
next sync shows it and every other event keeps its UID (and its file).

vdirsyncer's http storage gives each event a UID of its own, a hash of the event's text: so an
event keeps its local UID only when the board's text of it (its UID and DTSTAMP too) stays the
same, which is what a calendar program needs to update rather than duplicate."""
import datetime
import os
import subprocess
import sys
import time

import icalendar

import boardlib as b


def content(e):
    return (str(e["SUMMARY"]), e["DTSTART"].dt, e["DTEND"].dt, str(e["DESCRIPTION"]))


def events_of(texts):
    """The events by what they say, each with its UID."""
    events = {}
    for text in texts:
        for e in icalendar.Calendar.from_ical(text).walk("VEVENT"):
            events[content(e)] = str(e["UID"])
    return events


def local_events(folder):
    texts, files = [], {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            text = f.read()
        texts.append(text)
        for e in icalendar.Calendar.from_ical(text).walk("VEVENT"):
            files[str(e["UID"])] = name
    events = events_of(texts)
    return events, {c: files[u] for c, u in events.items()}


def main():
    b.setup(sys.argv)
    tmp = b.temp_dir()
    data = b.copy_examples(tmp)
    board = b.Board(data)
    member = 5
    local = os.path.join(tmp, "calendar")
    os.makedirs(local)
    config = os.path.join(tmp, "vdirsyncer.conf")
    with open(config, "w") as f:
        f.write("""[general]
status_path = "%(tmp)s/status/"

[pair duties]
a = "duties_local"
b = "duties_board"
collections = null
conflict_resolution = "b wins"

[storage duties_local]
type = "filesystem"
path = "%(local)s/"
fileext = ".ics"

[storage duties_board]
type = "http"
url = "http://127.0.0.1:%(port)d/feeds/members/%(member)d.ics"
""" % {"tmp": tmp, "local": local, "port": board.port, "member": member})

    def vdirsyncer(*args):
        r = subprocess.run(["vdirsyncer", "-c", config, *args], stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=120, env=dict(os.environ, HOME=tmp))
        b.check(r.returncode == 0, "vdirsyncer %s: %s %s" % (" ".join(args), r.stdout.decode(), r.stderr.decode()))

    try:
        vdirsyncer("discover")
        vdirsyncer("sync")
        status = __import__("json").loads(board.get("/api/status")[2])
        synced, files = local_events(local)
        exported = events_of([b.cli_ics(data, member, status)])
        b.check(synced and synced.keys() == exported.keys(), "the synced events are the export's: %d vs %d" %
                (len(synced), len(exported)))

        # A substitute made on the folder (as the window's save would): member 5 covers member 1.
        today = datetime.date.today()
        b.cli(data, "sub", "add", "0", (today + datetime.timedelta(days=3)).isoformat(), "1", str(member),
              "--to", (today + datetime.timedelta(days=40)).isoformat())
        time.sleep(1.2)  # the board looks at the folder at most once a second
        board.wait_for(lambda: __import__("json").loads(board.get("/api/status")[2])["version"] == 2)
        vdirsyncer("sync")
        after, files_after = local_events(local)
        exported_after = events_of([b.cli_ics(data, member, status)])
        b.check(after.keys() == exported_after.keys(), "after the substitute: the export's events")
        covering = [c for c in after if " の代理）" in c[0]]
        b.check(covering, "the substitute's days are in the calendar")
        kept = [c for c in synced if c in after]
        b.check(len(kept) == len(synced), "the member's own duties stay: %d of %d" % (len(kept), len(synced)))
        b.check(all(after[c] == synced[c] and files_after[c] == files[c] for c in kept),
                "every other event keeps its UID and its file")
        b.check(all(exported_after[c] == exported[c] for c in kept), "and the board's own UID")
    finally:
        b.check(board.stop() == 0, "SIGTERM ends the board")
    print("ok")


main()
