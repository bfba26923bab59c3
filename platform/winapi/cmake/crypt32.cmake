# CRYPT32: data protection for the current user, AES-256-GCM over OpenSSL 3.
find_package(OpenSSL 3 REQUIRED)

add_library(velmora_winapi_crypt32 STATIC
  src/crypt32/DataProtection.cpp
  src/crypt32/ProtectionKey.cpp
)
target_include_directories(velmora_winapi_crypt32 PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_crypt32
  PUBLIC velmora_winapi_base
  PRIVATE velmora_winapi_files velmora_posix OpenSSL::Crypto)
list(APPEND WINAPI_LIBS velmora_winapi_crypt32)

velmora_add_test(winapi_crypt32_tests THREADS
  SOURCES tests/Crypt32Tests.cpp
  LIBS velmora_winapi_crypt32)
target_include_directories(winapi_crypt32_tests PRIVATE src)
