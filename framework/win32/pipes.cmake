# Named pipes: the pipe manager, the pipe server with its accept thread, the
# pipe client and its streams.
add_library(velmora_win32_pipes STATIC
  src/pipes/CPipeClient.cpp
  src/pipes/CPipeManager.cpp
  src/pipes/CPipeServer.cpp
  src/pipes/PipeSecurity.cpp
)
target_include_directories(velmora_win32_pipes PUBLIC include PRIVATE src)
target_link_libraries(velmora_win32_pipes PUBLIC velmora_win32 velmora_core_collections velmora_core_streams
                                                 velmora_core_text)

velmora_add_test(win32_pipes_tests
  SOURCES
    tests/PipeClientTests.cpp
    tests/PipeServerTests.cpp
    tests/PipeProcessTests.cpp
    tests/PipeBoundsTests.cpp
  LIBS velmora_win32_pipes
)

# The other end of the child-process tests.
add_executable(pipe_test_child tests/PipeTestChild.cpp)
target_link_libraries(pipe_test_child PRIVATE velmora_win32_pipes)
target_compile_definitions(win32_pipes_tests PRIVATE PIPE_TEST_CHILD="$<TARGET_FILE:pipe_test_child>")
add_dependencies(win32_pipes_tests pipe_test_child)
