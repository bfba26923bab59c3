// Opening local media files: a WAV written here opens; special files,
// concat lists and playlists that name it are refused; the caller's
// interrupt ends the open.

#include "ffmpeg/LocalInput.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <sys/stat.h>

namespace {

// Emits the lowest byte first: 8000 is 0x1F40, so four bytes come out as 40 1F 00 00.
std::string littleEndian(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// One second of 8 kHz mono 16-bit silence.
std::string wav()
{
    // 8000 samples of 2 bytes each. The RIFF size adds 36 for what follows its own field: 4 for
    // WAVE, 24 for the fmt chunk and 8 for the data chunk's header.
    const std::uint32_t data = 16000;
    return "RIFF" + littleEndian(36 + data, 4) + "WAVEfmt " + littleEndian(16, 4) + littleEndian(1, 2) +
           littleEndian(1, 2) + littleEndian(8000, 4) + littleEndian(16000, 4) + littleEndian(2, 2) +
           littleEndian(16, 2) + "data" + littleEndian(data, 4) + std::string(data, '\0');
}

// Keeps the opened input together with the outcome, so the file stays open for as long as a test
// holds this object.
struct Opened {
    int result = 0;
    bool fileFailed = false;
    std::string error;
    ffmpeg::LocalInput input;
};

// The default interrupt has no callback and so does not stop anything; the empty limits leave
// FFmpeg's probing defaults in place.
Opened open(const std::string& path, const AVIOInterruptCB& interrupt = {})
{
    Opened o;
    o.result = ffmpeg::openLocalInput(path, interrupt, {}, o.input, o.fileFailed, o.error);
    return o;
}

} // namespace

TEST(LocalInput, ARegularFileOpensOverItsOwnDescriptor)
{
    testsupport::TempDir dir;
    Opened o = open(dir.write("tone.wav", wav()));
    ASSERT_EQ(o.result, 0) << o.error;
    EXPECT_STREQ(o.input.format->iformat->name, "wav");
    // Seekable because openLocalInput gives the AVIO context a seek callback.
    EXPECT_TRUE(o.input.format->pb->seekable & AVIO_SEEKABLE_NORMAL);
    EXPECT_GE(avformat_find_stream_info(o.input.format.get(), nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    EXPECT_EQ(av_read_frame(o.input.format.get(), packet), 0);
    av_packet_free(&packet);
}

TEST(LocalInput, SpecialFilesAreRefusedWithoutBlocking)
{
    testsupport::TempDir dir;
    const std::string fifo = dir.file("pipe.wav");
    // The pipe has no writer, so a plain blocking open for reading would hang the test here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path() / "folder.wav");
    for (const std::string& path : {fifo, dir.file("folder.wav"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        Opened o = open(path);
        EXPECT_LT(o.result, 0);
        EXPECT_TRUE(o.fileFailed);
        EXPECT_EQ(o.error, "not a regular file");
    }
    // A missing path fails the first stat, which is not an error by itself; the open that follows
    // supplies ENOENT.
    Opened missing = open(dir.file("missing.wav"));
    EXPECT_EQ(missing.result, AVERROR(ENOENT));
    EXPECT_TRUE(missing.fileFailed);
}

TEST(LocalInput, ListsAndPlaylistsThatNameOtherFilesAreRefused)
{
    testsupport::TempDir dir;
    const std::string tone = dir.write("tone.wav", wav());
    // The first two cases name a tone.wav that really exists beside them, so a missing target
    // cannot be the reason for the refusal. list.txt shows that the content gives a list away even
    // under a neutral extension.
    const std::pair<const char*, std::string> cases[] = {
        {"list.ffconcat", "ffconcat version 1.0\nfile '" + tone + "'\n"},
        {"list.txt", "ffconcat version 1.0\nfile tone.wav\nfile tone.wav\n"},
        {"play.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\ntone.wav\n#EXT-X-ENDLIST\n"},
        {"session.sdp",
         "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\nm=audio 5004 RTP/AVP 0\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        Opened o = open(dir.write(name, text));
        EXPECT_LT(o.result, 0) << (o.input.format ? o.input.format->iformat->name : "");
        // The list itself opened as a regular file; what is refused is its content.
        EXPECT_FALSE(o.fileFailed);
        // This wording comes from the check right after probing, so the demuxer was recognised and
        // turned down before it could run.
        EXPECT_NE(o.error.find("format reads other files"), std::string::npos) << o.error;
    }
    const std::string& allowed = ffmpeg::singleFileDemuxers();
    EXPECT_NE(allowed.find("wav"), std::string::npos);
    EXPECT_NE(allowed.find("matroska"), std::string::npos);
    // The added commas make this a search for whole names; otherwise image2 would also be found
    // inside image2pipe.
    for (const char* name : {"concat", "hls", "image2", "sdp"})
        EXPECT_EQ(("," + allowed + ",").find(std::string(",") + name + ","), std::string::npos) << name;
}

TEST(LocalInput, TheCallersInterruptEndsTheOpen)
{
    testsupport::TempDir dir;
    const std::string tone = dir.write("tone.wav", wav());
    std::atomic<bool> abort{true};
    // A lambda without captures converts to the C function pointer, and the flag travels as the
    // opaque pointer. The flag is declared before the inputs that use it and therefore outlives
    // them.
    const AVIOInterruptCB interrupt = {
        [](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; }, &abort};
    // Opening the path does not ask the interrupt; the first read of the probe does, which is why
    // fileFailed is false.
    Opened stopped = open(tone, interrupt);
    EXPECT_LT(stopped.result, 0);
    EXPECT_FALSE(stopped.fileFailed);
    // Opened while the flag is down, a later abort ends the reads.
    abort = false;
    Opened o = open(tone, interrupt);
    ASSERT_EQ(o.result, 0) << o.error;
    abort = true;
    AVPacket* packet = av_packet_alloc();
    int read = 0;
    // The whole file of 16044 bytes fits into the 64 KiB buffer, so packets may still arrive after
    // the abort. The loop runs on to the first error, and its bound ends the test if none comes.
    for (int i = 0; i < 100 && read >= 0; ++i) {
        read = av_read_frame(o.input.format.get(), packet);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // The exact code matters: an ordinary end of file would also stop the loop, but with
    // AVERROR_EOF.
    EXPECT_EQ(read, AVERROR_EXIT);
}
