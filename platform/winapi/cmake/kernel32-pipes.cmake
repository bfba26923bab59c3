# KERNEL32 named pipes over AF_UNIX sockets.
add_library(velmora_winapi_pipes STATIC
  src/pipes/NamedPipes.cpp
  src/pipes/PipeName.cpp
  src/pipes/PipeSocket.cpp
)
target_include_directories(velmora_winapi_pipes PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_pipes PUBLIC velmora_winapi_base PRIVATE velmora_posix)
list(APPEND WINAPI_LIBS velmora_winapi_pipes)

# The other process of the cross-process tests: a pipe client.
add_executable(winapi_pipe_child tests/PipeChild.cpp)
target_include_directories(winapi_pipe_child PRIVATE src)
target_link_libraries(winapi_pipe_child PRIVATE velmora_winapi_pipes)

velmora_add_test(winapi_pipes_tests THREADS
  SOURCES tests/PipeNameTests.cpp tests/PipeTests.cpp tests/PipeBoundsTests.cpp
  LIBS velmora_winapi_pipes)
target_include_directories(winapi_pipes_tests PRIVATE src)
target_compile_definitions(winapi_pipes_tests PRIVATE "PIPE_CHILD_PATH=\"$<TARGET_FILE:winapi_pipe_child>\"")
add_dependencies(winapi_pipes_tests winapi_pipe_child)
