# Script mode, run as the packaged executable is installed (cmake/package.cmake):
# signs EXE in place with Authenticode when a certificate is configured, and
# leaves it untouched otherwise.
#   cmake -DEXE=<exe> -DOSSLSIGNCODE=<program> -DCERT=<file> -DKEY=<file>
#         -DTIMESTAMP_URL=<url> -P sign_executable.cmake
# The environment variables ZELKOR_SIGN_CERT, ZELKOR_SIGN_KEY and
# ZELKOR_SIGN_TIMESTAMP_URL, when set (even empty), replace the values given;
# ZELKOR_SIGN_PASSWORD is the password of the PKCS#12 file or encrypted key. The
# password reaches osslsigncode on its standard input, so it shows on no command
# line and in no log.
cmake_minimum_required(VERSION 3.25)

function(sign_setting out name configured)
  if(DEFINED ENV{${name}})
    set(${out} "$ENV{${name}}" PARENT_SCOPE)
  else()
    set(${out} "${configured}" PARENT_SCOPE)
  endif()
endfunction()
sign_setting(cert ZELKOR_SIGN_CERT "${CERT}")
sign_setting(key ZELKOR_SIGN_KEY "${KEY}")
sign_setting(timestamp_url ZELKOR_SIGN_TIMESTAMP_URL "${TIMESTAMP_URL}")

if(cert STREQUAL "")
  return()
endif()
if(NOT OSSLSIGNCODE)
  message(FATAL_ERROR "signing with ${cert} needs osslsigncode, which was not found (Debian package osslsigncode)")
endif()
foreach(file IN ITEMS "${cert}" "${key}")
  if(NOT file STREQUAL "" AND NOT EXISTS "${file}")
    message(FATAL_ERROR "signing: ${file} does not exist")
  endif()
endforeach()

set(args sign -h sha256 -n "Zelkor launcher")
if(cert MATCHES "\\.([pP]12|[pP][fF][xX])$")
  list(APPEND args -pkcs12 "${cert}")
else()
  if(key STREQUAL "")
    set(key "${cert}")
  endif()
  list(APPEND args -certs "${cert}" -key "${key}")
endif()
if(NOT timestamp_url STREQUAL "")
  list(APPEND args -ts "${timestamp_url}")
endif()

set(signed "${EXE}.signed")
file(REMOVE "${signed}")
if(NOT "$ENV{ZELKOR_SIGN_PASSWORD}" STREQUAL "")
  # printf is a shell builtin: the password goes from the environment into the
  # pipe without ever being an argument of a process.
  set(command sh -c "printf '%s' \"$ZELKOR_SIGN_PASSWORD\" | \"$@\"" sign-with-password
              "${OSSLSIGNCODE}" ${args} -readpass -)
else()
  set(command "${OSSLSIGNCODE}" ${args})
endif()
set(stamp "")
if(NOT timestamp_url STREQUAL "")
  set(stamp ", time stamp from ${timestamp_url}")
endif()
message(STATUS "Signing ${EXE} with ${cert}${stamp}")
execute_process(COMMAND ${command} -in "${EXE}" -out "${signed}"
                INPUT_FILE /dev/null
                OUTPUT_VARIABLE output ERROR_VARIABLE output
                RESULT_VARIABLE failed)
if(failed OR NOT EXISTS "${signed}")
  file(REMOVE "${signed}")
  message(FATAL_ERROR "osslsigncode could not sign ${EXE}:\n${output}")
endif()
file(RENAME "${signed}" "${EXE}")
