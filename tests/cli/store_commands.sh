#!/usr/bin/env bash
# rotamint-cli dump / check / resave on a copy of the example data and on broken folders.
set -u
cli=$1; examples=$2
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp -r "$examples" "$work/ok"
"$cli" --data "$work/ok" dump > "$work/dump.json" || fail "dump exit"
grep -q '"first": 20200101' "$work/dump.json" || fail "dump calendar"
grep -q '"title": "掃除当番"' "$work/dump.json" || fail "dump title in UTF-8"
grep -q '"start": "2026-01-05"' "$work/dump.json" || fail "dump start date"
out=$("$cli" --data "$work/ok" check) || fail "check exit on good data"
[ -z "$out" ] || fail "check printed: $out"
"$cli" --data "$work/ok" resave || fail "resave exit"
for f in calender.txt member.txt toban.txt; do cmp -s "$examples/$f" "$work/ok/$f" || fail "resave changed $f"; done
"$cli" --data "$work/ok" --encoding cp932 dump | grep -q "$(printf '\x91\x7c\x8f\x9c')" || fail "cp932 output"

# A group with a team without members: check and resave print the box text, write nothing.
cp -r "$examples" "$work/bad"
printf '\r\n--------------------------------------------------------------------------------\r\n' >> "$work/bad/toban.txt"
printf '[タイトル]:空\r\n[開始日]:2026/04/01\r\n[間隔]:1[単位]:日\r\n[休日]:0\r\n[当番]:x[班]:y[メンバー]:\r\n' \
  | iconv -f UTF-8 -t CP932 >> "$work/bad/toban.txt"
before=$(md5sum "$work/bad/"*)
out=$("$cli" --data "$work/bad" check); rc=$?
[ $rc -eq 1 ] || fail "check exit $rc on bad data"
[ "$(printf '%s\n' "$out" | head -1)" = "以下のエラーがあるため保存できません" ] || fail "check text: $out"
printf '%s\n' "$out" | grep -q '　\[空\] 1行目の班にメンバーが一人も居ません。' || fail "check line: $out"
"$cli" --data "$work/bad" resave > /dev/null; [ $? -eq 1 ] || fail "resave exit on bad data"
[ "$before" = "$(md5sum "$work/bad/"*)" ] || fail "resave wrote on bad data"

# Load failures: the store's message on standard error, exit 1; usage errors exit 2.
mkdir "$work/nocal"; cp "$examples/member.txt" "$examples/toban.txt" "$work/nocal/"
err=$("$cli" --data "$work/nocal" dump 2>&1 >/dev/null); rc=$?
[ $rc -eq 1 ] || fail "missing calendar exit $rc"
[ "$err" = "カレンダーデータが正しく読み取れませんでした" ] || fail "missing calendar message: $err"
"$cli" --data "$work/ok" frobnicate >/dev/null 2>&1; [ $? -eq 2 ] || fail "unknown command exit"
"$cli" --data "$work/ok" --encoding latin1 dump >/dev/null 2>&1; [ $? -eq 2 ] || fail "bad encoding exit"
echo "ok"
