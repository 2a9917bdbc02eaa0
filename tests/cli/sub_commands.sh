#!/usr/bin/env bash
# rotamint-cli sub list/add/swap/remove on a copy of the example data, and what the other
# commands make of the substitutes.
set -u
cli=$1; examples=$2
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
d="$work/ok"
cp -r "$examples" "$d"
expect() {  # expect NAME EXPECTED ACTUAL
  [ "$2" = "$3" ] || { diff <(printf '%s\n' "$2") <(printf '%s\n' "$3"); fail "$1"; }
}

# No file: nothing listed, nothing written, the other commands as before.
out=$("$cli" --data "$d" sub list) || fail "list exit without file"
expect "list without file" "" "$out"
[ ! -e "$d/daiko.txt" ] || fail "list made daiko.txt"

# 佐藤 is away on the 15th, 田中 covers; 伊藤 swaps with 田中 in 日直 (return day proposed).
out=$("$cli" --data "$d" sub add 掃除当番 2026-04-15 "佐藤 太郎" "田中 美咲" --note 出張 2>"$work/err") || fail "add exit"
expect "add" "追加: 1件目（2026/04/15 掃除当番 佐藤 太郎→田中 美咲）" "$out"
expect "add warning" "警告: daiko.txt: 1件目（2026/04/15 掃除当番 佐藤 太郎→田中 美咲）: 2026/04/15 は代理の人もこのグループの当番です" "$(cat "$work/err")"
out=$("$cli" --data "$d" sub swap 1 2026-04-15 5 auto 4 2>/dev/null) || fail "swap exit"
expect "swap" "追加: 2件目（2026/04/15 日直 伊藤 翔太→田中 美咲）
追加: 3件目（2026/04/22 日直 田中 美咲→伊藤 翔太）" "$out"
expected_file='[日付]:2026/04/15[まで]:2026/04/15[本人]:1[代理]:4[メモ]:出張[グループ]:掃除当番
[日付]:2026/04/15[まで]:2026/04/15[本人]:5[代理]:4[交代]:1[グループ]:日直
[日付]:2026/04/22[まで]:2026/04/22[本人]:4[代理]:5[交代]:1[グループ]:日直'
expect "file" "$expected_file" "$(iconv -f CP932 -t UTF-8 "$d/daiko.txt" | tr -d '\r')"
[ "$(grep -c $'\r$' "$d/daiko.txt")" = 3 ] || fail "file line ends"

out=$("$cli" --data "$d" sub list --from 2026-04-16) || fail "list exit"
expect "list --from" "3	2026-04-22	2026-04-22	日直	日直	田中 美咲	伊藤 翔太		2" "$out"

out=$("$cli" --data "$d" on-duty 2026-04-15 | grep -E '^(掃除当番	トイレ|日直)')
expect "on-duty" "掃除当番	トイレ	A班	田中 美咲（佐藤 太郎 の代理）	鈴木 花子	高橋 健一
日直	日直	伊藤	田中 美咲（伊藤 翔太 の代理）" "$out"
out=$("$cli" --data "$d" tally --from 2026-04-01 --to 2026-04-30 | cut -f1,2,5,12-13 | sed -n '1,2p;5,6p')
expect "tally" "number	member	total	covered for others	covered by others
1	佐藤 太郎	35	0	1
4	田中 美咲	34	2	1
5	伊藤 翔太	33	1	1" "$out"
out=$("$cli" --data "$d" personal-table 4 2026-04-15 --now "2026/04/01 00:00:00" | sed -n 4p | tr -d '\r')
expect "personal-table" " 2026/04/15 水			○（代理）	○		○（代理）				" "$out"
"$cli" --data "$d" ics 4 --from 2026-04-15 --to 2026-04-15 | grep -q 'SUMMARY:\[日直\] 日直（伊藤 翔太 の代理）' || fail "ics covering summary"
"$cli" --data "$d" ics 5 --from 2026-04-15 --to 2026-04-15 | grep -q 'SUMMARY:\[日直\]' && fail "ics lists the day away"
"$cli" --data "$d" dump | grep -q '"absent": 5' || fail "dump substitutes"
[ "$("$cli" --data "$d" dump | grep -c '"swap": 1')" = 2 ] || fail "dump swap numbers"
out=$("$cli" --data "$d" check) || fail "check exit with substitutes"
expect "check" "警告: daiko.txt: 1件目（2026/04/15 掃除当番 佐藤 太郎→田中 美咲）: 2026/04/15 は代理の人もこのグループの当番です" "$out"
cp "$d/daiko.txt" "$work/before"
"$cli" --data "$d" resave || fail "resave exit"
cmp -s "$work/before" "$d/daiko.txt" || fail "resave changed daiko.txt"
for f in calender.txt member.txt toban.txt; do cmp -s "$examples/$f" "$d/$f" || fail "resave changed $f"; done

# Bad input: a message, exit 1, nothing written.
bad() {  # bad NAME EXPECTED-STDERR ARGS...
  local name=$1 want=$2; shift 2
  local err rc
  err=$("$cli" --data "$d" sub "$@" 2>&1 >/dev/null); rc=$?
  [ $rc -eq 1 ] || fail "$name: exit $rc ($err)"
  expect "$name" "rotamint-cli: $d/daiko.txt: $want; nothing written" "$err"
  cmp -s "$work/before" "$d/daiko.txt" || fail "$name wrote"
}
bad "same member" "the member and the substitute are the same member (1)" add 0 2026-04-16 1 1
bad "unknown member" "no member 99: give a number from 1 to 15 or the name (rotamint-cli dump lists the members in order)" add 0 2026-04-16 1 99
bad "unknown group" "no such duty group: 夜勤" add 夜勤 2026-04-16 1 2
bad "outside the calendar" "2041-01-01 is outside the calendar, which runs from 2020/01/01 to 2040/12/31" add 0 2040-12-31 1 2 --to 2041-01-01
bad "overlap" "entry 1 already names this member in this group on 2026-04-15 (1件目（2026/04/15 掃除当番 佐藤 太郎→田中 美咲）): remove it first with rotamint-cli sub remove 1" add 0 2026-04-10 1 2 --to 2026-04-15
bad "bracket in a note" "--note: メモに半角の [ と ] は使えません" add 0 2026-04-16 1 2 --note "[x]"
bad "no such entry" "no entry 4: give numbers from 1 to 3 as rotamint-cli sub list shows them" remove 4
"$cli" --data "$d" sub add 0 2026-13-01 1 2 >/dev/null 2>&1; [ $? -eq 2 ] || fail "a malformed date is a usage error"
# Usage errors (exit 2) that name what is wrong.
usage() {  # usage NAME EXPECTED-STDERR-LINE ARGS...
  local name=$1 want=$2; shift 2
  local err rc
  err=$("$cli" --data "$d" sub "$@" 2>&1 >/dev/null); rc=$?
  [ $rc -eq 2 ] || fail "$name: exit $rc ($err)"
  printf '%s\n' "$err" | grep -qxF -- "$want" || fail "$name: $err"
}
usage "unknown command" "rotamint-cli: sub: unknown command: frob" frob
usage "no command" "rotamint-cli: sub needs one of its commands"
usage "from after to" "rotamint-cli: --from 2026-05-01 is after --to 2026-04-30: no entry could be listed" list --from 2026-05-01 --to 2026-04-30

# A junk line: reported with file, line and reason; commands that write refuse.
printf 'メモ: 5月は交代なし\r\n' | iconv -f UTF-8 -t CP932 >> "$d/daiko.txt"
cp "$d/daiko.txt" "$work/before"
out=$("$cli" --data "$d" check) || fail "check exit with a junk line"
printf '%s\n' "$out" | grep -q '^警告: daiko.txt: 4行目: 「メモ: 5月は交代なし」 .* は読み取れない行です（\[日付\]: で始まっていません。保存すると失われます）$' || fail "junk warning: $out"
"$cli" --data "$d" sub remove 1 >/dev/null 2>&1; [ $? -eq 1 ] || fail "remove wrote over a junk line"
"$cli" --data "$d" resave >/dev/null 2>&1; [ $? -eq 1 ] || fail "resave wrote over a junk line"
cmp -s "$work/before" "$d/daiko.txt" || fail "junk line lost"

# Remove: either day of a swap removes the swap; the remaining entries keep their order.
sed -i '$d' "$d/daiko.txt"
cp "$d/daiko.txt" "$work/three"
out=$("$cli" --data "$d" sub remove 3) || fail "remove exit"
expect "remove a swap" "削除: 2件目（2026/04/15 日直 伊藤 翔太→田中 美咲）
削除: 3件目（2026/04/22 日直 田中 美咲→伊藤 翔太）" "$out"
expect "after remove" "[日付]:2026/04/15[まで]:2026/04/15[本人]:1[代理]:4[メモ]:出張[グループ]:掃除当番" "$(iconv -f CP932 -t UTF-8 "$d/daiko.txt" | tr -d '\r')"
cp "$work/three" "$d/daiko.txt"
out=$("$cli" --data "$d" sub remove --one-day 2 1) || fail "remove --one-day exit"
expect "remove one day" "削除: 1件目（2026/04/15 掃除当番 佐藤 太郎→田中 美咲）
削除: 2件目（2026/04/15 日直 伊藤 翔太→田中 美咲）" "$out"
expect "after remove one day" "[日付]:2026/04/22[まで]:2026/04/22[本人]:4[代理]:5[交代]:1[グループ]:日直" "$(iconv -f CP932 -t UTF-8 "$d/daiko.txt" | tr -d '\r')"
out=$("$cli" --data "$d" sub list) || fail "list of a half swap"
expect "a half swap lists as a plain entry" "1	2026-04-22	2026-04-22	日直	日直	田中 美咲	伊藤 翔太	" "$out"

# A swap paid in advance (DATE2 before DATE1) is a swap: kept as given, and the order said.
out=$("$cli" --data "$d" sub swap 日直 2026-04-20 5 2026-04-13 4 2>"$work/err") || fail "swap with DATE2 first: exit"
expect "swap with DATE2 first" "追加: 2件目（2026/04/20 日直 伊藤 翔太→田中 美咲）
追加: 3件目（2026/04/13 日直 田中 美咲→伊藤 翔太）" "$out"
grep -qxF "rotamint-cli: note: DATE2 2026-04-13 is before DATE1 2026-04-20: 伊藤 翔太 covers 田中 美咲 first, on 2026-04-13" "$work/err" \
  || fail "swap with DATE2 first: $(cat "$work/err")"

# Members by a part of the name; the help's swap example runs on the example data.
e="$work/example"
cp -r "$examples" "$e"
example=$("$cli" sub --help | sed -n 's/^  rotamint-cli sub swap //p')
[ -n "$example" ] || fail "no swap example in sub --help"
# shellcheck disable=SC2086
out=$("$cli" --data "$e" sub swap $example 2>/dev/null) || fail "the help's swap example: exit $?"
expect "help example" "追加: 1件目（2026/04/15 日直 伊藤 翔太→田中 美咲）
追加: 2件目（2026/04/22 日直 田中 美咲→伊藤 翔太）" "$out"
err=$("$cli" --data "$e" sub add 0 2026-04-16 佐 2 2>&1 >/dev/null); rc=$?
[ $rc -eq 2 ] || fail "an ambiguous name: exit $rc"
expect "ambiguous" "rotamint-cli: the member 佐 is ambiguous: it is part of 2 names; give the number or more of the name:
  1 佐藤 太郎
  13 佐々木 恵" "$err"
# An absence over every group: the proposals, then the entries; a dry run writes nothing.
a="$work/away"
cp -r "$examples" "$a"
out=$("$cli" --data "$a" sub away 佐藤 2026-04-16 2026-04-17 --dry-run 2>"$work/err") || fail "away --dry-run exit"
expect "away proposals" "2026-04-17	日直 日直	渡辺 さくら" "$out"
expect "away warnings" "警告: 2026-04-16	掃除当番 トイレ	空いている人がいません（代理を自分で立ててください）
警告: 2026-04-17	掃除当番 廊下	空いている人がいません（代理を自分で立ててください）" "$(cat "$work/err")"
[ ! -e "$a/daiko.txt" ] || fail "a dry run wrote daiko.txt"
out=$("$cli" --data "$a" sub away 1 2026-04-16 2026-04-17 --note 休暇 2>/dev/null) || fail "away exit"
expect "away" "2026-04-17	日直 日直	渡辺 さくら
追加: 1件目（2026/04/17 日直 佐藤 太郎→渡辺 さくら）" "$out"
out=$("$cli" --data "$a" sub away 1 2026-04-16 2026-04-17 2>/dev/null) || fail "away again exit"
expect "away again" "" "$out"
"$cli" --data "$e" personal-table 小林 2026-04-15 --now "2026/04/01 00:00:00" | sed -n 2p | grep -q '^\[小林 拓海\]' || fail "a unique part of a name"
echo ok
