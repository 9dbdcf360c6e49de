# The release package: cpack makes the two archives and their checksums, the
# main archive holds exactly what an app author gets, its launcher runs under
# Wine from the unpacked folder, and the debug archive holds the executable's
# debug information.
#   cmake -DCPACK=... -DCPACK_CONFIG=... -DVERSION=... -DWINE_RUN=... -DSOURCE_DIR=...
#         -DEXE=<built launcher> -DPROBE=<probe_child.exe> -DOBJDUMP=... -DSCRATCH=<dir>
#         -P check_package.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)

make_package("${SCRATCH}/out" result ZELKOR_SIGN_CERT=)
list(POP_FRONT result rc)
if(rc)
  fail("cpack failed (${rc}):\n${result}")
endif()

file(GLOB made RELATIVE "${SCRATCH}/out" "${SCRATCH}/out/*.zip" "${SCRATCH}/out/*.sha256")
list(SORT made)
set(expected_made ${package_name}-debug.zip ${package_name}-debug.zip.sha256
                  ${package_name}.zip ${package_name}.zip.sha256)
if(NOT made STREQUAL expected_made)
  list(JOIN made ", " made)
  list(JOIN expected_made ", " expected_made)
  fail("cpack made: ${made}\nexpected: ${expected_made}")
endif()
foreach(zip ${package_name}.zip ${package_name}-debug.zip)
  file(SHA256 "${SCRATCH}/out/${zip}" sum)
  file(READ "${SCRATCH}/out/${zip}.sha256" recorded)
  if(NOT recorded STREQUAL "${sum}  ${zip}\n")
    fail("${zip}.sha256 reads \"${recorded}\", the archive's SHA-256 is ${sum}")
  endif()
endforeach()

# The main archive: the launcher and the documents, nothing of the tests,
# stand-ins or benchmarks, laid out as README.md refers to them.
set(app "${SCRATCH}/app")
unpack("${SCRATCH}/out/${package_name}.zip" "${app}")
files_in("${app}" files)
set(documents CHANGELOG.md LICENSE README.md THIRD-PARTY-NOTICES.md docs/wire-protocol.md scripts/zelk.d.ts)
set(expected_files ${documents} zelkor-launcher.exe)
list(SORT expected_files)
if(NOT files STREQUAL expected_files)
  list(JOIN files ", " files)
  list(JOIN expected_files ", " expected_files)
  fail("${package_name}.zip holds: ${files}\nexpected: ${expected_files}")
endif()
foreach(document ${documents})
  expect_same_file("${app}/${document}" "${SOURCE_DIR}/${document}")
endforeach()

# The packaged launcher works from its own folder: its usage text names the
# packaged copy, and --run starts a program and hands back its exit code.
expect_usage_under_wine("${app}/zelkor-launcher.exe")
execute_process(COMMAND "${WINE_RUN}" "${app}/zelkor-launcher.exe" --run "${PROBE}" exit 7
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE rc)
if(NOT rc EQUAL 7)
  fail("the packaged launcher's --run of probe_child exit 7 gave ${rc}:\n${output}")
endif()

# The debug archive: the debug information the executable's .gnu_debuglink names.
set(debug "${SCRATCH}/debug")
unpack("${SCRATCH}/out/${package_name}-debug.zip" "${debug}")
files_in("${debug}" files)
if(NOT files STREQUAL "zelkor-launcher.exe.debug")
  list(JOIN files ", " files)
  fail("${package_name}-debug.zip holds: ${files}\nexpected: zelkor-launcher.exe.debug")
endif()
expect_same_file("${debug}/zelkor-launcher.exe.debug" "${EXE}.debug")
execute_process(COMMAND "${OBJDUMP}" -h "${debug}/zelkor-launcher.exe.debug" OUTPUT_VARIABLE sections
                RESULT_VARIABLE rc)
if(rc OR NOT sections MATCHES "\\.debug_info" OR NOT sections MATCHES "\\.debug_line")
  fail("zelkor-launcher.exe.debug has no DWARF sections:\n${sections}")
endif()
# The packaged executable's .gnu_debuglink section starts with that file name.
execute_process(COMMAND "${OBJDUMP}" -h "${app}/zelkor-launcher.exe" OUTPUT_VARIABLE sections
                RESULT_VARIABLE rc)
if(rc OR NOT sections MATCHES "\\.gnu_debuglink +[0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+ +([0-9a-f]+)")
  fail("the packaged executable has no .gnu_debuglink section:\n${sections}")
endif()
math(EXPR offset "0x${CMAKE_MATCH_1}")
set(link_name "zelkor-launcher.exe.debug")
string(LENGTH "${link_name}" length)
math(EXPR length "${length} + 1")
file(READ "${app}/zelkor-launcher.exe" link HEX OFFSET ${offset} LIMIT ${length})
string(HEX "${link_name}" expected_link)
if(NOT link STREQUAL "${expected_link}00")
  fail("the packaged executable's .gnu_debuglink reads ${link}, expected ${expected_link}00 (${link_name})")
endif()
message(STATUS "${package_name}.zip and its debug archive checked; the packaged launcher runs under Wine")
