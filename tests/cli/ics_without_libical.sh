#!/usr/bin/env bash
# ics on a system without libical: a calendar whose lines are all known beforehand is written as
# with libical; one that needs it says so, exit 1, and writes nothing.
#   ics_without_libical.sh SHIM CLI EXAMPLES
set -euo pipefail
shim=$1; cli=$2; examples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# A sanitizer runtime must come first among preloaded libraries; the shim only replaces one call.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
args=(ics 1 --from 2026-04-01 --to 2026-07-31 --now "2026/04/01 09:00:00")

"$cli" --data "$examples" "${args[@]}" > "$work/with.ics"
LD_PRELOAD=$shim "$cli" --data "$examples" "${args[@]}" > "$work/without.ics" || fail "plain calendar: exit $?"
[ "$(grep -c '^BEGIN:VEVENT' "$work/with.ics")" -gt 10 ] || fail "too few events to tell"
cmp "$work/with.ics" "$work/without.ics" || fail "plain calendar differs without libical"

# A control character in a duty group's title: libical decides its line.
cp -r "$examples" "$work/TobanData"
/usr/bin/python3 - "$work/TobanData/toban.txt" <<'PY'
import sys
path = sys.argv[1]
text = open(path, 'rb').read()
title = '[タイトル]:'.encode('cp932')
at = text.index(title) + len(title)
open(path, 'wb').write(text[:at] + b'\x01' + text[at:])
PY
"$cli" --data "$work/TobanData" "${args[@]}" > "$work/ctl.ics" || fail "control character with libical"
grep -q $'^SUMMARY:\\[\x01' "$work/ctl.ics" || fail "the title's line: $(grep -m1 '^SUMMARY' "$work/ctl.ics")"
set +e
LD_PRELOAD=$shim "$cli" --data "$work/TobanData" "${args[@]}" > "$work/out.ics" 2> "$work/err.txt"; rc=$?
LD_PRELOAD=$shim "$cli" --data "$work/TobanData" "${args[@]}" -o "$work/file.ics" 2> "$work/err2.txt"; rc2=$?
set -e
[ $rc -eq 1 ] && [ $rc2 -eq 1 ] || fail "exit $rc, $rc2: $(cat "$work/err.txt")"
grep -q 'cannot load libical.*install the package libical3' "$work/err.txt" || fail "message: $(cat "$work/err.txt")"
[ ! -s "$work/out.ics" ] || fail "output before the failure: $(head -3 "$work/out.ics")"
[ ! -e "$work/file.ics" ] || fail "-o wrote a file"
echo ok
