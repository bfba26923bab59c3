# GDI32 bitmaps and regions in the shared handle table. The device capabilities
# of screen contexts stay in the user32 area, which owns the displays they report.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
add_library(velmora_winapi_gdi32 STATIC
  src/gdi32/Bitmap.cpp
  src/gdi32/Region.cpp
)
target_include_directories(velmora_winapi_gdi32 PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_gdi32 PUBLIC velmora_winapi_base PRIVATE PkgConfig::PIXMAN)
list(APPEND WINAPI_LIBS velmora_winapi_gdi32)

velmora_add_test(winapi_gdi32_tests
  SOURCES tests/Gdi32BitmapTests.cpp tests/Gdi32RegionTests.cpp
  LIBS velmora_winapi_gdi32)
target_include_directories(winapi_gdi32_tests PRIVATE src)
