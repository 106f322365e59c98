#!/usr/bin/env bash
# Cross-builds what the reference server links, for its Windows build, from Debian's own source
# packages into a cache folder shared by every build on this machine: OpenSSL, libsodium,
# libcurl (SMTP over TLS only, for the mailer), and the headers of cpp-httplib (header-only, with
# its implementation) and nlohmann-json. zlib is libz-mingw-w64-dev's, libjpeg-turbo
# build-deps.sh's. Prints the prefix. Nothing is rebuilt when the cache already holds the result.
source "$(dirname "$0")/common.sh"
cache=$(deps_cache)
prefix=$cache/mingw64-server
stamp=$prefix/.complete-v2

if [ -f "$stamp" ]; then echo "$prefix"; exit 0; fi

# one build at a time: several worktrees configure at once
mkdir -p "$cache"
exec 9>"$cache/.server-deps.lock"
flock 9
if [ -f "$stamp" ]; then echo "$prefix"; exit 0; fi

work=$cache/src-server
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include" "$prefix/lib"
cd "$work"

fetch_debian_sources openssl libsodium curl cpp-httplib nlohmann-json3 >&2

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
host=x86_64-w64-mingw32

(
  cd openssl-*/
  ./Configure mingw64 no-shared no-tests no-module --cross-compile-prefix=$host- \
    --prefix="$prefix" --libdir=lib --openssldir="$prefix/ssl" >&2
  make -j "$jobs" build_libs >&2
  make install_dev >&2
)

(
  cd libsodium-*/
  autoreconf -fi >&2   # the source has no configure script of its own
  ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static --disable-dependency-tracking >&2
  make -j "$jobs" >&2
  make install >&2
)

# only what the mailer uses: SMTP with STARTTLS through OpenSSL
cmake -S curl-*/ -B build-curl -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"   -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_USE_OPENSSL=ON \
  -DOPENSSL_INCLUDE_DIR="$prefix/include" -DOPENSSL_CRYPTO_LIBRARY="$prefix/lib/libcrypto.a" \
  -DOPENSSL_SSL_LIBRARY="$prefix/lib/libssl.a" -DLIB_EAY="$prefix/lib/libcrypto.a" -DSSL_EAY="$prefix/lib/libssl.a" \
  -DOPENSSL_USE_STATIC_LIBS=ON -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
  -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_ZLIB=OFF -DENABLE_UNIX_SOCKETS=OFF \
  -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DCURL_DISABLE_DICT=ON -DCURL_DISABLE_FILE=ON -DCURL_DISABLE_FTP=ON \
  -DCURL_DISABLE_GOPHER=ON -DCURL_DISABLE_IMAP=ON -DCURL_DISABLE_MQTT=ON -DCURL_DISABLE_POP3=ON -DCURL_DISABLE_RTSP=ON \
  -DCURL_DISABLE_TELNET=ON -DCURL_DISABLE_TFTP=ON -DCURL_DISABLE_SMB=ON -DENABLE_MANUAL=OFF >&2
cmake --build build-curl -j "$jobs" >&2
cmake --install build-curl >&2

# cpp-httplib whole (declarations and implementation in one header): Debian's binary package
# has only the declarations of its compiled library
# Its client leaves out the IP-address check of a certificate under MinGW, from the days when
# MinGW had no inet_pton (MinGW-w64 has it from Vista on): with the guard the check of an IP
# address host fails, so the guard goes.
sed '/^#ifndef __MINGW32__$/,/^#endif$/{/^#ifndef __MINGW32__$/d;/^#endif$/d}' cpp-httplib-*/httplib.h >"$prefix/include/httplib.h"
cp -r nlohmann-json3-*/single_include/nlohmann "$prefix/include/"

rm -rf "$work"
touch "$stamp"
echo "$prefix"
