# winmm: defines velmora_winapi_<area> and its tests, appends the library to WINAPI_LIBS.
