#!/usr/bin/env bash
# Cross-builds the image libraries that Debian's JUCE leaves out (libpng, libjpeg-turbo) from
# Debian's own source packages into a cache folder shared by every build on this machine.
# Prints the prefix. Nothing is rebuilt when the cache already holds the result.
source "$(dirname "$0")/common.sh"
cache=$(deps_cache)
prefix=$cache/mingw64
stamp=$prefix/.complete-v2

if [ -f "$stamp" ]; then echo "$prefix"; exit 0; fi

work=$cache/src
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include"
cd "$work"

fetch_debian_sources libpng1.6 libjpeg-turbo >&2

tc=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)

cmake -S libpng1.6-*/ -B build-png -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include >&2
cmake --build build-png -j "$jobs" >&2
cmake --install build-png >&2

cmake -S libjpeg-turbo-*/ -B build-jpeg -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF >&2
cmake --build build-jpeg -j "$jobs" >&2
cmake --install build-jpeg >&2

# JUCE's jpeg loader defines JPEG_INTERNALS and so wants the private header too.
cp libjpeg-turbo-*/jpegint.h "$prefix/include/"
# JUCE includes jpeglib.h inside its own namespace and then names `boolean` there; with
# windows.h read first, jconfig.h leaves that typedef out. The shim, first on JUCE's include
# path, declares it in place with the type the library was built with (unsigned char).
mkdir -p "$prefix/shim"
cat > "$prefix/shim/jpeglib.h" <<'H'
typedef unsigned char boolean;
#include_next <jpeglib.h>
H

rm -rf "$work"
touch "$stamp"
echo "$prefix"
