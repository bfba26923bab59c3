# ADVAPI32: registry over SQLite, user name, security descriptors; the settings
# key class.
find_package(SQLite3 REQUIRED)

add_library(velmora_winapi_advapi32 STATIC
  src/advapi32/Registry.cpp
  src/advapi32/RegistryKey.cpp
  src/advapi32/RegistryStore.cpp
  src/advapi32/SecurityDescriptor.cpp
  src/advapi32/UserName.cpp
)
target_include_directories(velmora_winapi_advapi32 PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_advapi32 PUBLIC velmora_winapi_base PRIVATE SQLite::SQLite3)
list(APPEND WINAPI_LIBS velmora_winapi_advapi32)

velmora_add_test(winapi_advapi32_tests THREADS
  SOURCES tests/AdvapiTests.cpp tests/RegistryTests.cpp tests/RegistryKeyTests.cpp
  LIBS velmora_winapi_advapi32)
target_include_directories(winapi_advapi32_tests PRIVATE src tests)
