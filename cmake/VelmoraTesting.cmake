# GUI tests get a display of their own from CTest: each display is one slot
# of the resource "displays", so a display holds one suite at a time (window
# grabs read the screen, and the pointer and the keyboard focus belong to
# the display). scripts/test starts several Xvfb servers and passes their
# resource spec; without one, ctest takes the build's, whose one display is
# $DISPLAY, and the GUI tests run one after the other there.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/DisplayResources.json
  CONTENT "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"displays\": [{\"id\": \"default\"}]}]}\n")
set(CTEST_RESOURCE_SPEC_FILE ${PROJECT_BINARY_DIR}/DisplayResources.json)
# The command prefix that runs a program on the allotted display.
set(VELMORA_ON_DISPLAY sh ${CMAKE_CURRENT_LIST_DIR}/RunOnDisplay.sh)

# velmora_display_test(<test>): the test needs a display (registered with
# ${VELMORA_ON_DISPLAY} in front of its command); labelled gui.
function(velmora_display_test name)
  set_property(TEST ${name} APPEND PROPERTY LABELS gui)
  set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS displays:1)
endfunction()

# velmora_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [OWN_MAIN]
#                  [THREADS] [SHARDS <n>])
#
# One GoogleTest executable per module, registered as one CTest entry. It gets
# the test support library and its main (which also runs child roles), unless
# OWN_MAIN says that its sources bring their own.
# GUI tests run on a display of their own (above). THREADS: the code under
# test or the test itself starts threads of its own (not only the toolkit's
# or FFmpeg's); label threads, the suites scripts/test --tsan runs.
# SHARDS: a long suite runs as n CTest entries <name>_shard1 ... that share
# its tests out (GoogleTest's sharding), so that it does not hold up the end
# of a parallel run.
function(velmora_add_test name)
  cmake_parse_arguments(ARG "GUI;OWN_MAIN;THREADS" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmora_testsupport GTest::gtest)
  # The test code itself compiles at -O1, about half the time of -O2; the
  # code under test keeps the build type's optimisation.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1>)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE velmora_test_main)
  endif()
  set(command $<TARGET_FILE:${name}> --gtest_color=no)
  if(ARG_GUI)
    set(command ${VELMORA_ON_DISPLAY} ${command})
  endif()
  if(ARG_SHARDS)
    set(tests)
    foreach(shard RANGE 1 ${ARG_SHARDS})
      add_test(NAME ${name}_shard${shard} COMMAND ${command})
      math(EXPR index "${shard} - 1")
      set_tests_properties(${name}_shard${shard} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
      list(APPEND tests ${name}_shard${shard})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${command})
    set(tests ${name})
  endif()
  foreach(test IN LISTS tests)
    if(ARG_GUI)
      velmora_display_test(${test})
    endif()
    if(ARG_THREADS)
      set_property(TEST ${test} APPEND PROPERTY LABELS threads)
    endif()
    set_tests_properties(${test} PROPERTIES TIMEOUT 600)
  endforeach()
endfunction()
