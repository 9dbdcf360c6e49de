# Script mode: writes a module-definition file naming every function that an
# import library offers (the symbols with a call thunk; data exports cannot be
# delay-loaded and are left out).
#   cmake -DNM=nm -DIMPORT_LIB=libx.a -DDLL=x.dll -DDEF=out.def -P delay_import_def.cmake
execute_process(COMMAND ${NM} -g --defined-only ${IMPORT_LIB}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${IMPORT_LIB}")
endif()
string(REGEX MATCHALL "[0-9a-fA-F]+ T [A-Za-z_][A-Za-z0-9_@]*" thunks "${symbols}")
set(names "")
foreach(entry ${thunks})
  string(REGEX REPLACE "^[0-9a-fA-F]+ T " "" name "${entry}")
  list(APPEND names ${name})
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names "\n  " body)
file(WRITE ${DEF} "LIBRARY ${DLL}\nEXPORTS\n  ${body}\n")
