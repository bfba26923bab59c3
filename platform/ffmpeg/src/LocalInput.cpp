/*
 * Opens one regular file and lets FFmpeg demux it through callbacks on a descriptor that is
 * already open. openLocalInput fills LocalInput in order of dependence: the file, the AVIO context
 * that points at it, then the format that reads through that context. The content is probed first
 * so that a refused demuxer can be named, and refused() decides both that check and the whitelist
 * given to avformat_open_input. After a failure the members set so far stay in the caller's
 * LocalInput, which releases them.
 */
#include "ffmpeg/LocalInput.h"

#include "posix/Retry.h"

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace ffmpeg {

// The AVIO callbacks get this object as their opaque pointer, so it must stay at its address until
// the AVIO context is gone. The size is the one found at opening and does not follow a growing
// file.
struct LocalFile {
    int fd = -1;
    std::int64_t size = 0;
    AVIOInterruptCB interrupt{};

    bool interrupted() const { return interrupt.callback && interrupt.callback(interrupt.opaque) != 0; }
};

void LocalFileCloser::operator()(LocalFile* file) const
{
    if (file->fd >= 0)
        ::close(file->fd);
    delete file;
}

void IoFree::operator()(AVIOContext* io) const
{
    // FFmpeg may have replaced the buffer since it was allocated, so the current one is taken from
    // the context. avio_context_free does not free it.
    av_freep(&io->buffer);
    avio_context_free(&io);
}

namespace {

constexpr int kBufferSize = 64 * 1024;

// Demuxers that open further files by name or run what they read, whatever
// they are given as their own input.
constexpr const char* kRefused[] = {"concat",
                                    "hls",
                                    "dash",
                                    "imf",
                                    "sdp",
                                    "rtp",
                                    "rtsp",
                                    "image2",
                                    "avisynth",
                                    "vapoursynth",
                                    "webm_dash_manifest"};

bool refused(const AVInputFormat* format)
{
    if (format->flags & AVFMT_NOFILE)
        return true;
    // A demuxer's name can be a comma-separated list of aliases; av_match_name compares whole
    // entries, so one matching alias is enough to refuse it.
    for (const char* name : kRefused)
        if (av_match_name(name, format->name))
            return true;
    return false;
}

// Asks the interrupt before touching the file, so an abort shows at the next refill of the buffer.
// A short read is passed on as it is, but zero bytes must become AVERROR_EOF, which is how FFmpeg
// expects the end to be reported.
int readFile(void* opaque, std::uint8_t* buffer, int size)
{
    LocalFile* file = static_cast<LocalFile*>(opaque);
    if (file->interrupted())
        return AVERROR_EXIT;
    const ssize_t n = posix::retryOnSignal(-1, ::read, file->fd, buffer, std::size_t(size));
    if (n < 0)
        return AVERROR(errno);
    return n == 0 ? AVERROR_EOF : int(n);
}

std::int64_t seekFile(void* opaque, std::int64_t offset, int whence)
{
    LocalFile* file = static_cast<LocalFile*>(opaque);
    // AVSEEK_SIZE is a question about the length and must not move the descriptor. AVSEEK_FORCE is
    // FFmpeg's own flag and is masked out below because lseek does not know it.
    if (whence & AVSEEK_SIZE)
        return file->size;
    const off_t at = ::lseek(file->fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : std::int64_t(at);
}

int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

// avformat_open_input swaps the dictionary for one with the entries it did not use; the destructor
// frees whatever is left on either way out.
struct Options {
    AVDictionary* dictionary = nullptr;
    ~Options() { av_dict_free(&dictionary); }
};

std::string errorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

} // namespace

// Built once, at the first call, from the demuxers this FFmpeg has registered. The reference stays
// valid until the program ends.
const std::string& singleFileDemuxers()
{
    static const std::string names = [] {
        std::string list;
        void* state = nullptr;
        while (const AVInputFormat* format = av_demuxer_iterate(&state)) {
            if (refused(format))
                continue;
            if (!list.empty())
                list += ',';
            list += format->name;
        }
        return list;
    }();
    return names;
}

int openLocalInput(const std::string& path, const AVIOInterruptCB& interrupt, const LocalInputLimits& limits,
                   LocalInput& input, bool& fileFailed, std::string& error)
{
    // Stays true until the file is open and its AVIO context exists; failures after that concern
    // the content.
    fileFailed = true;
    // A device is not even opened (an open alone may act on it); the check
    // that holds is the one on the open descriptor below.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        error = "not a regular file";
        return AVERROR(EINVAL);
    }
    // Without blocking: a FIFO with no writer opens at once and is refused
    // below; regular files ignore the flag.
    const int fd =
        posix::retryOnSignal(-1, ::open, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // errno is saved at once, since the calls that build the message may change it.
        const int code = errno;
        error = std::strerror(code);
        return AVERROR(code);
    }
    // From here the descriptor has an owner, so the returns and throws below need not close it.
    input.file.reset(new LocalFile{fd, 0, interrupt});
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return AVERROR(EINVAL);
    }
    input.file->size = std::int64_t(info.st_size);

    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
    if (!buffer)
        throw std::bad_alloc();
    AVIOContext* io =
        avio_alloc_context(buffer, kBufferSize, 0, input.file.get(), &readFile, nullptr, &seekFile);
    // Without a context nobody owns the buffer yet, so it is freed by hand.
    if (!io) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    input.io.reset(io);
    fileFailed = false;

    AVFormatContext* format = avformat_alloc_context();
    if (!format)
        throw std::bad_alloc();
    format->pb = io;
    // Tells FFmpeg that pb belongs to the caller, so closing the format leaves it for IoFree.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->interrupt_callback = interrupt;
    format->io_open = &refuseNestedOpen;
    if (limits.probeSize > 0)
        format->probesize = limits.probeSize;
    if (limits.analyzeDuration > 0)
        format->max_analyze_duration = limits.analyzeDuration;
    // The demuxer first, to name a refused one; the whitelist below holds
    // as well.
    const std::string url = "file:" + path;
    const AVInputFormat* demuxer = nullptr;
    // The probe puts the bytes it read back into the context, so the demuxer still starts at the
    // beginning. The URL serves as a name hint here; the data comes from io.
    const int probed = av_probe_input_buffer2(io, &demuxer, url.c_str(), nullptr, 0,
                                              limits.probeSize > 0 ? unsigned(limits.probeSize) : 0);
    if (probed < 0) {
        // The format is still a raw pointer at this stage, so the early returns have to free it
        // themselves.
        avformat_free_context(format);
        error = errorText(probed);
        return probed;
    }
    if (refused(demuxer)) {
        avformat_free_context(format);
        error = std::string("the ") + demuxer->name + " format reads other files";
        return AVERROR(EPERM);
    }
    Options options;
    av_dict_set(&options.dictionary, "protocol_whitelist", "file", 0);
    av_dict_set(&options.dictionary, "format_whitelist", singleFileDemuxers().c_str(), 0);
    // On failure avformat_open_input frees the context.
    const int result = avformat_open_input(&format, url.c_str(), demuxer, &options.dictionary);
    if (result < 0) {
        error = errorText(result);
        return result;
    }
    input.format.reset(format);
    return 0;
}

} // namespace ffmpeg
