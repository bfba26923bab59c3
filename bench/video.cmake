# The video reader's cut-detector range and random frames against the ffmpeg command.
add_executable(media_video_bench ${CMAKE_CURRENT_LIST_DIR}/VideoReaderBench.cpp)
target_link_libraries(media_video_bench PRIVATE velmora_media_video_testsupport)
