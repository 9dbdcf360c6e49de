# The release package (Windows build only): `cpack` makes two ZIP archives,
#   zelkor-launcher-<version>-win64.zip        the executable, the page API's
#                                              types, the wire protocol, README,
#                                              changelog and licences
#   zelkor-launcher-<version>-win64-debug.zip  the executable's debug information
# each with a SHA-256 file beside it, in build/win/package (cpack -B picks
# another folder). Both keep their files at the top level: unpacked into the same
# folder, the .debug file lands beside the executable, where a debugger looks for
# it (the executable names it in its .gnu_debuglink section).
#
# Signing: when a certificate is configured the packaged executable is signed
# with osslsigncode as it is installed (cmake/sign_executable.cmake); without one
# it is the built file, byte for byte. Each setting is a cache variable, and an
# environment variable of the same name at install (package) time overrides it;
# set but empty, it turns that setting off.
#   ZELKOR_SIGN_CERT           PEM certificate (chain), or a PKCS#12 file (.p12, .pfx)
#   ZELKOR_SIGN_KEY            PEM private key (empty: the key is in ZELKOR_SIGN_CERT)
#   ZELKOR_SIGN_TIMESTAMP_URL  RFC 3161 time-stamp server (empty: no time stamp)
# The password of the PKCS#12 file or of an encrypted key is read from the
# environment variable ZELKOR_SIGN_PASSWORD only: it never enters the cache, a
# file or a command line.

set(ZELKOR_SIGN_CERT "" CACHE FILEPATH "Authenticode certificate (PEM or PKCS#12) for the packaged executable")
set(ZELKOR_SIGN_KEY "" CACHE FILEPATH "PEM private key for ZELKOR_SIGN_CERT (empty: in the certificate file)")
set(ZELKOR_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamp server for the signature (empty: none)")
find_program(ZELKOR_OSSLSIGNCODE osslsigncode)

install(TARGETS zelkor-launcher RUNTIME DESTINATION . COMPONENT launcher)
install(CODE "
  execute_process(COMMAND \"${CMAKE_COMMAND}\"
                          \"-DEXE=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/$<TARGET_FILE_NAME:zelkor-launcher>\"
                          \"-DOSSLSIGNCODE=${ZELKOR_OSSLSIGNCODE}\"
                          \"-DCERT=${ZELKOR_SIGN_CERT}\"
                          \"-DKEY=${ZELKOR_SIGN_KEY}\"
                          \"-DTIMESTAMP_URL=${ZELKOR_SIGN_TIMESTAMP_URL}\"
                          -P \"${CMAKE_SOURCE_DIR}/cmake/sign_executable.cmake\"
                  RESULT_VARIABLE sign_failed)
  if(sign_failed)
    message(FATAL_ERROR \"signing the packaged executable failed\")
  endif()"
  COMPONENT launcher)
install(FILES README.md CHANGELOG.md LICENSE THIRD-PARTY-NOTICES.md DESTINATION . COMPONENT launcher)
install(FILES scripts/zelk.d.ts DESTINATION scripts COMPONENT launcher)
install(FILES docs/wire-protocol.md DESTINATION docs COMPONENT launcher)
install(FILES $<TARGET_FILE:zelkor-launcher>.debug DESTINATION . COMPONENT debug)

set(CPACK_GENERATOR ZIP)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME zelkor-launcher)
set(CPACK_PACKAGE_VENDOR "the Zelkor authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME zelkor-launcher-${PROJECT_VERSION}-win64)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_VERBATIM_VARIABLES ON)
# Only these two: nothing of the tests, stand-ins or benchmarks is installed.
set(CPACK_COMPONENTS_ALL launcher debug)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_LAUNCHER_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
set(CPACK_ARCHIVE_DEBUG_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}-debug)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
