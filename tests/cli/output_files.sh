#!/usr/bin/env bash
# rotamint-cli ics -o: a path the user names is written through (standard output, a device, a
# FIFO), written whole (a new or a regular file) or refused with the file left as it was.
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
code() { set +e; "$@" > "$work/out.txt" 2> "$work/err.txt"; echo $?; set -e; }
sj() { iconv -f UTF-8 -t CP932; }

data=$work/TobanData
"$cli" --data "$data" calendar-init --from 2026-04-01 --to 2026-04-30 --weekends > /dev/null
printf 'A\r\n' > "$data/member.txt"
printf '%s\r\n' '[タイトル]:G' '[開始日]:2026/04/01' '[間隔]:1[単位]:日' '[休日]:1' '[当番]:D[班]:H[メンバー]:1' \
  | sj > "$data/toban.txt"
ics() { "$cli" --data "$data" ics 1 --from 2026-04-01 --to 2026-04-10 --now "2026/04/01 00:00:00" "$@"; }
ics > "$work/want.ics"
grep -q BEGIN:VEVENT "$work/want.ics" || fail "no events in the fixture"

## Written through: standard output by name or by -, into a pipe.
for out in /dev/stdout - /proc/self/fd/1; do
  ics -o "$out" | cat > "$work/piped.ics" || fail "-o $out into a pipe"
  cmp -s "$work/want.ics" "$work/piped.ics" || fail "-o $out into a pipe: other bytes"
done
# A character device stays a device: one of our own where the machine lets us make it, else (not
# as root, so that a broken rule could not replace it) the system's /dev/null.
device=$work/null
mknod "$device" c 1 3 2> /dev/null || { [ "$(id -u)" != 0 ] && device=/dev/null; } || device=
if [ -n "$device" ]; then
  ics -o "$device" || fail "-o a character device"
  [ -c "$device" ] || fail "the character device was replaced"
fi
# A FIFO: its reader gets the text, and it stays a FIFO.
mkfifo "$work/fifo"
cat "$work/fifo" > "$work/from-fifo.ics" &
reader=$!
ics -o "$work/fifo" || { : > "$work/fifo"; fail "-o a FIFO"; }  # (the redirection lets the reader go)
wait $reader
cmp -s "$work/want.ics" "$work/from-fifo.ics" || fail "FIFO bytes"
[ -p "$work/fifo" ] || fail "the FIFO was replaced"

## Written whole: a new file, and a regular file replaced with its mode kept.
ics -o "$work/new.ics" && cmp -s "$work/want.ics" "$work/new.ics" || fail "new file"
printf 'old' > "$work/old.ics"
chmod 640 "$work/old.ics"
ics -o "$work/old.ics" && cmp -s "$work/want.ics" "$work/old.ics" || fail "replaced file"
[ "$(stat -c %a "$work/old.ics")" = 640 ] || fail "replaced file's mode: $(stat -c %a "$work/old.ics")"

## Refused, exit 1, the path and the reason named, nothing changed.
mkdir "$work/folder"
printf 'mine' > "$work/readonly.ics"
chmod 444 "$work/readonly.ics"
ln -s "$data/toban.txt" "$work/link.ics"
/usr/bin/python3 -c "import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])" "$work/sock"
before=$(md5sum "$data"/* "$work/readonly.ics")
for case in "$data/calender.txt|calender.txt" "$data/./../TobanData/member.txt|member.txt" "$work/link.ics|toban.txt" \
            "$work/folder|folder" "$work/readonly.ics|read-only" "$work/sock|socket" "$work/none/x.ics|does not exist"; do
  target=${case%%|*}; says=${case#*|}
  [ "$(code ics -o "$target")" = 1 ] || fail "-o $target: rc"
  grep -qF -- "-o $target: " "$work/err.txt" && grep -q "$says" "$work/err.txt" || fail "-o $target: $(cat "$work/err.txt")"
  [ ! -s "$work/out.txt" ] || fail "-o $target printed the calendar"
done
[ "$before" = "$(md5sum "$data"/* "$work/readonly.ics")" ] || fail "a refused target changed"
[ -d "$work/folder" ] && [ -S "$work/sock" ] && [ -L "$work/link.ics" ] || fail "a refused target was replaced"
[ "$(code ics -o '')" = 2 ] || fail "-o '' is a usage error"

# Someone else's file in a folder everyone may write: the folder allows the rename, the file is
# not this user's to replace. Needs root, to make the file and to run as another user.
if [ "$(id -u)" = 0 ] && command -v setpriv > /dev/null; then
  chmod 755 "$work"
  mkdir -m 777 "$work/shared"
  printf 'theirs' > "$work/shared/theirs.ics"
  chmod 644 "$work/shared/theirs.ics"
  [ "$(code setpriv --reuid=65534 --regid=65534 --clear-groups "$cli" --data "$data" ics 1 --from 2026-04-01 \
        --to 2026-04-10 -o "$work/shared/theirs.ics")" = 1 ] || fail "another user's file: rc $(cat "$work/err.txt")"
  grep -q 'read-only for you' "$work/err.txt" || fail "another user's file: $(cat "$work/err.txt")"
  [ "$(cat "$work/shared/theirs.ics")" = theirs ] && [ "$(stat -c %u "$work/shared/theirs.ics")" = 0 ] \
    || fail "another user's file was replaced"
fi
echo ok
