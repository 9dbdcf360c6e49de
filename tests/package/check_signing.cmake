# Signing the packaged executable, with a throwaway self-signed certificate made
# here: each way of configuring a certificate gives a signature that verifies
# against that certificate (and not against another), the signed launcher still
# runs, a password never shows in the output or the logs, and without a
# certificate the packaged executable is the built one, byte for byte.
#   cmake -DCPACK=... -DCPACK_CONFIG=... -DVERSION=... -DWINE_RUN=... -DEXE=<built launcher>
#         -DOSSLSIGNCODE=... -DOPENSSL=... -DSIGN_SCRIPT=<cmake/sign_executable.cmake>
#         -DSCRATCH=<dir> -P check_signing.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)

file(REMOVE_RECURSE "${SCRATCH}")
set(keys "${SCRATCH}/keys")
file(MAKE_DIRECTORY "${keys}")
# A password with a space, quotes and a shell character, so that it would break
# (or show) if it ever went through a command line.
set(password "pass 'w\"ord $HOME")

function(run)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE rc)
  if(rc)
    list(JOIN ARGN " " command)
    fail("${command} failed (${rc}):\n${output}")
  endif()
endfunction()
foreach(name signer other)
  run("${OPENSSL}" req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Zelkor test ${name}"
      -addext extendedKeyUsage=codeSigning -keyout "${keys}/${name}.key" -out "${keys}/${name}.pem")
endforeach()
file(READ "${keys}/signer.pem" cert_text)
file(READ "${keys}/signer.key" key_text)
file(WRITE "${keys}/combined.pem" "${cert_text}${key_text}")
run("${CMAKE_COMMAND}" -E env "P12_PASSWORD=${password}"
    "${OPENSSL}" pkcs12 -export -in "${keys}/signer.pem" -inkey "${keys}/signer.key"
    -out "${keys}/signer.p12" -passout env:P12_PASSWORD)

# verify(<exe> <ca> <out_var>): osslsigncode's verdict on <exe>'s signature, with
# <ca> as the only trusted root: "ok" or "failed".
function(verify exe ca out)
  execute_process(COMMAND "${OSSLSIGNCODE}" verify -in "${exe}" -CAfile "${ca}"
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE rc)
  if(rc EQUAL 0 AND output MATCHES "Signature verification: ok")
    set(${out} ok PARENT_SCOPE)
  else()
    set(${out} failed PARENT_SCOPE)
  endif()
endfunction()

# No certificate: set empty, it also overrides one configured in the cache.
make_package("${SCRATCH}/unsigned" result ZELKOR_SIGN_CERT= ZELKOR_SIGN_KEY=)
list(POP_FRONT result rc)
if(rc)
  fail("cpack without a certificate failed (${rc}):\n${result}")
endif()
unpack("${SCRATCH}/unsigned/${package_name}.zip" "${SCRATCH}/unsigned/app")
expect_same_file("${SCRATCH}/unsigned/app/zelkor-launcher.exe" "${EXE}")
verify("${SCRATCH}/unsigned/app/zelkor-launcher.exe" "${keys}/signer.pem" verdict)
if(NOT verdict STREQUAL "failed")
  fail("the unsigned package's executable verifies as signed")
endif()

# Each way to give the certificate: name | environment.
set(cases
  "pem|ZELKOR_SIGN_CERT=${keys}/signer.pem|ZELKOR_SIGN_KEY=${keys}/signer.key"
  "pem_with_key_inside|ZELKOR_SIGN_CERT=${keys}/combined.pem|ZELKOR_SIGN_KEY="
  "pkcs12|ZELKOR_SIGN_CERT=${keys}/signer.p12|ZELKOR_SIGN_KEY=|ZELKOR_SIGN_PASSWORD=${password}")
foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(POP_FRONT fields name)
  set(dir "${SCRATCH}/${name}")
  make_package("${dir}" result ${fields})
  list(POP_FRONT result rc)
  if(rc)
    fail("${name}: cpack failed (${rc}):\n${result}")
  endif()
  if(NOT result MATCHES "Signing [^\n]*zelkor-launcher\\.exe with ")
    fail("${name}: cpack's output does not tell of the signing:\n${result}")
  endif()
  string(FIND "${result}" "${password}" at)
  if(NOT at EQUAL -1)
    fail("${name}: the password shows in cpack's output")
  endif()
  set(exe "${dir}/app/zelkor-launcher.exe")
  unpack("${dir}/${package_name}.zip" "${dir}/app")
  file(SHA256 "${exe}" signed_sum)
  file(SHA256 "${EXE}" built_sum)
  if(signed_sum STREQUAL built_sum)
    fail("${name}: the packaged executable is the unsigned build")
  endif()
  verify("${exe}" "${keys}/signer.pem" verdict)
  if(NOT verdict STREQUAL "ok")
    fail("${name}: the signature does not verify against the signing certificate")
  endif()
  verify("${exe}" "${keys}/other.pem" verdict)
  if(NOT verdict STREQUAL "failed")
    fail("${name}: the signature verifies against an unrelated certificate")
  endif()
  expect_usage_under_wine("${exe}")
  message(STATUS "${name}: signed, verified")
endforeach()

# Nothing cpack leaves behind holds the password (its staging folder and logs).
file(GLOB_RECURSE left LIST_DIRECTORIES false "${SCRATCH}/pkcs12/_CPack_Packages/*")
foreach(file ${left})
  file(STRINGS "${file}" hits REGEX "pass 'w")
  if(hits)
    fail("the password is written into ${file}")
  endif()
endforeach()

# A wrong password fails the package instead of shipping it unsigned, and the
# failure does not show the password either.
set(wrong "wrong 'pass")
make_package("${SCRATCH}/wrong_password" result "ZELKOR_SIGN_CERT=${keys}/signer.p12"
             "ZELKOR_SIGN_PASSWORD=${wrong}")
list(POP_FRONT result rc)
if(rc EQUAL 0 OR EXISTS "${SCRATCH}/wrong_password/${package_name}.zip")
  fail("cpack with a wrong password made a package:\n${result}")
endif()
string(FIND "${result}" "${wrong}" at)
if(NOT at EQUAL -1)
  fail("the wrong password shows in cpack's output")
endif()

# The configured (cache) values reach the signing step when the environment
# leaves them alone, and an environment set empty turns them off.
file(COPY_FILE "${EXE}" "${SCRATCH}/configured.exe")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=ZELKOR_SIGN_CERT --unset=ZELKOR_SIGN_KEY
                        --unset=ZELKOR_SIGN_PASSWORD "${CMAKE_COMMAND}" "-DEXE=${SCRATCH}/configured.exe"
                        "-DOSSLSIGNCODE=${OSSLSIGNCODE}" "-DCERT=${keys}/signer.pem" "-DKEY=${keys}/signer.key"
                        -P "${SIGN_SCRIPT}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
verify("${SCRATCH}/configured.exe" "${keys}/signer.pem" verdict)
if(rc OR NOT verdict STREQUAL "ok")
  fail("a configured certificate did not sign (${rc}, ${verdict}):\n${output}")
endif()
file(COPY_FILE "${EXE}" "${SCRATCH}/turned_off.exe")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ZELKOR_SIGN_CERT= "${CMAKE_COMMAND}"
                        "-DEXE=${SCRATCH}/turned_off.exe" "-DOSSLSIGNCODE=${OSSLSIGNCODE}"
                        "-DCERT=${keys}/signer.pem" "-DKEY=${keys}/signer.key" -P "${SIGN_SCRIPT}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(rc)
  fail("the signing step failed with the certificate turned off:\n${output}")
endif()
expect_same_file("${SCRATCH}/turned_off.exe" "${EXE}")
