# Drag and drop: ole32's DoDragDrop loop and drop targets, SHELL32's file
# drops (HDROP), and the XDND receiver the X11 backend hands other clients'
# drops to.
add_library(velmora_winapi_dragdrop STATIC
  src/dragdrop/DragLoop.cpp
  src/dragdrop/DropTargets.cpp
  src/dragdrop/FileDrops.cpp
  src/dragdrop/Xdnd.cpp
)
target_include_directories(velmora_winapi_dragdrop PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_dragdrop
  PUBLIC velmora_winapi_user32 velmora_winapi_ole32 velmora_winapi_x11 PRIVATE PkgConfig::X11_BACKEND)
list(APPEND WINAPI_LIBS velmora_winapi_dragdrop)

# Scripted drags and file drops, headless through the harness.
velmora_add_test(winapi_dragdrop_tests THREADS
  SOURCES tests/DragDropTests.cpp
  LIBS velmora_winapi_dragdrop)
target_include_directories(winapi_dragdrop_tests PRIVATE src)
