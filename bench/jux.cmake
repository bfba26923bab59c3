# Encoding speed of the media-graph framework against the ffmpeg command.
add_executable(jux_encode_bench ${CMAKE_CURRENT_LIST_DIR}/JuxEncodeBench.cpp)
target_link_libraries(jux_encode_bench PRIVATE velmora_jux_testsupport)

# The image converter's own B,G,R,A to 4:2:0 conversion against swscale on the
# same 1280 x 720 pictures, one thread each. The conversion is not exported
# from the library: the bench builds it in.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_JUX_FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libswscale libswresample libavutil)
add_executable(jux_rgb_to_yuv_bench ${CMAKE_CURRENT_LIST_DIR}/RgbToYuvBench.cpp
  ${PROJECT_SOURCE_DIR}/platform/jux/src/RgbToYuv.cpp)
target_include_directories(jux_rgb_to_yuv_bench PRIVATE ${PROJECT_SOURCE_DIR}/platform/jux/src)
target_link_libraries(jux_rgb_to_yuv_bench PRIVATE velmora_jux PkgConfig::BENCH_JUX_FFMPEG)
