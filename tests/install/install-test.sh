#!/bin/bash
# Installs the built library into a temporary prefix and builds two C clients
# against the installed files only: once through pkg-config and once through
# find_package(velmapi). The walking client is the example of the README's
# "Using the library" section, cut from the README as it stands.
# Usage: install-test.sh BUILD_DIR SOURCE_DIR [CLIENT_FLAGS]: CLIENT_FLAGS are
# added to every client compile (the sanitizer flags of a sanitized build,
# whose libraries need their run time in the program).
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
read -r -a client_flags <<<"${3:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'libvelmapi.so.*' -type f | head -1)")
soname=$(objdump -p "$libdir"/libvelmapi.so.*.*.* | awk '/SONAME/ {print $2}')
[[ $soname =~ ^libvelmapi\.so\.[0-9]+$ ]] || { echo "soname without a major version: $soname"; exit 1; }

awk '/^## Using the library/ {section = 1} section && /^```c$/ {code = 1; next} code && /^```$/ {exit} code' \
  "$source/README.md" >"$work/walk.c"
[[ -s $work/walk.c ]] || { echo "no C example in the README's Using the library section"; exit 1; }
cp "$source/tests/install/make-dataset.c" "$work/"

expected=$'record 7: 3 vertices\nrecord 9: 1 vertices'
check() {  # check WALK MAKE: both clients run against the installed library
  "$2" "$work/roads.bspatial"
  local output
  output=$("$1" "$work/roads.bspatial")
  [[ $output == "$expected" ]] || { printf 'unexpected output:\n%s\n' "$output"; exit 1; }
  rm -f "$work"/roads.*
}

# pkg-config
export PKG_CONFIG_PATH=$libdir/pkgconfig
flags=(-std=c11 -Wall -Wextra -Wpedantic -Werror "${client_flags[@]}")
for client in walk make-dataset; do
  cc "${flags[@]}" "$work/$client.c" $(pkg-config --cflags --libs velmapi) -Wl,-rpath,"$libdir" -o "$work/$client-pc"
done
check "$work/walk-pc" "$work/make-dataset-pc"

# find_package
mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(client C)
find_package(velmapi 1 REQUIRED)
foreach(client walk make-dataset)
  add_executable(${client} ../${client}.c)
  target_link_libraries(${client} PRIVATE velmapi::velmapi)
endforeach()
CMAKE
cmake -S "$work/project" -B "$work/project/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="${flags[*]}" -DCMAKE_BUILD_RPATH="$libdir" >/dev/null
cmake --build "$work/project/build" >/dev/null
check "$work/project/build/walk" "$work/project/build/make-dataset"
echo "installed library serves both clients"
