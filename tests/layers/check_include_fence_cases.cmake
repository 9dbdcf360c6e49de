# The include fence on a small tree (fence_tree/): upper depends on lower, side
# on lower, child (a folder inside lower) on lower. The includes that follow
# the declarations pass; each of the three that a compiler would find anyway
# (climbing with "..", sideways through the source tree, a parent folder into
# its child) must be named, and nothing else.
#   cmake -DCHECKER=<check_include_fence.cmake> -DTREE=<fence_tree> -DWORK=<dir> -P ...
set(map ${WORK}/fence_cases_map.cmake)
file(WRITE ${map} "
set(FENCE_SOURCE_DIR \"${TREE}\")
set(FENCE_AREAS lower upper side child)
set(FENCE_lower_FOLDER lower)
set(FENCE_lower_REACH lower)
set(FENCE_upper_FOLDER upper)
set(FENCE_upper_REACH upper lower)
set(FENCE_side_FOLDER side)
set(FENCE_side_REACH side lower)
set(FENCE_child_FOLDER lower/child)
set(FENCE_child_REACH child lower)
")
execute_process(COMMAND ${CMAKE_COMMAND} -DMAP=${map} -P ${CHECKER}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the fence let every include through:\n${output}")
endif()
set(expected
    "lower/climbs.cpp: \"../upper/b.h\" climbs out of its folder"
    "side/sideways.cpp: \"upper/b.h\" is area upper's, which area side does not depend on"
    "lower/into_child.cpp: \"child/e.h\" is area child's, which area lower does not depend on")
foreach(line ${expected})
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the fence did not report: ${line}\n${output}")
  endif()
endforeach()
string(REGEX MATCHALL "[a-z_/]+\\.(cpp|h): \"" reported "${output}")
list(LENGTH reported count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "the fence reported ${count} includes, not the 3 across it:\n${output}")
endif()
message(STATUS "the fence names the three includes across it and passes the rest")
