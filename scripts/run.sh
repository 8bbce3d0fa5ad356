#!/bin/bash
# Starts QuorlProject from the build folder given as $1, once the program is
# part of the build; until then it says what was built.
set -euo pipefail
build=${1:-build}
program="$build/overlay/QuorlProject"
if [[ -x "$program" ]]; then
  exec "$program"
fi
echo "QuorlProject's window is not built yet. Built: the library $build/exports/libvelmapi.so" \
     "and the overlay engine $build/overlay/libvelmoverlay.a."
