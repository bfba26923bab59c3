// Opening one local media file with FFmpeg: the "file" protocol only, no
// nested opens (playlists, references), bounded probing and an interrupt
// callback; and owners for FFmpeg's objects.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <memory>
#include <string>

namespace vantel::plugin {

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct IoCloser {
    void operator()(AVIOContext* io) const { avio_closep(&io); }
};
struct CodecCloser {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

constexpr std::int64_t kLocalProbeSize = 5'000'000;       // bytes
constexpr std::int64_t kLocalAnalyzeDuration = 5'000'000; // microseconds

struct LocalInput {
    std::unique_ptr<AVIOContext, IoCloser> io;
    std::unique_ptr<AVFormatContext, FormatCloser> format;
};

// Opens `path` into `input`. Returns 0, or the FFmpeg error with
// `ioFailed` telling whether the file itself did not open (else its
// contents were not understood). Throws std::bad_alloc.
int openLocalInput(const std::string& path, const AVIOInterruptCB& interrupt, LocalInput& input,
                   bool& ioFailed);

std::string ffmpegErrorText(int error);

} // namespace vantel::plugin
