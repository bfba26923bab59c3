# The dialogs of USER32 (the message box) driven headless through the harness.
velmora_add_test(winapi_dialogs_tests THREADS
  SOURCES tests/DialogsMessageBoxTests.cpp
  LIBS velmora_winapi_user32)
target_include_directories(winapi_dialogs_tests PRIVATE src)
