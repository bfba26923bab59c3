# KERNEL32 threads, synchronisation, TLS, time, modules and system; ole32 COM basics.
add_library(velmora_winapi_threads STATIC
  src/threads/Calendar.cpp
  src/threads/Com.cpp
  src/threads/CriticalSection.cpp
  src/threads/DateFormat.cpp
  src/threads/ErrorText.cpp
  src/threads/Locale.cpp
  src/threads/Modules.cpp
  src/threads/Mutex.cpp
  src/threads/System.cpp
  src/threads/Thread.cpp
  src/threads/Time.cpp
  src/threads/Tls.cpp
  src/threads/Toolhelp.cpp
)
target_include_directories(velmora_winapi_threads PUBLIC include PRIVATE src)
# secur32.dll's GetUserNameExW comes from the ADVAPI32 area.
target_link_libraries(velmora_winapi_threads PUBLIC velmora_winapi_base velmora_winapi_advapi32 ${CMAKE_DL_LIBS}
  PRIVATE velmora_posix)
list(APPEND WINAPI_LIBS velmora_winapi_threads)

# Test helpers: a process that holds a named mutex, and a module to load by name.
add_executable(winapi_threads_mutex_holder tests/ThreadsMutexHolder.cpp)
target_link_libraries(winapi_threads_mutex_holder PRIVATE velmora_winapi_threads)
add_library(winapi_threads_probe MODULE tests/ThreadsProbeModule.cpp)
set_target_properties(winapi_threads_probe PROPERTIES OUTPUT_NAME threadsprobe)

velmora_add_test(winapi_threads_tests THREADS
  SOURCES tests/ThreadsSyncTests.cpp tests/ThreadsTimeTests.cpp tests/ThreadsSystemTests.cpp
  LIBS velmora_winapi_threads)
target_include_directories(winapi_threads_tests PRIVATE src)
target_compile_definitions(winapi_threads_tests PRIVATE
  THREADS_MUTEX_HOLDER="$<TARGET_FILE:winapi_threads_mutex_holder>")
add_dependencies(winapi_threads_tests winapi_threads_mutex_holder winapi_threads_probe)

velmora_add_test(winapi_locale_tests SOURCES tests/LocaleTests.cpp LIBS velmora_winapi_threads)
