# WINMM wave-out over ALSA, with a null device where no sound card opens.
find_package(ALSA REQUIRED)
add_library(velmora_winapi_winmm STATIC
  src/winmm/AlsaAudioBackend.cpp
  src/winmm/AudioCapture.cpp
  src/winmm/NullAudioBackend.cpp
  src/winmm/WaveOut.cpp
)
target_include_directories(velmora_winapi_winmm PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_winmm PUBLIC velmora_winapi_base velmora_winapi_user32 PRIVATE ALSA::ALSA velmora_posix)
list(APPEND WINAPI_LIBS velmora_winapi_winmm)

velmora_add_test(winapi_winmm_tests THREADS
  SOURCES tests/AudioCaptureTests.cpp tests/WaveOutTests.cpp tests/WinmmBackendTests.cpp
  LIBS velmora_winapi_winmm ALSA::ALSA)
target_include_directories(winapi_winmm_tests PRIVATE src)
