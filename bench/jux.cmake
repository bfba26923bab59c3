# Encoding speed of the media-graph framework against the ffmpeg command.
add_executable(jux_encode_bench ${CMAKE_CURRENT_LIST_DIR}/JuxEncodeBench.cpp)
target_link_libraries(jux_encode_bench PRIVATE velmora_jux_testsupport)
