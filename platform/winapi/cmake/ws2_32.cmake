# WS2_32: IPv4 stream sockets, select and socket events over POSIX sockets and
# poll; host lookups on worker threads, answered as posted messages.
add_library(velmora_winapi_ws2_32 STATIC
  src/ws2_32/HostLookup.cpp
  src/ws2_32/Readiness.cpp
  src/ws2_32/Sockets.cpp
  src/ws2_32/SocketState.cpp
)
target_include_directories(velmora_winapi_ws2_32 PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_ws2_32 PUBLIC velmora_winapi_base PRIVATE velmora_winapi_user32 velmora_posix)
list(APPEND WINAPI_LIBS velmora_winapi_ws2_32)

velmora_add_test(winapi_ws2_32_tests THREADS
  SOURCES tests/Ws2_32Tests.cpp tests/Ws2_32LookupTests.cpp
  LIBS velmora_winapi_ws2_32 velmora_winapi_user32)
target_include_directories(winapi_ws2_32_tests PRIVATE src)
