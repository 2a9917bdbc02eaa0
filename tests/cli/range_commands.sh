#!/usr/bin/env bash
# rotamint-cli calendar-init, tally and ics on small fixtures.
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
code() { set +e; "$@" > "$work/out.txt" 2> "$work/err.txt"; echo $?; set -e; }
sj() { iconv -f UTF-8 -t CP932; }

## calendar-init
# A short range: the exact bytes. 2026-01-01 and 01-12 are national holidays, 01-03/04 and
# 01-10/11 weekends; with --holidays-csv 01-05 too.
printf 'header,name\r\n2026/1/5,office closed\r\n\r\n' > "$work/extra.csv"
[ "$(code "$cli" --data "$work/new/TobanData" calendar-init --from 2026-01-01 --to 2026-01-13 --weekends \
      --jp-holidays --holidays-csv "$work/extra.csv")" = 0 ] || fail "calendar-init: $(cat "$work/err.txt")"
printf '%s\r\n' 20260101,1 20260102,0 20260103,1 20260104,1 20260105,1 20260106,0 20260107,0 20260108,0 \
  20260109,0 20260110,1 20260111,1 20260112,1 20260113,0 > "$work/want.txt"
cmp "$work/want.txt" "$work/new/TobanData/calender.txt" || fail "calendar bytes"
[ -f "$work/new/TobanData/member.txt" ] && [ ! -s "$work/new/TobanData/member.txt" ] \
  && [ -f "$work/new/TobanData/toban.txt" ] || fail "empty member.txt and toban.txt"
"$cli" --data "$work/new/TobanData" check || fail "the new folder does not load"
# National holidays alone leave the weekends working days.
"$cli" --data "$work/jp" calendar-init --from 2026-05-02 --to 2026-05-07 --jp-holidays > /dev/null
printf '%s\r\n' 20260502,0 20260503,1 20260504,1 20260505,1 20260506,1 20260507,0 | cmp - "$work/jp/calender.txt" \
  || fail "jp holidays without weekends"

# No overwrite without --force; existing member.txt and toban.txt are never touched.
printf 'A\r\n' > "$work/new/TobanData/member.txt"
before=$(md5sum "$work/new/TobanData/"*)
[ "$(code "$cli" --data "$work/new/TobanData" calendar-init --from 2026-01-01 --to 2026-01-02)" = 1 ] || fail "overwrite rc"
grep -q -- '--force' "$work/err.txt" || fail "overwrite message: $(cat "$work/err.txt")"
[ "$before" = "$(md5sum "$work/new/TobanData/"*)" ] || fail "refused overwrite changed files"
[ "$(code "$cli" --data "$work/new/TobanData" calendar-init --from 2026-01-01 --to 2026-01-02 --force)" = 0 ] || fail "force"
printf '%s\r\n' 20260101,0 20260102,0 | cmp - "$work/new/TobanData/calender.txt" || fail "forced bytes"
[ "$(cat "$work/new/TobanData/member.txt")" = $'A\r' ] || fail "force touched member.txt"

# 15000 days is the most a calendar holds.
[ "$(code "$cli" --data "$work/big" calendar-init --from 2000-01-01 --to 2041-01-24)" = 0 ] || fail "15000 days"
[ "$(wc -l < "$work/big/calender.txt")" -eq 15000 ] || fail "15000 lines"
[ "$(code "$cli" --data "$work/big2" calendar-init --from 2000-01-01 --to 2041-01-25)" = 2 ] || fail "15001 days"
grep -q -- "--to 2041-01-24" "$work/err.txt" || fail "15001 days message: $(cat "$work/err.txt")"
[ ! -e "$work/big2" ] || fail "15001 days created the folder"

# Usage errors say what to type instead; nothing is written.
for args in "--from 2026-01-01" "--from 2026-13-01 --to 2026-12-31" "--from 2026-02-01 --to 2026-01-01" \
            "--from 1970-01-01 --to 1980-12-31 --jp-holidays" "--from 2026-01-01 --to 2026-01-31 --holidays-csv $work/none.csv"; do
  [ "$(code "$cli" --data "$work/usage" calendar-init $args)" = 2 ] || fail "$args: rc"
  [ ! -e "$work/usage" ] || fail "$args wrote"
done

# A malformed CSV line: its number and text, nothing written.
printf '%s\r\n' '国民の祝日・休日月日,国民の祝日・休日名称' '2026/1/1,元日' '2026/2/30,二月三十日' | sj > "$work/bad.csv"
[ "$(code "$cli" --data "$work/csv" calendar-init --from 2026-01-01 --to 2026-12-31 --holidays-csv "$work/bad.csv")" = 1 ] \
  || fail "bad csv rc"
grep -q 'bad.csv:3: not a holiday line: "2026/2/30,二月三十日"' "$work/err.txt" || fail "bad csv message: $(cat "$work/err.txt")"
[ ! -e "$work/csv" ] || fail "bad csv wrote"

# The holiday list's messages: in the output encoding (UTF-8 here, not the reason's Shift_JIS
# bytes); a malformed line quoted up to 80 characters, however long it is.
[ "$(code "$cli" --data "$work/csv" calendar-init --from 2026-01-01 --to 2026-01-31 --holidays-csv "$work/none.csv")" = 2 ] \
  || fail "missing csv rc"
iconv -f UTF-8 -t UTF-8 "$work/err.txt" > /dev/null && grep -q 'ファイルがありません' "$work/err.txt" \
  || fail "missing csv message not UTF-8: $(od -c "$work/err.txt" | head -5)"
printf '%s\r\n' header 2026/1/2,ok "2026/1/3 $(printf '休%.0s' $(seq 30000))" | sj > "$work/long.csv"
[ "$(code "$cli" --data "$work/csv" calendar-init --from 2026-01-01 --to 2026-01-31 --holidays-csv "$work/long.csv")" = 1 ] \
  || fail "long line rc"
[ "$(wc -c < "$work/err.txt")" -lt 500 ] && grep -qF "\"2026/1/3 $(printf '休%.0s' $(seq 71))…\"" "$work/err.txt" \
  || fail "long line quoted: $(cat "$work/err.txt")"
# A list whose lines end in CR alone is read line by line.
printf 'header,name\r2026/1/5,office closed\r2026/1/6,office closed\r' > "$work/cr.csv"
[ "$(code "$cli" --data "$work/cr" calendar-init --from 2026-01-05 --to 2026-01-07 --holidays-csv "$work/cr.csv")" = 0 ] \
  || fail "CR-only csv: $(cat "$work/err.txt")"
printf '%s\r\n' 20260105,1 20260106,1 20260107,0 | cmp -s - "$work/cr/calender.txt" || fail "CR-only csv marks"
# An empty file name is a usage error, not "no list".
[ "$(code "$cli" --data "$work/empty" calendar-init --from 2026-01-01 --to 2026-01-31 --holidays-csv "")" = 2 ] \
  && grep -q -- '--holidays-csv needs a file name' "$work/err.txt" || fail "empty --holidays-csv: $(cat "$work/err.txt")"
[ ! -e "$work/empty" ] || fail "empty --holidays-csv wrote"
# A failed save names the file it could not write.
mkdir -p "$work/blocked/calender.txt"
[ "$(code "$cli" --data "$work/blocked" calendar-init --from 2026-01-01 --to 2026-01-31 --force)" = 1 ] \
  && grep -qF "$work/blocked/calender.txt" "$work/err.txt" || fail "failed save: $(cat "$work/err.txt")"

## A fixture for tally and ics: weekends are holidays from 2005-03-01 to 2005-05-31. Member 1 is in
## team H0 of G and in team K0 of 月番, which starts on 2005-05-01; member 3's name is long.
data=$work/TobanData
"$cli" --data "$data" calendar-init --from 2005-03-01 --to 2005-05-31 --weekends > /dev/null
long=寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末風来末食う寝る処に住む処
printf '%s\r\n' A B "$long" | sj > "$data/member.txt"
printf '%s\r\n' \
  '[タイトル]:G' '[開始日]:2005/04/04' '[間隔]:2[単位]:日' '[休日]:1' \
  '[当番]:D0[班]:H0[メンバー]:1' '[当番]:D1[班]:H1[メンバー]:2' '[当番]:D2[班]:H2[メンバー]:3,2,1' \
  '--------------------------------------------------------------------------------' \
  '[タイトル]:月番' '[開始日]:2005/05/01' '[間隔]:1[単位]:月' '[休日]:0' \
  '[当番]:E0[班]:K0[メンバー]:1,3' '[当番]:E1[班]:K1[メンバー]:2' | sj > "$data/toban.txt"
run() { "$cli" --data "$data" "$@"; }

## tally: G from Monday 04-04 to Sunday 04-17 (10 working days, two weekends). Every day, holidays
## too, A holds two duties (H0's and H2's, whose team holds everyone), B two and C one.
run tally --from 2005-04-04 --to 2005-04-17 > "$work/tally.txt"
printf '%s\n' 'number	member	working	holiday	total	G working	G holiday	月番 working	月番 holiday' \
  '1	A	20	8	28	20	8	0	0' '2	B	20	8	28	20	8	0	0' "3	$long	10	4	14	10	4	0	0" > "$work/want.txt"
diff "$work/want.txt" "$work/tally.txt" || fail "tally"
run tally --from 2005-05-01 --to 2005-05-31 | awk -F'\t' '$1 == 1 && $8 == 22 && $9 == 9 { ok = 1 } END { exit !ok }' \
  || fail "tally of a group starting in the range: $(run tally --from 2005-05-01 --to 2005-05-31)"
[ "$(code run tally --from 2005-02-01 --to 2005-04-01)" = 2 ] && grep -q '2005/03/01' "$work/err.txt" || fail "tally outside"

## A calendar whose dates run backwards: check reports the line, tally and ics refuse.
cp -r "$data" "$work/backwards"
sed -i '3s/^20050303/20050228/' "$work/backwards/calender.txt"
[ "$(code "$cli" --data "$work/backwards" check)" = 1 ] && grep -q 'カレンダーの 3行目: 2005/02/28 が前の行の 2005/03/02 より前' \
  "$work/out.txt" || fail "check of a backwards calendar: $(cat "$work/out.txt")"
for cmd in "tally --from 2005-04-04 --to 2005-04-17" "ics 1 --from 2005-04-04 --to 2005-04-17"; do
  [ "$(code "$cli" --data "$work/backwards" $cmd)" = 1 ] && grep -q 'calender.txt:3: 2005/02/28 comes before' "$work/err.txt" \
    && [ ! -s "$work/out.txt" ] || fail "$cmd on a backwards calendar: $(cat "$work/out.txt" "$work/err.txt")"
done

## ics
check_ics() {  # file: a real parser reads it; our own rules of the lines hold
  /usr/bin/python3 - "$1" <<'PY'
import sys
from icalendar import Calendar
raw = open(sys.argv[1], 'rb').read()
assert raw.endswith(b'\r\n') and b'\n' not in raw.replace(b'\r\n', b''), 'line ends are not CR LF'
for line in raw.split(b'\r\n')[:-1]:
    assert len(line) <= 75, f'line of {len(line)} octets: {line!r}'
    line.decode('utf-8')  # folding never splits a character
cal = Calendar.from_ical(raw)
uids = set()
for ev in cal.walk('VEVENT'):
    start, end = ev.decoded('DTSTART'), ev.decoded('DTEND')
    assert type(start).__name__ == 'date' and end > start, (start, end)
    assert str(ev['TRANSP']) == 'TRANSPARENT'
    assert str(ev['UID']) not in uids
    uids.add(str(ev['UID']))
    print(f"{ev['SUMMARY']} {start:%m-%d} {end:%m-%d} {ev['UID']}")
PY
}
run ics 1 --from 2005-04-04 --to 2005-04-15 --now "2005/04/01 09:00:00" > "$work/a.ics"
check_ics "$work/a.ics" > "$work/a.txt" || fail "ics does not parse"
cut -d' ' -f1-4 "$work/a.txt" > "$work/got.txt"
# A is in two teams of G (H0, and H2 with everyone), so she holds two duties a day. Stretches end
# at a change of duty and at the weekend (04-09 and 04-10); DTEND is exclusive.
printf '%s\n' '[G] D0 04-04 04-06' '[G] D2 04-04 04-06' '[G] D1 04-06 04-08' '[G] D2 04-06 04-08' \
  '[G] D0 04-08 04-09' '[G] D1 04-08 04-09' '[G] D0 04-11 04-12' '[G] D1 04-11 04-12' \
  '[G] D0 04-12 04-14' '[G] D2 04-12 04-14' '[G] D1 04-14 04-16' '[G] D2 04-14 04-16' > "$work/want.txt"
diff "$work/want.txt" "$work/got.txt" || fail "ics events"
# Same data, another range and another DTSTAMP: the shared events keep their UIDs; the stretch
# cut by --to and a group that starts inside the range (月番 from 05-02,
# the first working day) are exported whole.
run ics A --from 2005-04-11 --to 2005-05-03 --now "2005/05/01 09:00:00" > "$work/b.ics"
check_ics "$work/b.ics" > "$work/b.txt" || fail "second ics does not parse"
for uid in $(grep -E ' 04-1[1-5] ' "$work/a.txt" | cut -d' ' -f5); do grep -q "$uid" "$work/b.txt" || fail "UID $uid changed"; done
grep -qx '\[月番\] E0 05-02 05-07 .*' "$work/b.txt" || fail "月番 stretch: $(cat "$work/b.txt")"
grep -q "^DTSTAMP:20050501T090000Z" "$work/b.ics" || fail "DTSTAMP"
# A long description is folded on character boundaries (checked above) and reads back whole.
run ics 3 --from 2005-04-04 --to 2005-04-08 --now "2005/04/01 09:00:00" -o "$work/c.ics"
check_ics "$work/c.ics" > /dev/null || fail "long ics"
/usr/bin/python3 -c "
import sys; from icalendar import Calendar
c = Calendar.from_ical(open('$work/c.ics','rb').read())
assert any('$long' in str(e['DESCRIPTION']) for e in c.walk('VEVENT'))" || fail "folded description"
[ "$(awk 'length($0) > 70' "$work/c.ics" | wc -l)" -gt 0 ] || fail "nothing long enough to fold"

# Texts that iCalendar escapes (, ; \) in a title and a duty name, the title long enough to fold:
# the summary reads back as written.
cp -r "$data" "$work/esc"
LONG="$long" /usr/bin/python3 - "$work/esc/toban.txt" <<'PY' || fail "escaped ics"
import os, sys
path = sys.argv[1]
text = open(path, 'rb').read().decode('cp932')
title = 'G,1;2\\3 ' + os.environ['LONG']
text = text.replace('[タイトル]:G\r\n', '[タイトル]:' + title + '\r\n', 1).replace('[当番]:D0', '[当番]:D0,x;y\\z', 1)
open(path, 'wb').write(text.encode('cp932'))
open(path + '.want', 'w').write('[' + title + '] D0,x;y\\z')
PY
"$cli" --data "$work/esc" ics 1 --from 2005-04-04 --to 2005-04-05 --now "2005/04/01 09:00:00" > "$work/esc.ics"
check_ics "$work/esc.ics" > "$work/esc.txt" || fail "escaped ics does not parse"
grep -qF "$(cat "$work/esc/toban.txt.want") 04-04 04-06" "$work/esc.txt" || fail "escaped summary: $(cat "$work/esc.txt")"
/usr/bin/python3 -c "
raw = open('$work/esc.ics', 'rb').read().replace(b'\r\n ', b'')
assert b'SUMMARY:[G\\\\,1\\\\;2\\\\\\\\3 ' in raw and b'] D0\\\\,x\\\\;y\\\\\\\\z\r\n' in raw" || fail "summary not escaped"

[ "$(code run ics 4 --from 2005-04-04 --to 2005-04-08)" = 2 ] && grep -q '1 to 3' "$work/err.txt" || fail "ics member"
[ "$(code run ics 1 --from 2005-04-04 --to 2005-06-08)" = 2 ] || fail "ics outside the calendar"
"$cli" ics --help | grep -q 'Example' || fail "ics help"
echo ok
