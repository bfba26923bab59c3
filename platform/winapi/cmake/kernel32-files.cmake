# KERNEL32 files and folders; SHELL32 and SHLWAPI on freedesktop conventions.
add_library(velmora_winapi_files STATIC
  src/files/ChildProcess.cpp
  src/files/DiskFile.cpp
  src/files/FileMoves.cpp
  src/files/FileSystem.cpp
  src/files/FindFiles.cpp
  src/files/Processes.cpp
  src/files/Folders.cpp
  src/files/ShellFileOperation.cpp
  src/files/ShellOpen.cpp
  src/files/SpecialFolders.cpp
  src/files/Trash.cpp
  src/files/XdgFolders.cpp
)
target_include_directories(velmora_winapi_files PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_files PUBLIC velmora_winapi_base velmora_winapi_pipes PRIVATE velmora_posix)
list(APPEND WINAPI_LIBS velmora_winapi_files)

velmora_add_test(winapi_files_tests THREADS
  SOURCES tests/FilesTests.cpp tests/ShellTests.cpp
  LIBS velmora_winapi_files)
target_include_directories(winapi_files_tests PRIVATE src)
