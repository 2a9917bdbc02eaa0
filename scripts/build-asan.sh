#!/usr/bin/env bash
# Configures and builds the core, the command line and their tests once more into build-asan/,
# with the address and undefined-behaviour sanitizers (warnings are errors here too).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build-asan/build.ninja ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROTAMINT_WERROR=ON \
        -DROTAMINT_SANITIZE=ON -DROTAMINT_BUILD_GUI=OFF -DROTAMINT_BUILD_BENCH=OFF
fi
cmake --build build-asan -j "$(nproc)"
