# Checks that LIBRARY exports exactly the Vantel_ functions of this version.
# Run with -DLIBRARY=... -DNM=...
set(expected
  Vantel_getDecodeInfoStoreXMLDebugInfo
  Vantel_getLastError
  Vantel_queryDisplayInfo
  Vantel_setFocusWindow
)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}: ${errors}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported)
foreach(line IN LISTS lines)
  # "<address> <type> <name>"
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] +" "" name "${line}")
  list(APPEND exported "${name}")
endforeach()
list(SORT exported)
if(NOT exported STREQUAL expected)
  string(REPLACE ";" " " exported "${exported}")
  message(FATAL_ERROR "${LIBRARY} exports: ${exported}")
endif()
message(STATUS "${LIBRARY}: exports ${expected}")
