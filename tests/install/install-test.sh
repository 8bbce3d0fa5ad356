#!/bin/bash
# Follows the README's "Using the library" section as a newcomer would, with
# a prefix and a home folder of its own: its C clients (each saved under the
# name its first comment gives), its CMakeLists.txt and its commands come
# straight from the section's code blocks. The sh blocks run in order in one
# shell, the first in a folder where "build" is the build folder (as in the
# source folder), the others in the clients' folder; the one that installs
# for the whole system (sudo, ldconfig) is left out, since it would change
# the machine. A text block holds what the last command of the sh block
# before it prints (standard output and error together), exactly; every
# other command must succeed. Then the installed header alone must compile
# as C99, C11, C++17 and C++20 without a warning, include/ must hold the
# library's names only, and a client that draws (drawing-client/) must build
# and run as C11 and C++17, through pkg-config and through find_package.
# Usage: install-test.sh BUILD_DIR SOURCE_DIR [CLIENT_FLAGS]: CLIENT_FLAGS are
# added to every client compile (the sanitizer flags of a sanitized build,
# whose libraries need their run time in the program).
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
client_flags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/source" "$work/clients" "$work/bin" "$work/blocks"
ln -s "$build" "$work/source/build"

fail() {
  echo "install test: $*" >&2
  exit 1
}

# The section's code blocks, numbered in order: blocks/NN.LANGUAGE.
awk -v out="$work/blocks" '
  /^## / { section = ($0 == "## Using the library") }
  section && !code && /^```[a-z]+$/ { code = 1; file = sprintf("%s/%02d.%s", out, ++n, substr($0, 4)); printf "" >file; next }
  code && /^```$/ { code = 0; close(file); next }
  code { print >file }
' "$source/README.md"
blocks=("$work"/blocks/*)
[[ -e ${blocks[0]} ]] || fail "no code blocks in the README's Using the library section"

for block in "$work"/blocks/*.c; do
  name=$(sed -n '1s|^/\* \([A-Za-z0-9_-]*\.c\): .*|\1|p' "$block")
  [[ -n $name ]] || fail "C block $(basename "$block") does not begin with /* NAME.c: ... */"
  cp "$block" "$work/clients/$name"
done
cmake_blocks=("$work"/blocks/*.cmake)
[[ ${#cmake_blocks[@]} -eq 1 && -e ${cmake_blocks[0]} ]] || fail "want one cmake block"
cp "${cmake_blocks[0]}" "$work/clients/CMakeLists.txt"

# The compiler the commands call: the README's cc, with the client flags, and
# held to the header's language and warnings.
cat >"$work/bin/cc" <<EOF
#!/bin/sh
exec /usr/bin/cc -std=c11 -Wall -Wextra -Wpedantic -Werror $client_flags "\$@"
EOF
chmod +x "$work/bin/cc"

# One script of the sh blocks: each block's last command has its output and
# status kept for the text block after it; the commands before it must pass.
script=$work/steps.sh
{
  echo 'set -uo pipefail'
  echo "cd '$work/source'"
}>"$script"
steps=0
for block in "${blocks[@]}"; do
  [[ $block == *.sh ]] || continue
  grep -q '^sudo ' "$block" && continue
  steps=$((steps + 1))
  [[ $steps -eq 2 ]] && echo "cd '$work/clients'" >>"$script"
  mapfile -t lines <"$block"
  last=$((${#lines[@]} - 1))
  for ((i = 0; i < last; ++i)); do
    printf '%s >>%q 2>&1 || { printf "failed: %%s\\n" %q; exit 1; }\n' "${lines[i]}" "$work/log" "${lines[i]}" >>"$script"
  done
  printf '%s >%q 2>&1; echo $? >%q\n' "${lines[last]}" "$block.out" "$block.status" >>"$script"
done
[[ $steps -ge 2 ]] || fail "want an install block and client blocks"

HOME=$work/home PATH=$work/bin:$PATH CC=$work/bin/cc bash "$script" || fail "$(cat "$work/log" 2>/dev/null)"

# Every text block against the output of the sh block before it; the last
# command of an sh block without one must have succeeded.
previous=""
checked=0
check_status() {
  [[ -z $previous || $(cat "$previous.status") -eq 0 ]] ||
    fail "the last command of $(basename "$previous") failed: $(cat "$previous.out")"
}
for block in "${blocks[@]}"; do
  if [[ $block == *.text ]]; then
    [[ -n $previous ]] || fail "text block $(basename "$block") follows no command that ran"
    cmp -s "$block" "$previous.out" || fail "$(basename "$block"): the README says
$(cat "$block")
but the command printed
$(cat "$previous.out")"
    checked=$((checked + 1))
    previous=""
  elif [[ $block == *.sh && -e $block.status ]]; then
    check_status
    previous=$block
  fi
done
check_status

# The installed header alone, clean in every language version a client may
# use: C99 allows one typedef per name, which C11 and C++ relax.
header_alone=$(dirname "$(realpath "$0")")/header-alone.c
compilers=(cc c++)
command -v clang >/dev/null && compilers+=(clang clang++)
for compiler in "${compilers[@]}"; do
  if [[ $compiler == *++ ]]; then
    standards=(c++17 c++20)
    language=c++
  else
    standards=(c99 c11)
    language=c
  fi
  for standard in "${standards[@]}"; do
    "$compiler" -x "$language" -std="$standard" -pedantic -Wall -Wextra -Werror -I"$work/home/velmapi/include" \
      -c "$header_alone" -o "$work/header-alone.o" >"$work/header.log" 2>&1 ||
      fail "velmapi.h under $compiler -std=$standard: $(cat "$work/header.log")"
  done
done

# Everything under include/ carries the library's name: the client header
# and the folder named for the library, which holds the drawing header.
prefix=$work/home/velmapi
installed=$(cd "$prefix/include" && find . -mindepth 1 | sort | tr '\n' ' ')
[[ $installed == "./velmapi ./velmapi.h ./velmapi/gdi.h " ]] ||
  fail "include/ holds other names than the library's: $installed"

# A client that draws with the header's types (HDC, COLORREF, RGB), as C11
# and as C++17, built through pkg-config and through find_package, and run.
drawing=$(dirname "$(realpath "$0")")/drawing-client
warnings="-Wall -Wextra -Wpedantic -Werror $client_flags"
package=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs velmapi)
# shellcheck disable=SC2086 # the flags are lists of words
cc -std=c11 $warnings "$drawing/draw.c" $package -Wl,-rpath,"$prefix/lib" -o "$work/draw-c" >"$work/draw.log" 2>&1 &&
  c++ -std=c++17 $warnings "$drawing/draw.cpp" $package -Wl,-rpath,"$prefix/lib" -o "$work/draw-cpp" >>"$work/draw.log" 2>&1 ||
  fail "the drawing client through pkg-config: $(cat "$work/draw.log")"
cmake -S "$drawing" -B "$work/draw-build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="$warnings" \
  -DCMAKE_CXX_FLAGS="$warnings" >"$work/draw.log" 2>&1 && cmake --build "$work/draw-build" >>"$work/draw.log" 2>&1 ||
  fail "the drawing client through find_package: $(cat "$work/draw.log")"
for program in "$work/draw-c" "$work/draw-cpp" "$work/draw-build/draw-c" "$work/draw-build/draw-cpp"; do
  drew=$(HOME=$work/home "$program" 2>&1) || fail "$program: $drew"
  [[ $drew == "first pixel 0x1e140a, letter drawn" ]] || fail "$program printed: $drew"
done

libdir=$prefix/lib
soname=$(objdump -p "$libdir"/libvelmapi.so.*.*.* | awk '/SONAME/ {print $2}')
[[ $soname =~ ^libvelmapi\.so\.[0-9]+$ ]] || fail "soname without a major version: $soname"
echo "the README's steps hold: $steps command blocks run, $checked outputs as written; the header compiles alone;" \
  "include/ holds the library's names only; the drawing client draws as C11 and C++17"
