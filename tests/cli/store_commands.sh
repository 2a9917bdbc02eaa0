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
# A folder already as resave writes it is left alone (each file's inode and time stay); one file
# that differs, and every file is written (new inodes), that one in its written form.
ids() { (cd "$1" && stat -c '%n %i %y' calender.txt member.txt toban.txt); }
before=$(ids "$work/ok")
"$cli" --data "$work/ok" resave || fail "resave exit as written"
[ "$before" = "$(ids "$work/ok")" ] || fail "resave rewrote a folder as written: $before / $(ids "$work/ok")"
cp -r "$examples" "$work/spaced"
iconv -f CP932 -t UTF-8 "$examples/toban.txt" | sed '0,/\[メンバー\]:1,2,3/s//[メンバー]:1, 2,3/' \
  | iconv -f UTF-8 -t CP932 > "$work/spaced/toban.txt"
cmp -s "$examples/toban.txt" "$work/spaced/toban.txt" && fail "no list was spaced"
before=$(ids "$work/spaced")
"$cli" --data "$work/spaced" resave || fail "resave exit with a spaced list"
for f in calender.txt member.txt toban.txt; do cmp -s "$examples/$f" "$work/spaced/$f" || fail "spaced: $f"; done
after=$(ids "$work/spaced")
for f in calender.txt member.txt toban.txt; do
  [ "$(printf '%s\n' "$before" | grep "^$f " | cut -d' ' -f2)" != "$(printf '%s\n' "$after" | grep "^$f " | cut -d' ' -f2)" ] \
    || fail "spaced: $f not written with the others"
done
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
out=$("$cli" --data "$work/bad" resave 2> "$work/err.txt"); rc=$?
[ $rc -eq 1 ] || fail "resave exit on bad data"
[ -z "$out" ] && grep -q '1行目の班にメンバーが一人も居ません' "$work/err.txt" || fail "resave errors not on stderr"
[ "$before" = "$(md5sum "$work/bad/"*)" ] || fail "resave wrote on bad data"

# A hand-written line of no known key: check warns with its line, resave refuses without --force.
cp -r "$examples" "$work/memo"
printf '# メモ: 4月から交代\r\n' | iconv -f UTF-8 -t CP932 >> "$work/memo/toban.txt"
out=$("$cli" --data "$work/memo" check 2>&1) || fail "check exit on a memo line"
printf '%s\n' "$out" | grep -q '行目: 「# メモ: 4月から交代」' || fail "check memo warning: $out"
cp "$work/memo/toban.txt" "$work/memo.before"
"$cli" --data "$work/memo" resave >/dev/null 2>&1; [ $? -eq 1 ] || fail "resave wrote over a memo line"
cmp -s "$work/memo.before" "$work/memo/toban.txt" || fail "resave changed toban.txt with a memo line"

# Load failures: the store's message on standard error, exit 1; usage errors exit 2.
mkdir "$work/nocal"; cp "$examples/member.txt" "$examples/toban.txt" "$work/nocal/"
err=$("$cli" --data "$work/nocal" dump 2>&1 >/dev/null); rc=$?
[ $rc -eq 1 ] || fail "missing calendar exit $rc"
[ "$(printf '%s\n' "$err" | head -1)" = "カレンダーデータが正しく読み取れませんでした" ] || fail "missing calendar message: $err"
printf '%s\n' "$err" | grep -q '理由: ファイルがありません' || fail "missing calendar reason: $err"
err=$("$cli" --data "$work/ok" frobnicate 2>&1 >/dev/null); rc=$?
[ $rc -eq 2 ] || fail "unknown command exit"
printf '%s\n' "$err" | grep -q 'unknown command: frobnicate' && printf '%s\n' "$err" | grep -q 'resave' \
  || fail "unknown command message: $err"
"$cli" --data "$work/ok" --encoding latin1 dump >/dev/null 2>&1; [ $? -eq 2 ] || fail "bad encoding exit"
# A load failure says where and why: the store's line first, then the path, the reason, the line.
mkdir "$work/badcal"; cp "$examples/member.txt" "$examples/toban.txt" "$work/badcal/"
printf '20260101,0\r\n20261340,0\r\n' > "$work/badcal/calender.txt"
err=$("$cli" --data "$work/badcal" resave 2>&1 >/dev/null); rc=$?
[ $rc -eq 1 ] && [ "$(printf '%s\n' "$err" | head -1)" = "カレンダーデータが正しく読み取れませんでした" ] || fail "bad date: $err"
printf '%s\n' "$err" | grep -q "ファイル: $work/badcal/calender.txt" || fail "bad date path: $err"
printf '%s\n' "$err" | grep -q '2行目: 「20261340,0」' || fail "bad date line: $err"
err=$("$cli" --data "$work/none" dump 2>&1 >/dev/null)
printf '%s\n' "$err" | grep -q 'データフォルダがありません' || fail "missing folder: $err"

# Special files in place of a data file: a clear failure, never a hang or an abort.
for special in fifo zero mem; do
  mkdir "$work/$special"; cp "$examples/"*.txt "$work/$special/"; rm "$work/$special/member.txt"
  case $special in
    fifo) mkfifo "$work/$special/member.txt" ;;
    zero) ln -s /dev/zero "$work/$special/member.txt" ;;
    mem) ln -s /proc/self/mem "$work/$special/member.txt" ;;
  esac
  err=$(timeout 20 "$cli" --data "$work/$special" dump 2>&1 >/dev/null); rc=$?
  [ $rc -eq 1 ] && [ "$(printf '%s\n' "$err" | head -1)" = "メンバーデータが正しく読み取れませんでした" ] \
    || fail "$special: rc=$rc $err"
done

# A load that keeps less than the file: a warning on every command; resave writes nothing
# unless --force, and what --force writes loads again as it is.
cp -r "$examples" "$work/lf"
tr -d '\r' < "$examples/member.txt" > "$work/lf/member.txt"
err=$("$cli" --data "$work/lf" dump 2>&1 >/dev/null) || fail "LF file dump exit"
printf '%s\n' "$err" | grep -q '警告: member.txt: 改行が LF だけです' || fail "LF warning: $err"
"$cli" --data "$work/lf" check | grep -q '警告: member.txt: 改行が LF だけです' || fail "LF warning in check"
before=$(md5sum "$work/lf/"*)
"$cli" --data "$work/lf" resave 2> "$work/err.txt"; rc=$?
[ $rc -eq 1 ] && grep -q 'nothing written' "$work/err.txt" || fail "resave of a lossy load: rc=$rc"
[ "$before" = "$(md5sum "$work/lf/"*)" ] || fail "resave wrote a lossy load"
cp -r "$examples" "$work/long"
{ cat "$examples/calender.txt"; for i in $(seq 1 15001); do printf '20260101,0\r\n'; done; } > "$work/long/calender.txt"
"$cli" --data "$work/long" resave 2>/dev/null; [ $? -eq 1 ] || fail "resave of a long calendar"
"$cli" --data "$work/long" resave --force 2>/dev/null || fail "resave --force"
[ "$(grep -c . "$work/long/calender.txt")" -eq 15000 ] || fail "forced calendar length"
cp "$work/long/calender.txt" "$work/cal1"
"$cli" --data "$work/long" resave || fail "resave after --force"
cmp -s "$work/cal1" "$work/long/calender.txt" || fail "forced save is not a fixed point"

# check names what a save passes but the views refuse, without changing its exit status.
cp -r "$examples" "$work/warn"
iconv -f CP932 -t UTF-8 "$examples/toban.txt" | sed '0,/\[間隔\]:[0-9]*/s//[間隔]:0/; 0,/\[メンバー\]:/s//[メンバー]:x,/' \
  | iconv -f UTF-8 -t CP932 > "$work/warn/toban.txt"
out=$("$cli" --data "$work/warn" check); rc=$?
[ $rc -eq 0 ] || fail "check exit with warnings only: $rc"
printf '%s\n' "$out" | grep -q '^警告: .*周期が0' || fail "check cycle 0: $out"
printf '%s\n' "$out" | grep -q '^警告: .*「x」が番号ではありません' || fail "check not a number: $out"
echo "ok"
