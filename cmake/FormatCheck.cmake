# cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<checkout> -P FormatCheck.cmake
#
# Checks the tracked C++ files against the root .clang-format and lists those
# that clang-format would change. Fails when there is any.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND git ls-files -- "*.cpp" "*.h"
  WORKING_DIRECTORY "${SOURCE_DIR}"
  OUTPUT_VARIABLE files
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "format-check: git ls-files failed in ${SOURCE_DIR}")
endif()
string(REPLACE "\n" ";" files "${files}")
list(FILTER files EXCLUDE REGEX "^$")
set(present "")
foreach(file IN LISTS files)
  if(EXISTS "${SOURCE_DIR}/${file}")
    list(APPEND present "${file}")
  endif()
endforeach()
set(files ${present})
list(LENGTH files count)

execute_process(
  COMMAND "${CLANG_FORMAT}" --dry-run -Werror ${files}
  WORKING_DIRECTORY "${SOURCE_DIR}"
  ERROR_VARIABLE diagnostics
  RESULT_VARIABLE status)

# One diagnostic per differing place: "file:line:column: error: ...".
string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error: code should be clang-formatted" places "${diagnostics}")
set(changed "")
foreach(place IN LISTS places)
  string(REGEX REPLACE ":[0-9]+:[0-9]+: error: .*" "" file "${place}")
  list(APPEND changed "${file}")
endforeach()
list(REMOVE_DUPLICATES changed)

if(changed)
  list(LENGTH changed changedCount)
  string(REPLACE ";" "\n  " listing "${changed}")
  message(FATAL_ERROR "format-check: clang-format would change ${changedCount} of ${count} files "
                      "(run clang-format -i on them):\n  ${listing}")
elseif(NOT status EQUAL 0)
  message(FATAL_ERROR "format-check: ${CLANG_FORMAT} failed:\n${diagnostics}")
endif()
message(STATUS "format-check: ${count} files follow .clang-format")
