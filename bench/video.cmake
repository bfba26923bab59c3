# The video reader's cut-detector range and random frames against the ffmpeg command.
add_executable(media_video_bench ${CMAKE_CURRENT_LIST_DIR}/VideoReaderBench.cpp)
target_link_libraries(media_video_bench PRIVATE velmora_media_video_testsupport)

# The scene-cut search over a generated 120 s clip with 24 known cuts against
# ffmpeg's scdet and scene-select filters.
add_executable(cut_detect_bench ${CMAKE_CURRENT_LIST_DIR}/CutDetectBench.cpp)
target_link_libraries(cut_detect_bench PRIVATE velmora_tools_cuts velmora_tools_cuts_testsupport
  velmora_media_video_testsupport)
