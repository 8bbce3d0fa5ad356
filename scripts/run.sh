#!/bin/bash
# Starts QuorlProject from the build folder given as $1. Without a display it
# runs the program under Xvfb, clicks through its buttons and saves screenshots.
set -euo pipefail
build=${1:-build}
program="$build/overlay/QuorlProject"
if [[ ! -x "$program" ]]; then
  echo "QuorlProject is not built yet; the library is: $build/exports/libvelmapi.so"
  exit 0
fi
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$program"
fi
exec scripts/e2e-window.sh "$program" screenshots
