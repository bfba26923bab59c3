# KERNEL32 named pipes over AF_UNIX sockets.
add_library(velmora_winapi_pipes STATIC
  src/pipes/NamedPipes.cpp
)
target_include_directories(velmora_winapi_pipes PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_pipes PUBLIC velmora_winapi_base)
list(APPEND WINAPI_LIBS velmora_winapi_pipes)
