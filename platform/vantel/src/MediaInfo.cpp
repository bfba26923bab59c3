// Media information: clips and sound files probed with FFmpeg (local files
// only, bounded probe), pictures with FreeImage.
#include "DecodeInfoStore.h"
#include "LastError.h"
#include "LocalMedia.h"
#include "LocalPath.h"
#include "Objects.h"

#include "ffmpeg/Checked.h"
#include "picture/PictureFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}
#include <FreeImage.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace vantel::plugin {
namespace {

constexpr const char* kOperation = "Vantel_readMediaInfoEx";
// These names are reported whichever FFmpeg decoder does the work; the codec attribute tells the
// formats apart.
constexpr const char* kDecoder = "kvo.avdecoder";
constexpr const char* kDecoderDll = "kvo_avdecoder.dll";
constexpr const char* kVideoPort = ".video.0";
constexpr const char* kAudioPort = ".audio.0";

// Bounds of one probe: what FFmpeg reads and analyses to find the streams,
// the packets read for the thumbnail, the time it may take, the pictures
// decoded.
constexpr int kThumbnailPackets = 3000;
// Packets read near the end of the file to measure the video's length; when they run out first,
// the length from the headers is used.
constexpr int kTailPackets = 5000;
// Runs from the construction of the Probe and is checked in FFmpeg's interrupt callback, so it
// does not bound the picture path.
constexpr std::chrono::seconds kProbeTime{60};
// An area, not a limit on the sides: 16384 x 4096 is exactly as large and passes.
constexpr std::int64_t kMaxFramePixels = 8192LL * 8192LL;
constexpr std::int64_t kMaxPicturePixels = 150'000'000;
// Also caps the thumbnail when the request gives no box and so asks for the full size.
constexpr std::int32_t kMaxThumbnailSide = 4096;

// A failure of the probe, turned into the last error at the boundary.
struct Failure {
    std::int32_t code;
    std::string message;
    // The errno or FFmpeg code behind the failure, 0 where there is none.
    std::int32_t additionalCode = 0;
};

// The result handed to the C caller. It owns the XML and the thumbnail's pixels, so the pointers
// its functions return are good until the object is released for the last time.
class MediaInfo final : public RefCounted<MediaInfo, VantelMediaInfo> {
public:
    MediaInfo(std::string text, std::vector<std::uint8_t> pixels, std::int32_t width, std::int32_t height)
        : RefCounted(&table), m_text(std::move(text)), m_pixels(std::move(pixels))
    {
        m_image.width = width;
        m_image.height = height;
        m_image.stride = width * 4;
        // Taken from the member, since the parameter has been moved from. The vector is not
        // changed afterwards, which keeps this pointer valid.
        m_image.pixels = m_pixels.data();
    }

private:
    static const MediaInfo& self(const VantelMediaInfo* m) { return *static_cast<const MediaInfo*>(m); }
    static const char* text(const VantelMediaInfo* m) { return self(m).m_text.c_str(); }
    static const VantelImage* thumbnail(const VantelMediaInfo* m)
    {
        // A missing thumbnail shows as a null image, not as an image of size 0.
        return self(m).m_pixels.empty() ? nullptr : &self(m).m_image;
    }
    static constexpr VantelMediaInfoFunctions table = {&addRef, &release, &text, &thumbnail};

    std::string m_text;
    std::vector<std::uint8_t> m_pixels;
    VantelImage m_image{};
};

struct Thumbnail {
    std::vector<std::uint8_t> pixels; // B, G, R, A, rows top-down, no padding
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// `width` × `height` fitted into the box, keeping the aspect; the size itself
// for a box with a 0 side.
void fitInto(std::int32_t width, std::int32_t height, std::int32_t boxWidth, std::int32_t boxHeight,
             std::int32_t& outWidth, std::int32_t& outHeight)
{
    if (boxWidth <= 0 || boxHeight <= 0) {
        boxWidth = width;
        boxHeight = height;
    }
    // The cap applies after the fallback to the full size, so an 8000 x 6000 picture without a box
    // becomes 4096 x 3072.
    boxWidth = std::min(boxWidth, kMaxThumbnailSide);
    boxHeight = std::min(boxHeight, kMaxThumbnailSide);
    // The smaller ratio makes both sides fit: 1920 x 1080 in a 320 x 320 box has ratios 0.167 and
    // 0.296 and becomes 320 x 180. Small pictures are enlarged: 100 x 50 in a 400 x 400 box
    // becomes 400 x 200.
    const double scale = std::min(double(boxWidth) / width, double(boxHeight) / height);
    // Very thin pictures keep at least one pixel: 4000 x 2 in a 100 x 100 box has a height of
    // 0.05, which rounds to 0 and is raised to 1.
    outWidth = std::clamp(static_cast<std::int32_t>(std::lround(width * scale)), 1, boxWidth);
    outHeight = std::clamp(static_cast<std::int32_t>(std::lround(height * scale)), 1, boxHeight);
}

std::string number(double value)
{
    char buffer[64];
    // std::to_chars ignores the locale, so the XML gets a decimal point under any setting; 12.5
    // becomes "12.500000".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string attribute(const char* name, const std::string& value)
{
    // Values are escaped here, so callers pass raw text; escaping beforehand would double it. The
    // name goes in unescaped and must be a valid attribute name.
    return std::string(" ") + name + "=\"" + escapeXml(value) + "\"";
}

std::string attribute(const char* name, std::int64_t value)
{
    return attribute(name, std::to_string(value));
}

// "16:9" and "4:3" within 1 %, else the reduced fraction.
std::string aspectText(std::int64_t width, std::int64_t height)
{
    // The tolerance catches sizes that only nearly match: 1366 x 768 is 0.05 % off and counts as
    // 16:9.
    const double aspect = double(width) / height;
    if (std::fabs(aspect / (16.0 / 9.0) - 1) < 0.01)
        return "16:9";
    if (std::fabs(aspect / (4.0 / 3.0) - 1) < 0.01)
        return "4:3";
    int num = 0, den = 0;
    // Reduces the fraction with both terms held to at most 1 << 20: 2560 x 1080 gives 64:27.
    av_reduce(&num, &den, width, height, 1 << 20);
    return std::to_string(num) + ":" + std::to_string(den);
}

// Inside this unnamed namespace it hides the function of the same name declared in LocalMedia.h.
std::string ffmpegErrorText(int error)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, buffer, sizeof buffer);
    return buffer;
}

// Probes one file. run tries it as a picture first and gives it to FFmpeg only when it is not one;
// both ways yield the XML and perhaps a thumbnail. Steps give up by throwing Failure, which
// Vantel_readMediaInfoEx turns into the last error. The request is held by reference and must
// outlive the probe.
class Probe {
public:
    Probe(const VantelMediaInfoRequest& request, std::string path)
        : m_request(request), m_path(std::move(path)),
          m_deadline(std::chrono::steady_clock::now() + kProbeTime)
    {
    }

    VantelMediaInfo* run()
    {
        // Comes before any library opens the file, so a missing, empty or special file gets a
        // message of its own.
        checkFile();
        progress(0, "");
        std::unique_ptr<picture::PictureFile> file;
        try {
            file = picture::PictureFile::open(m_path);
        } catch (const picture::Error& error) {
            // Only "not a picture" goes on to FFmpeg; other errors on opening end the probe here.
            if (error.failure() != picture::Failure::kNotAPicture)
                throw Failure{VANTEL_ERROR_UNREADABLE, "cannot open " + m_path + ": " + error.what()};
        }
        std::string xml;
        Thumbnail thumbnail;
        if (file)
            xml = probePicture(*file, thumbnail);
        else
            xml = probeMedia(thumbnail);
        // The listener can still stop the probe at this point, and the finished result is then
        // dropped.
        progress(100, "");
        return new MediaInfo(std::move(xml), std::move(thumbnail.pixels), thumbnail.width, thumbnail.height);
    }

private:
    // The listener's answer -1 ends the probe.
    void progress(std::int32_t percent, const char* port)
    {
        if (!m_request.listener)
            return;
        const std::int32_t answer =
            m_request.listener->functions->onDecoderProgress(m_request.listener, percent, kDecoder, port);
        // The exception unwinds through the calling step, whose owners free the FFmpeg and
        // FreeImage objects held so far.
        if (answer == VANTEL_PROGRESS_STOP)
            throw Failure{VANTEL_ERROR_CANCELLED, "stopped by the decoder-progress listener"};
    }

    void checkFile()
    {
        struct stat status {};
        if (::stat(m_path.c_str(), &status) != 0)
            throw Failure{VANTEL_ERROR_UNREADABLE, "cannot open " + m_path + ": " + std::strerror(errno),
                          errno};
        // stat follows links, so a link to a regular file passes. Directories, devices and pipes
        // are refused before anything opens them, as opening a pipe could block.
        if (!S_ISREG(status.st_mode))
            throw Failure{VANTEL_ERROR_UNREADABLE, "not a regular file: " + m_path};
        if (status.st_size == 0)
            throw Failure{VANTEL_ERROR_UNREADABLE, "empty file: " + m_path};
    }

    std::string probePicture(picture::PictureFile& file, Thumbnail& thumbnail)
    {
        using Bitmap = std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)>;
        const char* name = FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(file.format()));
        const std::string formatName = name ? name : "";
        // The header first where the format allows, so that a hostile size
        // is refused before any pixel memory is taken; the picture is then
        // decoded no larger than the thumbnail needs.
        picture::Size size;
        // Tells whether the header gave the size. If not, longSide stays 0 and the size is taken
        // from the decoded picture.
        bool known = false;
        int longSide = 0;
        try {
            known = file.headerSize(size);
            if (known) {
                // Throws Failure, which the handler below does not match, so its more exact
                // message reaches the caller.
                checkPictureSize(size.width, size.height);
                std::int32_t boxWidth = 0, boxHeight = 0;
                fitInto(std::int32_t(size.width), std::int32_t(size.height), m_request.width,
                        m_request.height, boxWidth, boxHeight);
                // For a 6000 x 4000 picture in a 300 x 300 box the fit is 300 x 200, and decode is
                // asked for 300.
                longSide = std::max(boxWidth, boxHeight);
            }
        } catch (const picture::Error&) {
            throw Failure{VANTEL_ERROR_UNREADABLE, "unreadable picture: " + m_path};
        }
        picture::Bitmap picture;
        try {
            picture = file.decode(longSide);
        } catch (const picture::Error&) {
            throw Failure{VANTEL_ERROR_UNREADABLE, "unreadable picture: " + m_path};
        }
        // The decoded bitmap may be smaller than the picture, so the header's size is preferred
        // for the report.
        const std::int64_t width = known ? size.width : FreeImage_GetWidth(picture.get());
        const std::int64_t height = known ? size.height : FreeImage_GetHeight(picture.get());
        // This is the only size check for a picture whose header did not give its size.
        checkPictureSize(width, height);
        progress(50, kVideoPort);

        // One layout of four bytes per pixel for all sources; the copy loop below steps by 4 and
        // depends on it.
        Bitmap bits(FreeImage_ConvertTo32Bits(picture.get()), &FreeImage_Unload);
        if (!bits)
            throw Failure{VANTEL_ERROR_UNREADABLE, "picture cannot be converted: " + m_path};
        // Frees the decoded picture before scaling, so that no more than two bitmaps are held at
        // once.
        picture.reset();
        fitInto(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), m_request.width,
                m_request.height, thumbnail.width, thumbnail.height);
        // The decoded size need not match the fitted one exactly; the rescale runs only when they
        // differ.
        if (thumbnail.width != std::int64_t(FreeImage_GetWidth(bits.get())) ||
            thumbnail.height != std::int64_t(FreeImage_GetHeight(bits.get()))) {
            Bitmap scaled(FreeImage_Rescale(bits.get(), thumbnail.width, thumbnail.height, FILTER_BILINEAR),
                          &FreeImage_Unload);
            if (!scaled)
                throw Failure{VANTEL_ERROR_OUT_OF_MEMORY, "out of memory"};
            bits = std::move(scaled);
        }
        thumbnail.pixels.resize(std::size_t(thumbnail.width) * thumbnail.height * 4);
        for (std::int32_t y = 0; y < thumbnail.height; ++y) {
            // FreeImage keeps rows bottom-up.
            const BYTE* source = FreeImage_GetScanLine(bits.get(), thumbnail.height - 1 - y);
            std::uint8_t* target = thumbnail.pixels.data() + std::size_t(y) * thumbnail.width * 4;
            // The FI_RGBA constants hold the platform's channel order, so the output is B, G, R, A
            // whichever order FreeImage uses.
            for (std::int32_t x = 0; x < thumbnail.width; ++x, source += 4, target += 4) {
                target[0] = source[FI_RGBA_BLUE];
                target[1] = source[FI_RGBA_GREEN];
                target[2] = source[FI_RGBA_RED];
                target[3] = source[FI_RGBA_ALPHA];
            }
        }
        // A picture is described as a video of duration 0, with its own size and not the
        // thumbnail's. It gets no decodeinfo element.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<media-info>"
               "<video" +
               attribute("width", width) + attribute("height", height) + attribute("duration", "0") +
               "/><picture" + attribute("format", formatName) + "/></media-info>\n";
    }

    static void checkPictureSize(std::int64_t width, std::int64_t height)
    {
        // The limit itself is allowed: 15000 x 10000 is exactly 150,000,000 pixels and passes.
        if (width <= 0 || height <= 0 || width * height > kMaxPicturePixels)
            throw Failure{VANTEL_ERROR_UNREADABLE, "picture size out of range: " + std::to_string(width) +
                                                       "x" + std::to_string(height)};
    }

    // FFmpeg calls this during blocking reads; returning 1 aborts the operation, which then fails
    // with an error. The opaque pointer is the Probe set in probeMedia, so the probe must outlive
    // the input.
    static int interrupt(void* opaque)
    {
        const Probe* probe = static_cast<const Probe*>(opaque);
        return std::chrono::steady_clock::now() > probe->m_deadline ? 1 : 0;
    }

    std::string probeMedia(Thumbnail& thumbnail)
    {
        const AVIOInterruptCB interruptCallback = {&Probe::interrupt, this};
        LocalInput input;
        bool ioFailed = false;
        std::string error;
        int result = openLocalInput(m_path, interruptCallback, input, ioFailed, error);
        // ioFailed separates a file that did not open from contents that were not understood; only
        // the message differs, the code is the same.
        if (result < 0 && ioFailed)
            throw Failure{VANTEL_ERROR_UNREADABLE, "cannot open " + m_path + ": " + error, result};
        if (result < 0)
            throw Failure{VANTEL_ERROR_UNREADABLE, "unreadable media file " + m_path + ": " + error, result};
        // input keeps owning the I/O context, so this pointer is good until the function ends.
        // format is declared after input and destroyed before it, while its I/O context still
        // exists.
        AVIOContext* io = input.io.get();
        std::unique_ptr<AVFormatContext, FormatCloser> format = std::move(input.format);
        progress(20, "");
        result = avformat_find_stream_info(format.get(), nullptr);
        if (result < 0)
            throw Failure{VANTEL_ERROR_UNREADABLE,
                          "unreadable media file " + m_path + ": " + ffmpegErrorText(result), result};

        const int video = findStream(format.get(), AVMEDIA_TYPE_VIDEO);
        const int audio = findStream(format.get(), AVMEDIA_TYPE_AUDIO);
        // One of the two is enough; the XML then has elements only for the stream that was found.
        if (video < 0 && audio < 0)
            throw Failure{VANTEL_ERROR_UNREADABLE, "no audio or video stream in " + m_path};
        const bool seekable = (io->seekable & AVIO_SEEKABLE_NORMAL) != 0;

        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<media-info" +
                          attribute("format", format->iformat->name) + ">";
        if (video >= 0) {
            progress(40, kVideoPort);
            const AVStream* stream = format->streams[video];
            const AVCodecParameters* codec = stream->codecpar;
            // Checked before a decoder is opened, so an oversized video fails before frames are
            // allocated. The product is taken in 64 bits because two ints could overflow.
            if (codec->width <= 0 || codec->height <= 0 ||
                std::int64_t(codec->width) * codec->height > kMaxFramePixels)
                throw Failure{VANTEL_ERROR_UNREADABLE, "video size out of range in " + m_path};
            // FFmpeg gives 0/1 for an unknown sample aspect ratio; such pixels are taken as
            // square, which also avoids a division by 0 later.
            AVRational sar = av_guess_sample_aspect_ratio(format.get(), format->streams[video], nullptr);
            if (sar.num <= 0 || sar.den <= 0)
                sar = AVRational{1, 1};
            // The width as shown with square pixels: 720 stored columns at a ratio of 16:15 become
            // 768. The height stays as stored.
            const std::int64_t displayWidth =
                std::max<std::int64_t>(1, std::llround(double(codec->width) * sar.num / sar.den));
            const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->codec_id);
            const std::string codecName = descriptor ? descriptor->name : "unknown";
            // Must come before measuredDuration, which moves the reader towards the end of the
            // file; without a requested time the thumbnail is read on from the current position.
            decodeThumbnail(format.get(), video, displayWidth, codec->height, thumbnail);
            const double length = measuredDuration(format.get(), video, duration(format.get(), stream));
            xml += "<video" + attribute("width", displayWidth) + attribute("height", codec->height) +
                   attribute("duration", number(length)) +
                   attribute(
                       "framerate",
                       number(av_q2d(av_guess_frame_rate(format.get(), format->streams[video], nullptr)))) +
                   attribute("codec", codecName) + "/>";
            // Gives the stored width, unlike the video element's display width. The aspect ratio
            // includes the pixel shape: 720 x 576 at 16:15 is 11520 to 8640, so "4:3".
            xml += "<decodeinfo-video" + attribute("decoder", kDecoder) + attribute("dll", kDecoderDll) +
                   attribute("seek-supported", seekable ? 1 : 0) + attribute("width", codec->width) +
                   attribute("height", codec->height) +
                   attribute("aspect-ratio", aspectText(std::int64_t(codec->width) * sar.num,
                                                        std::int64_t(codec->height) * sar.den)) +
                   attribute("licensefree", 1) + attribute("codec", codecName) + "/>";
            recordDecoderUse(kDecoder, kDecoderDll, codecName, true);
        }
        if (audio >= 0) {
            progress(80, kAudioPort);
            const AVStream* stream = format->streams[audio];
            const AVCodecParameters* codec = stream->codecpar;
            const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->codec_id);
            const std::string codecName = descriptor ? descriptor->name : "unknown";
            // The audio length comes from the headers alone; only video is measured at its last
            // packets.
            xml += "<audio" + attribute("duration", number(duration(format.get(), stream))) +
                   attribute("samplerate", codec->sample_rate) +
                   attribute("channels", codec->ch_layout.nb_channels) + attribute("codec", codecName) + "/>";
            xml += "<decodeinfo-audio" + attribute("decoder", kDecoder) + attribute("dll", kDecoderDll) +
                   attribute("seek-supported", seekable ? 1 : 0) + attribute("licensefree", 1) +
                   attribute("codec", codecName) + "/>";
            recordDecoderUse(kDecoder, kDecoderDll, codecName, true);
        }
        return xml + "</media-info>\n";
    }

    // The stream's own length, else the file's; seconds.
    static double duration(const AVFormatContext* format, const AVStream* stream)
    {
        // A stream counts in its own time base, so 450000 at 1/90000 is 5 seconds; the file's
        // duration is in units of AV_TIME_BASE. A result of 0 means neither is known.
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            return stream->duration * av_q2d(stream->time_base);
        if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            return double(format->duration) / AV_TIME_BASE;
        return 0;
    }

    // The video's length from its last packets: containers whose header
    // gives one length for all streams, measured from 0 (ASF), or none at
    // all (program streams) are read near their end. `fallback` when the end
    // is not reached within the bounds.
    static double measuredDuration(AVFormatContext* format, int index, double fallback)
    {
        const AVStream* stream = format->streams[index];
        // Measuring needs a known start to subtract and a reader that can jump to the end.
        if (stream->start_time == AV_NOPTS_VALUE || !(format->pb->seekable & AVIO_SEEKABLE_NORMAL))
            return fallback;
        const double timeBase = av_q2d(stream->time_base);
        const AVRational rate = av_guess_frame_rate(format, format->streams[index], nullptr);
        // Stands in for packets without a duration of their own: 0.04 seconds at 25 frames per
        // second, 0 when the rate is unknown.
        const double frame = rate.num > 0 && rate.den > 0 ? 1 / av_q2d(rate) : 0;
        const double start = stream->start_time * timeBase;
        // Aims 3 seconds before the expected end: for 10 seconds at 1/90000 that is the start plus
        // 630000. With a fallback of 0 it is the start itself, and the packet bound decides
        // whether the end is reached.
        const std::int64_t target = stream->start_time + std::llround(std::max(0.0, fallback - 3) / timeBase);
        if (av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD) < 0)
            return fallback;
        std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
        if (!packet)
            throw Failure{VANTEL_ERROR_OUT_OF_MEMORY, "out of memory"};
        double end = -1;
        for (int read = 0; read < kTailPackets; ++read) {
            const int result = av_read_frame(format, packet.get());
            if (result == AVERROR_EOF) {
                // Only a read that reaches the end of the file gives a measured length. It is
                // relative to the start: an end at 11.4 with a start at 1.4 is 10 seconds.
                return end > start ? end - start : fallback;
            }
            // Covers the deadline too: an interrupted read ends up here and the header's length is
            // kept.
            if (result < 0)
                return fallback;
            if (packet->stream_index == index && packet->pts != AV_NOPTS_VALUE) {
                const double duration = packet->duration > 0 ? packet->duration * timeBase : frame;
                // Packets arrive in decoding order, so the last one read need not be the last one
                // shown; hence the maximum.
                end = std::max(end, packet->pts * timeBase + duration);
            }
            av_packet_unref(packet.get());
        }
        return fallback;
    }

    // The best stream of the type that has a decoder; cover pictures of sound
    // files are no video.
    static int findStream(AVFormatContext* format, AVMediaType type)
    {
        int best = -1;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* stream = format->streams[i];
            if (stream->codecpar->codec_type != type || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                continue;
            if (!avcodec_find_decoder(stream->codecpar->codec_id))
                continue;
            // Remembers the first match, but a later stream marked as default wins: with usable
            // streams 1 and 2 and only 2 marked, the result is 2.
            if (best < 0)
                best = static_cast<int>(i);
            if (stream->disposition & AV_DISPOSITION_DEFAULT)
                return static_cast<int>(i);
        }
        return best;
    }

    // The first picture at or after the request's time, fitted into the
    // request's box; none when no picture decodes within the bounds.
    void decodeThumbnail(AVFormatContext* format, int index, std::int64_t displayWidth,
                         std::int64_t displayHeight, Thumbnail& thumbnail)
    {
        const AVStream* stream = format->streams[index];
        // findStream accepted only a stream whose codec has a decoder, so the same lookup finds
        // one here.
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        std::unique_ptr<AVCodecContext, CodecCloser> codec(avcodec_alloc_context3(decoder));
        if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
            throw Failure{VANTEL_ERROR_OUT_OF_MEMORY, "out of memory"};
        codec->thread_count = 1;
        // Repeats the size limit inside the decoder, since the coded pictures may be larger than
        // the headers said.
        codec->max_pixels = kMaxFramePixels;
        // A decoder that does not open costs only the thumbnail; the XML is still written.
        if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
            return;

        const double start =
            stream->start_time != AV_NOPTS_VALUE ? stream->start_time * av_q2d(stream->time_base) : 0;
        // The requested time counts from the clip's start, while timestamps may begin elsewhere: a
        // start of 1.4 and a request of 2 give 3.4. Negative times count as 0.
        const double target = start + std::max(0.0, m_request.time);
        if (m_request.time > 0) {
            // Converts seconds to the stream's units: 3.4 at 1/90000 is 306000.
            const std::int64_t timestamp = std::llround(target / av_q2d(stream->time_base));
            // Without the seek the pictures are read on from where the reader
            // is and those before the time dropped, within the packet bound.
            (void)ffmpeg::checked(av_seek_frame(format, index, timestamp, AVSEEK_FLAG_BACKWARD), format,
                                  "seeking to the thumbnail's time");
        }
        std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
        if (!packet || !frame)
            throw Failure{VANTEL_ERROR_OUT_OF_MEMORY, "out of memory"};

        // Takes frames from the decoder until one is acceptable. True leaves that frame in place
        // for scaling; false means the decoder needs another packet or is at its end.
        const auto takeFrame = [&]() -> bool {
            while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
                const std::int64_t pts = frame->best_effort_timestamp;
                // The backward seek lands at or before the target, so earlier frames are decoded
                // and dropped. The 1e-6 keeps a frame whose time falls just short through
                // rounding, and a frame without a timestamp is accepted.
                if (m_request.time > 0 && pts != AV_NOPTS_VALUE &&
                    pts * av_q2d(stream->time_base) < target - 1e-6) {
                    av_frame_unref(frame.get());
                    continue;
                }
                return true;
            }
            return false;
        };
        bool found = false;
        for (int read = 0; read < kThumbnailPackets && !found; ++read) {
            const int result = av_read_frame(format, packet.get());
            // End of file and read errors are treated alike: frames already in the decoder may
            // still give a picture below.
            if (result < 0)
                break;
            // A packet the decoder rejects is skipped, so one damaged packet does not end the
            // search.
            if (packet->stream_index == index && avcodec_send_packet(codec.get(), packet.get()) >= 0)
                found = takeFrame();
            av_packet_unref(packet.get());
        }
        // Decoders may hold frames back for reordering, so in a very short clip the wanted picture
        // can appear only after this.
        if (!found) {
            // Drains the decoder; a failure shows as no frame.
            (void)avcodec_send_packet(codec.get(), nullptr);
            found = takeFrame();
        }
        if (!found || frame->width <= 0 || frame->height <= 0)
            return;
        progress(60, kVideoPort);

        // Fits the display size and not the stored one, so the scaler also stretches non-square
        // pixels to their proper shape.
        fitInto(static_cast<std::int32_t>(displayWidth), static_cast<std::int32_t>(displayHeight),
                m_request.width, m_request.height, thumbnail.width, thumbnail.height);
        SwsContext* scaler =
            sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), thumbnail.width,
                           thumbnail.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) {
            // fitInto has already set a size; the reset makes it agree with the missing pixels.
            thumbnail = Thumbnail();
            return;
        }
        thumbnail.pixels.assign(std::size_t(thumbnail.width) * thumbnail.height * 4, 0);
        std::uint8_t* planes[4] = {thumbnail.pixels.data(), nullptr, nullptr, nullptr};
        int strides[4] = {thumbnail.width * 4, 0, 0, 0};
        const int rows = sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        sws_freeContext(scaler);
        if (rows <= 0) {
            thumbnail = Thumbnail();
            return;
        }
        // Byte 3 of each pixel is alpha; setting it makes the thumbnail opaque even when the video
        // has transparency.
        for (std::size_t i = 3; i < thumbnail.pixels.size(); i += 4)
            thumbnail.pixels[i] = 255;
    }

    const VantelMediaInfoRequest& m_request;
    const std::string m_path;
    const std::chrono::steady_clock::time_point m_deadline;
};

} // namespace
} // namespace vantel::plugin

// The C entry point: checks the request, resolves its path and runs a Probe. On failure it returns
// null and sets the thread's last error.
extern "C" VANTEL_API VantelMediaInfo* Vantel_readMediaInfoEx(const VantelMediaInfoRequest* request)
{
    using namespace vantel::plugin;
    // No exception leaves the library.
    try {
        // The size must match this library's structure exactly and is compared before path is
        // read, so a request with another layout is refused without using its other fields.
        if (!request || request->size != static_cast<int32_t>(sizeof(VantelMediaInfoRequest)) ||
            !request->path) {
            setLastError(VANTEL_ERROR_INVALID_ARGUMENT, "invalid media-info request", kOperation);
            return nullptr;
        }
        std::string reason;
        std::string path = localPathOf(request->path, reason);
        // An empty path means localPathOf refused the text and filled in reason.
        if (path.empty()) {
            setLastError(VANTEL_ERROR_REFUSED, reason, kOperation);
            return nullptr;
        }
        return Probe(*request, std::move(path)).run();
    } catch (const Failure& failure) {
        setLastError(failure.code, failure.message, kOperation, failure.additionalCode);
    } catch (const std::bad_alloc&) {
        setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", kOperation);
    } catch (...) {
        // Also catches exceptions from the libraries that the probe did not turn into a Failure.
        setLastError(VANTEL_ERROR_INTERNAL, "internal error", kOperation);
    }
    return nullptr;
}
