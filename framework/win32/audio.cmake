# Wave-out audio output: the media system and its output devices.
add_library(velmora_win32_audio STATIC
  src/audio/CAudioOutDevice.cpp
  src/audio/CSystem.cpp
)
target_include_directories(velmora_win32_audio PUBLIC include PRIVATE src)
target_link_libraries(velmora_win32_audio PUBLIC velmora_win32_system velmora_core_streams)

velmora_add_test(win32_audio_tests
  SOURCES
    tests/AudioDeviceTests.cpp
  LIBS velmora_win32_audio
)
