# GDI32 bitmaps in the shared handle table. The device capabilities of screen
# contexts stay in the user32 area, which owns the displays they report.
add_library(velmora_winapi_gdi32 STATIC
  src/gdi32/Bitmap.cpp
)
target_include_directories(velmora_winapi_gdi32 PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_gdi32 PUBLIC velmora_winapi_base)
list(APPEND WINAPI_LIBS velmora_winapi_gdi32)

velmora_add_test(winapi_gdi32_tests
  SOURCES tests/Gdi32BitmapTests.cpp
  LIBS velmora_winapi_gdi32)
target_include_directories(winapi_gdi32_tests PRIVATE src)
