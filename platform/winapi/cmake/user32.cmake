# USER32 and GDI32: the window manager (windows, tree, geometry, focus,
# capture, input routing, modal loops), the per-thread message queue, timers,
# key state, displays and the test harness. The GLib main-loop join and the GDK
# providers are a library of their own, velmora_winapi_glib, so that this one
# stays free of GLib.
add_library(velmora_winapi_user32 STATIC
  src/user32/Clipboard.cpp
  src/user32/Clock.cpp
  src/user32/Cursors.cpp
  src/user32/DefWindowProc.cpp
  src/user32/Display.cpp
  src/user32/Draw.cpp
  src/user32/Focus.cpp
  src/user32/Geometry.cpp
  src/user32/Harness.cpp
  src/user32/Icons.cpp
  src/user32/Input.cpp
  src/user32/InputRouting.cpp
  src/user32/MessageQueue.cpp
  src/user32/Metrics.cpp
  src/user32/MoveSize.cpp
  src/user32/NonClientPaint.cpp
  src/user32/Paint.cpp
  src/user32/Resources.cpp
  src/user32/Window.cpp
  src/user32/WindowTree.cpp
  src/user32/controls/Button.cpp
  src/user32/controls/Caret.cpp
  src/user32/controls/ComboBox.cpp
  src/user32/controls/ComboList.cpp
  src/user32/controls/Control.cpp
  src/user32/controls/DialogManager.cpp
  src/user32/controls/Edit.cpp
  src/user32/controls/EditText.cpp
  src/user32/controls/ScrollBars.cpp
  src/user32/controls/Static.cpp
  src/user32/dialogs/DialogWindow.cpp
  src/user32/dialogs/MessageBox.cpp
  src/user32/menus/Menu.cpp
  src/user32/menus/MenuBar.cpp
  src/user32/menus/MenuTemplates.cpp
  src/user32/menus/PopupMenu.cpp
  src/user32/touch/Gestures.cpp
  src/user32/touch/Touch.cpp
  src/gdi32/DeviceCaps.cpp
)
target_include_directories(velmora_winapi_user32 PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_user32
  PUBLIC velmora_winapi_base velmora_winapi_gdi32 velmora_winapi_threads
  PRIVATE velmora_posix)
list(APPEND WINAPI_LIBS velmora_winapi_user32)

velmora_add_test(winapi_user32_tests THREADS
  SOURCES tests/User32WindowTests.cpp tests/User32QueueTests.cpp tests/User32TimerTests.cpp tests/User32DisplayTests.cpp
  LIBS velmora_winapi_user32)
target_include_directories(winapi_user32_tests PRIVATE src)

# The window manager driven headless through the harness.
velmora_add_test(winapi_windows_tests THREADS
  SOURCES tests/WindowsTreeTests.cpp tests/WindowsGeometryTests.cpp tests/WindowsInputTests.cpp
          tests/WindowsLoopTests.cpp
  LIBS velmora_winapi_user32)
target_include_directories(winapi_windows_tests PRIVATE src)

# The paint cycle and window contexts, headless; the frame snapshot is
# compared with its golden file.
velmora_add_test(winapi_paint_tests THREADS
  SOURCES tests/PaintTests.cpp
  LIBS velmora_winapi_user32)
target_include_directories(winapi_paint_tests PRIVATE src)
target_compile_definitions(winapi_paint_tests PRIVATE
  VELMORA_TEST_OUTPUT_DIR="${PROJECT_BINARY_DIR}/screenshots"
  VELMORA_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")

# Touch frames and gestures from injected contacts, headless.
velmora_add_test(winapi_touch_tests THREADS
  SOURCES tests/TouchTests.cpp
  LIBS velmora_winapi_user32)
target_include_directories(winapi_touch_tests PRIVATE src)

# The standard controls driven headless through the harness.
velmora_add_test(winapi_controls_tests THREADS
  SOURCES tests/ControlsButtonTests.cpp tests/ControlsStaticTests.cpp tests/ControlsDialogTests.cpp
          tests/ControlsScrollBarTests.cpp tests/ControlsEditTests.cpp
          tests/ControlsComboBoxTests.cpp tests/ControlsMenuTests.cpp
  LIBS velmora_winapi_user32)
target_include_directories(winapi_controls_tests PRIVATE src)

# The GLib join: a GSource for the GUI thread's queue, the wait hook of its
# GetMessageW, and the GDK providers of monitors and key state. Only this
# library links GLib and GDK.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
pkg_check_modules(GDK REQUIRED IMPORTED_TARGET gdk-3.0)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
add_library(velmora_winapi_glib STATIC
  src/glib/GdkProviders.cpp
  src/glib/MessageSource.cpp
)
target_include_directories(velmora_winapi_glib PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_glib
  PUBLIC velmora_winapi_user32 velmora_winapi_x11 PkgConfig::GLIB
  PRIVATE PkgConfig::GDK PkgConfig::X11)

velmora_add_test(winapi_glib_tests THREADS
  SOURCES tests/GlibMessageSourceTests.cpp tests/GlibModalLoopTests.cpp tests/GlibGdkProvidersTests.cpp
  LIBS velmora_winapi_glib PkgConfig::GDK PkgConfig::GTK PkgConfig::X11 PkgConfig::XTST
  GUI)
target_include_directories(winapi_glib_tests PRIVATE src)
