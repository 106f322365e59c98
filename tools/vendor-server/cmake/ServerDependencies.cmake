# What the reference server links, for its Windows build: cross-built from Debian's source
# packages into the machine's cache by scripts/build-server-deps.sh, under the names the native
# build gets from find_package and pkg-config.

execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-server-deps.sh
  OUTPUT_VARIABLE server_deps OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE server_deps_rc)
if(NOT server_deps_rc EQUAL 0 OR NOT EXISTS ${server_deps}/include/httplib.h)
  message(FATAL_ERROR "scripts/build-server-deps.sh failed")
endif()

function(orlvane_import_library name file)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${file}
    INTERFACE_INCLUDE_DIRECTORIES ${server_deps}/include ${ARGN})
endfunction()

orlvane_import_library(OpenSSL::Crypto ${server_deps}/lib/libcrypto.a)
set_property(TARGET OpenSSL::Crypto PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 gdi32 crypt32 bcrypt advapi32 user32)
orlvane_import_library(OpenSSL::SSL ${server_deps}/lib/libssl.a)
set_property(TARGET OpenSSL::SSL PROPERTY INTERFACE_LINK_LIBRARIES OpenSSL::Crypto)
orlvane_import_library(PkgConfig::SODIUM ${server_deps}/lib/libsodium.a)
set_property(TARGET PkgConfig::SODIUM PROPERTY INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC=1)
orlvane_import_library(CURL::libcurl ${server_deps}/lib/libcurl.a)
set_target_properties(CURL::libcurl PROPERTIES INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "OpenSSL::SSL;winmm;ws2_32;advapi32;crypt32;bcrypt")
# libjpeg-turbo of build-deps.sh (the one JUCE links); zlib of libz-mingw-w64-dev
orlvane_import_library(JPEG::JPEG ${ORLVANE_DEPS_PREFIX}/lib/libjpeg.a)
set_property(TARGET JPEG::JPEG PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${ORLVANE_DEPS_PREFIX}/include)
add_library(ZLIB::ZLIB INTERFACE IMPORTED GLOBAL)
set_property(TARGET ZLIB::ZLIB PROPERTY INTERFACE_LINK_LIBRARIES z)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_property(TARGET nlohmann_json::nlohmann_json PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${server_deps}/include)
# cpp-httplib whole in its header, with the options Debian's library was built with (brotli aside)
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::HTTPLIB PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${server_deps}/include
  INTERFACE_COMPILE_DEFINITIONS "CPPHTTPLIB_OPENSSL_SUPPORT;CPPHTTPLIB_ZLIB_SUPPORT;_WIN32_WINNT=0x0A00"
  INTERFACE_LINK_LIBRARIES "OpenSSL::SSL;ZLIB::ZLIB;ws2_32;crypt32;cryptui")
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
