# Fails when a C++ file of the tree is not formatted as .clang-format says.
#   cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<repo> -P check_format.cmake
# Every folder of the tree is checked but the build trees, so a new area is too.
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format is not installed; ./dev test installs it")
endif()
# Top-level folders first: the build trees hold Wine prefixes worth no walk.
set(files)
file(GLOB entries LIST_DIRECTORIES true ${SOURCE_DIR}/*)
foreach(entry ${entries})
  get_filename_component(name ${entry} NAME)
  if(name MATCHES "^(build|\\..*)$")
    continue()
  endif()
  if(IS_DIRECTORY ${entry})
    file(GLOB_RECURSE found ${entry}/*.cpp ${entry}/*.h)
    list(FILTER found EXCLUDE REGEX "/node_modules/")
    list(APPEND files ${found})
  elseif(name MATCHES "\\.(cpp|h)$")
    list(APPEND files ${entry})
  endif()
endforeach()
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no C++ files found under ${SOURCE_DIR}")
endif()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files}
                WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE result ERROR_VARIABLE report OUTPUT_VARIABLE report)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "files not clang-format clean (run clang-format -i on them):\n${report}")
endif()
message(STATUS "${count} files are clang-format clean")
