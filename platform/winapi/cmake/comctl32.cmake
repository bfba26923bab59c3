# COMCTL32: image lists, the list view with its header, the progress bar,
# trackbar, date-time picker with its month calendar, tab control and tool
# tip classes, property-sheet pages. The classes reach the window manager
# through a registrar that every target linking the area keeps.
add_library(velmora_winapi_comctl32 STATIC
  src/comctl32/Common.cpp
  src/comctl32/DateTimePicker.cpp
  src/comctl32/Header.cpp
  src/comctl32/ImageList.cpp
  src/comctl32/ListView.cpp
  src/comctl32/ListViewPaint.cpp
  src/comctl32/ListViewSelection.cpp
  src/comctl32/MonthCalendar.cpp
  src/comctl32/Progress.cpp
  src/comctl32/PropertySheet.cpp
  src/comctl32/TabControl.cpp
  src/comctl32/ToolTips.cpp
  src/comctl32/Trackbar.cpp
  src/comctl32/Registrar.cpp
)
target_include_directories(velmora_winapi_comctl32 PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_comctl32 PUBLIC velmora_winapi_user32 velmora_winapi_gdi32)

target_link_options(velmora_winapi_comctl32 INTERFACE "LINKER:--undefined=velmora_winapi_comctl32_registrar")
list(APPEND WINAPI_LIBS velmora_winapi_comctl32)

# The common controls driven headless through the harness.
velmora_add_test(winapi_comctl_tests THREADS
  SOURCES tests/ComctlImageListTests.cpp tests/ComctlProgressTests.cpp tests/ComctlTrackbarTests.cpp
          tests/ComctlTabControlTests.cpp tests/ComctlThemeTests.cpp
          tests/ComctlListViewTests.cpp tests/ComctlListViewPaintTests.cpp
          tests/ComctlDateTimeTests.cpp tests/ComctlToolTipTests.cpp
  LIBS velmora_winapi_comctl32 velmora_winapi_uxtheme)
target_include_directories(winapi_comctl_tests PRIVATE src)

# The common controls and the button theme in real windows, driven through XTest.
velmora_add_test(winapi_comctl_x11_tests THREADS
  SOURCES tests/ComctlX11Tests.cpp
  LIBS velmora_winapi_comctl32 velmora_winapi_uxtheme velmora_winapi_x11 velmora_xtest_input PkgConfig::X11_TESTS
  GUI)
target_include_directories(winapi_comctl_x11_tests PRIVATE src)
