# Builds both probes: the right direction must build, the wrong one must fail
# for the one reason that it cannot see the launcher's header.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layer_probe_right_direction
                RESULT_VARIABLE right_result OUTPUT_VARIABLE right_output ERROR_VARIABLE right_output)
if(NOT right_result EQUAL 0)
  message(FATAL_ERROR "an include within the layers failed to build:\n${right_output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layer_probe_wrong_direction
                RESULT_VARIABLE wrong_result OUTPUT_VARIABLE wrong_output ERROR_VARIABLE wrong_output)
if(wrong_result EQUAL 0)
  message(FATAL_ERROR "windows/ could include launcher/: the layers are not enforced")
endif()
if(NOT wrong_output MATCHES "launcher/command_line.h: No such file")
  message(FATAL_ERROR "the wrong include failed for another reason:\n${wrong_output}")
endif()
message(STATUS "layers hold: the include against the direction does not resolve")
