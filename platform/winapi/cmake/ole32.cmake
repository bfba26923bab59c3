# ole32: data object declarations and storage media; USER32 clipboard formats.
add_library(velmora_winapi_ole32 STATIC
  src/ole32/ClipboardFormats.cpp
  src/ole32/StorageMedium.cpp
)
target_include_directories(velmora_winapi_ole32 PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_ole32 PUBLIC velmora_winapi_base)
list(APPEND WINAPI_LIBS velmora_winapi_ole32)

velmora_add_test(winapi_ole32_tests
  SOURCES tests/DataObjectTests.cpp tests/ClipboardFormatTests.cpp
  LIBS velmora_winapi_ole32)
