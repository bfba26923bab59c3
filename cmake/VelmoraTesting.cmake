# velmora_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [OWN_MAIN])
#
# One GoogleTest executable per module, registered as one CTest entry.
# GUI tests need a display; scripts/test starts Xvfb and exports DISPLAY.
# OWN_MAIN: the sources bring their own main (no gtest_main).
function(velmora_add_test name)
  cmake_parse_arguments(ARG "GUI;OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmora_testsupport GTest::gtest $<$<NOT:$<BOOL:${ARG_OWN_MAIN}>>:GTest::gtest_main>)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(ARG_GUI)
    # One display is shared: GUI tests that press keys must not overlap.
    set_tests_properties(${name} PROPERTIES LABELS gui RESOURCE_LOCK display)
  endif()
endfunction()
