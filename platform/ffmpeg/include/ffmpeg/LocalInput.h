#pragma once

// Opening one local media file for reading with FFmpeg, so that it reads
// that file and nothing else:
// - only a regular file: the path is opened without blocking and checked on
//   the open descriptor (a FIFO, a device or a folder is refused at once),
//   and FFmpeg reads that descriptor through an AVIO context of ours;
// - FFmpeg itself opens nothing: the "file" protocol only (protocol
//   whitelist) and every nested open refused;
// - demuxers that open other files by name (concat lists, playlists,
//   manifests, image sequences, scripts) or read no file of their own
//   (devices, network) are not on the format whitelist;
// - the caller's interrupt callback is asked at every read of the file as
//   well as by FFmpeg's own loops, so an abort ends a probe or a read.

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <memory>
#include <string>

namespace ffmpeg {

struct LocalFile;
struct LocalFileCloser {
    void operator()(LocalFile* file) const;
};
struct IoFree {
    void operator()(AVIOContext* io) const;
};
struct InputCloser {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};

// Closed in reverse order: the format, its AVIO context, the file.
struct LocalInput {
    std::unique_ptr<LocalFile, LocalFileCloser> file;
    std::unique_ptr<AVIOContext, IoFree> io;
    std::unique_ptr<AVFormatContext, InputCloser> format;
};

struct LocalInputLimits {
    std::int64_t probeSize = 0;       // bytes; 0: FFmpeg's default
    std::int64_t analyzeDuration = 0; // microseconds; 0: FFmpeg's default
};

// Opens `path` (UTF-8) into `input` and reads the container's header.
// Returns 0, or a negative AVERROR with `fileFailed` telling whether the
// file itself did not open (else its content was not understood or is
// refused) and `error` the reason in words. Throws std::bad_alloc.
int openLocalInput(const std::string& path, const AVIOInterruptCB& interrupt, const LocalInputLimits& limits,
                   LocalInput& input, bool& fileFailed, std::string& error);

// The comma-separated names of the demuxers openLocalInput allows.
const std::string& singleFileDemuxers();

} // namespace ffmpeg
