/*
 * Reads sample clips, damaged files and forbidden paths through the plug-in's C interface and
 * checks the text, thumbnails, errors and extension lists that come back. The library is loaded by
 * its Windows name and its functions are found with GetProcAddress; the objects it hands out are
 * used through their own function tables and given back with release. The fixture's read makes a
 * request, and lastError then fetches the reason for a failure, which has to happen on the thread
 * that failed. A listener passed with the request records the decoder progress and can stop the
 * read. The last test repeats a read in a child process that has no display.
 */
#include "TestClips.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "vantel/vantel.h"
#include "winapi/kernel32.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>

using namespace winapi;

namespace {

class MediaInfoTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the module and
    // the clip folder without checking them again.
    void SetUp() override
    {
        module = LoadLibraryW(u"vantelplugin.dll");
        ASSERT_NE(module, nullptr);
        ASSERT_FALSE(vantel::test::clipFolder().empty());
    }
    void TearDown() override { FreeLibrary(module); }
    // The cast checks nothing: F has to be the type declared for exactly this exported name.
    template <class F> F function(const char* name) const
    {
        return reinterpret_cast<F>(GetProcAddress(module, name));
    }
    // Gives null on failure, with the reason left in lastError. On success the caller owns the
    // result and has to release it.
    VantelMediaInfo* read(const std::string& path, VantelDecoderProgress* listener = nullptr, int width = 64,
                          int height = 64) const
    {
        // Zeroed first, so fields not set below are zero. The request borrows the characters of
        // path, which stay valid because the caller's string outlives the call.
        VantelMediaInfoRequest request{};
        request.size = sizeof request;
        request.path = path.c_str();
        request.width = width;
        request.height = height;
        request.listener = listener;
        return function<VantelReadMediaInfoExFunction>("Vantel_readMediaInfoEx")(&request);
    }
    // The thread's last error: code and message; the object released.
    std::pair<int32_t, std::string> lastError() const
    {
        VantelError* error = function<VantelGetLastErrorFunction>("Vantel_getLastError")();
        if (!error)
            return {0, ""};
        // The message is copied into a std::string before the release, since the pointer from
        // getString belongs to the error object.
        std::pair<int32_t, std::string> result(error->functions->getCode(error),
                                               error->functions->getString(error));
        error->functions->release(error);
        return result;
    }
    static std::string clip(const char* name) { return vantel::test::clipFolder() + "/" + name; }

    HMODULE module = nullptr;
};

// A listener written in C++ behind the C function table: the static functions receive the base
// pointer and cast it back to reach the recorded values. It lives on the test's stack, so it has
// to outlast the read it is passed to.
struct Listener : VantelDecoderProgress {
    Listener() { functions = &table; }
    // Fills the first two slots of the table. It counts nothing and frees nothing, because the
    // test's scope ends the object's life; the constant 1 says that it is still alive.
    static uint32_t keep(VantelDecoderProgress*) { return 1; }
    // Records the call before deciding, so the report that stops the read is kept too. With stopAt
    // set to ".video.0", reports for other ports continue and the first one for that port answers
    // STOP.
    static int32_t progress(VantelDecoderProgress* self, int32_t percent, const char* decoder,
                            const char* port)
    {
        auto& l = *static_cast<Listener*>(self);
        l.decoders.insert(decoder);
        l.ports.insert(port);
        l.percents.push_back(percent);
        return std::string(port) == l.stopAt ? VANTEL_PROGRESS_STOP : VANTEL_PROGRESS_CONTINUE;
    }
    static constexpr VantelDecoderProgressFunctions table = {&keep, &keep, &progress};
    // Compared like a port name, so it means "go on" as long as no port is called that. An empty
    // default would not do: reports with an empty port exist, and one test stops at them.
    std::string stopAt = "never";
    std::set<std::string> decoders, ports;
    std::vector<int32_t> percents;
};

// A BMP header of 100000 × 100000 pixels at 24 bits, without its pixels.
std::string hugeBmp()
{
    // 54 bytes are the 14 of the file header and the 40 of the information header.
    std::string bytes(54, '\0');
    // Writes the low byte first, as BMP wants it: 100000 is 0x186A0 and becomes A0 86 01 00.
    const auto put = [&](std::size_t at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The stated file size, 118, matches the bytes really returned: the header and the 64 zeros
    // appended at the end. Only the dimensions are out of proportion; at 3 bytes a pixel they
    // would need about 30 GB.
    put(2, 54 + 64, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 100000, 4);
    put(22, 100000, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return bytes + std::string(64, '\0');
}

// Reads raw bytes, white space and zeros included. A file that cannot be opened gives an empty
// string.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(MediaInfoTest, EveryClipGivesItsTextAndThumbnail)
{
    int count = 0;
    const vantel::test::Clip* clips = vantel::test::clips(count);
    for (int i = 0; i < count; ++i) {
        const vantel::test::Clip& c = clips[i];
        SCOPED_TRACE(c.name);
        // A plain path and its file URI have to give the same results.
        for (const std::string& path : {clip(c.name), vantel::test::fileUri(clip(c.name))}) {
            VantelMediaInfo* info = read(path);
            ASSERT_NE(info, nullptr) << lastError().second;
            const std::string text = info->functions->getText(info);
            EXPECT_EQ(text.find("<?xml"), 0u);
            EXPECT_NE(text.find("<media-info"), std::string::npos);
            EXPECT_EQ(text.find("customds.decoder"), std::string::npos);
            // A picture counts as video for the thumbnail below, but its text has no video decode
            // information.
            EXPECT_EQ(text.find("<decodeinfo-video") != std::string::npos, c.hasVideo && !c.isPicture)
                << text;
            EXPECT_EQ(text.find("<decodeinfo-audio") != std::string::npos, c.hasAudio) << text;
            const VantelImage* thumbnail = info->functions->getThumbnail(info);
            if (c.hasVideo) {
                ASSERT_NE(thumbnail, nullptr);
                // The thumbnail fits into the 64 × 64 that read asks for and fills it in at least
                // one direction; a 16:9 clip would give 64 × 36. Rows are packed at 4 bytes a
                // pixel, so a width of 64 means a stride of 256.
                EXPECT_TRUE(thumbnail->width == 64 || thumbnail->height == 64);
                EXPECT_LE(thumbnail->width, 64);
                EXPECT_LE(thumbnail->height, 64);
                EXPECT_EQ(thumbnail->stride, thumbnail->width * 4);
            } else {
                EXPECT_EQ(thumbnail, nullptr);
            }
            // Zero shows that ours was the last reference. The thumbnail belongs to the
            // information object and is not looked at after this.
            EXPECT_EQ(info->functions->release(info), 0u);
        }
    }
}

TEST_F(MediaInfoTest, OnlyLocalFilesAreRead)
{
    const std::string mp4 = clip("h264-aac.mp4");
    // Several entries wrap the real clip, so its absence cannot be what makes them fail. The file
    // URIs are turned down for a foreign host, a relative path and a query.
    const std::string refused[] = {
        "http://127.0.0.1:9/clip.mp4",      "concat:" + mp4 + "|" + mp4,
        "subfile:,start,0,end,100,:" + mp4, "pipe:0",
        "file://example.com" + mp4,         "file:relative.mp4",
        "file://" + mp4 + "?x=1",
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(read(path), nullptr);
        // REFUSED, not UNREADABLE: the name itself is turned down, whatever opening it would have
        // given.
        EXPECT_EQ(lastError().first, VANTEL_ERROR_REFUSED);
    }

    // Files that name other files are read alone: nothing they name opens.
    testsupport::TempDir folder;
    // Both lists name the existing clip, so following that entry could produce a result and fail
    // the test. The lists themselves are local files, hence UNREADABLE below and not REFUSED.
    const std::string playlists[] = {
        folder.write("list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nhttp://127.0.0.1:9/a.ts\n"
                                  "#EXTINF:2,\n" +
                                      mp4 + "\n#EXT-X-ENDLIST\n"),
        folder.write("list.ffconcat", "ffconcat version 1.0\nfile '" + mp4 + "'\n"),
    };
    for (const std::string& path : playlists) {
        SCOPED_TRACE(path);
        EXPECT_EQ(read(path), nullptr);
        EXPECT_EQ(lastError().first, VANTEL_ERROR_UNREADABLE);
    }
}

TEST_F(MediaInfoTest, DamagedFilesGiveAnError)
{
    testsupport::TempDir folder;
    const std::string mp4 = contents(clip("h264-aac.mp4"));
    const std::string png = contents(clip("picture.png"));
    const std::string wav = contents(clip("tone.wav"));
    // A FIFO without a writer: opening it to read would wait for ever.
    ASSERT_EQ(::mkfifo(folder.file("pipe.mp4").c_str(), 0600), 0);
    // The cut files start like real ones and end too early. The GIF header needs its explicit
    // length of 13, because it contains zero bytes at which a plain C string would end. /dev/zero
    // has no end, so a reader without a limit would hang here, as it would on the FIFO.
    const std::string files[] = {
        folder.file("pipe.mp4"),
        "/dev/zero",
        folder.write("empty.mp4", ""),
        folder.write("empty.png", ""),
        folder.write("empty.wav", ""),
        folder.write("cut.mp4", mp4.substr(0, mp4.size() / 3)),
        folder.write("cut.png", png.substr(0, 60)),
        folder.write("cut.wav", wav.substr(0, 30)),
        folder.write("noise.mpg", std::string(4096, '\x5a')),
        // Pictures that claim 65535 × 65535 and 100000 × 100000 pixels.
        folder.write("huge.gif",
                     std::string("GIF89a\xff\xff\xff\xff\x80\x00\x00", 13) + std::string(64, '\0')),
        folder.write("huge.bmp", hugeBmp()),
        folder.file("missing.mp4"),
        folder.path().string(),
    };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        EXPECT_EQ(read(path), nullptr);
        const auto [code, message] = lastError();
        EXPECT_EQ(code, VANTEL_ERROR_UNREADABLE) << message;
        EXPECT_FALSE(message.empty());
    }

    // A size smaller than the structure has to be rejected before the path is tried: a missing
    // file would give UNREADABLE, as above, and not INVALID_ARGUMENT.
    VantelMediaInfoRequest request{};
    request.size = sizeof request - 4;
    request.path = "x";
    EXPECT_EQ(function<VantelReadMediaInfoExFunction>("Vantel_readMediaInfoEx")(&request), nullptr);
    EXPECT_EQ(lastError().first, VANTEL_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(function<VantelReadMediaInfoExFunction>("Vantel_readMediaInfoEx")(nullptr), nullptr);
    EXPECT_EQ(lastError().first, VANTEL_ERROR_INVALID_ARGUMENT);
}

TEST_F(MediaInfoTest, TheListenerSeesTheDecoderAndCanStopTheProbe)
{
    Listener going;
    VantelMediaInfo* info = read(clip("h264-aac.mp4"), &going);
    ASSERT_NE(info, nullptr);
    info->functions->release(info);
    // Comparing the whole set shows that video and audio were both reported under this one decoder
    // name.
    EXPECT_EQ(going.decoders, std::set<std::string>({"kvo.avdecoder"}));
    EXPECT_TRUE(going.ports.count(".video.0"));
    EXPECT_TRUE(going.ports.count(".audio.0"));
    EXPECT_EQ(going.percents.back(), 100);

    // The empty port belongs to reports that concern no single stream. Stopping at any of the
    // three gives no result and the same CANCELLED error.
    for (const char* port : {"", ".video.0", ".audio.0"}) {
        SCOPED_TRACE(port);
        Listener stopping;
        stopping.stopAt = port;
        EXPECT_EQ(read(clip("h264-aac.mp4"), &stopping), nullptr);
        EXPECT_EQ(lastError(), std::make_pair(int32_t(VANTEL_ERROR_CANCELLED),
                                              std::string("stopped by the decoder-progress listener")));
    }
}

TEST_F(MediaInfoTest, LastErrorsOfTwoThreadsStayApart)
{
    const std::string mp4 = clip("h264-aac.mp4");
    std::pair<int32_t, std::string> first, second;
    std::thread a([&] {
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(read("http://127.0.0.1:9/" + std::to_string(i)), nullptr);
        first = lastError();
    });
    // Each round ends with a successful read, yet the error fetched after the loop is still the
    // one for the missing file: success does not clear it.
    std::thread b([&] {
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(read(mp4 + ".missing"), nullptr);
            VantelMediaInfo* info = read(mp4);
            ASSERT_NE(info, nullptr);
            info->functions->release(info);
        }
        second = lastError();
    });
    // Both joins have to come before first and second are read, since the threads write them.
    a.join();
    b.join();
    // The message quotes just the scheme, so it is the same for all twenty addresses.
    EXPECT_EQ(first, std::make_pair(int32_t(VANTEL_ERROR_REFUSED), std::string("not a local file: http:")));
    EXPECT_EQ(second.first, VANTEL_ERROR_UNREADABLE);
    EXPECT_NE(second.second.find(".missing"), std::string::npos) << second.second;
}

TEST_F(MediaInfoTest, FileTypesAndExtensionsAreWhatTheLibrariesRead)
{
    VantelFileTypeEnumerator* types =
        function<VantelEnumerateFileTypesFunction>("Vantel_enumerateFileTypes")();
    ASSERT_NE(types, nullptr);
    std::map<std::u16string, int32_t> seen;
    int passes = 0;
    // The map is cleared before each pass, so the checks further down see what the second pass
    // found. If reset did not rewind the enumerator, the map would end up empty.
    for (; passes < 2; ++passes) {
        types->functions->reset(types);
        seen.clear();
        while (const VantelFileType* type = types->functions->next(types)) {
            ASSERT_EQ(type->extension[0], u'.');
            // The second member is false for an extension already in the map, so a duplicate
            // within one pass fails.
            EXPECT_TRUE(seen.emplace(type->extension, type->category).second);
        }
    }
    EXPECT_EQ(types->functions->release(types), 0u);
    const std::pair<const char16_t*, int32_t> expected[] = {
        {u".mp4", VANTEL_FILETYPE_VIDEO},   {u".wmv", VANTEL_FILETYPE_VIDEO},
        {u".mpg", VANTEL_FILETYPE_VIDEO},   {u".mkv", VANTEL_FILETYPE_VIDEO},
        {u".mp3", VANTEL_FILETYPE_AUDIO},   {u".wav", VANTEL_FILETYPE_AUDIO},
        {u".flac", VANTEL_FILETYPE_AUDIO},  {u".jpg", VANTEL_FILETYPE_PICTURE},
        {u".png", VANTEL_FILETYPE_PICTURE}, {u".tiff", VANTEL_FILETYPE_PICTURE},
    };
    for (const auto& [extension, category] : expected) {
        // Has to stop the test when the entry is missing: the operator[] below would insert it
        // with category 0 and also spoil the count compared with the two lists.
        ASSERT_TRUE(seen.count(extension));
        EXPECT_EQ(seen[extension], category);
    }

    VantelValidExtensions* lists = function<VantelGetValidExtensionsFunction>("Vantel_getValidExtensions")();
    ASSERT_NE(lists, nullptr);
    std::set<std::string> media, pictures;
    // Both arrays end with a null pointer. The names are copied into the sets, which are still
    // needed after the lists are released.
    for (const char* const* p = lists->functions->getMediaExtensions(lists); *p; ++p)
        media.insert(*p);
    for (const char* const* p = lists->functions->getPictureExtensions(lists); *p; ++p)
        pictures.insert(*p);
    EXPECT_EQ(lists->functions->release(lists), 0u);
    // Video and audio types share the media list. An extension found in both lists would make the
    // sum one too large.
    EXPECT_EQ(media.size() + pictures.size(), seen.size());
    EXPECT_TRUE(media.count(".mp4") && media.count(".mp3") && !media.count(".png"));
    EXPECT_TRUE(pictures.count(".png") && pictures.count(".jpeg") && !pictures.count(".mp3"));
}

TEST_F(MediaInfoTest, TheDecodeInfoStoreListsTheDecodersUsed)
{
    // The read puts the decoders into the store; they are still listed after its result has been
    // released.
    VantelMediaInfo* info = read(clip("h264-aac.mp4"));
    ASSERT_NE(info, nullptr);
    info->functions->release(info);
    VantelText* text =
        function<VantelGetDecodeInfoStoreXMLDebugInfoFunction>("Vantel_getDecodeInfoStoreXMLDebugInfo")(0);
    ASSERT_NE(text, nullptr);
    const std::string xml = text->functions->getText(text);
    text->functions->release(text);
    EXPECT_NE(xml.find("<decoder name=\"kvo.avdecoder\" dll=\"kvo_avdecoder.dll\" codec=\"h264\""),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("codec=\"aac\""), std::string::npos) << xml;
}

// The library in a process without a display.
TESTSUPPORT_CHILD_ROLE(vantelWithoutDisplay)
{
    // Runs in the child, where the parent sees just the output and the exit code: 2 for a library
    // that does not load, 3 for a failed read.
    HMODULE module = LoadLibraryW(u"vantelplugin.dll");
    if (!module)
        return 2;
    auto read =
        reinterpret_cast<VantelReadMediaInfoExFunction>(GetProcAddress(module, "Vantel_readMediaInfoEx"));
    VantelMediaInfoRequest request{};
    request.size = sizeof request;
    request.path = arguments.at(0).c_str();
    VantelMediaInfo* info = read(&request);
    if (!info)
        return 3;
    // Width and height were left at zero in the request, so the thumbnail is not held to 64
    // pixels; the parent expects 300. endl flushes the line into the pipe.
    std::cout << info->functions->getThumbnail(info)->width << std::endl;
    info->functions->release(info);
    FreeLibrary(module);
    return 0;
}

TEST_F(MediaInfoTest, LoadsWithoutADisplay)
{
    testsupport::ChildOptions options;
    options.pipeOutput = true;
    // The environment belongs to a whole process, hence the child. The empty values and the
    // missing authority file leave it no display to connect to.
    options.environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "XAUTHORITY=/nonexistent"};
    auto child = testsupport::ChildProcess::role("vantelWithoutDisplay", {clip("picture.png")}, options);
    EXPECT_EQ(child.readLine(), "300");
    EXPECT_EQ(child.wait(), 0);
}
