# Registry value store.
add_library(velmora_win32_registry STATIC
  src/registry/CRegistryValueStore.cpp
  src/registry/RegistryPlatform.cpp
)
target_include_directories(velmora_win32_registry PUBLIC include PRIVATE src)
target_link_libraries(velmora_win32_registry PUBLIC velmora_win32 velmora_core velmora_core_collections)

velmora_add_test(win32_registry_tests
  SOURCES
    tests/RegistryProcessTests.cpp
    tests/RegistryValueStoreTests.cpp
  LIBS velmora_win32_registry
)
