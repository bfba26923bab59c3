# velmora_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI])
#
# One GoogleTest executable per module, registered as one CTest entry.
# GUI tests need a display; scripts/test starts Xvfb and exports DISPLAY.
function(velmora_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmora_testsupport GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(ARG_GUI)
    # One display is shared: GUI tests that press keys must not overlap.
    set_tests_properties(${name} PROPERTIES LABELS gui RESOURCE_LOCK display)
  endif()
endfunction()
