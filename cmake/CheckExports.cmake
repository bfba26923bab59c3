# Checks that a shared library exports exactly the names it should and, when
# ALLOWED_NEEDED is given, needs no library but those (base names, so "c"
# allows libc.so.6).
# Run with -DLIBRARY=... -DNM=... -DEXPECTED=name,name,...
#          [-DREADELF=... -DALLOWED_NEEDED=c,asan,ubsan]
string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT expected)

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

set(needed)
if(DEFINED ALLOWED_NEEDED)
  string(REPLACE "," "|" allowed "${ALLOWED_NEEDED}")
  execute_process(COMMAND ${READELF} -d ${LIBRARY}
    OUTPUT_VARIABLE dynamic RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "readelf failed on ${LIBRARY}: ${errors}")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]]+\\]" needed "${dynamic}")
  foreach(entry IN LISTS needed)
    string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" library "${entry}")
    if(NOT library MATCHES "^lib(${allowed})\\.so\\.[0-9]+$")
      message(FATAL_ERROR "${LIBRARY} needs ${library}")
    endif()
  endforeach()
endif()
message(STATUS "${LIBRARY}: exports ${expected}; needs ${needed}")
