# The seal's SHA-256 on POSIX systems comes from OpenSSL's libcrypto, loaded by
# digest_posix.cpp the first time a run asks for a digest, so that a run that takes none
# does not pay for loading it: its headers at build time, and the shared library this build
# found, by the name of its file (libcrypto.so.3 on Debian), to load at run time.
#   talven_use_libcrypto(TARGET SOURCE) gives TARGET's SOURCE (digest_posix.cpp) both.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
get_filename_component(TALVEN_LIBCRYPTO_FILE "${OPENSSL_CRYPTO_LIBRARY}" REALPATH)
get_filename_component(TALVEN_LIBCRYPTO_NAME "${TALVEN_LIBCRYPTO_FILE}" NAME)

function(talven_use_libcrypto target source)
  target_include_directories(${target} PRIVATE ${OPENSSL_INCLUDE_DIR})
  target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS})
  set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY
               COMPILE_DEFINITIONS TALVEN_LIBCRYPTO_NAME="${TALVEN_LIBCRYPTO_NAME}")
endfunction()
