# Checks that LIBRARY exports exactly the ten mfilter_ functions and needs no
# library but the C run-time (and, in a sanitizer build, the sanitizer
# run-times). Run with -DLIBRARY=... -DNM=... -DREADELF=...
set(expected
  mfilter_beginReadFrame
  mfilter_endReadFrame
  mfilter_getInputCount
  mfilter_getLastError
  mfilter_initInfoStore
  mfilter_nextFrame
  mfilter_open
  mfilter_releaseInfoStore
  mfilter_setInputImage
  mfilter_setParam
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

execute_process(COMMAND ${READELF} -d ${LIBRARY}
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}: ${errors}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]]+\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" library "${entry}")
  if(NOT library MATCHES "^lib(c|asan|ubsan)\\.so\\.[0-9]+$")
    message(FATAL_ERROR "${LIBRARY} needs ${library}")
  endif()
endforeach()
message(STATUS "${LIBRARY}: exports ${expected}; needs ${needed}")
