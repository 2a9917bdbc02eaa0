"""The pages in a real browser (headless chromium): the day page lists the rows rotamint-cli
on-duty prints, its next-day link leads on, the member page the days personal-table marks, no
page is wider than a phone's or a wall screen's viewport, and the QR code reads back as the
feed's address. Screenshots go to screenshots/ beside the test, for a look by eye."""
import base64
import datetime
import os
import re
import subprocess
import sys

import openpyxl

import boardlib as b
import cdp

AXE = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                   "rotamint-test-npm/node_modules/axe-core/axe.min.js")  # scripts/install-deps.sh

ROWS = """(() => Array.from(document.querySelectorAll('main section')).flatMap(s =>
  Array.from(s.querySelectorAll('tbody tr')).map(tr => [s.querySelector('h2').textContent,
    ...Array.from(tr.children).map(c => c.textContent)])))()"""


def serving(names):
    """Who serves, from either wording of a substitute ("B（…A…）"): the name before the bracket."""
    return [n.split("\uff08")[0] for n in names if n]


def on_duty_rows(data, date):
    rows = []
    for line in b.cli(data, "on-duty", date.isoformat()).decode().splitlines():
        title, duty, team, *people = line.split("\t")
        rows.append([title, duty, team, serving(people)])
    return rows


def main():
    b.setup(sys.argv)
    tmp = b.temp_dir()
    data = b.copy_examples(tmp)
    shots = os.path.join(os.getcwd(), "screenshots")
    os.makedirs(shots, exist_ok=True)
    today = datetime.date.today()
    sub_day = today + datetime.timedelta(days=2)
    board = b.Board(data)
    browser = cdp.Browser()
    base = "http://127.0.0.1:%d" % board.port
    try:
        # Before the substitute: the member page against personal-table.
        member = 1
        browser.open(base + "/members/%d" % member)
        page_days = browser.eval("""Array.from(document.querySelectorAll('#days ~ table tbody tr, section table tbody tr'))
            .filter(tr => tr.children.length == 5).map(tr => [tr.children[0].textContent.slice(0, 10),
            tr.children[1].textContent, tr.children[2].textContent, tr.children[4].textContent])""")
        table = b.cli(data, "personal-table", str(member), today.isoformat(), "--now", "2027/01/01 00:00:00")
        lines = table.decode().splitlines()
        titles, duties = lines[1].split("\t")[1:], lines[2].split("\t")[1:]
        marked = set()
        for line in lines[3:]:
            fields = line.split("\t")
            day = fields[0].strip()[:10]
            if datetime.date(*map(int, day.split("/"))) >= today + datetime.timedelta(days=56):
                continue
            for c, mark in enumerate(fields[1:]):
                if mark.strip():
                    marked.add((day, titles[c], duties[c]))
        shown = {(d, t, u) for d, t, u, mark in page_days if mark.startswith("\u5f53\u756a")}  # 当番
        b.check(marked and shown == marked, "member page vs personal-table:\n%s\n%s" % (sorted(shown)[:5], sorted(marked)[:5]))

        # The QR code reads back as the feed's address shown beside it.
        feed = browser.eval("document.querySelector('#feed ~ p a:nth-of-type(2)').textContent")
        b.check(feed.startswith(base + "/feeds/members/") and feed.endswith(".ics"), feed)
        qr = os.path.join(shots, "qr.png")
        browser.screenshot(qr, ".qr svg")
        decoded = subprocess.run(["zbarimg", "--quiet", "--raw", qr], capture_output=True, timeout=60)
        b.check(decoded.stdout.decode().strip() == feed, "QR: %r vs %r" % (decoded.stdout, feed))
        b.check(browser.eval("document.querySelector('#feed ~ p a').href").startswith("webcal://"), "webcal link")

        b.cli(data, "sub", "add", "0", sub_day.isoformat(), "1", "5")
        board.wait_for(lambda: b.cli(data, "on-duty", sub_day.isoformat()) and
                       "\u4ee3\u7406" in board.get("/?date=" + sub_day.isoformat())[2].decode())
        # The day page: the rows of on-duty, for three dates, one with the substitute.
        for date in (today, sub_day, datetime.date(2026, 1, 5)):
            browser.open(base + "/?date=" + date.isoformat())
            rows = [[r[0], r[1], r[2], serving(r[3].split("\u3001"))] for r in browser.eval(ROWS)]
            b.check(rows == on_duty_rows(data, date), "day page %s:\n%s\nvs\n%s" % (date, rows, on_duty_rows(data, date)))
            b.check(date.strftime("%-m\u6708%-d\u65e5") in browser.eval("document.querySelector('h1').textContent"),
                    "the heading names the day")
        # The next-day link leads to the next day.
        browser.eval("document.querySelector('nav.days a:nth-of-type(3)').click()")
        browser.wait_event("Page.loadEventFired")
        nxt = datetime.date(2026, 1, 6)
        b.check(browser.eval("location.search") == "?date=" + nxt.isoformat() and
                nxt.strftime("%-m\u6708%-d\u65e5") in browser.eval("document.querySelector('h1').textContent"),
                "next day: " + browser.eval("location.href"))

        # The month page: the workbook's cells, working days only and every day.
        month = "%04d-%02d" % (today.year, today.month)
        for group, extra, query in ((0, [], ""), (2, ["--all-days"], "?all=1")):
            book = os.path.join(tmp, "month.xlsx")
            b.cli(data, "month-table", str(group), month, *extra, "-o", book, "--today", today.isoformat())
            sheet = openpyxl.load_workbook(book).active
            cells = [[v.strftime("%m/%d"), w, *rest] for v, w, *rest in sheet.iter_rows(min_row=5, values_only=True)
                     if isinstance(v, datetime.datetime)]
            browser.open(base + "/groups/%d/%s%s" % (group, month, query))
            shown = browser.eval("""Array.from(document.querySelectorAll('main tbody tr')).map(tr =>
                [tr.children[0].textContent.slice(0, 5), tr.children[0].textContent.slice(6, 7),
                 ...Array.from(tr.querySelectorAll('td')).map(td => td.textContent)])""")
            b.check(cells and shown == [[c if c is not None else "" for c in row] for row in cells],
                    "month page %d %s vs the workbook:\n%s\n%s" % (group, query, shown[:2], cells[:2]))
            b.check(browser.eval("document.querySelector('h1').textContent") == sheet["A1"].value, "the heading")
            # Printed, one group's month is one A4 page, every day of it.
            pdf = base64.b64decode(browser.call("Page.printToPDF", paperWidth=8.27, paperHeight=11.69,
                                                preferCSSPageSize=True)["data"])
            pages = len(re.findall(rb"/Type\s*/Page[^s]", pdf))
            b.check(pages == 1, "month page %d %s prints on %d pages" % (group, query, pages))

        # Accessibility: axe-core in the same browser finds nothing serious or critical.
        with open(AXE, encoding="utf-8") as f:
            axe = f.read()
        # The wall screen reloads itself by design (nobody reads it up close); its other rules hold.
        for path, rules in (("/?date=" + sub_day.isoformat(), ""), ("/members/1", ""), ("/groups/0/" + month, ""),
                            ("/board?group=0,1", "'meta-refresh': {enabled: false}")):
            browser.open(base + path)
            browser.eval(axe)
            found = browser.call("Runtime.evaluate", awaitPromise=True, returnByValue=True, expression="""
                axe.run(document, {resultTypes: ['violations'], rules: {""" + rules + """}}).then(r => r.violations
                    .filter(v => v.impact == 'serious' || v.impact == 'critical')
                    .map(v => v.id + ': ' + v.nodes.slice(0, 3).map(n => n.target.join(' ')).join(', ')))""")
            b.check(found["result"]["value"] == [], "axe on %s: %s" % (path, found["result"]))

        # Nothing wider than the viewport, from a phone to a wall screen.
        pages = ["/", "/?date=" + sub_day.isoformat(), "/members", "/members/1", "/groups",
                 "/groups/0/%04d-%02d" % (today.year, today.month), "/groups/2/%04d-%02d?all=1" % (today.year, today.month),
                 "/board?group=0,1"]
        for width, height, mobile in ((390, 844, True), (1920, 1080, False)):
            for path in pages:
                browser.open(base + path, width, height, mobile)
                sizes = browser.eval("[document.documentElement.scrollWidth, document.documentElement.clientWidth]")
                b.check(sizes[0] <= sizes[1], "%s at %d px: %s wide" % (path, width, sizes))
                size = len(board.get(path)[2])
                b.check(size < 100 * 1024, "%s is %d bytes" % (path, size))
            for name, path in (("day", "/?date=" + sub_day.isoformat()), ("member", "/members/1"),
                               ("month", pages[5]), ("wall", "/board?group=0,1")):
                browser.open(base + path, width, height, mobile)
                browser.screenshot(os.path.join(shots, "%s-%d.png" % (name, width)))
    finally:
        browser.close()
        b.check(board.stop() == 0, "SIGTERM ends the board")
    print("ok; screenshots in " + shots)


main()
