/*
 * Passes the plug-in's limits on probed bytes and analysed time to ffmpeg::openLocalInput, which
 * does the opening, and turns FFmpeg error codes into readable text.
 */
#include "LocalMedia.h"

namespace vantel::plugin {

int openLocalInput(const std::string& path, const AVIOInterruptCB& interrupt, LocalInput& input,
                   bool& ioFailed, std::string& error)
{
    ffmpeg::LocalInputLimits limits;
    limits.probeSize = kLocalProbeSize;
    limits.analyzeDuration = kLocalAnalyzeDuration;
    return ffmpeg::openLocalInput(path, interrupt, limits, input, ioFailed, error);
}

std::string ffmpegErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

} // namespace vantel::plugin
