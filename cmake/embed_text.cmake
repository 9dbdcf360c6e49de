# Turns a text file into a C++ string constant at build time, so page scripts
# stay real .js files in the tree.
#
#   include(cmake/embed_text.cmake)
#   embed_text(TARGET zelkor_plain INPUT scripts/engine/x.js
#              HEADER embedded/engine/x_js.h NAME x_js NAMESPACE zelkor::scripts)
#
# The header declares `inline constexpr std::string_view NAME` in NAMESPACE and
# is written under the build tree; the target gets that root as an include
# directory, so the header is included as "embedded/engine/x_js.h".

if(CMAKE_SCRIPT_MODE_FILE)
  # Build-time half: EMBED_INPUT, EMBED_OUTPUT, EMBED_NAME, EMBED_NAMESPACE.
  file(READ "${EMBED_INPUT}" bytes HEX)
  string(LENGTH "${bytes}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
  get_filename_component(source_name "${EMBED_INPUT}" NAME)
  file(WRITE "${EMBED_OUTPUT}.tmp"
"// Generated from ${source_name} at build time; edit the source file instead.
#pragma once

#include <string_view>

namespace ${EMBED_NAMESPACE} {

inline constexpr char ${EMBED_NAME}_bytes[] = {
    ${bytes}'\\0'};
inline constexpr std::string_view ${EMBED_NAME}{${EMBED_NAME}_bytes, ${size}};

} // namespace ${EMBED_NAMESPACE}
")
  file(COPY_FILE "${EMBED_OUTPUT}.tmp" "${EMBED_OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${EMBED_OUTPUT}.tmp")
  return()
endif()

set(ZELKOR_EMBED_TEXT_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(embed_text)
  cmake_parse_arguments(arg "" "TARGET;INPUT;HEADER;NAME;NAMESPACE" "" ${ARGN})
  foreach(required TARGET INPUT HEADER NAME NAMESPACE)
    if(NOT arg_${required})
      message(FATAL_ERROR "embed_text: ${required} is required")
    endif()
  endforeach()
  get_filename_component(input "${arg_INPUT}" ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/embedded_text)
  set(output ${root}/${arg_HEADER})
  get_filename_component(output_dir "${output}" DIRECTORY)
  file(MAKE_DIRECTORY "${output_dir}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DEMBED_INPUT=${input} -DEMBED_OUTPUT=${output}
            -DEMBED_NAME=${arg_NAME} -DEMBED_NAMESPACE=${arg_NAMESPACE}
            -P ${ZELKOR_EMBED_TEXT_SCRIPT}
    DEPENDS ${input} ${ZELKOR_EMBED_TEXT_SCRIPT}
    COMMENT "Embedding ${arg_INPUT}"
    VERBATIM)
  # A target of its own, so the header is made before the consumer compiles
  # even when the consumer was declared in another directory.
  add_custom_target(embed_text_${arg_NAME} DEPENDS ${output})
  add_dependencies(${arg_TARGET} embed_text_${arg_NAME})
  target_include_directories(${arg_TARGET} PUBLIC ${root})
endfunction()
