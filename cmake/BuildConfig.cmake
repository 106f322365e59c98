# Build-time values of the program: the vendor's origin, the release key table and the constants
# that tie stored data to this program. Defaults serve the reference vendor server on this machine.

set(ORLVANE_WEB_ORIGIN "https://localhost:8443" CACHE STRING "The vendor's web origin")
set(ORLVANE_VENDOR_DOMAIN "localhost" CACHE STRING "The vendor's domain (links opened in the browser)")
set(ORLVANE_TOKEN_PREFIX "oam_" CACHE STRING "Prefix of the session tokens the server grants")
set(ORLVANE_PROTECTION_ENTROPY "OrlvaneAudioManager:session:v1:ok" CACHE STRING
  "33 ASCII characters tying session.dat to this program")
set(ORLVANE_MACHINE_ID_PREFIX "OrlvaneAudio-1|" CACHE STRING "15 characters hashed before the machine key")
set(ORLVANE_PROGRAM_CODE "orlvane-audio-manager" CACHE STRING
  "The product code under which the vendor's catalogue offers this program's own installer")
set(ORLVANE_KEY_DIR "${PROJECT_SOURCE_DIR}/build/keys" CACHE PATH
  "Where the reference setup's release key pair lives (shared by every preset)")
set(ORLVANE_RELEASE_PUBLIC_KEY "" CACHE STRING
  "Release public key id 1 as 64 hex digits; empty: the key pair in ORLVANE_KEY_DIR (made when missing)")

string(LENGTH "${ORLVANE_TOKEN_PREFIX}" n)
if(NOT n EQUAL 4 OR NOT ORLVANE_TOKEN_PREFIX MATCHES "_$")
  message(FATAL_ERROR "ORLVANE_TOKEN_PREFIX must be 4 characters ending in _")
endif()
string(LENGTH "${ORLVANE_PROTECTION_ENTROPY}" n)
if(NOT n EQUAL 33 OR NOT ORLVANE_PROTECTION_ENTROPY MATCHES "^[ -~]+$" OR ORLVANE_PROTECTION_ENTROPY MATCHES "[\"\\\\]")
  message(FATAL_ERROR "ORLVANE_PROTECTION_ENTROPY must be 33 printable ASCII characters without quotes or backslashes")
endif()
string(LENGTH "${ORLVANE_MACHINE_ID_PREFIX}" n)
if(NOT n EQUAL 15 OR NOT ORLVANE_MACHINE_ID_PREFIX MATCHES "^[ -~]+[|]$" OR ORLVANE_MACHINE_ID_PREFIX MATCHES "[\"\\\\]")
  message(FATAL_ERROR "ORLVANE_MACHINE_ID_PREFIX must be 15 ASCII characters ending in |")
endif()

string(LENGTH "${ORLVANE_PROGRAM_CODE}" n)
if(n LESS 1 OR n GREATER 64 OR NOT ORLVANE_PROGRAM_CODE MATCHES "^[a-z0-9-]+$")
  message(FATAL_ERROR "ORLVANE_PROGRAM_CODE must be 1 to 64 characters of a-z, 0-9 and -")
endif()

if(ORLVANE_RELEASE_PUBLIC_KEY STREQUAL "")
  set(private_key "${ORLVANE_KEY_DIR}/release-1.pem")
  if(NOT EXISTS "${private_key}")
    find_program(OPENSSL openssl REQUIRED)
    file(MAKE_DIRECTORY "${ORLVANE_KEY_DIR}")
    # the directory lock keeps two presets configured at once from making two different keys
    file(LOCK "${ORLVANE_KEY_DIR}" DIRECTORY GUARD FILE TIMEOUT 60)
    if(NOT EXISTS "${private_key}")
      execute_process(COMMAND ${OPENSSL} genpkey -algorithm ed25519 -out "${private_key}.tmp"
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "openssl could not make the release key pair")
      endif()
      file(CHMOD "${private_key}.tmp" PERMISSIONS OWNER_READ OWNER_WRITE)
      file(RENAME "${private_key}.tmp" "${private_key}")
    endif()
    file(LOCK "${ORLVANE_KEY_DIR}" DIRECTORY RELEASE)
  endif()
  set(public_der "${ORLVANE_KEY_DIR}/release-1.pub.der")
  execute_process(COMMAND openssl pkey -in "${private_key}" -pubout -outform DER -out "${public_der}"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl could not read ${private_key}")
  endif()
  # an Ed25519 SubjectPublicKeyInfo is 12 bytes of header followed by the 32 key bytes
  file(READ "${public_der}" der HEX)
  string(SUBSTRING "${der}" 24 64 ORLVANE_RELEASE_PUBLIC_KEY_HEX)
else()
  set(ORLVANE_RELEASE_PUBLIC_KEY_HEX "${ORLVANE_RELEASE_PUBLIC_KEY}")
endif()
string(TOLOWER "${ORLVANE_RELEASE_PUBLIC_KEY_HEX}" ORLVANE_RELEASE_PUBLIC_KEY_HEX)
if(NOT ORLVANE_RELEASE_PUBLIC_KEY_HEX MATCHES "^[0-9a-f]+$")
  message(FATAL_ERROR "release public key must be 64 hexadecimal digits")
endif()
string(LENGTH "${ORLVANE_RELEASE_PUBLIC_KEY_HEX}" n)
if(NOT n EQUAL 64)
  message(FATAL_ERROR "release public key must be 64 hexadecimal digits")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " ORLVANE_RELEASE_PUBLIC_KEY_BYTES "${ORLVANE_RELEASE_PUBLIC_KEY_HEX}")

set(ORLVANE_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildConfig.h.in ${ORLVANE_GENERATED_DIR}/BuildConfig.h @ONLY)
add_library(orlvane_build_config INTERFACE)
target_include_directories(orlvane_build_config INTERFACE ${ORLVANE_GENERATED_DIR})
