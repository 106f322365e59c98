# cmake -DINSTALLERS=<installers.json> -DKEY=<private key> -DOPENSSL=<openssl> -DOUT=<json> -P sign-releases.cmake
# Signs every installer that the sample installers' list names with the build's private release
# key, the way the vendor's signing tool does, and writes them to OUT as {"releases": [{"product",
# "version", "name", "file", "sha256", "size", "signature", "signature_kid"}]}. Without a key the
# list is empty (the tests that need signatures skip).
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ReleaseSigning.cmake)

file(READ "${INSTALLERS}" installers)
string(JSON count LENGTH "${installers}" installers)
set(entries "")

if(EXISTS "${KEY}" AND count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    foreach(member product version name file)
      string(JSON ${member} GET "${installers}" installers ${i} ${member})
    endforeach()

    file(SHA256 "${file}" sha256)
    file(SIZE "${file}" size)
    orlvane_sign_release(signature KEY "${KEY}" OPENSSL "${OPENSSL}" WORK "${OUT}.work"
      PRODUCT "${product}" VERSION "${version}" SHA256 "${sha256}" SIZE "${size}")

    string(REPLACE "\\" "\\\\" json_path "${file}")
    string(REPLACE "\"" "\\\"" json_path "${json_path}")
    list(APPEND entries "{\"product\": \"${product}\", \"version\": \"${version}\", \"name\": \"${name}\", \"file\": \"${json_path}\", \"sha256\": \"${sha256}\", \"size\": ${size}, \"signature\": \"${signature}\", \"signature_kid\": 1}")
  endforeach()
endif()

file(REMOVE_RECURSE "${OUT}.work")
list(JOIN entries ",\n    " body)
file(WRITE "${OUT}" "{\n  \"releases\": [\n    ${body}\n  ]\n}\n")
