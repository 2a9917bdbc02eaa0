#!/usr/bin/env bash
# Installs what is missing, builds, and opens Rotamint on the example data.
#   ./run.sh          the main window
#   ./run.sh viewer   the duty-wheel viewer
#   ./run.sh board    the read-only board on http://127.0.0.1:8080/ (feeds and JSON; Ctrl+C ends it)
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
root=$PWD
cd examples
case "${1:-main}" in
  viewer) exec "$root/build/viewer/rotamint-viewer" ;;
  cli)    shift; exec "$root/build/cli/rotamint-cli" --data TobanData "$@" ;;
  board)  shift; exec "$root/build/board/rotamint-board" --data TobanData "$@" ;;
  *)      exec "$root/build/main/rotamint" ;;
esac
