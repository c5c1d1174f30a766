#!/usr/bin/env bash
# Prepares a fresh Debian 12 machine for building and testing: apt packages,
# the i386 architecture with 32-bit Wine, and the cross-built libjpeg the
# Windows build links. Safe to run again: every step checks first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

need_root() { [ "$(id -u)" = 0 ] || { echo "setup needs root (apt-get)" >&2; exit 1; }; }

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libgtest-dev libgmock-dev googletest libjpeg62-turbo-dev libssl-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-i686 mingw-w64-tools nasm
  wine wine32:i386 wine64 xvfb xauth x11-apps imagemagick fonts-wine fonts-nanum
  libodbc2:i386 libodbcinst2:i386 libsqliteodbc:i386 sqlite3
  python3 python3-pytest python3-pil openssl iproute2 util-linux procps dpkg-dev nftables curl
)

missing() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

if [ -n "$(missing)" ]; then
  need_root
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $(missing)
fi

# libjpeg-turbo for the Windows build, cross-built from Debian's own source
# package into .deps/i686 (Debian ships no mingw build of it).
jpeg_prefix=$root/.deps/i686
if [ ! -f "$jpeg_prefix/lib/libjpeg.a" ]; then
  need_root
  src_list=/etc/apt/sources.list.d/nivra-src.sources
  if ! apt-cache showsrc libjpeg-turbo >/dev/null 2>&1 || [ -z "$(apt-cache showsrc libjpeg-turbo 2>/dev/null)" ]; then
    # Mirror the binary entries as source entries.
    for f in /etc/apt/sources.list.d/*.sources; do
      [ "$f" = "$src_list" ] && continue
      sed -e 's/^Types: deb$/Types: deb-src/' "$f"
      echo
    done > "$src_list"
    apt-get update -qq
  fi
  work=$root/.deps/src
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get source -qq libjpeg-turbo >/dev/null)
  srcdir=$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
  cmake -S "$srcdir" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$jpeg_prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF \
    -DCMAKE_ASM_NASM_COMPILER=nasm >/dev/null
  cmake --build "$work/build" >/dev/null
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
fi
echo "setup: done"
