#!/usr/bin/env bash
# On a system without the CP932 converter every program says so and ends with exit 1: no abort.
#   without_cp932.sh SHIM CLI EXAMPLES [WINDOW...]
set -u
shim=$1; cli=$2; examples=$3; shift 3
fail() { echo "FAIL: $*"; exit 1; }
# A sanitizer runtime must come first among preloaded libraries; the shim only replaces one call.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0

for args in "dump" "check" "on-duty 2026-04-01" "resave"; do
  err=$(LD_PRELOAD=$shim "$cli" --data "$examples" $args 2>&1 >/dev/null); rc=$?
  [ $rc -eq 1 ] || fail "$args: exit $rc: $err"
  printf '%s\n' "$err" | head -1 | grep -qx 'カレンダーデータが正しく読み取れませんでした' || fail "$args message: $err"
  printf '%s\n' "$err" | grep -q 'CP932.*iconv_open' || fail "$args reason: $err"
done
# The windows show the box with the same text; offscreen nobody answers it, so the program is
# still waiting when the time is up (an abort would have ended it with 134).
for window in "$@"; do
  dir=$(mktemp -d); cp -r "$examples" "$dir/TobanData"
  err=$(cd "$dir" && LD_PRELOAD=$shim QT_QPA_PLATFORM=offscreen timeout 5 "$window" 2>&1); rc=$?
  rm -rf "$dir"
  [ $rc -eq 124 ] || fail "$(basename "$window"): exit $rc: $err"
  printf '%s\n' "$err" | grep -q 'CP932' || fail "$(basename "$window") message: $err"
done
echo ok
