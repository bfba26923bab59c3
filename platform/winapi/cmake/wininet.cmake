# WININET: the system's proxy settings, from the environment's proxy variables.
add_library(velmora_winapi_wininet STATIC
  src/wininet/ProxySettings.cpp
)
target_include_directories(velmora_winapi_wininet PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_wininet PUBLIC velmora_winapi_base)
list(APPEND WINAPI_LIBS velmora_winapi_wininet)

velmora_add_test(winapi_wininet_tests
  SOURCES tests/WininetTests.cpp
  LIBS velmora_winapi_wininet)
