# One static library per area, linked in one direction only:
#   common -> wire -> engine -> host -> bridge, windows -> pages, services -> launcher
# (scripts and tools sit beside wire and services). An area reaches the
# headers of its own folder and of the areas it depends on, nothing else: its
# include path holds one link per reachable folder, so an include against the
# direction fails to compile.
#
#   zelkor_area(<name> [FOLDER <dir>] [PLAIN <src>...] [PLATFORM <src>...]
#               [DEPENDS <area>...] [INCLUDE_ROOT <dir>])
#
# PLAIN sources are standard C++ and build with both toolchains; PLATFORM
# sources build for Windows only. INCLUDE_ROOT replaces the folder link for an
# area whose headers live under a root of their own (the engine's webview/).
function(zelkor_area name)
  cmake_parse_arguments(PARSE_ARGV 1 area "" "FOLDER;INCLUDE_ROOT" "PLAIN;PLATFORM;DEPENDS")
  if(NOT area_FOLDER)
    set(area_FOLDER ${name})
  endif()
  set(sources ${area_PLAIN})
  if(WIN32)
    list(APPEND sources ${area_PLATFORM})
  endif()
  set(target zelkor_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  if(area_INCLUDE_ROOT)
    target_include_directories(${target} ${scope} ${area_INCLUDE_ROOT})
  else()
    set(root ${CMAKE_BINARY_DIR}/layers/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${area_FOLDER} ${root}/${area_FOLDER} SYMBOLIC)
    target_include_directories(${target} ${scope} ${root})
  endif()
  foreach(dependency ${area_DEPENDS})
    target_link_libraries(${target} ${scope} zelkor_${dependency})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ZELKOR_AREAS ${target})
endfunction()
