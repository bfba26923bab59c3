# ADVAPI32: registry over SQLite, user name, security descriptors.
add_library(velmora_winapi_advapi32 STATIC
  src/advapi32/UserName.cpp
)
target_include_directories(velmora_winapi_advapi32 PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_advapi32 PUBLIC velmora_winapi_base)
list(APPEND WINAPI_LIBS velmora_winapi_advapi32)
