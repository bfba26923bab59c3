# The X11 display backend: a private Xlib connection of the GUI thread, one X
# window per top-level window and popup, presentation through MIT-SHM or
# XPutImage, X input to raw input records, cursors, shapes and the window
# manager's hints. Xext brings MIT-SHM and XShape, Xrender the ARGB cursors,
# Xi the touch events.
find_package(PkgConfig REQUIRED)
pkg_check_modules(X11_BACKEND REQUIRED IMPORTED_TARGET x11 xext xrender xi)
pkg_check_modules(X11_TESTS REQUIRED IMPORTED_TARGET x11 xext xtst xfixes)
add_library(velmora_winapi_x11 STATIC
  src/x11/Connection.cpp
  src/x11/Cursors.cpp
  src/x11/Events.cpp
  src/x11/Keys.cpp
  src/x11/Present.cpp
  src/x11/TopLevels.cpp
  src/x11/WindowManagerHints.cpp
)
target_include_directories(velmora_winapi_x11 PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_x11 PUBLIC velmora_winapi_user32 PRIVATE PkgConfig::X11_BACKEND)
list(APPEND WINAPI_LIBS velmora_winapi_x11)

# Real windows on the test's display, driven through XTest.
velmora_add_test(winapi_x11_tests THREADS
  SOURCES tests/X11WindowTests.cpp tests/X11InputTests.cpp tests/X11KeysTests.cpp tests/X11FaultTests.cpp
  LIBS velmora_winapi_x11 velmora_xtest_input PkgConfig::X11_TESTS
  GUI)
target_include_directories(winapi_x11_tests PRIVATE src)

# The standard controls in real windows, clicked through XTest.
velmora_add_test(winapi_controls_x11_tests THREADS
  SOURCES tests/ControlsX11Tests.cpp
  LIBS velmora_winapi_x11 velmora_xtest_input PkgConfig::X11_TESTS
  GUI)
target_include_directories(winapi_controls_x11_tests PRIVATE src)
