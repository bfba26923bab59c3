#include "LocalMedia.h"

#include <cerrno>
#include <new>

namespace vantel::plugin {
namespace {

struct DictionaryFree {
    AVDictionary* dictionary = nullptr;
    ~DictionaryFree() { av_dict_free(&dictionary); }
};

int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

} // namespace

int openLocalInput(const std::string& path, const AVIOInterruptCB& interrupt, LocalInput& input,
                   bool& ioFailed)
{
    const std::string url = "file:" + path;
    ioFailed = true;
    DictionaryFree ioOptions;
    av_dict_set(&ioOptions.dictionary, "protocol_whitelist", "file", 0);
    AVIOContext* rawIo = nullptr;
    int result = avio_open2(&rawIo, url.c_str(), AVIO_FLAG_READ, &interrupt, &ioOptions.dictionary);
    if (result < 0)
        return result;
    input.io.reset(rawIo);
    ioFailed = false;

    AVFormatContext* rawFormat = avformat_alloc_context();
    if (!rawFormat)
        throw std::bad_alloc();
    rawFormat->pb = input.io.get();
    rawFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    rawFormat->interrupt_callback = interrupt;
    rawFormat->io_open = &refuseNestedOpen;
    rawFormat->probesize = kLocalProbeSize;
    rawFormat->max_analyze_duration = kLocalAnalyzeDuration;
    DictionaryFree formatOptions;
    av_dict_set(&formatOptions.dictionary, "protocol_whitelist", "file", 0);
    // On failure avformat_open_input frees the context.
    result = avformat_open_input(&rawFormat, url.c_str(), nullptr, &formatOptions.dictionary);
    if (result < 0)
        return result;
    input.format.reset(rawFormat);
    return 0;
}

std::string ffmpegErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

} // namespace vantel::plugin
