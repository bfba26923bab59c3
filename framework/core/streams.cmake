# URIs, the stream interfaces, the stream manager and the memory and buffered
# streams of the orvo core.
add_library(velmora_core_streams STATIC
  src/streams/BufferedStream.cpp
  src/streams/MemoryStreams.cpp
  src/streams/StreamCopy.cpp
  src/streams/StreamManager.cpp
  src/streams/URI.cpp
  src/streams/URIText.cpp
)
target_include_directories(velmora_core_streams PRIVATE src/streams)
target_link_libraries(velmora_core_streams PUBLIC velmora_core velmora_core_text)

velmora_add_test(core_streams_tests
  SOURCES
    tests/StreamManagerTests.cpp
    tests/StreamMemoryTests.cpp
    tests/UriTests.cpp
  LIBS velmora_core_streams
)
