# Tests under Wine run in slots. A slot is a Wine prefix with its own Xvfb
# display, wineserver, clipboard, registry and stand-in registrations; a test
# has its slot to itself while it runs (ctest's resource groups, from the
# resource spec file written here), so tests in two slots cannot disturb each
# other and nothing else needs a lock. wine-run.sh reads the slot ctest gave
# and takes that slot's state; every slot's prefix is a copy of one template,
# booted once per build tree and set up by the steps of
# zelkor_wine_template_step.
#
# Two kinds of slot: `wine`, as many as the machine's cores allow, and one
# `wine_prefix_wide` for the suites that change a setting every process of the
# prefix reads (display scale, app theme), so that a failure there, which may
# leave the setting behind, never reaches the other slots.

# The number of `wine` slots: half the cores this configure run may use
# (taskset included), at least 2 and at most 6.
function(zelkor_wine_slot_count out)
  set(count "${ZELKOR_WINE_SLOTS}")
  if(NOT count)
    execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT cores MATCHES "^[0-9]+$")
      cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
    endif()
    math(EXPR count "${cores} / 2")
    if(count LESS 2)
      set(count 2)
    elseif(count GREATER 6)
      set(count 6)
    endif()
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

set(ZELKOR_WINE_SLOTS "" CACHE STRING "Number of Wine test slots (empty: from the cores)")
zelkor_wine_slot_count(zelkor_wine_slots)
set(slot_entries "")
math(EXPR last "${zelkor_wine_slots} - 1")
foreach(i RANGE ${last})
  list(APPEND slot_entries "{ \"id\": \"${i}\", \"slots\": 1 }")
endforeach()
list(JOIN slot_entries ", " slot_entries)
file(WRITE ${CMAKE_BINARY_DIR}/wine-slots.json
"{
  \"version\": { \"major\": 1, \"minor\": 0 },
  \"local\": [
    {
      \"wine\": [ ${slot_entries} ],
      \"wine_prefix_wide\": [ { \"id\": \"0\", \"slots\": 1 } ]
    }
  ]
}
")
message(STATUS "Wine test slots: ${zelkor_wine_slots} (and one for prefix-wide settings)")

# zelkor_wine_test(<name> COMMAND <command...> [PREFIX_WIDE] [TIMEOUT <s>]
#                  [ENVIRONMENT <var=value...>] [NEEDS browser_host])
# A test that runs in a slot of its own. A program that hangs is stopped by
# wine-run.sh a little before the TIMEOUT (300 s), so its output so far is shown.
# NEEDS browser_host: the browser host on the Linux side (browser mode), named
# in ZELKOR_TEST_BROWSER_HOST; its one Chromium (downloads, cookies, storage) is
# shared, so its users take turns.
function(zelkor_wine_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PREFIX_WIDE" "TIMEOUT" "COMMAND;ENVIRONMENT;NEEDS")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  set(kind wine)
  if(arg_PREFIX_WIDE)
    set(kind wine_prefix_wide)
  endif()
  add_test(NAME ${name} COMMAND ${arg_COMMAND})
  set(fixtures wine)
  set(locks "")
  set(environment ZELKOR_WINE_NEEDS_SLOT=1 ZELKOR_WINE_RUN_LIMIT=${arg_TIMEOUT} ${arg_ENVIRONMENT})
  foreach(need ${arg_NEEDS})
    if(need STREQUAL "browser_host")
      list(APPEND fixtures browser_host)
      list(APPEND locks browser_host)
      list(APPEND environment "ZELKOR_TEST_BROWSER_HOST=${CMAKE_BINARY_DIR}/browser-host")
    else()
      message(FATAL_ERROR "zelkor_wine_test(${name}): no need named ${need}")
    endif()
  endforeach()
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED "${fixtures}"
    RESOURCE_GROUPS "${kind}:1"
    TIMEOUT ${arg_TIMEOUT}
    ENVIRONMENT "${environment}")
  if(locks)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}")
  endif()
endfunction()

# zelkor_wine_template_step(<command...>): a step that sets up the template
# prefix once, after it boots (wine-run.sh runs it with ZELKOR_WINE_STATE
# naming the template). Every slot then starts with what it did.
function(zelkor_wine_template_step)
  list(JOIN ARGN "\" \"" quoted)
  set_property(GLOBAL APPEND_STRING PROPERTY ZELKOR_WINE_TEMPLATE_STEPS "\"${quoted}\" || exit 1\n")
endfunction()

function(zelkor_write_wine_template_setup)
  get_property(steps GLOBAL PROPERTY ZELKOR_WINE_TEMPLATE_STEPS)
  file(WRITE ${CMAKE_BINARY_DIR}/wine-template-setup.sh
       "# Written by CMake (cmake/wine_tests.cmake): the template prefix's set-up steps.\n${steps}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zelkor_write_wine_template_setup)
