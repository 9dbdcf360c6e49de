# Steps the package tests share (script mode, included by check_*.cmake).
# Expects CPACK, CPACK_CONFIG, VERSION and WINE_RUN.

set(package_name zelkor-launcher-${VERSION}-win64)

function(fail)
  list(JOIN ARGN "" text)
  message(FATAL_ERROR "${text}")
endfunction()

# make_package(<dir> <out_var> [<var=value>...]): runs cpack into a fresh <dir>
# with the given environment (an empty value sets the variable empty, which turns
# that signing setting off); <out_var> gets its exit code and output. No password
# comes from outside and no time-stamp server is asked, whatever the cache says.
function(make_package dir out)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=ZELKOR_SIGN_PASSWORD
                          ZELKOR_SIGN_TIMESTAMP_URL= ${ARGN} "${CPACK}" --config "${CPACK_CONFIG}" -B "${dir}"
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE rc)
  set(${out} "${rc}" "${output}" PARENT_SCOPE)
endfunction()

# unpack(<zip> <dir>): unpacks <zip> into a fresh <dir>.
function(unpack zip dir)
  if(NOT EXISTS "${zip}")
    fail("no archive ${zip}")
  endif()
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${zip}" WORKING_DIRECTORY "${dir}" RESULT_VARIABLE rc)
  if(rc)
    fail("cannot unpack ${zip}")
  endif()
endfunction()

# files_in(<dir> <out_var>): every file under <dir>, relative and sorted.
function(files_in dir out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${dir}" "${dir}/*")
  list(SORT files)
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

function(expect_same_file actual expected)
  file(SHA256 "${actual}" a)
  file(SHA256 "${expected}" b)
  if(NOT a STREQUAL b)
    fail("${actual} differs from ${expected}")
  endif()
endfunction()

# expect_usage_under_wine(<exe>): the launcher at <exe>, started with no operands
# under Wine, prints its usage text naming itself and exits with 1.
function(expect_usage_under_wine exe)
  execute_process(COMMAND "${WINE_RUN}" "${exe}" OUTPUT_VARIABLE output ERROR_VARIABLE output
                  RESULT_VARIABLE rc)
  string(REPLACE "/" "\\" program "Z:${exe}")
  set(expected "usage: ${program} <html-file-or-url> <pipe-name> [title] [WxH] [version]\n       ${program} --embed-icon <exe> <png>\n")
  if(NOT rc EQUAL 1 OR NOT output STREQUAL expected)
    fail("${exe} under Wine: exit ${rc}, output:\n${output}\nexpected exit 1 and:\n${expected}")
  endif()
endfunction()
