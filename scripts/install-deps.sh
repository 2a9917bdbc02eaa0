#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some are missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n libgtest-dev libgmock-dev
      libbenchmark-dev nlohmann-json3-dev libcli11-dev libical-dev libxlsxwriter-dev fonts-ipafont-gothic
      xvfb xauth xdotool imagemagick poppler-utils python3-icalendar
      python3-openpyxl libcpp-httplib-dev vdirsyncer nginx wrk curl
      libqrencode-dev chromium zbar-tools python3-websocket)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
