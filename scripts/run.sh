#!/bin/bash
# Starts QuorlProject from the build folder given as $1. Without a display it
# runs the window tour on a virtual display instead and saves its screenshots
# under $1/screenshots.
set -euo pipefail
build=${1:-build}
program="$build/overlay/QuorlProject"
[[ -x $program ]] || { echo "no $program: \"make program\" builds it" >&2; exit 1; }
if [[ -n ${DISPLAY:-} ]]; then
  exec "$program"
fi
echo "No display: touring QuorlProject's window on a virtual one; screenshots in:"
exec "$(dirname "$0")/window-tour.sh" "$program" "$build/screenshots"
