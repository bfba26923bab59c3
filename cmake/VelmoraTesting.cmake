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

# Damaged inputs collected outside the tree (the project's shared fixtures
# beside the checkout or beside its worktree folder). Tests that read them
# say so and skip when the folder is absent; they also build cases of their
# own for the same faults.
set(VELMORA_BAD_INPUT_DIR "" CACHE PATH "Folder of the shared damaged-input fixtures")
if(NOT VELMORA_BAD_INPUT_DIR)
  foreach(candidate ${PROJECT_SOURCE_DIR}/../shared/fixtures/bad-input
                    ${PROJECT_SOURCE_DIR}/../../shared/fixtures/bad-input)
    if(IS_DIRECTORY ${candidate})
      get_filename_component(VELMORA_BAD_INPUT_DIR ${candidate} ABSOLUTE)
      break()
    endif()
  endforeach()
endif()

# velmora_display_test(<test>): the test needs a display (registered with
# ${VELMORA_ON_DISPLAY} in front of its command); labelled gui.
function(velmora_display_test name)
  set_property(TEST ${name} APPEND PROPERTY LABELS gui)
  set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS displays:1)
endfunction()

# g++ 12 reports the standard library's own string copies, inlined into test
# code at -O1 from the precompiled header, as out of bounds (its known false
# alarms of the middle end); the library and program code keeps them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VELMORA_TEST_WARNINGS -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
endif()
# Every test compiles with -pthread, whatever its libraries ask, so that one
# precompiled header fits them all (below).
set(VELMORA_TEST_FLAGS -pthread ${VELMORA_TEST_WARNINGS})

# A suite's time limit; sanitized builds run several times slower.
if(VELMORA_SANITIZE)
  set(VELMORA_TEST_TIMEOUT 1800)
else()
  set(VELMORA_TEST_TIMEOUT 600)
endif()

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
  set_property(GLOBAL APPEND PROPERTY VELMORA_TEST_PROGRAMS ${name})
  # The test code itself compiles at -O1, about half the time of -O2; the
  # code under test keeps the build type's optimisation.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1> ${VELMORA_TEST_FLAGS})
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
    set_tests_properties(${test} PROPERTIES TIMEOUT ${VELMORA_TEST_TIMEOUT})
  endforeach()
endfunction()

# Test programs share a precompiled header: GoogleTest, with <wx/wx.h> for
# those that link wx. Parsing these two took most of a test source's compile
# time. The hosts are executables built like the tests (-fPIE, -O1), so that
# the compiler accepts their header; g++ only (clang is stricter about
# macros defined beside a precompiled header). Called once every test
# program is defined, since the choice follows each program's links.
function(velmora_share_test_headers)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(headers $<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>> $<$<COMPILE_LANGUAGE:CXX>:<string$<ANGLE-R>>
    $<$<COMPILE_LANGUAGE:CXX>:<vector$<ANGLE-R>> $<$<COMPILE_LANGUAGE:CXX>:<memory$<ANGLE-R>>)
  set(optimise $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1>)
  add_executable(velmora_test_pch_host ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
  target_link_libraries(velmora_test_pch_host PRIVATE GTest::gtest)
  target_compile_options(velmora_test_pch_host PRIVATE ${optimise} ${VELMORA_TEST_FLAGS})
  target_precompile_headers(velmora_test_pch_host PRIVATE ${headers})
  add_executable(velmora_test_wx_pch_host ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
  target_link_libraries(velmora_test_wx_pch_host PRIVATE GTest::gtest velmora_wx)
  target_compile_options(velmora_test_wx_pch_host PRIVATE ${optimise} ${VELMORA_TEST_FLAGS})
  target_precompile_headers(velmora_test_wx_pch_host PRIVATE ${headers} $<$<COMPILE_LANGUAGE:CXX>:<wx/wx.h$<ANGLE-R>>)
  get_property(programs GLOBAL PROPERTY VELMORA_TEST_PROGRAMS)
  foreach(program IN LISTS programs)
    velmora_links_wx(${program} uses)
    if(uses)
      set_property(TARGET ${program} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM velmora_test_wx_pch_host)
    else()
      set_property(TARGET ${program} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM velmora_test_pch_host)
    endif()
  endforeach()
endfunction()

# velmora_links_wx(<target> <result>): whether the compile of <target> sees
# velmora_wx's flags: through its own links, or the usage requirements of
# what they link (a static library's private links are link-only).
function(velmora_links_wx target result)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen)
  set(found FALSE)
  while(pending)
    list(POP_FRONT pending current)
    if(current STREQUAL "velmora_wx")
      set(found TRUE)
      break()
    endif()
    if(current IN_LIST seen OR NOT TARGET ${current} OR current MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND pending ${interface})
    endif()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()
