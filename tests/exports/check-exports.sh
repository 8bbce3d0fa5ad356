#!/bin/bash
# Compares the names libvelmapi.so defines in its dynamic symbol table with
# the export list, both ways. Usage: check-exports.sh LIBRARY LIST
set -euo pipefail
library=$1
list=$2
expected=$(grep -v '^[[:space:]]*#' "$list" | sed 's/[[:space:]]//g' | grep -v '^$' | sort -u)
actual=$(nm -D --defined-only "$library" | awk '{print $NF}' | sort -u)
missing=$(comm -23 <(echo "$expected") <(echo "$actual"))
extra=$(comm -13 <(echo "$expected") <(echo "$actual"))
if [[ -n "$missing" || -n "$extra" ]]; then
  [[ -n "$missing" ]] && printf 'listed but not exported:\n%s\n' "$missing"
  [[ -n "$extra" ]] && printf 'exported but not listed:\n%s\n' "$extra"
  exit 1
fi
echo "$(echo "$expected" | wc -l) exported names match the list"
