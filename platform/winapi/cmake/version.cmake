# VERSION: version information; ELF files carry none.
add_library(velmora_winapi_version STATIC
  src/version/VersionInfo.cpp
)
target_include_directories(velmora_winapi_version PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_version PUBLIC velmora_winapi_base PRIVATE velmora_winapi_files)
list(APPEND WINAPI_LIBS velmora_winapi_version)

velmora_add_test(winapi_version_tests
  SOURCES tests/VersionTests.cpp
  LIBS velmora_winapi_version)
target_include_directories(winapi_version_tests PRIVATE src)
