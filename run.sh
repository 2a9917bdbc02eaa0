#!/usr/bin/env bash
# Installs what is missing, builds, and opens Rotamint on the example data.
#   ./run.sh          the main window
#   ./run.sh viewer   the duty-wheel viewer
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
root=$PWD
cd examples
case "${1:-main}" in
  viewer) exec "$root/build/viewer/rotamint-viewer" ;;
  cli)    shift; exec "$root/build/cli/rotamint-cli" --data TobanData "$@" ;;
  *)      exec "$root/build/main/rotamint" ;;
esac
