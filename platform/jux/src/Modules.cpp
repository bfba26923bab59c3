// The modules built into the library and the node types each one brings.
// Loading is by name only: nothing is ever looked up on disk.
#include "Media.h"
#include "NodeFactories.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace jux {

const std::vector<NodeType>& nodeTypes()
{
    // The core's own types have an empty module name: always available.
    static const std::vector<NodeType> types = {
        {"", "framerateconvert", makeFrameRateConverter},
        {"", "filewriter", makeFileWriter},
        {"kvo_ffmpeg05", "ffmpeg05.imageconverter", makeImageConverter},
        {"kvo_ffmpeg05", "ffmpeg05.imageresizer", makeImageResizer},
        {"kvo_ffmpeg05", "ffmpeg05.audioconvert", makeAudioConverter},
        {"kvo_ffmpeg05", "ffmpeg05.encoder", makeEncoder},
        {"kvo_ffmpeg05", "ffmpeg05.muxxer", makeFfmpegMuxer},
        {"kvo_avdecoder", "kvo.avdecoder", makeDecoder},
        {"kvo_m2tsmux", "m2tsmux", makeM2tsMuxer},
        {"kvo_wmf", "wmf.encoder", makeWmfEncoder},
    };
    return types;
}

std::string moduleForLoadName(const std::string& loadName)
{
    std::string name = loadName;
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* ext : {".dll", ".so"})
        if (name.size() > std::strlen(ext) &&
            name.compare(name.size() - std::strlen(ext), std::string::npos, ext) == 0)
            name.resize(name.size() - std::strlen(ext));
    for (const auto& t : nodeTypes())
        if (*t.module && name == t.module)
            return name;
    return {};
}

} // namespace jux

extern "C" int jux_formatGetCodecs(const char* format, const char** videoCodec, const char** audioCodec)
{
    if (!format)
        return 0;
    const jux::FormatInfo* f = jux::findFormat(format);
    if (!f)
        return 0;
    if (videoCodec)
        *videoCodec = f->videoCodec;
    if (audioCodec)
        *audioCodec = f->audioCodec;
    return 1;
}
