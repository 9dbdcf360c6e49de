# Fails when a C++ file of the tree is not formatted as .clang-format says.
#   cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<repo> "-DFEATURE_AREAS=<folder>;..."
#         -P check_format.cmake
# FEATURE_AREAS names the feature-area folders, so a new area is checked too.
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format is not installed; ./dev test installs it")
endif()
set(files)
foreach(folder common wire native host scripts tools ${FEATURE_AREAS} launcher tests bench examples)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(FILTER found EXCLUDE REGEX "/node_modules/")
  list(APPEND files ${found})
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
