#!/bin/bash
# Each handle family of the client header has a type of its own: a call that
# passes one family's handle to another's function must not compile, in C
# (incompatible pointer types, an error under -Werror=incompatible-pointer-types
# and by default from GCC 14 on) and in C++. The same file with the right
# handle compiles, so the refusal is the mix's.
# Usage: handle-types.sh SOURCE_DIR CLIENT_INCLUDE_DIR (the folder of the
# client headers, laid out as installed)
set -uo pipefail
source=$1
include=$2
file=$source/tests/exports/HandleMix.c
c=(cc -std=c11 -fsyntax-only -Werror=incompatible-pointer-types -I"$include")
cxx=(c++ -std=c++20 -fsyntax-only -x c++ -I"$include")
status=0
for compiler in c cxx; do
  declare -n command=$compiler
  if ! "${command[@]}" "$file"; then
    echo "$compiler: the right handle does not compile"
    status=1
  fi
  if "${command[@]}" -DMIXED "$file" 2>/dev/null; then
    echo "$compiler: an attribute reader passed to FreeSR compiles"
    status=1
  fi
done
exit $status
