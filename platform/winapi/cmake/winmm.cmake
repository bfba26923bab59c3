# winmm sources and tests of the stand-in (appended to velmora_winapi and winapi_tests).
