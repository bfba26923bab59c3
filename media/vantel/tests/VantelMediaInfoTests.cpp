/*
 * Checks what the halv binding makes of media files, file types, pictures and media-info texts.
 * The first tests read real clips through the built plug-in, and others hand pixels or XML
 * straight to the classes that hold the result. The last group runs over the test plug-in:
 * FakePluginTest lays it in the lib folder of a program copy, and run() starts that copy in the
 * fakeVantel role with the canned answers in its environment. The role prints its results, and
 * PrintingLog adds the log lines to the same stream, so one comparison covers both and their
 * order.
 */
#include "TestClips.h"

#include "PluginTestSupport.h"
#include "graphics/WXError.h"
#include "halv/Error.h"
#include "halv/VantelDisplaySettings.h"
#include "halv/VantelError.h"
#include "halv/VantelHandler.h"
#include "halv/VantelHandlerMovieInfo.h"
#include "halv/WXVantelImage.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "vantel/DecoderProgress.h"
#include "vantel/vantel.h"
#include "vantel/wx/VantelHandler.h"
#include "wxutil/LogManager.h"
#include "wxutil/WxUtil.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

using plugintest::Settings;

std::string utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

std::string clip(const char* name)
{
    return vantel::test::clipFolder() + "/" + name;
}

// The log lines, written to standard output.
class PrintingLog : public orvo::CObject, public wxutil::ILogManager {
public:
    // The three kinds of line print alike, so a test sees that something was logged and its text,
    // but not whether it was an error.
    void logInfo(const wxString& category, const wxString& text) override { print(category, text); }
    void logError(const wxString& category, const wxString& text) override { print(category, text); }
    void log(const wxString& category, const wxString& text) override { print(category, text); }
    void logFile(const wxString&, const wxFileName&) override {}
    wxString getLogFilePath() override { return wxString(); }

private:
    static void print(const wxString& category, const wxString& text)
    {
        std::cout << "log " << utf8(category) << ": " << utf8(text) << std::endl;
    }
};

// Counts the calls and asks for a stop when the port equals stopPort. A name that no port has,
// such as "none", lets the probe run to its end.
struct StopAt : vantel::IDecoderProgress {
    std::int32_t onDecoderProgress(std::int32_t, const char* decoder, const char* port) override
    {
        ++calls;
        EXPECT_STREQ(decoder, "kvo.avdecoder");
        return std::string(port) == stopPort ? kStop : kContinue;
    }
    std::string stopPort;
    int calls = 0;
};

} // namespace

TEST(VantelMediaInfo, ClipsSoundsAndPictures)
{
    Settings settings;
    halv::CVantelHandler handler(settings);
    int count = 0;
    const vantel::test::Clip* clips = vantel::test::clips(count);
    // With an empty folder each path would become "/name" and every clip would fail, so the test
    // ends here instead.
    ASSERT_FALSE(vantel::test::clipFolder().empty());
    for (int i = 0; i < count; ++i) {
        const vantel::test::Clip& c = clips[i];
        SCOPED_TRACE(c.name);
        // Each clip is read by its plain path and by its file URI, and both must give the same
        // answers.
        for (const std::string& path : {clip(c.name), vantel::test::fileUri(clip(c.name))}) {
            SCOPED_TRACE(path);
            orvo::P<halv::CVantelHandlerMovieInfo> info =
                handler.readMediaInfoEx(path.c_str(), 64, 64, 0, 0, nullptr);
            ASSERT_TRUE(info);
            // A picture counts as video for its size and thumbnail, but it has no decoder name, is
            // not licence-free and can't be sought in.
            const bool clipVideo = c.hasVideo && !c.isPicture;
            if (c.hasVideo) {
                EXPECT_EQ(info->getSize(), wxSize(c.width, c.height));
            } else {
                EXPECT_EQ(info->getSize(), wxSize(64, 64)); // the request's size
            }
            EXPECT_EQ(info->getDecodeSize(), wxSize(c.decodeWidth, c.decodeHeight));
            EXPECT_NEAR(info->getDuration(), c.duration, 0.04);
            if (c.hasAudio) {
                EXPECT_NEAR(info->getAudioDuration(), c.duration, 0.05);
            }
            EXPECT_EQ(utf8(info->getVideoDecoderName()), clipVideo ? "kvo.avdecoder" : "");
            EXPECT_EQ(utf8(info->getVideoDecoderLibrary()), clipVideo ? "kvo_avdecoder.dll" : "");
            EXPECT_EQ(utf8(info->getAudioDecoderName()), c.hasAudio ? "kvo.avdecoder" : "");
            EXPECT_EQ(utf8(info->getAudioDecoderLibrary()), c.hasAudio ? "kvo_avdecoder.dll" : "");
            EXPECT_EQ(info->isVideoLicenseFree(), clipVideo);
            EXPECT_EQ(info->isAudioLicenseFree(), c.hasAudio);
            // Either a real video stream or a sound stream is enough.
            EXPECT_EQ(info->isSeekable(), clipVideo || c.hasAudio);
            EXPECT_FALSE(info->hasPoorAudioDecoder());
            EXPECT_EQ(utf8(info->getAspectRatio()), c.aspect);

            const wxImage& thumbnail = info->getThumbnail();
            ASSERT_TRUE(thumbnail.IsOk());
            // A sound file still gets a thumbnail, of the requested size. It has no picture to
            // compare, so the pass for this path ends here.
            if (!c.hasVideo) {
                EXPECT_EQ(thumbnail.GetSize(), wxSize(64, 64));
                continue;
            }
            // Fitted into 64 × 64 with the picture's aspect.
            const double aspect = double(c.width) / c.height;
            // The longer side becomes 64 and the other is rounded: 320 × 180 has the aspect 1.78
            // and gives 64 × 36, and 180 × 320 gives 36 × 64.
            const wxSize fitted = aspect >= 1 ? wxSize(64, int(std::lround(64 / aspect)))
                                              : wxSize(int(std::lround(64 * aspect)), 64);
            EXPECT_EQ(thumbnail.GetSize(), fitted);
            // Only the middle pixel is compared, with a margin of 8 in each channel, as coding and
            // scaling can shift a colour slightly.
            const int x = thumbnail.GetWidth() / 2, y = thumbnail.GetHeight() / 2;
            EXPECT_NEAR(thumbnail.GetRed(x, y), c.r, 8);
            EXPECT_NEAR(thumbnail.GetGreen(x, y), c.g, 8);
            EXPECT_NEAR(thumbnail.GetBlue(x, y), c.b, 8);
        }
    }
}

TEST(VantelMediaInfo, LicenceFlagsFilter)
{
    Settings settings;
    halv::CVantelHandler handler(settings);
    struct Case {
        const char* name;
        // 1 asks for a licence-free video decoder, 2 for a licence-free sound decoder, and 3 for
        // both; 0 filters nothing. So tone.mp3 is dropped with 1 and kept with 2, and picture.jpg
        // is kept only with 0.
        std::int32_t flags;
        bool kept;
    };
    // Without video there is no licence-free video decoder, without sound no
    // licence-free sound decoder.
    const Case cases[] = {
        {"h264-aac.mp4", 1, true}, {"h264-aac.mp4", 2, true}, {"h264-aac.mp4", 3, true},
        {"tone.mp3", 1, false},    {"tone.mp3", 2, true},     {"picture.jpg", 1, false},
        {"picture.jpg", 2, false}, {"picture.jpg", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " flags " << c.flags);
        // A file that is filtered out gives an empty pointer and no exception; bool() turns the
        // pointer into a value that can be compared with kept.
        EXPECT_EQ(bool(handler.readMediaInfoEx(clip(c.name).c_str(), 32, 32, 0, c.flags, nullptr)), c.kept);
    }
}

TEST(VantelMediaInfo, RefusedAndDamagedFilesGiveNone)
{
    Settings settings;
    halv::CVantelHandler handler(settings);
    testsupport::TempDir folder;
    // Just the eight signature bytes of a PNG, with no data after them. The escape \x89 ends
    // before the P because P is no hexadecimal digit.
    const std::string cut = folder.write("cut.png", "\x89PNG\r\n\x1a\n");
    const std::string empty = folder.write("empty.mp4", "");
    // Both halves name a clip that other tests read without trouble, so it is the form of the path
    // that is refused.
    const std::string concat = "concat:" + clip("h264-aac.mp4") + "|" + clip("h264-aac.mp4");
    for (const std::string& path : {std::string("http://127.0.0.1:9/clip.mp4"), concat, cut, empty}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(handler.readMediaInfoEx(path.c_str(), 64, 64, 0, 0, nullptr));
    }
    // The listener's -1 stops the probe.
    StopAt listener;
    listener.stopPort = ".video.0";
    EXPECT_FALSE(handler.readMediaInfoEx(clip("h264-aac.mp4").c_str(), 64, 64, 0, 1, &listener));
    // Shows that the probe did reach the listener, so that the empty result isn't due to an
    // earlier refusal.
    EXPECT_GT(listener.calls, 0);
    // The same request with a port name that never matches succeeds, which leaves the stop as the
    // only reason for the failure above.
    listener.stopPort = "none";
    EXPECT_TRUE(handler.readMediaInfoEx(clip("h264-aac.mp4").c_str(), 64, 64, 0, 1, &listener));
}

TEST(VantelMediaInfo, FileTypesExtensionsAndAdapter)
{
    Settings settings;
    halv::CVantelHandler handler(settings);
    // Starts at a value no answer has, so that a call which leaves it untouched is noticed.
    std::int32_t defaults = -1;
    wxArrayString audio, video, pictures, none;
    handler.getFileTypes(0, defaults, audio);
    // This is the number of default extensions at the head of the list and not the list's length:
    // over the test plug-in, four entries come with a 3.
    EXPECT_EQ(defaults, 3);
    handler.getFileTypes(1, defaults, video);
    EXPECT_EQ(defaults, 6);
    handler.getFileTypes(2, defaults, pictures);
    EXPECT_EQ(defaults, 12);
    handler.getFileTypes(9, defaults, none);
    // The variable still held 12 from the call before, so 0 shows that it is written for an
    // unknown category too.
    EXPECT_EQ(defaults, 0);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(audio[0], ".mp3");
    EXPECT_NE(audio.Index(".flac"), wxNOT_FOUND);
    EXPECT_EQ(audio.Index(".mp4"), wxNOT_FOUND);
    EXPECT_EQ(video[0], ".wmv");
    EXPECT_NE(video.Index(".mp4"), wxNOT_FOUND);
    EXPECT_EQ(pictures[0], ".bmp");
    EXPECT_NE(pictures.Index(".webp"), wxNOT_FOUND);
    // No extension twice.
    for (const wxArrayString* list : {&audio, &video, &pictures}) {
        for (size_t i = 0; i < list->GetCount(); ++i) {
            for (size_t j = i + 1; j < list->GetCount(); ++j) {
                // Compared in lower case, so ".MP3" and ".mp3" would count as the same extension.
                EXPECT_NE((*list)[i].Lower(), (*list)[j].Lower());
            }
        }
    }

    // The first list covers video and sound together, the second pictures.
    const wxArrayString media = handler.getValidExtensions1();
    const wxArrayString picturesToo = handler.getValidExtensions2();
    EXPECT_NE(media.Index(".mp4"), wxNOT_FOUND);
    EXPECT_NE(media.Index(".mp3"), wxNOT_FOUND);
    EXPECT_NE(picturesToo.Index(".png"), wxNOT_FOUND);
    EXPECT_EQ(picturesToo.Index(".mp4"), wxNOT_FOUND);

    handler.setGraphicsAdapter(0);
    EXPECT_EQ(handler.checkGraphicsAdapter(), 1);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(utf8(handler.getGraphicsInfo()).rfind("software renderer, ", 0), 0u);
}

TEST(VantelMediaInfo, BluRayDisplay)
{
    Settings settings;
    settings.disc = VANTEL_DISC_BLURAY;
    halv::CVantelHandler handler(settings);
    for (std::int32_t aspect : {VANTEL_ASPECT_16_9, VANTEL_ASPECT_4_3}) {
        settings.aspect = aspect;
        orvo::P<halv::CVantelHandlerDisplaySystemInfo> info = handler.queryDisplayInfo();
        // The widths belong to 720 lines: 720 × 16 / 9 = 1280 and 720 × 4 / 3 = 960. The frame
        // duration still follows the norm, which Settings leaves at PAL.
        EXPECT_EQ(info->getOutputWidth(), aspect == VANTEL_ASPECT_16_9 ? 1280 : 960);
        EXPECT_DOUBLE_EQ(info->getFrameDuration(), 1.0 / 25);
    }
}

TEST(VantelMediaInfo, ThumbnailImages)
{
    // B, G, R, A in memory.
    const std::uint8_t pixels[] = {10, 20, 30, 255, 40, 50, 60, 128};
    // Two pixels in one row, and 8 bytes for the row: 2 × 4.
    const VantelImage picture = {2, 1, 8, pixels};
    const halv::CWXVantelImage image(&picture, 2, 1);
    // Red is the third byte in memory and blue the first, so the channels must change places: 10,
    // 20, 30 is read as red 30, green 20, blue 10.
    EXPECT_EQ(image.GetRed(0, 0), 30);
    EXPECT_EQ(image.GetGreen(0, 0), 20);
    EXPECT_EQ(image.GetBlue(0, 0), 10);
    EXPECT_EQ(image.GetRed(1, 0), 60);
    EXPECT_EQ(image.GetAlpha(1, 0), 128);
    // A requested size other than the picture's own scales it; only the resulting size is checked.
    const halv::CWXVantelImage scaled(&picture, 4, 2);
    EXPECT_EQ(scaled.GetSize(), wxSize(4, 2));
    // No picture gives a black image of the requested size. The sum below can be 0 only if all
    // three channels are 0.
    const halv::CWXVantelImage black(static_cast<const VantelImage*>(nullptr), 5, 3);
    EXPECT_EQ(black.GetSize(), wxSize(5, 3));
    EXPECT_EQ(black.GetRed(2, 1) + black.GetGreen(2, 1) + black.GetBlue(2, 1), 0);
}

TEST(VantelMediaInfo, MovieInfoTexts)
{
    struct Case {
        const char* text;
        // The expected size; 64 × 48, the size passed to the constructor, stands where the text
        // gives no usable one.
        int width, height;
        bool dmo, videoFree, audioFree, seekable;
        const char* aspect;
    };
    // A foreign root element, an empty text and a broken one all leave the defaults and don't
    // throw. A height of 0 makes the size unusable, but the other attributes of that text still
    // count. dmo needs both the decoder "customds.decoder" and the key "dmoused" with the value
    // true, so the same key under "other.decoder" has no effect, and a different key before it is
    // passed over. In the 640 × 360 text the video can be sought in and the sound can't, so the
    // whole can't.
    const Case cases[] = {
        {"<other><video width=\"10\" height=\"20\"/></other>", 64, 48, false, false, false, false, ""},
        {"", 64, 48, false, false, false, false, ""},
        {"<media-info", 64, 48, false, false, false, false, ""},
        {"<media-info><video width=\"640\" height=\"0\"/><decodeinfo-video seek-supported=\"1\" "
         "aspect-ratio=\"16:9\" licensefree=\"1\"/></media-info>",
         64, 48, false, true, false, true, "16:9"},
        {"<media-info><video width=\"640\" height=\"360\"/><decodeinfo-video seek-supported=\"1\"/>"
         "<decodeinfo-audio decoder=\"customds.decoder\" seek-supported=\"0\"><metadata><bool key=\"other\" "
         "value=\"true\"/><bool key=\"dmoused\" value=\"true\"/></metadata></decodeinfo-audio></media-info>",
         640, 360, true, false, false, false, ""},
        {"<media-info><decodeinfo-audio decoder=\"other.decoder\" licensefree=\"1\"><metadata><bool "
         "key=\"dmoused\" value=\"true\"/></metadata></decodeinfo-audio></media-info>",
         64, 48, false, false, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const halv::CVantelHandlerMovieInfo info(c.text, nullptr, 64, 48);
        EXPECT_EQ(info.getSize(), wxSize(c.width, c.height));
        EXPECT_EQ(info.hasPoorAudioDecoder(), c.dmo);
        EXPECT_EQ(info.isVideoLicenseFree(), c.videoFree);
        EXPECT_EQ(info.isAudioLicenseFree(), c.audioFree);
        EXPECT_EQ(info.isSeekable(), c.seekable);
        EXPECT_EQ(utf8(info.getAspectRatio()), c.aspect);
        // Without a picture the thumbnail takes the movie's size and not the requested one, so the
        // 640 × 360 text gives a thumbnail of 640 × 360.
        EXPECT_EQ(info.getThumbnail().GetSize(), wxSize(c.width, c.height));
    }
}

// The binding over the test plug-in (canned answers, most functions
// missing), in a copy of this program whose ../lib holds it.
TESTSUPPORT_CHILD_ROLE(fakeVantel)
{
    Settings settings;
    // Made before the handler and so destroyed after it; the handler is given only the plain
    // pointer.
    orvo::P<PrintingLog> log(new PrintingLog, orvo::takeOver);
    halv::CVantelHandler handler(settings, log.get());
    const std::string& what = arguments.at(0);
    if (what == "filetypes") {
        std::int32_t count = 0;
        wxArrayString list;
        handler.getFileTypes(0, count, list);
        std::cout << count << ' ' << utf8(wxutil::join(list)) << std::endl;
    } else if (what == "mediainfo") {
        const std::int32_t flags = std::atoi(arguments.at(1).c_str());
        // The path need not exist, since the test plug-in answers from VANTEL_FAKE_MEDIA_INFO and
        // doesn't look at the path.
        orvo::P<halv::CVantelHandlerMovieInfo> info =
            handler.readMediaInfoEx("/x.mp4", 64, 48, 0, flags, nullptr);
        std::cout << (info ? "info" : "none") << std::endl;
    } else if (what == "missing") {
        // Functions are looked up when they are called: the handler above was made although this
        // one is missing. Each binding has its own try block because they throw different types,
        // and the second must run after the first has failed.
        try {
            handler.queryDisplayInfo();
        } catch (const halv::CError& error) {
            std::cout << error.getCode() << ' ' << error.getString() << std::endl;
        }
        try {
            vantel::wx::handler::getVantelHandler()->createContext(0);
        } catch (const wxutil::CWXError& error) {
            std::cout << utf8(error.getMessage()) << std::endl;
        }
    }
    return 0;
}

class FakePluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first, as it makes the lib folder that the plug-in is copied into.
        program = plugintest::copyTestProgram(folder.path());
        // The test plug-in takes the file name of the real one, so the binding loads it without
        // knowing the difference.
        std::filesystem::copy_file(VELMORA_FAKE_VANTEL_PLUGIN, folder.path() / "lib" / "libvantelplugin.so");
    }
    std::string run(std::vector<std::string> arguments, std::vector<std::string> environment = {})
    {
        testsupport::ChildOptions options;
        options.pipeOutput = true;
        environment.push_back("LD_LIBRARY_PATH=");
        options.environment = environment;
        // The role goes in front: {"mediainfo", "1"} becomes --child-role fakeVantel mediainfo 1,
        // and the role finds "mediainfo" as its argument 0.
        arguments.insert(arguments.begin(), {"--child-role", "fakeVantel"});
        testsupport::ChildProcess child(program.string(), arguments, options);
        // Everything is read before the wait, because a child that fills the pipe would block and
        // never end.
        std::string output = child.readAll();
        EXPECT_EQ(child.wait(), 0);
        return output;
    }

    testsupport::TempDir folder;
    std::filesystem::path program;
};

TEST_F(FakePluginTest, FileTypesKeepTheDefaultsFirst)
{
    // ".MP3" is the first default in capitals; ".ogg" is new; ".mkv" is video.
    EXPECT_EQ(run({"filetypes"}), "3 *.mp3;*.wma;*.wav;*.ogg\n");
    // When the plug-in gives no enumerator, the defaults remain. The log line stands first because
    // it is written during getFileTypes, before the role prints the list.
    EXPECT_EQ(run({"filetypes"}, {"VANTEL_FAKE_FILE_TYPES=fail"}),
              "log halv: exception during fetching of filetypes in vantel\n3 *.mp3;*.wma;*.wav\n");
}

TEST_F(FakePluginTest, LicenceFlagsOfTheMediaInfoText)
{
    // Licence-free video with sound that is not: flag 1 keeps this text and flag 2 drops it.
    const std::string text = "VANTEL_FAKE_MEDIA_INFO=<media-info><decodeinfo-video licensefree=\"1\"/>"
                             "<decodeinfo-audio licensefree=\"0\"/></media-info>";
    EXPECT_EQ(run({"mediainfo", "0"}, {text}), "info\n");
    EXPECT_EQ(run({"mediainfo", "1"}, {text}), "info\n");
    EXPECT_EQ(run({"mediainfo", "2"}, {text}), "none\n");
    // Without the variable the plug-in returns no media info, so even flags 0 give none.
    EXPECT_EQ(run({"mediainfo", "0"}), "none\n");
}

TEST_F(FakePluginTest, MissingFunctionsAreNamed)
{
    EXPECT_EQ(run({"missing"}), "9 Could not find function in dll: Functionname: Vantel_queryDisplayInfo\n"
                                "Could not find function in dll: Functionname: Vantel_createContext\n");
}
