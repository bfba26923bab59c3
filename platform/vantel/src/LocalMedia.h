// Opening one local media file with FFmpeg (ffmpeg/LocalInput.h: regular
// files only, the "file" protocol only, no nested opens or demuxers that
// open other files, the caller's interrupt at every read) with the
// plug-in's bounded probing; and owners for FFmpeg's objects.
#pragma once

#include "ffmpeg/LocalInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <memory>
#include <string>

namespace vantel::plugin {

using FormatCloser = ffmpeg::InputCloser;
using IoCloser = ffmpeg::IoFree;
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

using LocalInput = ffmpeg::LocalInput;

// Opens `path` into `input`. Returns 0, or the FFmpeg error with
// `ioFailed` telling whether the file itself did not open (else its
// contents were not understood) and `error` the reason. Throws
// std::bad_alloc.
int openLocalInput(const std::string& path, const AVIOInterruptCB& interrupt, LocalInput& input,
                   bool& ioFailed, std::string& error);

std::string ffmpegErrorText(int error);

} // namespace vantel::plugin
