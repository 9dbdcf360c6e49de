# One static library per area, linked in one direction only:
#   common -> wire -> engine -> host -> bridge, windows -> pages, menus, services -> launcher
# (scripts and tools sit beside wire). An area reaches the headers of its own
# folder and of the areas it depends on, nothing else: its include path holds
# one link per reachable folder, so an include against the direction fails to
# compile, and the include fence (below) fails the build for the includes a
# compiler finds anyway: "../" and a parent folder reaching into a child.
#
#   zelkor_area(<name> [PLAIN <src>...] [PLATFORM <src>...] [DEPENDS <area>...]
#               [ENTRY <header>] [ORDER <n>] [FOLDER <dir>] [INCLUDE_ROOT <dir>])
#
# The folder is the one the call is made in. PLAIN sources are standard C++
# and build with both toolchains; PLATFORM sources build for Windows only.
# ENTRY makes it a feature area: the header declares `zelkor::<name>::install`,
# and the launcher installs the feature areas by ascending ORDER (the area list
# is generated from these declarations). INCLUDE_ROOT replaces the folder link
# for an area whose headers live under a root of their own (the engine's
# webview/).
function(zelkor_area name)
  cmake_parse_arguments(PARSE_ARGV 1 area "" "FOLDER;INCLUDE_ROOT;ENTRY;ORDER"
                        "PLAIN;PLATFORM;DEPENDS")
  if(NOT area_FOLDER)
    file(RELATIVE_PATH area_FOLDER ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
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
    # A link an older layout left where a folder of the path now goes is
    # removed, never followed.
    string(REPLACE "/" ";" parts ${area_FOLDER})
    list(POP_BACK parts)
    set(path ${root})
    foreach(part ${parts})
      set(path ${path}/${part})
      if(IS_SYMLINK ${path})
        file(REMOVE ${path})
      endif()
    endforeach()
    file(MAKE_DIRECTORY ${path})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${area_FOLDER} ${root}/${area_FOLDER} SYMBOLIC)
    target_include_directories(${target} ${scope} ${root})
  endif()
  foreach(dependency ${area_DEPENDS})
    target_link_libraries(${target} ${scope} zelkor_${dependency})
  endforeach()
  # A commands.def or events.def added later makes the next build configure again.
  file(GLOB declarations CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.def)
  if(area_ENTRY AND "${area_ORDER}" STREQUAL "")
    message(FATAL_ERROR "feature area ${name} has an ENTRY but no ORDER")
  endif()
  set_property(GLOBAL APPEND PROPERTY ZELKOR_AREAS ${target})
  set_property(GLOBAL APPEND PROPERTY ZELKOR_AREA_NAMES ${name})
  set_property(GLOBAL PROPERTY ZELKOR_AREA_${name}_FOLDER ${area_FOLDER})
  set_property(GLOBAL PROPERTY ZELKOR_AREA_${name}_INCLUDE_ROOT "${area_INCLUDE_ROOT}")
  set_property(GLOBAL PROPERTY ZELKOR_AREA_${name}_DEPENDS "${area_DEPENDS}")
  if(area_ENTRY)
    set_property(GLOBAL APPEND PROPERTY ZELKOR_FEATURE_AREA_NAMES ${name})
    set_property(GLOBAL PROPERTY ZELKOR_AREA_${name}_ENTRY ${area_ENTRY})
    set_property(GLOBAL PROPERTY ZELKOR_AREA_${name}_ORDER ${area_ORDER})
  endif()
endfunction()

# The feature areas' names by ascending ORDER; two areas with one ORDER fail.
function(zelkor_feature_areas out)
  get_property(names GLOBAL PROPERTY ZELKOR_FEATURE_AREA_NAMES)
  set(keyed)
  set(seen)
  foreach(name ${names})
    get_property(order GLOBAL PROPERTY ZELKOR_AREA_${name}_ORDER)
    if(order IN_LIST seen)
      message(FATAL_ERROR "feature area ${name} has ORDER ${order}, which another area has")
    endif()
    list(APPEND seen ${order})
    # Zero-padded, so the text sort is the numeric one.
    string(LENGTH "${order}" digits)
    math(EXPR pad "6 - ${digits}")
    string(REPEAT "0" ${pad} zeros)
    list(APPEND keyed "${zeros}${order}:${name}")
  endforeach()
  list(SORT keyed)
  list(TRANSFORM keyed REPLACE "^[0-9]+:" "")
  set(${out} ${keyed} PARENT_SCOPE)
endfunction()

# Writes a file only when its text changed, so a configure run rebuilds nothing.
function(zelkor_write_if_changed path text)
  set(old "")
  if(EXISTS ${path})
    file(READ ${path} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${path} "${text}")
  endif()
endfunction()

# Once every area is declared: the generated lists (the launcher's area list,
# the table the documentation tests read) and the include fence.
#   generated/area_list.inc   #includes of the entries and ZELKOR_FEATURE_AREAS(X)
#   generated/area_table.inc  ZELKOR_AREA_ROW(name, "folder", feature, "depends") per area
function(zelkor_write_area_lists)
  set(dir ${CMAKE_BINARY_DIR}/generated)
  zelkor_feature_areas(features)
  set(list_text "// Generated from the zelkor_area declarations; do not edit.\n")
  set(macro "#define ZELKOR_FEATURE_AREAS(X)")
  foreach(name ${features})
    get_property(entry GLOBAL PROPERTY ZELKOR_AREA_${name}_ENTRY)
    string(APPEND list_text "#include \"${entry}\"\n")
    string(APPEND macro " X(${name})")
  endforeach()
  zelkor_write_if_changed(${dir}/area_list.inc "${list_text}${macro}\n")

  get_property(names GLOBAL PROPERTY ZELKOR_AREA_NAMES)
  set(table_text "// Generated from the zelkor_area declarations; do not edit.\n")
  foreach(name ${names})
    get_property(folder GLOBAL PROPERTY ZELKOR_AREA_${name}_FOLDER)
    if(name IN_LIST features)
      set(feature true)
    else()
      set(feature false)
    endif()
    get_property(dependencies GLOBAL PROPERTY ZELKOR_AREA_${name}_DEPENDS)
    list(JOIN dependencies " " dependency_text)
    string(APPEND table_text
           "ZELKOR_AREA_ROW(${name}, \"${folder}\", ${feature}, \"${dependency_text}\")\n")
  endforeach()
  zelkor_write_if_changed(${dir}/area_table.inc "${table_text}")

  # The commands and events feature areas declare in their own folders, in
  # area order, after the wire's own (wire/commands.def, wire/events.def).
  foreach(kind commands events)
    set(text "// Generated from the feature areas' ${kind}.def files; do not edit.\n")
    foreach(name ${features})
      get_property(folder GLOBAL PROPERTY ZELKOR_AREA_${name}_FOLDER)
      if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/${kind}.def)
        string(APPEND text "#include \"${CMAKE_SOURCE_DIR}/${folder}/${kind}.def\"\n")
      endif()
    endforeach()
    zelkor_write_if_changed(${dir}/area_${kind}.inc "${text}")
  endforeach()
  zelkor_include_fence()
endfunction()

# The areas reachable from `name` through DEPENDS, itself included.
function(zelkor_area_closure name out)
  set(result ${name})
  set(pending ${name})
  while(pending)
    list(POP_FRONT pending current)
    get_property(dependencies GLOBAL PROPERTY ZELKOR_AREA_${current}_DEPENDS)
    foreach(dependency ${dependencies})
      if(NOT dependency IN_LIST result)
        list(APPEND result ${dependency})
        list(APPEND pending ${dependency})
      endif()
    endforeach()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The include fence: every quoted include of every area's files is resolved
# the way the compiler does (beside the file first, then the roots) and must
# land in an area the file's area may reach, and no include may climb with
# "..". It runs as part of every build (target zelkor_include_fence).
function(zelkor_include_fence)
  get_property(names GLOBAL PROPERTY ZELKOR_AREA_NAMES)
  set(map "# Generated from the zelkor_area declarations; do not edit.\n")
  string(APPEND map "set(FENCE_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")\nset(FENCE_AREAS ${names})\n")
  set(files)
  foreach(name ${names})
    get_property(folder GLOBAL PROPERTY ZELKOR_AREA_${name}_FOLDER)
    get_property(root GLOBAL PROPERTY ZELKOR_AREA_${name}_INCLUDE_ROOT)
    zelkor_area_closure(${name} reach)
    string(APPEND map "set(FENCE_${name}_FOLDER \"${folder}\")\n")
    string(APPEND map "set(FENCE_${name}_ROOT \"${root}\")\n")
    string(APPEND map "set(FENCE_${name}_REACH ${reach})\n")
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
         ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(map_file ${CMAKE_BINARY_DIR}/generated/include_fence_map.cmake)
  zelkor_write_if_changed(${map_file} "${map}")
  set(stamp ${CMAKE_BINARY_DIR}/generated/include_fence.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DMAP=${map_file} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_include_fence.cmake
    DEPENDS ${files} ${map_file} ${CMAKE_SOURCE_DIR}/cmake/check_include_fence.cmake
    COMMENT "Checking the include fence"
    VERBATIM)
  add_custom_target(zelkor_include_fence ALL DEPENDS ${stamp})
endfunction()
