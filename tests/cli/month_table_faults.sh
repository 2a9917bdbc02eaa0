#!/usr/bin/env bash
# rotamint-cli month-table -o FILE.xlsx with an I/O error injected (strace) into each call, in turn,
# of every system call that touches files: the command either succeeds with the whole workbook,
# or fails with exit 1 and a message, the old file byte for byte as it was; either way nothing of
# the writing is left beside the output or in $TMPDIR.
set -euo pipefail
cli=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
if ! strace -qq -o /dev/null true 2> /dev/null; then
  echo "SKIP: strace cannot trace here" >&2
  exit 77
fi
mkdir -p "$work/out" "$work/tmp" "$work/ok"
export TMPDIR=$work/tmp
# The sanitizer build runs this test too: its leak checker cannot run under a tracer, and a fault
# it finds must not pass for the command's own exit 1.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:exitcode=86"
args=(--data "$examples" month-table --today 2026-04-08 掃除当番 2 2026-04 --all-days -o "$work/out/table.xlsx")
"$cli" "${args[@]}" || fail "the run without faults"
mv "$work/out/table.xlsx" "$work/want.xlsx"
printf 'the old workbook\n' > "$work/old"

calls=openat,read,write,lseek,close,newfstatat,fstat,fsync,fdatasync,unlink,unlinkat,rename,renameat,renameat2,mkdir,rmdir,getdents64,ftruncate,fchmod,fchown,pread64,pwrite64,linkat
cp "$work/old" "$work/out/table.xlsx"
strace -qq -o "$work/trace" -e trace="$calls" "$cli" "${args[@]}"
# Whatever the writing makes (libxlsxwriter's scratch files too) is made beside the output
# (by its path, or by a bare name in the output's folder opened once).
made=$(grep -E '^(openat\(.*O_CREAT|mkdir\().*= [0-9]+$' "$work/trace" | grep -vF "\"$work/out/" |
       grep -vE '^openat\([0-9]+, "[^/"]+", ' || true)
[ -z "$made" ] || fail "made elsewhere than beside the output: $made"
declare -A count
while read -r n name; do count[$name]=$n; done < <(sed -n 's/^\([a-z0-9_]*\)(.*/\1/p' "$work/trace" | sort | uniq -c)
[ "${count[write]:-0}" -gt 10 ] && [ "${count[unlink]:-0}${count[unlinkat]:-0}" != 00 ] || fail "unexpected trace: ${!count[*]}"

runs=0 failed=0
for name in "${!count[@]}"; do
  for ((when = 1; when <= count[$name]; ++when)); do
    case=$name-$when
    cp "$work/old" "$work/out/table.xlsx"
    set +e
    strace -qq -o /dev/null -e trace="$name" -e inject="$name:error=EIO:when=$when" "$cli" "${args[@]}" \
      > /dev/null 2> "$work/err"
    rc=$?
    set -e
    runs=$((runs + 1))
    if grep -qE 'LeakSanitizer does not work under ptrace|SanitizerTool: CHECK failed' "$work/err"; then
      # The sanitizer build's runtime hit by the fault itself (its probes, or the read of its
      # options, before or after the command): judged by the output alone.
      cmp -s "$work/old" "$work/out/table.xlsx" || cp "$work/out/table.xlsx" "$work/ok/$case.xlsx"
    elif [ $rc = 0 ]; then
      cp "$work/out/table.xlsx" "$work/ok/$case.xlsx"
    elif [ $rc = 1 ]; then
      failed=$((failed + 1))
      cmp -s "$work/old" "$work/out/table.xlsx" || fail "$case: exit 1 and the old file changed"
      [ -s "$work/err" ] || fail "$case: exit 1 without a message"
    elif [ $rc = 127 ] && grep -q 'error while loading shared libraries' "$work/err"; then
      # The dynamic loader's own reads, before the program runs.
      cmp -s "$work/old" "$work/out/table.xlsx" || fail "$case: the loader failed and the old file changed"
    else
      fail "$case: exit $rc: $(cat "$work/err")"
    fi
    left=$(ls -A "$work/out" "$work/tmp" | grep -v -e '^table.xlsx$' -e '^$' -e ':$' || true)
    [ -z "$left" ] || fail "$case: left behind: $left"
  done
done
[ $failed -gt 0 ] && [ $failed -lt $runs ] || fail "$failed of $runs runs failed: the faults did not reach the command"

# Every workbook written under a fault holds what the one without faults holds.
/usr/bin/python3 - "$work/want.xlsx" "$work/ok" <<'PY' || fail "a workbook written under a fault differs"
import os, sys
import openpyxl
def cells(path):
    wb = openpyxl.load_workbook(path)
    return [(ws.title, [[c.value for c in row] for row in ws.iter_rows()]) for ws in wb.worksheets]
want = cells(sys.argv[1])
bad = []
for name in sorted(os.listdir(sys.argv[2])):
    try:
        if cells(os.path.join(sys.argv[2], name)) != want:
            bad.append(name + " (other cells)")
    except Exception as e:
        bad.append(f"{name} ({type(e).__name__})")
if bad:
    sys.exit("exit 0 with a broken workbook: " + ", ".join(bad))
PY
echo "ok ($runs faults, $failed refused)"
