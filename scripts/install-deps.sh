#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some are missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n libgtest-dev libgmock-dev
      libbenchmark-dev nlohmann-json3-dev libcli11-dev libical-dev libxlsxwriter-dev fonts-ipafont-gothic
      xvfb xauth xdotool imagemagick poppler-utils python3-icalendar
      python3-openpyxl libcurl4-openssl-dev python3-aiosmtpd openssl strace
      libboost-dev libxxhash-dev vdirsyncer nginx wrk curl libqrencode-dev chromium zbar-tools python3-websocket)
# npm for one test file (below); a machine with another Node.js build brings its own npm.
command -v npm >/dev/null || pkgs+=(npm)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The accessibility check of the board's pages runs axe-core in chromium: one pinned file from
# npm, kept outside the tree, fetched here so that no test downloads anything.
axe_dir="${XDG_CACHE_HOME:-$HOME/.cache}/rotamint-test-npm"
axe_version=4.10.2
if [ ! -f "$axe_dir/node_modules/axe-core/axe.min.js" ] ||
   ! grep -q "\"version\": \"$axe_version\"" "$axe_dir/node_modules/axe-core/package.json"; then
  npm install --silent --no-audit --no-fund --prefix "$axe_dir" "axe-core@$axe_version"
fi
