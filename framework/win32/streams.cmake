# Disk streams, the paths service and the binding of the stream manager.
add_library(velmora_win32_streams STATIC
  src/streams/CDiskIOStream.cpp
  src/streams/CDiskStreamFactory.cpp
  src/streams/CPathes.cpp
  src/streams/StreamBinding.cpp
)
target_link_libraries(velmora_win32_streams PUBLIC velmora_core_streams velmora_win32 velmora_winapi)

velmora_add_test(win32_streams_tests
  SOURCES
    tests/DiskStreamTests.cpp
    tests/PathTests.cpp
  LIBS velmora_win32_streams
)
