#!/bin/bash
# Runs `make test` on a clean Debian 12 system: a minimal bookworm made with
# debootstrap in a folder (CHROOT, default /var/tmp/velmapi-bookworm), holding
# nothing but a clone of this repository's HEAD. It shows that
# scripts/install-deps.sh installs everything the build, the fuzz build, the
# tests and the program need (the minimal system lacks only make, which
# runs it). Needs root, debootstrap and the network.
set -euo pipefail
root=${CHROOT:-/var/tmp/velmapi-bookworm}
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)

if [[ ! -x $root/usr/bin/apt-get ]]; then
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
fi
cleanup() { umount -l "$root/proc" "$root/dev" "$root/sys" 2>/dev/null || true; }
trap cleanup EXIT
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --rbind /sys "$root/sys"

rm -rf "$root/velmapi"
# The clone carries only what is committed; git itself is not part of the
# minimal system, so the files are copied out of a clone made here.
clone=$(mktemp -d)
git clone -q "$repo" "$clone/velmapi"
cp -a "$clone/velmapi" "$root/velmapi"
rm -rf "$clone"
chroot "$root" /bin/bash -c 'cd /velmapi && apt-get update -qq && apt-get install -y -qq --no-install-recommends make && make test JOBS=${JOBS:-8}'
