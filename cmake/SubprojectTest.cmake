# cmake -DSOURCE_DIR=<checkout> -DWORK_DIR=<scratch> -DGENERATOR=<generator>
#       -DMAKE_PROGRAM=<program> -DBUILD_TYPE=<type> -DC_COMPILER=<cc>
#       -DCXX_COMPILER=<c++> -DLAUNCHER=<launcher or empty> -DTARGET=<library>
#       -DARTIFACT=<its file relative to the tree's build folder> -P SubprojectTest.cmake
#
# Configures an outer project that adds the tree with add_subdirectory(...
# EXCLUDE_FROM_ALL), builds one library of it and passes when the tree keeps
# to its own folders: the library lands in the tree's build folder where a
# build of the tree alone puts it, and no build rule, test or install rule
# names a file of the outer project's source or build folder. The outer
# project has a target named like the tree's top-level-only ones.
cmake_minimum_required(VERSION 3.25)

foreach(arg SOURCE_DIR WORK_DIR GENERATOR TARGET ARTIFACT C_COMPILER CXX_COMPILER)
  if(NOT ${arg})
    message(FATAL_ERROR "${arg} is not set")
  endif()
endforeach()

set(outer_source "${WORK_DIR}/src")
set(outer_build "${WORK_DIR}/build")
set(tree_build "${outer_build}/velmora")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${outer_source}")
file(WRITE "${outer_source}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(outer LANGUAGES C CXX)
add_custom_target(format-check)
add_subdirectory(\"${SOURCE_DIR}\" velmora EXCLUDE_FROM_ALL)
")

function(run step)
  string(TIMESTAMP start "%s%f")
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(TIMESTAMP end "%s%f")
  math(EXPR ms "(${end} - ${start}) / 1000")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the outer ${step} failed (${WORK_DIR}):\n${output}")
  endif()
  message(STATUS "outer ${step}: ${ms} ms")
endfunction()

set(configure_args -S "${outer_source}" -B "${outer_build}" -G "${GENERATOR}"
    "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER}" "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}")
if(MAKE_PROGRAM)
  list(APPEND configure_args "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
run(configure "${CMAKE_COMMAND}" ${configure_args})
run(build "${CMAKE_COMMAND}" --build "${outer_build}" --target "${TARGET}")

if(NOT EXISTS "${tree_build}/${ARTIFACT}")
  message(FATAL_ERROR "${TARGET} is not at ${tree_build}/${ARTIFACT}")
endif()

# Paths the tree's rules name in the outer folders: only the outer project's
# list file and the tree's own build folder (and CMake's files) are expected.
file(GLOB_RECURSE rule_files "${tree_build}/CTestTestfile.cmake" "${tree_build}/cmake_install.cmake")
set(strays "")
foreach(file IN ITEMS "${outer_build}/build.ninja" LISTS rule_files)
  if(NOT EXISTS "${file}")
    continue()
  endif()
  file(READ "${file}" text)
  foreach(root IN ITEMS "${outer_source}" "${outer_build}")
    string(REGEX REPLACE "([][+.*()^$?])" "\\\\\\1" pattern "${root}")
    string(REGEX MATCHALL "${pattern}/[^][/ \"'\\;:$\n]+" paths "${text}")
    list(FILTER paths EXCLUDE REGEX "^${pattern}/(CMakeLists\\.txt|velmora|CMakeFiles|build\\.ninja|CMakeCache\\.txt)$")
    list(APPEND strays ${paths})
  endforeach()
  if(file STREQUAL "${outer_build}/build.ninja")
    # Outputs inside the build folder are written relative to it.
    string(REGEX MATCHALL "\nbuild [^/ :|$\n]+/" outputs "${text}")
    list(TRANSFORM outputs REPLACE "^\nbuild " "${outer_build}/")
    list(FILTER outputs EXCLUDE REGEX "/(velmora|CMakeFiles|install)/$")
    list(APPEND strays ${outputs})
  endif()
endforeach()
if(strays)
  list(REMOVE_DUPLICATES strays)
  string(REPLACE ";" "\n  " strays "${strays}")
  message(FATAL_ERROR "the tree's rules name folders of the outer project:\n  ${strays}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "built ${TARGET} of the tree as a subproject: ${ARTIFACT}")
