# orlvane_sign_release(<out-var> KEY <private key> OPENSSL <openssl> WORK <scratch folder>
#                      PRODUCT <code> VERSION <version> SHA256 <hex> SIZE <bytes>)
# Signs one release the way the vendor's signing tool does (Ed25519 over the release message,
# key id 1) and sets <out-var> to the unpadded Base64url signature. Used while configuring and
# from cmake -P scripts alike.
function(orlvane_sign_release out)
  cmake_parse_arguments(arg "" "KEY;OPENSSL;WORK;PRODUCT;VERSION;SHA256;SIZE" "" ${ARGN})
  file(MAKE_DIRECTORY "${arg_WORK}")
  file(WRITE "${arg_WORK}/message"
    "orlvane-release\n1\n${arg_PRODUCT}\nwindows\n${arg_VERSION}\n${arg_SHA256}\n${arg_SIZE}")
  execute_process(
    COMMAND "${arg_OPENSSL}" pkeyutl -sign -rawin -inkey "${arg_KEY}" -in "${arg_WORK}/message" -out "${arg_WORK}/signature"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    execute_process(COMMAND "${arg_OPENSSL}" base64 -A -in "${arg_WORK}/signature"
      OUTPUT_VARIABLE base64 RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  file(REMOVE "${arg_WORK}/message" "${arg_WORK}/signature")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl could not sign ${arg_PRODUCT} ${arg_VERSION} with ${arg_KEY}")
  endif()
  string(REPLACE "+" "-" base64 "${base64}")
  string(REPLACE "/" "_" base64 "${base64}")
  string(REPLACE "=" "" base64 "${base64}")
  set(${out} "${base64}" PARENT_SCOPE)
endfunction()
