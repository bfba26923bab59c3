# cmake -DSOURCE_DIR=<checkout> -DWORK_DIR=<scratch> -DFRAGMENT=<path> \
#       -DC_COMPILER=<cc> -DCXX_COMPILER=<c++> -P MissingFragmentTest.cmake
#
# Configures a copy of the tree without one build fragment (an included
# *.cmake file or a folder's CMakeLists.txt) and passes when that configure
# fails because of the missing file: a lost fragment must never drop a
# library and its tests silently.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
string(REGEX REPLACE "([][+.*()^$?])" "\\\\\\1" root "${SOURCE_DIR}")
file(COPY "${SOURCE_DIR}/" DESTINATION "${WORK_DIR}/src"
     REGEX "^${root}/(build[^/]*|\\.git|\\.cache)$" EXCLUDE)
if(NOT EXISTS "${WORK_DIR}/src/${FRAGMENT}")
  message(FATAL_ERROR "no fragment ${FRAGMENT} to remove")
endif()
file(REMOVE "${WORK_DIR}/src/${FRAGMENT}")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${WORK_DIR}/src" -B "${WORK_DIR}/build"
          "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DVELMORA_BUILD_BENCH=OFF
  RESULT_VARIABLE status
  OUTPUT_QUIET
  ERROR_VARIABLE errors)
file(REMOVE_RECURSE "${WORK_DIR}")

get_filename_component(name "${FRAGMENT}" NAME)
if(status EQUAL 0)
  message(FATAL_ERROR "the tree configured without ${FRAGMENT}")
endif()
# A folder's CMakeLists.txt fails its add_subdirectory, a *.cmake file its include.
if(name STREQUAL "CMakeLists.txt")
  get_filename_component(folder "${FRAGMENT}" DIRECTORY)
  string(REGEX REPLACE "([][+.*()^$?])" "\\\\\\1" folder "${folder}")
  set(expected "${folder}[ \n]+does not contain a CMakeLists.txt file")
else()
  set(expected "include could not find requested file:[ \n]+${name}")
endif()
if(NOT errors MATCHES "${expected}")
  message(FATAL_ERROR "the configure failed for another reason:\n${errors}")
endif()
message(STATUS "without ${FRAGMENT} the configure fails")
