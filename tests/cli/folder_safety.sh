#!/usr/bin/env bash
# A shared data folder may hold anything: no command, reading or writing, touches a file outside
# it, whatever its commit record or links say; the record and links are reported, not followed.
set -u
cli=$1; examples=$2
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# Listing and checksums of a folder (links by their target).
look() { (cd "$1" && find . -printf '%p %y %l\n' | sort && find . -type f -exec md5sum {} + | sort); }

fresh() {
  rm -rf "$work/data" "$work/outside"
  cp -r "$examples" "$work/data"
  mkdir "$work/outside"
  printf 'mine\r\n' > "$work/outside/victim.txt"
}

# A record naming paths outside the folder: every command goes on and says why; nothing outside
# and nothing in the folder is renamed.
for record in "$work/outside/victim.txt|member.txt" "member.txt.~rotamint.00000000.1.AAAAAA.tmp|$work/outside/victim.txt" \
              "../outside/victim.txt|toban.txt"; do
  fresh
  printf 'rotamint save commit 1\nfile\n%s\n%s\n6\n0000000000000000\nend\n' "${record%%|*}" "${record#*|}" > "$work/data/save.commit"
  before_out=$(look "$work/outside"); before_data=$(look "$work/data")
  for cmd in dump check "on-duty 2026-04-06" "sub list" resave "resave --force"; do
    # shellcheck disable=SC2086
    "$cli" --data "$work/data" $cmd > "$work/out.txt" 2> "$work/err.txt"
    [ "$before_out" = "$(look "$work/outside")" ] || fail "$cmd changed the folder beside: $record"
    [ "$before_data" = "$(look "$work/data")" ] || fail "$cmd changed the data folder: $record"
  done
  grep -q 'save.commit' "$work/err.txt" || fail "the broken record is not named: $(cat "$work/err.txt")"
  "$cli" --data "$work/data" dump 2>&1 >/dev/null | grep -q 'save.commit' || fail "dump does not warn of the record"
done

# A FIFO as the record does not hang a load.
fresh
mkfifo "$work/data/save.commit"
timeout 10 "$cli" --data "$work/data" dump > /dev/null 2> "$work/err.txt"; rc=$?
[ $rc -ne 124 ] || fail "a FIFO record hangs the load"
grep -q 'save.commit' "$work/err.txt" || fail "the FIFO record is not named"

# A data file linked out of the folder: read, but resave writes through it only with --force.
fresh
mv "$work/data/member.txt" "$work/outside/member.txt"
ln -s "$work/outside/member.txt" "$work/data/member.txt"
"$cli" --data "$work/data" dump > /dev/null || fail "a linked member file is not read"
before_out=$(look "$work/outside")
"$cli" --data "$work/data" resave > /dev/null 2> "$work/err.txt"; rc=$?
[ $rc -eq 1 ] || fail "resave through a link out exit $rc"
grep -q 'outside the data folder' "$work/err.txt" || fail "link refusal: $(cat "$work/err.txt")"
[ "$before_out" = "$(look "$work/outside")" ] || fail "a refused resave wrote through the link"
"$cli" --data "$work/data" resave --force 2> "$work/err.txt" || fail "resave --force through the link: $(cat "$work/err.txt")"
[ -L "$work/data/member.txt" ] || fail "the link was replaced"

# calendar-init in a folder whose missing files are dangling links out: nothing made outside.
rm -rf "$work/new" "$work/outside"; mkdir -p "$work/new" "$work/outside"
for f in calender.txt member.txt toban.txt; do ln -s "$work/outside/$f" "$work/new/$f"; done
"$cli" --data "$work/new" calendar-init --from 2026-01-01 --to 2026-01-31 > /dev/null 2>&1
[ -z "$(ls -A "$work/outside")" ] || fail "calendar-init made files outside: $(ls "$work/outside")"
rm "$work/new/calender.txt"
"$cli" --data "$work/new" calendar-init --from 2026-01-01 --to 2026-01-31 > /dev/null 2>&1 || fail "calendar-init beside links"
[ -z "$(ls -A "$work/outside")" ] || fail "calendar-init made files outside: $(ls "$work/outside")"
[ -f "$work/new/calender.txt" ] && [ ! -L "$work/new/calender.txt" ] || fail "no calendar made"

# Users' files of the old temporary form stay, however old.
fresh
for n in toban.txt.202401 member.txt.backup daiko.txt.old001; do
  printf 'mine\r\n' > "$work/data/$n"; touch -d '3 hours ago' "$work/data/$n"
done
"$cli" --data "$work/data" check > /dev/null
for n in toban.txt.202401 member.txt.backup daiko.txt.old001; do [ -f "$work/data/$n" ] || fail "$n was swept"; done

# Output files never replace the folder's own files.
fresh
"$cli" --data "$work/data" sub add 掃除当番 2026-04-06 1 2 > /dev/null || fail "sub add"
cp "$work/data/daiko.txt" "$work/daiko.before"
for target in "$work/data/daiko.txt" "$work/data/save.commit" "$work/data/member.txt.~rotamint.00000000.1.AAAAAA.tmp"; do
  "$cli" --data "$work/data" ics 1 --from 2026-04-01 --to 2026-04-30 -o "$target" 2> "$work/err.txt"; rc=$?
  [ $rc -eq 1 ] || fail "ics -o $target exit $rc"
  grep -q "data folder's own" "$work/err.txt" || fail "ics -o refusal: $(cat "$work/err.txt")"
done
cmp -s "$work/daiko.before" "$work/data/daiko.txt" || fail "daiko.txt was replaced"
[ ! -e "$work/data/save.commit" ] || fail "a commit record was written"

# Bytes after an end-of-file mark are warned about, and resave refuses without --force.
fresh
cp "$work/data/member.txt" "$work/member.before"
{ head -c 20 "$work/member.before"; printf '\x1a'; tail -c +21 "$work/member.before"; } > "$work/data/member.txt"
cp "$work/data/member.txt" "$work/member.cut"
"$cli" --data "$work/data" check 2>&1 | grep -q '終わりの印' || fail "no warning of the end-of-file mark"
"$cli" --data "$work/data" resave > /dev/null 2>&1; [ $? -eq 1 ] || fail "resave wrote a cut member file"
cmp -s "$work/member.cut" "$work/data/member.txt" || fail "the cut member file was rewritten"
exit 0
