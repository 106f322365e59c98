#!/usr/bin/env bash
# Installs what this project needs on a Debian 12 machine and nothing else; quick when all is there.
set -euo pipefail

packages=(
  # cross toolchain and the Windows runtime we test under
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev lld
  wine wine64 xvfb xauth
  # the end-to-end tests' real X input and screenshots; a VNC server for run.sh without a display
  xdotool x11-apps x11vnc
  # JUCE as Debian ships it, and the tools around the build
  juce-modules-source cmake ninja-build pkg-config dpkg-dev
  # native build: tests, sanitizers, fuzzing, benchmarks
  g++ clang-14 clang-format-14 libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev libsodium-dev
  libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev zlib1g-dev libpng-dev libjpeg-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
  # vendor-side tools and certificates (testssl: tools/vendor-server/check-tls.sh)
  libcpp-httplib-dev libssl-dev openssl nlohmann-json3-dev testssl.sh
  # the Windows build of the reference server: its libraries cross-built (build-server-deps.sh)
  autoconf automake libtool
  # fonts and artwork
  fonts-inter woff2 librsvg2-bin python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# the kit's fonts come from the npm registry while configuring; any npm will do (a Node.js from
# elsewhere brings its own and conflicts with Debian's package)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# apt-get source needs a deb-src entry for the cross-built image libraries
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  echo "setup: adding deb-src entries"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >> /etc/apt/sources.list
  fi
  apt-get update -qq
fi

# MinGW's gcc only uses lld when it finds it under the target's name
if [ ! -e /usr/bin/x86_64-w64-mingw32-ld.lld ]; then
  ln -s "$(readlink -f /usr/bin/ld.lld)" /usr/bin/x86_64-w64-mingw32-ld.lld
fi
