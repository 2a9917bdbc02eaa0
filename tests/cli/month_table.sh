#!/usr/bin/env bash
# rotamint-cli month-table: the workbook read back, the PDF's text read back, and the refusals
# that must leave nothing (or the old file) behind.
set -euo pipefail
cli=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
code() { set +e; "$@" > "$work/out.txt" 2> "$work/err.txt"; echo $?; set -e; }
mt() { "$cli" --data "$examples" month-table --today 2026-04-08 "$@"; }

## The workbook: one sheet per group, real dates, holidays shaded, borders, A4.
[ "$(code mt 掃除当番 2 2026-04 --all-days -o "$work/april.xlsx")" = 0 ] || fail "xlsx: $(cat "$work/err.txt")"
[ ! -s "$work/err.txt" ] || fail "xlsx warned: $(cat "$work/err.txt")"
/usr/bin/python3 - "$work/april.xlsx" <<'PY' || fail "workbook contents"
import datetime, sys
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
assert wb.sheetnames == ["掃除当番", "会議室管理"], wb.sheetnames
ws = wb["掃除当番"]
assert ws["A1"].value == "掃除当番　2026年4月 当番表", ws["A1"].value
assert ws["A2"].value == "作成日 2026/04/08"
header = [c.value for c in ws[4]]
assert header == ["日付", "曜日", "教室", "廊下", "トイレ", "階段", "ゴミ捨て"], header
rows = list(ws.iter_rows(min_row=5, values_only=False))
assert len(rows) == 30, len(rows)
first = rows[0]
assert first[0].value == datetime.datetime(2026, 4, 1) and first[0].number_format == "m/d", first[0].value
assert first[1].value == "水"
assert first[2].value == "B班：田中 美咲、伊藤 翔太、渡辺 さくら", first[2].value
# Saturday 04-04 is a holiday: shaded; 04-03 starts a period: a strong line above it.
sat = rows[3]
assert sat[0].value == datetime.datetime(2026, 4, 4)
assert sat[2].fill.fgColor.rgb.endswith("E4E4E4"), sat[2].fill.fgColor.rgb
assert rows[2][2].border.top.style == "medium" and rows[1][2].border.top.style == "thin"
assert rows[0][2].border.left.style == "thin"
# Columns as wide as their longest text, the sheet printed on A4, one page wide.
assert ws.column_dimensions["C"].width > 30
assert ws.page_setup.paperSize == 9 and ws.sheet_properties.pageSetUpPr.fitToPage
assert ws.print_title_rows == "$4:$4", ws.print_title_rows
assert wb["会議室管理"]["C4"].value == "予約受付"
PY

## With substitutes: the workbook and the PDF name who serves, and for whom, as the views do.
subs="$(dirname "$0")/../data/golden/substitutes/TobanData"
[ "$(code "$cli" --data "$subs" month-table --today 2026-04-08 掃除当番 2026-04 -o "$work/subs.xlsx")" = 0 ] || fail "xlsx with substitutes: $(cat "$work/err.txt")"
/usr/bin/python3 - "$work/subs.xlsx" <<'PY' || fail "workbook with substitutes"
import datetime, sys
import openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["掃除当番"]
cells = {r[0].value: [c.value for c in r[2:]] for r in ws.iter_rows(min_row=5)}
apr15 = cells[datetime.datetime(2026, 4, 15)]
assert apr15[2] == "A班：田中 美咲（佐藤 太郎 の代理）、鈴木 花子、高橋 健一", apr15
assert cells[datetime.datetime(2026, 4, 16)][2] == "A班：佐藤 太郎、鈴木 花子、高橋 健一"
apr21 = cells[datetime.datetime(2026, 4, 21)]
assert apr21[3] == "C班：加藤 あかり（山本 大輔 の代理）、中村 由美、小林 拓海", apr21
assert apr21[4] == "D班：佐々木 恵（加藤 あかり の代理）、吉田 ケンジ、山田 ルーシー", apr21
PY
if [ -x "$(dirname "$cli")/rotamint-print" ]; then
  [ "$(code "$cli" --data "$subs" month-table --today 2026-04-08 掃除当番 2026-04 -o "$work/subs.pdf")" = 0 ] || fail "pdf with substitutes: $(cat "$work/err.txt")"
  pdftotext -raw "$work/subs.pdf" - | tr -d ' \n' | grep -q '田中美咲（佐藤太郎の代理）' || fail "pdf lacks the substitute"
fi

## The PDF (drawn by rotamint-print beside the command line, built with the windows): one A4 page for April's 掃除当番, with its dates, duties and names.
if [ -x "$(dirname "$cli")/rotamint-print" ]; then
[ "$(code mt 掃除当番 2026-04 -o "$work/april.pdf")" = 0 ] || fail "pdf: $(cat "$work/err.txt")"
pdfinfo "$work/april.pdf" | grep -q '^Pages: *1$' || fail "not one page: $(pdfinfo "$work/april.pdf")"
pdfinfo "$work/april.pdf" | grep -q 'A4' || fail "not A4"
pdftotext -layout "$work/april.pdf" "$work/april.txt"
for word in '掃除当番' '2026年4月' '作成日 2026/04/08' '04/01 (水)' '04/30 (木)' '教室' 'ゴミ捨て' 'B班' \
            '田中 美咲' '松本 ひかり'; do
  grep -q "$word" "$work/april.txt" || fail "pdf lacks $word"
done
# Working days only: the Showa Day holiday and the weekends have no line.
! grep -q '04/29' "$work/april.txt" || fail "holiday listed without --all-days"
! grep -q '04/04' "$work/april.txt" || fail "weekend listed without --all-days"
[ "$(code mt 掃除当番 2026-04 --all-days -o "$work/all.pdf")" = 0 ] || fail "all-days pdf"
pdftotext -layout "$work/all.pdf" - | grep -q '04/29 (水)' || fail "all-days pdf lacks the holiday"

# rotamint-print reads the folder as the other programs do and writes nothing into it: a file
# that fails is said on standard error in lines, a save in progress with what to do; no PDF.
print="$(dirname "$cli")/rotamint-print"
for spoil in substitutes commit; do
  rm -rf "$work/spoilt"; mkdir "$work/spoilt"; cp "$examples"/*.txt "$work/spoilt/"
  if [ $spoil = substitutes ]; then rm -f "$work/spoilt/daiko.txt"; mkdir "$work/spoilt/daiko.txt"
  else printf 'rotamint save commit 1\nend\n' > "$work/spoilt/save.commit"; fi
  before=$(cd "$work/spoilt" && ls -la --time-style=+%s.%N . && find . -type f -exec sha1sum {} + | sort)
  [ "$(code "$print" --data "$work/spoilt" --month 2026-04 --today 2026-04-08 0)" = 1 ] || fail "print $spoil rc"
  [ ! -s "$work/out.txt" ] || fail "print $spoil wrote a PDF"
  [ "$before" = "$(cd "$work/spoilt" && ls -la --time-style=+%s.%N . && find . -type f -exec sha1sum {} + | sort)" ] \
    || fail "print $spoil changed the folder"
  if [ $spoil = substitutes ]; then
    head -1 "$work/err.txt" | grep -qx '代理データが正しく読み取れませんでした' || fail "print substitutes: $(cat "$work/err.txt")"
  else
    [ "$(head -3 "$work/err.txt")" = "保存の途中です（save.commit があります）
保存が終わってから、もう一度お試しください。
（中断された保存は、Rotamint 本体を起動すると完了します）" ] || fail "print commit: $(cat "$work/err.txt")"
  fi
  ! grep -q $'\r' "$work/err.txt" || fail "print $spoil: a CR on standard error"
done
fi

## Bad input: a clear message, exit 1, nothing written.
[ "$(code mt 無い当番 2026-04 -o "$work/none.xlsx")" = 2 ] || fail "unknown group rc (a usage error, as for duty-table)"
grep -q 'no such duty group' "$work/err.txt" || fail "unknown group message"
[ "$(code mt 99 2026-04 -o "$work/none.xlsx")" = 2 ] || fail "group index past the table"
# 日直 starts on 2026-04-01: March has nothing to show.
[ "$(code mt 日直 2026-03 -o "$work/none.pdf")" = 1 ] || fail "before the start rc"
grep -q '開始日 2026/04/01' "$work/err.txt" || fail "before the start message: $(cat "$work/err.txt")"
# The example calendar ends with 2040.
[ "$(code mt 0 2041-01 -o "$work/none.xlsx")" = 1 ] || fail "outside the calendar rc"
grep -q 'カレンダーの範囲外' "$work/err.txt" || fail "outside the calendar message"
[ "$(code mt 0 2026-13 -o "$work/none.xlsx")" = 2 ] || fail "month 13"
[ "$(code mt 0 2026-04 -o "$work/none.csv")" = 2 ] || fail "unknown output kind"
[ ! -e "$work/none.xlsx" ] && [ ! -e "$work/none.pdf" ] && [ ! -e "$work/none.csv" ] || fail "a refused table left a file"
[ "$(code mt 0 2026-04 -o "$work/no/such/folder/t.xlsx")" = 1 ] || fail "missing folder rc"
grep -q 'cannot write' "$work/err.txt" || fail "missing folder message: $(cat "$work/err.txt")"

# A calendar that ends mid-month: what there is, and a warning.
mkdir -p "$work/short"
cp "$examples"/*.txt "$work/short/"
awk -F, '$1 <= 20260415' "$examples/calender.txt" > "$work/short/calender.txt"
[ "$(code "$cli" --data "$work/short" month-table 0 2026-04 -o "$work/short.xlsx")" = 0 ] || fail "short calendar rc"
grep -q '2026/04/16～2026/04/30 はカレンダーの範囲外' "$work/err.txt" || fail "short calendar warning: $(cat "$work/err.txt")"
/usr/bin/python3 -c "
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
last = [r[0].value for r in ws.iter_rows(min_row=1) if r[0].value is not None][-1]
assert str(last).startswith('2026-04-15'), last
" "$work/short.xlsx" || fail "short calendar table"

# A cycle of 0 stops the table; the file already there stays as it was.
iconv -f CP932 -t UTF-8 "$work/short/toban.txt" | sed 's/^\[間隔\]:5\[単位\]/[間隔]:0[単位]/' | iconv -f UTF-8 -t CP932 \
  > "$work/t" && mv "$work/t" "$work/short/toban.txt"
echo old > "$work/keep.xlsx"
[ "$(code "$cli" --data "$work/short" month-table 0 2026-04 -o "$work/keep.xlsx")" = 1 ] || fail "cycle 0 rc"
[ "$(cat "$work/keep.xlsx")" = old ] || fail "a failed table changed the old file"

# Never over a data file (here through a link) nor a special file; neither blocks.
ln -s "$work/short/toban.txt" "$work/link.xlsx"
before=$(md5sum < "$work/short/toban.txt")
[ "$(code "$cli" --data "$work/short" month-table 日直 2026-04 -o "$work/link.xlsx")" = 1 ] || fail "data file rc"
grep -q "data folder's own toban.txt" "$work/err.txt" || fail "data file message"
[ "$before" = "$(md5sum < "$work/short/toban.txt")" ] || fail "a data file was overwritten"
# A FIFO is written through, as every output of the command line is, and stays a FIFO.
mkfifo "$work/fifo.xlsx"
cat "$work/fifo.xlsx" > "$work/through-fifo.xlsx" &
[ "$(code timeout 20 "$cli" --data "$examples" month-table 0 2026-04 -o "$work/fifo.xlsx")" = 0 ] || fail "fifo rc"
wait
[ -p "$work/fifo.xlsx" ] || fail "the fifo was replaced"
[ "$(head -c 2 "$work/through-fifo.xlsx")" = PK ] || fail "the workbook did not go through the fifo"
ls "$work" | grep -q 'XXXXXX\|\.xlsx\.' && fail "temporary files left: $(ls "$work")"
echo "month_table: ok"
