# WS2_32: IPv4 stream sockets, select and socket events over POSIX sockets and poll.
add_library(velmora_winapi_ws2_32 STATIC
  src/ws2_32/Readiness.cpp
  src/ws2_32/Sockets.cpp
  src/ws2_32/SocketState.cpp
)
target_include_directories(velmora_winapi_ws2_32 PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_ws2_32 PUBLIC velmora_winapi_base PRIVATE velmora_posix)
list(APPEND WINAPI_LIBS velmora_winapi_ws2_32)

velmora_add_test(winapi_ws2_32_tests
  SOURCES tests/Ws2_32Tests.cpp
  LIBS velmora_winapi_ws2_32)
target_include_directories(winapi_ws2_32_tests PRIVATE src)
