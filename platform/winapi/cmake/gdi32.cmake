# GDI32 and msimg32: objects in the shared handle table, device contexts over
# bitmaps and window surfaces, the rasteriser, regions over pixman, blits,
# DIB sections, AlphaBlend, fonts and text through fontconfig and FreeType,
# PNG through libpng. The device capabilities of screen and window contexts
# stay in the user32 area, which owns the displays they report.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
add_library(velmora_winapi_gdi32 STATIC
  src/gdi32/AlphaBlend.cpp
  src/gdi32/Blits.cpp
  src/gdi32/DeviceContext.cpp
  src/gdi32/Dib.cpp
  src/gdi32/Fonts.cpp
  src/gdi32/Objects.cpp
  src/gdi32/Png.cpp
  src/gdi32/Raster.cpp
  src/gdi32/Regions.cpp
  src/gdi32/Surface.cpp
  src/gdi32/Text.cpp
)
target_include_directories(velmora_winapi_gdi32 PUBLIC include PRIVATE src)
# Region values (src/gdi32/Region.h) hold pixman regions, which the window
# manager keeps too.
target_link_libraries(velmora_winapi_gdi32 PUBLIC velmora_winapi_base velmora_winapi_threads PkgConfig::PIXMAN
  PRIVATE PkgConfig::FREETYPE PkgConfig::FONTCONFIG PkgConfig::LIBPNG)
list(APPEND WINAPI_LIBS velmora_winapi_gdi32)

velmora_add_test(winapi_gdi_tests
  SOURCES tests/Gdi32BitmapTests.cpp tests/Gdi32RegionTests.cpp tests/Gdi32RasterTests.cpp
          tests/Gdi32TextTests.cpp tests/User32DrawTests.cpp tests/User32IconTests.cpp
          tests/GdiSnapshotTests.cpp
  LIBS velmora_winapi_user32)
target_include_directories(winapi_gdi_tests PRIVATE src)
target_compile_definitions(winapi_gdi_tests PRIVATE
  VELMORA_TEST_OUTPUT_DIR="${PROJECT_BINARY_DIR}/screenshots"
  VELMORA_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
