#pragma once

// FFmpeg results that must not pass unseen: a failed call is logged where
// the codec's own messages go, and the result is handed back for the caller
// to act on. Header only.

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace ffmpeg {

// Logs "<what> failed: <reason>" at error level on the log of `logObject`:
// a context that starts with its AVClass (codec, format or scaler context)
// or null. The message takes FFmpeg's log route, as the codec's own do: to
// the media-graph context that holds the codec or runs the graph
// (platform/jux), else to FFmpeg's log callback (standard error by default).
inline void logFailure(void* logObject, const char* what, int error)
{
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, reason, sizeof reason);
    av_log(logObject, AV_LOG_ERROR, "%s failed: %s\n", what, reason);
}

// The result of an FFmpeg call; a negative one (an AVERROR code) is logged
// first with logFailure.
[[nodiscard]] inline int checked(int result, void* logObject, const char* what)
{
    if (result < 0)
        logFailure(logObject, what, result);
    return result;
}

} // namespace ffmpeg
