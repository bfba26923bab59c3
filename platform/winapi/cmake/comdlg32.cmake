# comdlg32: the open and save dialogs and SHELL32's folder browser, modal
# windows of USER32's dialog class over the list view of COMCTL32.
add_library(velmora_winapi_comdlg32 STATIC
  src/comdlg32/FileDialog.cpp
  src/comdlg32/FileList.cpp
  src/comdlg32/FolderBrowser.cpp
)
target_include_directories(velmora_winapi_comdlg32 PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_comdlg32 PUBLIC velmora_winapi_comctl32 velmora_winapi_files)
list(APPEND WINAPI_LIBS velmora_winapi_comdlg32)

# The message box and the common dialogs driven headless through the harness.
velmora_add_test(winapi_dialogs_tests THREADS
  SOURCES tests/DialogsMessageBoxTests.cpp tests/DialogsFileTests.cpp tests/DialogsFolderTests.cpp
  LIBS velmora_winapi_comdlg32)
target_include_directories(winapi_dialogs_tests PRIVATE src)

# The dialogs in real windows, answered through XTest, with screenshots; a
# file dragged from a GTK window onto a registered target.
velmora_add_test(winapi_dialogs_x11_tests THREADS
  SOURCES tests/DialogsX11Tests.cpp ${VELMORA_GTK_DRAG_SOURCE}
  LIBS velmora_winapi_comdlg32 velmora_winapi_dragdrop velmora_winapi_x11 velmora_xtest_input
       PkgConfig::X11_TESTS PkgConfig::GTK
  GUI)
target_include_directories(winapi_dialogs_x11_tests PRIVATE src)
