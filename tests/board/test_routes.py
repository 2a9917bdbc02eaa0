"""The board's answers against the command line's own output for the same folder and dates."""
import datetime
import json
import sys
import urllib.parse

import icalendar

import boardlib as b


def dump_teams(dump):
    """Every team's name: a row of on-duty whose team field is none of them has not started."""
    return {row["team"] for g in dump["groups"] for row in g["rows"]}


def main():
    b.setup(sys.argv)
    tmp = b.temp_dir()
    data = b.copy_examples(tmp)
    # A substitute, so that the feeds and on-duty hold one.
    today = datetime.date.today()
    sub_from, sub_to = today + datetime.timedelta(days=5), today + datetime.timedelta(days=25)
    b.cli(data, "sub", "add", "0", sub_from.isoformat(), "1", "5", "--to", sub_to.isoformat())
    board = b.Board(data)
    try:
        status = json.loads(board.get("/api/status")[2])
        dump = json.loads(b.cli(data, "dump"))
        names = dump["members"]
        b.check(len(names) >= 5, "the example has members: %r" % names[:3])

        # Feeds: every member, by number and by name, byte for byte as rotamint-cli ics.
        for n, name in enumerate(names, 1):
            expected = b.cli_ics(data, n, status)
            for path in ("/feeds/members/%d.ics" % n,
                         "/feeds/members/%s.ics" % urllib.parse.quote(name),
                         "/feeds/members/%s.ics" % urllib.parse.quote(name.replace(" ", "").replace("\u3000", ""))):
                code, headers, body = board.get(path)
                b.check(code == 200, "%s: %d %r" % (path, code, body[:200]))
                b.check(headers["content-type"] == "text/calendar; charset=utf-8", headers)
                b.check(body == expected, "%s differs from rotamint-cli ics %d" % (path, n))
        b.check(" の代理）".encode() in board.get("/feeds/members/5.ics")[2],
                "the substitute's feed holds the day it covers")

        # on-duty: the JSON's lines are the command's lines; the structured fields say who serves.
        for date in ("2026-01-05", "2026-04-01", "2019-01-01", sub_from.isoformat(), sub_to.isoformat()):
            code, _, body = board.get("/api/on-duty?date=" + date)
            text = b.cli(data, "on-duty", date).decode()
            b.check(code == 200, "%s: %d" % (date, code))
            duties = json.loads(body)["duties"]
            lines = "".join(d["line"] + "\n" for d in duties)
            b.check(lines == text, "on-duty %s:\n%s\nvs\n%s" % (date, lines, text))
        covered = 0
        for k in range((sub_to - sub_from).days + 1):
            date = (sub_from + datetime.timedelta(days=k)).isoformat()
            for d in json.loads(board.get("/api/on-duty?date=" + date)[2])["duties"]:
                for s in d["substitutes"]:
                    covered += 1
                    b.check(s["serves"] == names[4] and s["inPlaceOf"] == names[0], s)
                    b.check(names[4] in d["members"] and names[0] not in d["members"], d)
        b.check(covered > 0, "on-duty shows the substitute on some day")

        # The group feeds: on any day, the events that hold it are the day's rows of on-duty (the
        # duty, the team and who serves), holidays and days before a start holding none.
        calendar = icalendar.Calendar.from_ical(board.get("/feeds/all.ics")[2])
        events = [(e["DTSTART"].dt, e["DTEND"].dt, str(e["SUMMARY"])) for e in calendar.walk("VEVENT")]
        uids = [str(e["UID"]) for e in calendar.walk("VEVENT")]
        b.check(len(set(uids)) == len(uids), "one UID per event")
        holidays = set(dump["calendar"]["holidays"])
        for k in (0, 6, 7, 12, 30):
            day = sub_from + datetime.timedelta(days=k)
            held = sorted(summary for first, end, summary in events if first <= day < end)
            expected = []
            if int(day.strftime("%Y%m%d")) not in holidays:
                for line in b.cli(data, "on-duty", day.isoformat()).decode().splitlines():
                    title, duty, team, *people = line.split("\t")
                    if team in dump_teams(dump):
                        expected.append("[%s] %s: %s\uff08%s\uff09" % (title, duty, team, "\u3001".join(people)))
            b.check(held == sorted(expected), "all.ics on %s:\n%s\nvs\n%s" % (day, held, sorted(expected)))
        group0 = icalendar.Calendar.from_ical(board.get("/feeds/groups/0.ics")[2]).walk("VEVENT")
        title0 = dump["groups"][0]["title"]
        b.check(group0 and sorted(str(e["UID"]) for e in group0) ==
                sorted(u for u, (_, _, s) in zip(uids, events) if s.startswith("[%s] " % title0)),
                "a group's feed is its part of all.ics")

        # The member's days are the feed's days.
        days = json.loads(board.get("/api/members/1?from=2026-04-01&to=2026-04-30")[2])["days"]
        b.check(days and all("2026-04-01" <= d["date"] <= "2026-04-30" for d in days), days[:3])

        # HEAD: the same headers, no body.
        g = board.get("/feeds/members/2.ics")
        h = board.get("/feeds/members/2.ics", method="HEAD")
        b.check(h[0] == 200 and h[2] == b"" and h[1]["etag"] == g[1]["etag"] and
                h[1]["content-length"] == str(len(g[2])), h)
        # Validators through a real client.
        b.check(board.get("/feeds/members/2.ics", {"If-None-Match": g[1]["etag"]})[0] == 304, "If-None-Match")
        b.check(board.get("/feeds/members/2.ics", {"If-Modified-Since": g[1]["last-modified"]})[0] == 304, "IMS")
        code, _, body = board.get("/feeds/members/nobody.ics")
        b.check(code == 404 and "error" in json.loads(body), body)
        code, headers, _ = board.get("/api/groups", method="DELETE")
        b.check(code == 405 and headers.get("allow") == "GET, HEAD", headers)

        # One line per request on standard error (written out within a moment, not per request).
        def logged():
            log = board.stderr()
            return "GET /feeds/members/2.ics 200 " in log and "HEAD /feeds/members/2.ics 200 0 " in log
        try:
            board.wait_for(logged, 5)
        except AssertionError:
            raise AssertionError(board.stderr()[-500:])
    finally:
        b.check(board.stop() == 0, "SIGTERM ends the board cleanly")
    print("ok")


main()
