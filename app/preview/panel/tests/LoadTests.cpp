// Movies loaded into a real panel from the real renderer of the built
// plug-in, under Xvfb, playing through the null wave-out device with the
// capture switch on: what the device played is read back from the capture
// (one WAV for the process, on the wall clock from the first open, which
// this program makes itself before any test).

#include "PlayerFakes.h"
#include "ShowFixtures.h"
#include "SoundCapture.h"

#include "halv/MediaSystem.h"
#include "halv/PreviewServices.h"
#include "orvo/Pathes.h"
#include "orvo/media/IAudioOutDevice.h"
#include "vantel/Animation.h"
#include "vantel/AudioExtractor.h"
#include "vantel/wx/preview/BufferedExtractorListener.h"
#include "vantel/wx/preview/PreviewError.h"
#include "vantel/wx/preview/SkinManager.h"
#include "vantel/wx/preview/VideoPlayerPreviewPanel.h"
#include "wxutil/WxString.h"

#include "testsupport/StringText.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vantel::wx::preview;
using namespace soundcapture;

// Peak of the generated sine in 16-bit units. The level checks derive from it: the RMS of a sine
// is its peak over the square root of two, about 5657 here.
constexpr double kToneAmplitude = 8000;
// An infile without the track list asked for: an empty one.
const std::string kNone = "<infile />";

// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment, so nothing here deletes it.
const auto* const soundEnvironment =
    ::testing::AddGlobalTestEnvironment(new soundcapture::CaptureEnvironment("preview_player_capture.wav"));

// The texts as the owners hold them: one character a byte of the writer's
// text, file references in UTF-8.
wxString ownersText(const std::string& bytes)
{
    // An umlaut stored as the two bytes C3 A4 therefore becomes two characters, and the loader has
    // to turn them back into the same bytes for the file to be found.
    return wxString(bytes.c_str(), wxConvISO8859_1);
}

// A panel in its frame, over the real media system and renderer.
class LoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skin path comes first because the close(true) below builds the controls, and
        // building them fetches the bitmaps.
        halv::previewSkinManager()->setSkinPath(wxFileName::DirName(VELMORA_PREVIEW_SKIN_DIR));
        frame = new wxFrame(nullptr, wxID_ANY, "load");
        // 16 more than the 320 by 180 show in both directions.
        frame->SetClientSize(336, 196);
        panel = new CVideoPlayerPreviewPanel(frame, wxID_ANY, 0x7F);
        // The first close() is what creates the controls; 0x7F above asks for all seven kinds.
        panel->close(true);
        panel->setFrameDropEnabled(false);
        frame->Show();
        testsupport::letToolkitWork(5);
    }
    void TearDown() override
    {
        // wxWidgets defers the deletion of a top-level window, so the event loop has to turn
        // before the frame and its child panel are gone. That happens here, while the temporary
        // directory still exists.
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }

    // The colour comes in as blue, green, red, the reverse of wxColour: 40, 160, 220 is checked
    // later as wxColour(220, 160, 40).
    std::string picture(const std::string& name, std::uint8_t b, std::uint8_t g, std::uint8_t r)
    {
        const std::string path = dir.file(name);
        // The colour, with white stripes in the upper left quarter.
        vantel::test::writePng(path, 320, 180,
                               [=](int x, int y, std::uint8_t& pb, std::uint8_t& pg, std::uint8_t& pr) {
                                   // Bands 12 wide along the diagonals: x + y from 0 to 11 is
                                   // white, 12 to 23 is the plain colour, and so on. The pixel at
                                   // 160, 90 is already outside the striped quarter.
                                   const bool stripe = x < 160 && y < 90 && ((x + y) / 12) % 2 == 0;
                                   pb = stripe ? 255 : b;
                                   pg = stripe ? 255 : g;
                                   pr = stripe ? 255 : r;
                               });
        return path;
    }
    // One picture for `seconds`, its file reference left unescaped (UTF-8).
    std::string pictures(double seconds, const std::string& name = "picture.png")
    {
        vantel::test::InfileText text;
        text.picture(-100000, 0, seconds, "file://" + picture(name, 40, 160, 220), "#000000");
        return text.text(seconds);
    }
    // One clip from 0 to the end. Its file reference goes through uriOf(), unlike the picture's
    // raw path.
    std::string sound(double seconds, const std::string& file)
    {
        return vantel::test::audioInfile(seconds, {{0, seconds, vantel::test::uriOf(file)}});
    }
    // The name carries the whole seconds, so tone(4) writes tone4.wav, the name
    // OneSoundFileShowsItsNameAndTheSpectrum expects. Lengths such as 4 and 4.5 would share one
    // file.
    std::string tone(double seconds)
    {
        return vantel::test::writeWav(dir.file("tone" + std::to_string(int(seconds)) + ".wav"),
                                      vantel::test::tone(44100, 2, seconds, 440, kToneAmplitude));
    }
    void load(const std::string& video, const std::string& audio, double start = 0)
    {
        // The two infiles go in one character a byte, but the folders are decoded as UTF-8.
        panel->loadFromInfileXml(ownersText(video), ownersText(audio), wxSize(320, 180),
                                 wxString::FromUTF8(vantel::test::filterFolder()),
                                 wxString::FromUTF8(vantel::test::animationFolder()), wxString(), start);
    }
    // isPlaying() is already expected right after a load, so a wait for real output must also see
    // the buffering end.
    bool playing() { return panel->isPlaying() && !panel->isBuffering(); }

    testsupport::TempDir dir;
    // wxWidgets owns both windows: destroying the frame destroys the panel with it.
    wxFrame* frame = nullptr;
    CVideoPlayerPreviewPanel* panel = nullptr;
};

// The four cases run on one panel, so each load also replaces the previous movie. The last case
// has nothing to show and must leave the panel stopped with no movie, although the case before it
// was playing.
TEST_F(LoadTest, EachKindOfMovieGetsItsExtractors)
{
    const std::string toneFile = tone(6);
    // `analyzer` is expected just for sound without pictures, where a spectrum takes the place of
    // the frames.
    struct Case {
        const char* name;
        std::string video, audio;
        bool video_, analyzer, loaded;
    } cases[] = {
        {"pictures and sound", pictures(5, "bild\xc3\xa4.png"), sound(6, toneFile), true, false, true},
        {"pictures alone", pictures(5), kNone, true, false, true},
        {"sound alone", kNone, sound(6, toneFile), false, true, true},
        {"neither", kNone, kNone, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.video, c.audio);
        EXPECT_EQ(panel->hasMovie(), c.loaded);
        if (!c.loaded) {
            EXPECT_TRUE(panel->isStopped());
            continue;
        }
        ASSERT_TRUE(panel->getVideoExtractor());
        ASSERT_TRUE(panel->getAudioExtractor());
        EXPECT_EQ(panel->isAnalyzerActive(), c.analyzer);
        // The frame buffer listener and the analyzer exclude each other: with a spectrum there are
        // no video frames to buffer.
        EXPECT_EQ(panel->getFrameBufferListener()->isEnabled(), !c.analyzer);
        EXPECT_TRUE(panel->isPlaying());
        if (c.analyzer) {
            EXPECT_FALSE(panel->isBuffering()) << "no \"Buffering...\" for a spectrum";
            EXPECT_NEAR(panel->getDuration(), 6, 0.01);
        } else {
            // Pictures of 5 s set the length here, also in the case where the sound runs for 6 s.
            EXPECT_NEAR(panel->getDuration(), 5, 0.01);
        }
        if (c.audio == kNone) {
            // Without a sound track the panel supplies a silent one, so there is an audio
            // extractor in this case too.
            EXPECT_NE(panel->getAudioInfileText().find("silent"), std::string::npos);
            EXPECT_NEAR(panel->getAudioExtractor()->getDuration(), 5, 0.01)
                << "silence as long as the pictures";
        }
        if (c.video_) {
            // The picture, not a placeholder: its file reference reached the
            // renderer whole.
            ASSERT_TRUE(waitFor([&] { return playing() && panel->getFrameCounts().frames > 3; }));
            // The sampled point is the centre of the 336 by 196 client area, just past the striped
            // quarter. The big play button sits at the centre too, and play() hides it, so the
            // picture's own colour is what shows.
            const wxImage shot = testsupport::grabWindow(panel);
            EXPECT_EQ(wxColour(shot.GetRed(168, 98), shot.GetGreen(168, 98), shot.GetBlue(168, 98)),
                      wxColour(220, 160, 40));
        }
    }
}

TEST_F(LoadTest, TheStartInsideTheMovieIsWhereItPlaysFrom)
{
    const std::string video = pictures(10);
    const std::string audio = sound(10, tone(10));
    // Starts before the movie, at its end (10) or past it (14) fall back to 0; 3 lies inside and
    // is kept.
    for (const auto& [start, offset] :
         {std::pair{0.0, 0.0}, {-3.0, 0.0}, {10.0, 0.0}, {14.0, 0.0}, {3.0, 3.0}}) {
        SCOPED_TRACE(start);
        load(video, audio, start);
        EXPECT_DOUBLE_EQ(panel->getClockOffset(), offset);
    }
    // 30 s of sound under 40 s of pictures: 30 s.
    load(pictures(40), sound(30, tone(30)));
    EXPECT_NEAR(panel->getDuration(), 30, 0.01);
}

TEST_F(LoadTest, ARefusedShowEndsTheRunBeforeItIsAskedForAndSaysWhy)
{
    // A running show first, so that the checks at the end prove the failed load took down its
    // thread and its open device.
    load(pictures(5), sound(5, tone(5)));
    ASSERT_TRUE(panel->hasPlayerThread());
    ASSERT_TRUE(panel->getAudioDevice()->isOpen());
    vantel::test::InfileText refused;
    // A filter script that doesn't exist makes the renderer refuse the show.
    refused.filter(0, 0, 2, "nosuch/missing.render");
    try {
        load(refused.text(2), kNone);
        // FAIL() records the failure and returns from the test at once, without going through the
        // catch below.
        FAIL() << "the renderer took it";
    } catch (const CwxPreviewError& error) {
        EXPECT_EQ(testsupport::utf8(error.getType()), "VantelError");
        const std::string text = testsupport::utf8(error.getText());
        // rfind with position 0 can match at the start alone, so this is a starts-with test; the
        // part after "String: " is the renderer's and is left open.
        EXPECT_EQ(text.rfind("Message: Could not create VideoExtractor\nString: ", 0), 0u) << text;
        EXPECT_NE(text.find("\nWhat: Vantel_getAnimationExtractor\nXml: <"), std::string::npos) << text;
    }
    EXPECT_TRUE(panel->isStopped());
    EXPECT_FALSE(panel->hasPlayerThread());
    EXPECT_FALSE(panel->getAudioDevice()->isOpen());
}

TEST_F(LoadTest, OneSoundFileShowsItsNameAndTheSpectrum)
{
    const std::string file = tone(4);
    const orvo::P<orvo::IURI> uri = orvo::pathToURI(orvo::String::fromUTF8(file.c_str(), -1));
    // The status text expected below is the file name without its folder and extension.
    panel->loadFromInfileNode(*uri, 4);
    EXPECT_EQ(panel->getStatusText(), "tone4");
    EXPECT_TRUE(panel->isAnalyzerActive());
    EXPECT_TRUE(panel->isPlaying());
}

TEST_F(LoadTest, ASoundTheRendererRefusesIsAnErrorOfTheLoad)
{
    // A device whose one format the renderer cannot make (over 192 kHz).
    auto system = orvo::createObject<playertest::FakeSystem>();
    system->device->setFormats({{200000, 16, 2}});
    // The fake system is in place just while the panel is constructed, so the test relies on the
    // constructor picking up its device. It is withdrawn before the load, which then runs against
    // the device already held.
    halv::setMediaSystem(system);
    auto* bare = new CwxPreviewPanel(frame, wxID_ANY);
    halv::setMediaSystem(nullptr);
    const orvo::P<orvo::IURI> uri = orvo::pathToURI(orvo::String::fromUTF8(tone(2).c_str(), -1));
    try {
        bare->loadFromInfileNode(*uri, 2);
        ADD_FAILURE() << "no error";
    } catch (const CwxPreviewError& error) {
        EXPECT_EQ(testsupport::utf8(error.getType()), "VantelError");
        EXPECT_EQ(
            testsupport::utf8(error.getText()).rfind("Message: Could not create AudioExtractor\nString: ", 0),
            0u);
    }
    // The failed load must not leave a half-loaded movie behind.
    EXPECT_FALSE(bare->hasMovie());
    bare->Destroy();
}

TEST_F(LoadTest, WithoutAFormatTheErrorIsCodeFour)
{
    auto system = orvo::createObject<playertest::FakeSystem>();
    // An empty list makes the fake's getBestFormat() and findFormat() both return null, so no
    // fallback format is left either.
    system->device->setFormats({});
    halv::setMediaSystem(system);
    auto* bare = new CwxPreviewPanel(frame, wxID_ANY);
    halv::setMediaSystem(nullptr);
    try {
        bare->getPreferredAudioFormat();
        ADD_FAILURE() << "a format without formats";
    } catch (const CwxPreviewError& error) {
        EXPECT_EQ(error.getCode(), 4);
        EXPECT_EQ(testsupport::utf8(error.getType()), "undefined code 4");
        EXPECT_EQ(testsupport::utf8(error.getText()),
                  "Could not get audio format (preferred 44100/16/2) for wave device");
    }
    bare->Destroy();
}

// The sound as the device played it: the tone, its level at two volumes,
// a pause as long as it took.
TEST_F(LoadTest, TheTonePlaysAtItsLevelAndPausesAsLongAsThePause)
{
    // Sound and pictures are both longer than the roughly 4.5 s the test takes, so the end of the
    // movie can't be mistaken for a pause.
    load(pictures(20), sound(20, tone(20)));
    ASSERT_TRUE(waitFor([&] { return playing() && panel->getPosition() > 0.5; }));
    EXPECT_FALSE(testsupport::saveWindowGrab(panel, "preview_player_frame.png").empty());
    // The wall-clock marks are turned into capture positions later by sinceOrigin(); each is taken
    // next to the call it marks.
    const Clock::time_point full = Clock::now();
    runFor(1.2);
    panel->setVolume(0.7);
    const Clock::time_point softer = Clock::now();
    runFor(1.2);
    panel->pause();
    const Clock::time_point paused = Clock::now();
    runFor(0.8);
    panel->play();
    const Clock::time_point resumed = Clock::now();
    runFor(0.8);
    // Playback ends before the capture is read, so the reading covers a finished run.
    panel->close(false);

    const vantel::test::Pcm capture = readCapture();
    const double a = sinceOrigin(full);
    const double b = sinceOrigin(softer);
    // From here on `tone` is this lambda and hides the fixture's tone().
    const auto tone = [&](double from, double to) { return frequency(capture, from, to); };
    const auto level = [&](double from, double to) { return vantel::test::rms(capture, from, to); };
    // The window keeps 0.1 s clear of both ends of the 1.2 s played at full volume; the median
    // keeps a single disturbed window from deciding the result.
    EXPECT_NEAR(medianOfWindows(a + 0.1, a + 1.1, tone), 440, 2);
    const double source = kToneAmplitude / std::sqrt(2.0);
    EXPECT_NEAR(decibels(medianOfWindows(a + 0.1, a + 1.1, level) / source), 0, 1);
    // A ratio of 0.7 is 20 * log10(0.7), about -3.1 dB. The window starts 0.2 s after the change,
    // leaving time for sound already queued.
    EXPECT_NEAR(decibels(medianOfWindows(b + 0.2, b + 1.1, level) / source), -3.1, 0.3);
    const double pause = std::chrono::duration<double>(resumed - paused).count();
    // The search reaches 0.3 s before the pause and 0.5 s after the resume, so a silence that
    // starts or ends late still lies inside it whole.
    EXPECT_NEAR(longestSilence(capture, sinceOrigin(paused) - 0.3, sinceOrigin(resumed) + 0.5), pause, 0.06);
}

TEST_F(LoadTest, ASeekGoesOnWithTheSoundFromThere)
{
    // Noise: every stretch of it is found in one place only.
    vantel::test::Pcm noise = vantel::test::tone(44100, 2, 20, 440, 0);
    // A fixed start value gives the same noise in each run.
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < noise.samples.size(); i += 2) {
        state = state * 1664525u + 1013904223u;
        // The upper 16 bits are folded into -6000 to 5999: 25000 % 12000 is 1000, which gives
        // -5000. Both channels get the same value, so comparing one of them is enough.
        noise.samples[i] = noise.samples[i + 1] = std::int16_t(int(state >> 16) % 12000 - 6000);
    }
    const std::string file = vantel::test::writeWav(dir.file("noise.wav"), noise);
    load(pictures(20), sound(20, file));
    ASSERT_TRUE(waitFor([&] { return playing() && panel->getPosition() > 1; }));
    const Clock::time_point seeking = Clock::now();
    panel->seek(10);
    // Passing 11 means about a second from the new place has played, twice the half second that is
    // looked for.
    ASSERT_TRUE(waitFor([&] { return playing() && panel->getPosition() > 11; }));
    runFor(0.2);
    panel->close(false);

    const vantel::test::Pcm capture = readCapture();
    // 0.5 s of the source from 10 s on, sample for sample, after the seek. A
    // late player leaves the device dry; the capture then holds silence
    // (10 ms or more) between two pieces, which is skipped.
    const std::size_t from = std::size_t(10 * 44100);
    const std::size_t length = 44100 / 2;
    const std::int64_t frames = std::int64_t(capture.frames());
    // The samples are interleaved stereo, so index 2 * i is the left channel of frame i.
    const auto at = [&](std::int64_t i) { return capture.samples[std::size_t(i) * 2]; };
    const auto gapAt = [&](std::int64_t i) {
        std::int64_t end = i;
        while (end < frames && at(end) == 0)
            ++end;
        // 441 frames are 10 ms at 44100 Hz. A shorter run of zeros returns i itself, which the
        // caller reads as no gap.
        return end - i >= 441 ? end : i;
    };
    const auto continuesAt = [&](std::int64_t i) {
        std::size_t same = 0;
        while (same < length && i < frames) {
            // Allows a difference of 2 so that rounding on the way to the capture doesn't break
            // the match.
            if (std::abs(at(i) - noise.samples[(from + same) * 2]) <= 2) {
                ++same;
                // A gap is skipped just after something has matched. A mismatch at the very first
                // sample rejects the candidate, so a match starts on source sound, not on the
                // silence before it.
                ++i;
            } else if (same > 0 && gapAt(i) > i) {
                i = gapAt(i);
            } else {
                return false;
            }
        }
        // False as well when the capture ends before the half second is complete.
        return same == length;
    };
    // The search starts at the moment of the seek, counted in frames of the capture, so the result
    // is also the delay until the new sound was heard.
    const auto first = std::int64_t(sinceOrigin(seeking) * 44100);
    std::int64_t found = -1;
    for (std::int64_t i = first; i < frames && found < 0; ++i)
        if (continuesAt(i))
            found = i;
    ASSERT_GE(found, 0) << "the source from 10 s is in the capture after the seek";
    EXPECT_LT(double(found - first) / 44100, 1.0);
}

TEST_F(LoadTest, TheSoundEndsWithThePictures)
{
    // 3 s of pictures over 10 s of sound.
    load(pictures(3), sound(10, tone(10)));
    ASSERT_TRUE(waitFor([&] { return panel->isStopped(); }));
    const Clock::time_point stopped = Clock::now();
    // Keeps the capture running past the stop, so sound that went on too long would be recorded.
    runFor(0.6);
    panel->close(false);
    const vantel::test::Pcm capture = readCapture();
    const double end = sinceOrigin(stopped);
    // Guards the next check, which silence would also pass. The window lies inside the 3 s of
    // pictures, where the tone's RMS is near 5657.
    EXPECT_GT(vantel::test::rms(capture, end - 1.5, end - 0.5), 1000) << "the tone played";
    // The last sound may come at most 0.1 s after the panel was seen to stop, although the sound
    // file has 7 s more.
    EXPECT_LT(lastSound(capture, end - 3, end + 0.6), end + 0.1);
}

} // namespace
