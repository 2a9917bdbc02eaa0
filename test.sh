#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, runs every test; then builds the core,
# the command line and their tests once more with the address and undefined-behaviour
# sanitizers, and runs those tests again.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
(cd build && ctest --output-on-failure -j "$(nproc)")

scripts/build-asan.sh
# Every report goes to a file: a command line test that expects a failing exit status would
# otherwise take a sanitizer's exit for the one it expects.
reports="$PWD/build-asan/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$reports/asan"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:log_path=$reports/ubsan"
status=0
(cd build-asan && ctest --output-on-failure -j "$(nproc)") || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  cat "$reports"/* >&2
  echo "the sanitizers reported the faults above" >&2
  exit 1
fi
exit "$status"
