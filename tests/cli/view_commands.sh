#!/usr/bin/env bash
# rotamint-cli on-duty, duty-table and personal-table on a small fixture and on the example data.
set -euo pipefail
cli=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A fixture: weekends are holidays from 2005-03-01 to 2005-05-31; members A, B, C; the group of
# the rotation's reference cases (start Monday 2005-04-04, every 2 working days) and a monthly group.
data=$work/TobanData
mkdir -p "$data"
for i in $(seq 0 91); do
  day=$(date -u -d "2005-03-01 +$i day" +%Y%m%d)
  wd=$(date -u -d "2005-03-01 +$i day" +%u)
  [ "$wd" -ge 6 ] && mark=1 || mark=0
  printf '%s,%s\r\n' "$day" "$mark"
done > "$data/calender.txt"
printf 'A\r\nB\r\nC\r\n' > "$data/member.txt"
sj() { iconv -f UTF-8 -t CP932; }
printf '%s\r\n' \
  '[タイトル]:G' '[開始日]:2005/04/04' '[間隔]:2[単位]:日' '[休日]:1' \
  '[当番]:D0[班]:H0[メンバー]:1' '[当番]:[班]:H1[メンバー]:2' '[当番]:D2[班]:H2[メンバー]:3' \
  '--------------------------------------------------------------------------------' \
  '[タイトル]:月番' '[開始日]:2005/05/01' '[間隔]:1[単位]:月' '[休日]:0' \
  '[当番]:E0[班]:K0[メンバー]:1,3' | sj > "$data/toban.txt"
run() { "$cli" --data "$data" "$@"; }
now=(--now "2005/04/11 14:05:03")

# on-duty: one LF line per shown row; before the start no member fields.
expected=$(printf 'G\tD0\tH1\tB\nG\tD2\tH0\tA\n月番\tE0\t開始日以前です')
[ "$(run on-duty 2005-04-06)" = "$expected" ] || fail "on-duty: $(run on-duty 2005-04-06)"
run on-duty 2005-04-06 | grep -q $'\r' && fail "on-duty has CR"

# duty-table: the exact export text, CR LF line ends, by index or title.
run duty-table 0 2005-04-10 "${now[@]}" > "$work/table.txt"
head -c 300 "$work/table.txt" | tr -d '\r' | head -5 > "$work/head.txt"
printf '%s\n' '当番表作成	出力日時:2005/04/11 14:05:03' '[G][D0] 指定日付:2005/04/10' '日付範囲	班	メンバー' \
  ' 2005/04/08～2005/04/11	H2	C	' ' 2005/04/12～2005/04/13	H0	A	' > "$work/want.txt"
diff "$work/want.txt" "$work/head.txt" || fail "duty-table head"
[ "$(wc -l < "$work/table.txt")" -eq $((1 + 2 * 33)) ] || fail "duty-table line count"
[ "$(grep -c $'\r$' "$work/table.txt")" -eq $((1 + 2 * 33)) ] || fail "duty-table not CR LF"
run duty-table G 2005-04-10 "${now[@]}" | cmp -s - "$work/table.txt" || fail "duty-table by title"
run duty-table 月番 2005-05-01 "${now[@]}" | tr -d '\r' | sed -n 4p | grep -qx ' 2005/05/01～2005/05/31	K0	A	C	' \
  || fail "month duty-table"

# Before the start: the warning on standard error, nothing on standard output, exit 1.
set +e
out=$(run duty-table 0 2005-04-01 2> "$work/err.txt"); rc=$?
set -e
[ $rc -eq 1 ] && [ -z "$out" ] || fail "before start: rc=$rc out=$out"
grep -qx '当番運用の開始日以降を指定してください。' "$work/err.txt" || fail "before start message"
# ... and, as no group is in view here, which group and from when.
grep -qF 'the group G (0) starts on 2005-04-04, after 2005-04-01' "$work/err.txt" || fail "before start: $(cat "$work/err.txt")"

# A date outside the loaded calendar is refused, not listed from the wrong day.
set +e
run duty-table 0 2005-06-15 > /dev/null 2> "$work/err.txt"; rc=$?
set -e
[ $rc -eq 1 ] && grep -q 'カレンダーの範囲外' "$work/err.txt" || fail "outside calendar: rc=$rc"

# Unknown group or member, bad date or time stamp: usage errors.
for args in "duty-table 7 2005-04-10" "duty-table X 2005-04-10" "personal-table 4 2005-04-10" \
            "personal-table 0 2005-04-10" "on-duty 2005-02-30" "duty-table 0 2005-04-10 --now 2005/04/11"; do
  set +e
  run $args > /dev/null 2>&1; rc=$?
  set -e
  [ $rc -eq 2 ] || fail "$args: rc=$rc"
done

# Names and titles are found as the editors compare them, without spaces of either width.
ex=$examples
[ "$("$cli" --data "$ex" personal-table '佐藤太郎' 2026-04-01 --now '2026/04/01 09:00:00')" = \
  "$("$cli" --data "$ex" personal-table '佐藤　太郎' 2026-04-01 --now '2026/04/01 09:00:00')" ] \
  && "$cli" --data "$ex" personal-table '佐藤太郎' 2026-04-01 >/dev/null || fail "member name without spaces"
"$cli" --data "$ex" duty-table ' 掃除 当番 ' 2026-04-01 >/dev/null || fail "group title with spaces"

# A title or name with no Shift_JIS form matches nothing (not a group titled ""): a usage error.
# Leading zeros do not change a number.
printf '%s\r\n' '[タイトル]:' '[開始日]:2005/04/04' '[間隔]:1[単位]:日' '[休日]:0' '[当番]:X[班]:Y[メンバー]:1' \
  > "$work/untitled.txt"
cp -r "$data" "$work/Untitled"
{ cat "$data/toban.txt"; printf -- '--------------------------------------------------------------------------------\r\n'
  cat "$work/untitled.txt"; } > "$work/Untitled/toban.txt"
for args in "duty-table 😀 2005-04-10" "personal-table 😀 2005-04-10"; do
  set +e
  "$cli" --data "$work/Untitled" $args > /dev/null 2> "$work/err.txt"; rc=$?
  set -e
  [ $rc -eq 2 ] && grep -q 'no Shift_JIS form' "$work/err.txt" || fail "$args: rc=$rc"
done
run personal-table 0000002 2005-04-01 "${now[@]}" | cmp -s - <(run personal-table 2 2005-04-01 "${now[@]}") \
  || fail "member 0000002"
run duty-table 000 2005-04-10 "${now[@]}" | cmp -s - <(run duty-table 0 2005-04-10 "${now[@]}") || fail "group 000"

# personal-table: by number or by name, two months of lines.
run personal-table 2 2005-04-01 "${now[@]}" > "$work/personal.txt"
run personal-table B 2005-04-01 "${now[@]}" | cmp -s - "$work/personal.txt" || fail "personal-table by name"
tr -d '\r' < "$work/personal.txt" | sed -n '2,5p;9p' > "$work/head.txt"
printf '%s\n' '[B]	G	G	月番	' '	D0	D2	E0	' ' 2005/04/01 金	―	―	―	' ' 2005/04/02 土（休）' \
  ' 2005/04/06 水	○		―	' > "$work/want.txt"
diff "$work/want.txt" "$work/head.txt" || fail "personal-table lines"
[ "$(wc -l < "$work/personal.txt")" -eq $((3 + 61)) ] || fail "personal-table line count"

# --encoding cp932 prints the stored bytes.
run --encoding cp932 personal-table 2 2005-04-01 "${now[@]}" | iconv -f CP932 -t UTF-8 | cmp -s - "$work/personal.txt" \
  || fail "cp932 output"

# A group whose cycle is 0: a clear message and exit 1; on-duty keeps the rows before it.
iconv -f CP932 -t UTF-8 "$data/toban.txt" | sed 's/\[間隔\]:1\[単位\]:月/[間隔]:0[単位]:月/' | sj > "$work/t" && mv "$work/t" "$data/toban.txt"
set +e
run duty-table 1 2005-05-02 > /dev/null 2> "$work/err.txt"; rc=$?
rows=$(run on-duty 2005-05-02 2> "$work/err2.txt"); rc2=$?
set -e
[ $rc -eq 1 ] && grep -q '周期が0' "$work/err.txt" || fail "interval 0 duty-table: rc=$rc"
# on-duty is all or nothing: the earlier groups' lines alone would read as the whole roster.
[ $rc2 -eq 1 ] && grep -q '周期が0' "$work/err2.txt" && [ -z "$rows" ] \
  || fail "interval 0 on-duty: rc=$rc2 rows=$rows"

# The example data: sensible sizes, columns that line up for a spreadsheet.
ex() { "$cli" --data "$examples" "$@"; }
[ "$(ex on-duty 2026-04-01 | wc -l)" -eq 9 ] || fail "example on-duty"
ex on-duty 2026-04-01 | awk -F'\t' 'NF < 3 { exit 1 }' || fail "example on-duty fields"
[ "$(ex duty-table 0 2026-04-01 | wc -l)" -eq $((1 + 5 * 33)) ] || fail "example duty-table"
ex personal-table 1 2026-04-01 > "$work/ex.txt"
[ "$(wc -l < "$work/ex.txt")" -eq $((3 + 61)) ] || fail "example personal-table"
# Header and working-day lines have one field per duty column plus the label and a final empty one.
tr -d '\r' < "$work/ex.txt" | sed 1d | grep -v '（休）' | awk -F'\t' 'NR == 1 { n = NF } NF != n { exit 1 }' \
  || fail "example personal-table columns"
# The golden cases of the core's tests: the CLI writes the same bytes as the expected files.
golden=$(cd "$(dirname "$0")/../data/golden" && pwd)
for dir in "$golden"/*/; do
  stamp=
  while read -r kind index date rest; do
    case $kind in
      now) stamp="$index $date"; continue ;;
      duty-table) who=$index ;;
      personal-table) who=$((index + 1)) ;;  # the CLI takes member numbers, the list indexes
      *) continue ;;
    esac
    "$cli" --data "$dir/TobanData" --encoding cp932 "$kind" "$who" "$date" --now "$stamp" \
      | cmp - "$dir/expected/${kind}_${index}_${date}.txt" || fail "golden $dir $kind $index $date"
  done < "$dir/exports.txt"
done
echo ok
