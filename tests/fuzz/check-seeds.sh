#!/bin/bash
# The valid seeds kept in tests/fuzz/seeds/ are what the library's writers and
# the tests' fixtures make now: the seed writer writes them again into a fresh
# folder, and every file it writes must be there, byte for byte. A format or
# fixture that changed on purpose is taken in by running the writer on the
# source folder: build/tests/SeedWriter tests/fuzz.
# Usage: check-seeds.sh SEED_WRITER SOURCE_DIR
set -euo pipefail
writer=$1
kept=$(realpath "$2")/tests/fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$writer" "$work"
status=0
count=0
while IFS= read -r -d '' file; do
  name=${file#"$work"/}
  count=$((count + 1))
  if ! cmp -s "$file" "$kept/$name"; then
    echo "$name: not as the writers make it now (kept copy missing or different)"
    status=1
  fi
done < <(find "$work" -type f -print0 | sort -z)
[[ $count -gt 0 ]] || { echo "the seed writer wrote nothing"; exit 1; }
[[ $status -eq 0 ]] && echo "$count seeds as the writers make them"
exit $status
