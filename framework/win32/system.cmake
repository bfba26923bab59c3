# The GUI thread's machinery: message windows and timers, the system facade,
# system information, the keyboard manager and key triggers.
add_library(velmora_win32_system STATIC
  src/system/CKeyTriggerManager.cpp
  src/system/CKeyboardManager.cpp
  src/system/CMessageWindow.cpp
  src/system/CSystem.cpp
  src/system/CSystemInformation.cpp
  src/system/CTimerManager.cpp
  src/system/CWindowTimer.cpp
  src/system/SystemServices.cpp
  src/system/SystemFiles.cpp
  src/system/SystemShell.cpp
)
target_include_directories(velmora_win32_system PUBLIC include PRIVATE src)
target_link_libraries(velmora_win32_system PUBLIC velmora_win32 velmora_core_collections
  velmora_core_text velmora_win32_streams velmora_win32_registry)

# Files, folders, shell and special folders of the facade.
velmora_add_test(win32_system_files_tests
  SOURCES tests/SystemFilesTests.cpp tests/SystemPathsTests.cpp tests/SystemShellTests.cpp
  LIBS velmora_win32_system
)

velmora_add_test(win32_system_tests
  SOURCES
    tests/KeyboardManagerTests.cpp
    tests/KeyTriggerManagerTests.cpp
    tests/MessageWindowTests.cpp
    tests/SystemFacadeTests.cpp
    tests/SystemInformationTests.cpp
    tests/SystemTimerManagerTests.cpp
  LIBS velmora_win32_system
)

# The wx and GLib glue and the tests that run inside a real wx application.
add_subdirectory(wxglue)
