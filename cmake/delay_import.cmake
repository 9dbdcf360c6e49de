# Delay-import libraries made from the toolchain's own import libraries: a DLL
# linked through one is loaded at the first call into it, not at process start,
# so every launch mode pays only for the DLLs it uses.
#   zelkor_delay_import(<dll>)   defines the link target <dll>_delay
function(zelkor_delay_import dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${dll}.a
                  OUTPUT_VARIABLE import_lib OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${import_lib}")
    message(FATAL_ERROR "no import library lib${dll}.a for a delay import")
  endif()
  set(dir ${CMAKE_BINARY_DIR}/delay-import)
  set(def ${dir}/${dll}.def)
  set(lib ${dir}/lib${dll}_delay.a)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DIMPORT_LIB=${import_lib} -DDLL=${dll}.dll
            -DDEF=${def} -P ${CMAKE_SOURCE_DIR}/cmake/delay_import_def.cmake
    COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --output-delaylib ${lib}
    DEPENDS ${import_lib} ${CMAKE_SOURCE_DIR}/cmake/delay_import_def.cmake
    COMMENT "Delay-import library for ${dll}.dll" VERBATIM)
  add_custom_target(${dll}_delay_lib DEPENDS ${lib})
  add_library(${dll}_delay STATIC IMPORTED GLOBAL)
  set_target_properties(${dll}_delay PROPERTIES IMPORTED_LOCATION ${lib})
  add_dependencies(${dll}_delay ${dll}_delay_lib)
endfunction()
