/*
 * Checks the slideshow and the disc writer through what they print: the tests add pictures, clips,
 * titles, credits or music, parse the text back and compare the tracks' indexes, times, sources
 * and parameters. A worked example is also compared byte for byte with stored files, once for the
 * picture and once for the sound. Tests that look at the slideshow's video tracks alone usually
 * remove the audio list first, so that the silence added at the end does not count among the
 * tracks.
 */
#include "WriterTestSupport.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicContainer.h"
#include "halv/CreditsWizardResult.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsParams.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SkinManager.h"
#include "halv/TracklistSlideshowXmlWriter.h"
#include "halv/TracklistVantelXmlWriter.h"
#include "orvo/Random.h"
#include "testsupport/DecimalCommaLocale.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <fstream>
#include <memory>
#include <set>

namespace {

using writertest::Infile;
using writertest::Track;

// Plug-in paths as getPluginFileRelative writes them. A picture uses the second when kenBurns is
// true and the first otherwise; the third serves the global fades and the titles' alpha fades
// alike.
const char* const kPicture = "picture/picture.render";
const char* const kMovingPicture = "kenburns/kenburns.render";
const char* const kFade = "fade/fade.render";

orvo::P<halv::CPluginItem> transition(const wxString& name)
{
    const orvo::P<halv::CPluginManager> plugins = halv::getApp()->getPluginManager();
    const int at = plugins->findAnimationByName(name);
    // A function that returns a value cannot use ASSERT_GE, which returns without one, so a
    // missing name is reported by EXPECT_GE.
    EXPECT_GE(at, 0) << name;
    return plugins->getAnimation(at);
}

orvo::P<halv::CTracklistSlideshowXmlWriter> slideshow(bool globalFade = false)
{
    // With the first argument false the black given here is not used; each picture's own colour is
    // written.
    return orvo::createObject<halv::CTracklistSlideshowXmlWriter>(false, *wxBLACK, globalFade);
}

// Adds a picture with rotation 0 under a fixed name. By default it is black, without shadow and
// without motion, so it carries just the four basic parameters in the slideshow writer.
void picture(halv::ITracklistWriter& writer, double start, double length, const wxColour& colour = *wxBLACK,
             bool shadow = false, halv::IExtraParams* motion = nullptr, bool kenBurns = false)
{
    writer.addPicture(wxFileName("/pictures/a.jpg"), length, start, length, 0, colour, kenBurns, shadow,
                      false, motion);
}

// The worked example: three pictures of 5 s with transitions of 2 s, the
// global fade, a title from 1 to 4 s with a fade of 0.5 s, and 4 s of music
// over the show of 19 s.
void writeExample(halv::ITracklistWriter& writer)
{
    const orvo::P<halv::CPluginItem> crossfade = transition("Crossfade");
    const orvo::P<halv::CKenBurnsParams> motion = halv::CKenBurnsParams::create(4);
    motion->setStart(0.1, -0.125, 0.1375);
    motion->setEnd(-0.1, 0.125, 0);
    const orvo::P<graphics::CGraphicDocument> title = graphics::CGraphicDocument::create();
    title->setContentBox(graphics::CDoubleRect(0, 0, 160, 90));
    const wxFileName pictures[] = {wxFileName("/pictures/one.jpg"),
                                   wxFileName(wxString::FromUTF8("/pictures/zwei \xc3\xbc.jpg")),
                                   wxFileName("/pictures/three.png")};
    // The pictures overlap by the 2 s of each transition, so they run from 0 to 7, 5 to 14 and 12
    // to 19 s. The order of the calls matters, because the tracks are printed in the order they
    // are added.
    writer.addPicture(pictures[0], 5, 0, 7, 0, *wxBLACK, true, true, false, motion.get());
    writer.addSubtitle(0, *title, 1, 3, 0.5);
    writer.addTransition(crossfade.get(), 5, 2, true, false, 0);
    // The quarter turn in radians and the non-ASCII file name are there to check how numbers are
    // rounded and how file names are escaped in the text.
    writer.addPicture(pictures[1], 5, 5, 9, 1.5707963267948966, *wxBLACK, true, true, false, motion.get());
    writer.addTransition(crossfade.get(), 12, 2, true, false, 0);
    // The one picture that is not black, and so the only one whose shadow stays on although all
    // three ask for it.
    writer.addPicture(pictures[2], 5, 12, 7, 0, wxColour(10, 20, 30), true, true, false, motion.get());
}

std::string goldenPath(const char* name)
{
    return std::string(WRITER_TEST_DATA) + "/" + name;
}

std::string examplePictureText()
{
    const auto writer = slideshow(true);
    writeExample(*writer);
    // The list goes after the content has been written, which also takes away the silence that
    // finishAudio would add.
    writer->resetAudioTracklist(true);
    return writertest::bytes(writer->getInfileText());
}

std::string exampleSoundText()
{
    const auto writer = slideshow(true);
    writeExample(*writer);
    // The pictures have already set the total of 19 s, so the music fills that time although the
    // video list is gone. The closing fade is dropped for want of a list.
    writer->resetVideoTracklist(true);
    writer->addMusic(wxFileName("/music/song.mp3"), 4);
    return writertest::bytes(writer->getInfileText());
}

// A text that differs from its golden file is left in the build folder for a
// look.
void expectGolden(const std::string& text, const char* name)
{
    const std::string golden = writertest::readFile(goldenPath(name));
    if (text == golden)
        return;
    const std::string kept = std::string(WRITER_TEST_OUTPUT) + "/" + name;
    // Binary mode keeps the bytes as printed, so that the file left here can be compared directly
    // with the golden one.
    std::ofstream(kept, std::ios::binary) << text;
    ADD_FAILURE() << name << " differs; the text written is in " << kept;
}

TEST(SlideshowInfileWriter, TheWorkedExampleIsPrintedByteForByte)
{
    expectGolden(examplePictureText(), "example_picture.infile");
    expectGolden(exampleSoundText(), "example_sound.infile");
}

TEST(SlideshowInfileWriter, TheWorkedExampleIsTheSameUnderACommaLocale)
{
    // The locale stays in force until the end of the test. Numbers must still be printed with a
    // point, 0.1375 and not 0,1375, to match the same golden files.
    testsupport::DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << testsupport::kNoDecimalCommaLocale;
    expectGolden(examplePictureText(), "example_picture.infile");
    expectGolden(exampleSoundText(), "example_sound.infile");
}

TEST(SlideshowInfileWriter, TheWorkedExampleHasTheTracksOfTheShow)
{
    const auto writer = slideshow(true);
    writeExample(*writer);
    writer->resetAudioTracklist(true);
    const Infile infile = writertest::parse(writer->getInfileText());
    EXPECT_FALSE(infile.hasAudio);
    EXPECT_DOUBLE_EQ(infile.videoDuration, 19);
    // The expected tracks in printed order. The global fade-in leaves the overlay index at
    // 10000000, so the title has the same one; its alpha fades share 10000001, its overlay has
    // 10000002, and the closing fade finds 10000003. Pictures count up from -100000, and the
    // transitions keep the index 0 they were given.
    struct Row {
        int index;
        double start, duration;
        const char* src;
    } rows[] = {
        {-100000, 0, 7, kMovingPicture},
        {10000000, 0, 1, kFade},
        {10000000, 1, 3, "subtitlefilter/filter_subtitle.filter"},
        {10000001, 1, 0.5, kFade},
        {10000001, 3.5, 0.5, kFade},
        {10000002, 1, 3, "titleoverlay/overlay.render"},
        {0, 5, 2, "crossfade/crossfade.render"},
        {-99999, 5, 9, kMovingPicture},
        {0, 12, 2, "crossfade/crossfade.render"},
        {-99998, 12, 7, kMovingPicture},
        {10000003, 18, 1, kFade},
    };
    // The loop indexes both lists with the same i, so a different count has to stop the test here.
    ASSERT_EQ(infile.tracks.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Track& t = infile.tracks[i];
        EXPECT_EQ(t.index, rows[i].index) << i;
        EXPECT_DOUBLE_EQ(t.start, rows[i].start) << i;
        EXPECT_DOUBLE_EQ(t.duration, rows[i].duration) << i;
        EXPECT_EQ(t.src, rows[i].src) << i;
        EXPECT_DOUBLE_EQ(t.itemDuration, rows[i].duration) << i;
    }
    const Track& first = infile.tracks[0];
    // The parameters are checked by position as well as by name, since their order is part of the
    // printed text. The shadow is off although it was asked for, because the picture is black.
    EXPECT_EQ(first.params.at(0), (std::pair<std::string, std::string>("boolean enableshadow", "0")));
    EXPECT_EQ(first.params.at(1).first, "float rotation");
    EXPECT_EQ(first.params.at(2), (std::pair<std::string, std::string>("string color", "#000000")));
    EXPECT_EQ(first.params.at(3),
              (std::pair<std::string, std::string>("uri first", "file:///pictures/one.jpg")));
    EXPECT_EQ(first.param("startz"), "0.1375");
    // Track 7 is the second picture: the space and the two UTF-8 bytes of its name are
    // percent-encoded, and its rotation is rounded.
    EXPECT_EQ(infile.tracks[7].param("first"), "file:///pictures/zwei%20%c3%bc.jpg");
    EXPECT_EQ(infile.tracks[7].param("rotation"), "1.5708");
    // Track 9 is the third picture, whose colour 10, 20, 30 is 0A, 14, 1E in hexadecimal.
    EXPECT_EQ(infile.tracks[9].param("enableshadow"), "1");
    EXPECT_EQ(infile.tracks[9].param("color"), "#0A141E");
    EXPECT_EQ(infile.tracks[1].param("fadein"), "true");
    EXPECT_EQ(infile.tracks[1].param("alphafade"), "false");
    EXPECT_EQ(infile.tracks[3].param("alphafade"), "true");
    EXPECT_EQ(infile.tracks[4].param("fadein"), "false");
    EXPECT_EQ(infile.tracks[10].param("fadein"), "false");
    EXPECT_EQ(infile.tracks[5].params.size(), 0u);

    // The example's text holds one byte per character, and From8BitData widens it again in the
    // same way.
    const Infile sound = writertest::parse(wxString::From8BitData(exampleSoundText().c_str()));
    EXPECT_FALSE(sound.hasVideo);
    // Music of 4 s fits four times into 19 s, up to 16 s, and the fifth track is cut to the 3 s
    // left.
    const double starts[] = {0, 4, 8, 12, 16};
    const double lengths[] = {4, 4, 4, 4, 3};
    ASSERT_EQ(sound.tracks.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(sound.tracks[i].index, int(i));
        EXPECT_DOUBLE_EQ(sound.tracks[i].start, starts[i]);
        EXPECT_DOUBLE_EQ(sound.tracks[i].duration, lengths[i]);
        EXPECT_EQ(sound.tracks[i].src, "file:///music/song.mp3");
        EXPECT_DOUBLE_EQ(sound.tracks[i].fadeIn, 1);
        EXPECT_DOUBLE_EQ(sound.tracks[i].fadeOut, 1);
    }
}

TEST(InfileWriterBase, TransitionsNeedAPluginAndALength)
{
    const orvo::P<halv::CPluginItem> wipe = transition("Clock");
    const auto writer = slideshow();
    // Of the three transitions only the last is written: the first has no plug-in, and 0.00005 s
    // lies below the limit of 0.0001 s. The last also shows that the index given by the caller is
    // used unchanged.
    writer->addTransition(nullptr, 1, 2, true, false, 0);
    writer->addTransition(wipe.get(), 1, 0.00005, true, false, 0);
    writer->addTransition(wipe.get(), 1, 0.0002, true, true, 7);
    writer->resetAudioTracklist(true);
    const Infile infile = writertest::parse(writer->getInfileText());
    ASSERT_EQ(infile.tracks.size(), 1u);
    EXPECT_EQ(infile.tracks[0].index, 7);
    EXPECT_DOUBLE_EQ(infile.tracks[0].duration, 0.0002);
    // Transitions alone leave the show without a length.
    EXPECT_DOUBLE_EQ(writer->getDuration(), 0);
}

// One show: its length, the lengths of the music pieces queued for it, and the audio tracks
// expected from them.
struct MusicCase {
    double show;
    std::vector<double> music;
    std::vector<std::pair<double, double>> tracks; // start, length
};

TEST(InfileWriterBase, MusicIsLaidRoundRobinOverTheShow)
{
    // Music counts only when longer than 1 s. So 1.0 beside 6 is skipped and the 6 s piece
    // repeats, and 1.0 alone gives the same single silence as no music. At 1.01 s nine full plays
    // reach 9.09 s, which leaves 0.91 s for the tenth.
    const MusicCase cases[] = {
        {10, {4}, {{0, 4}, {4, 4}, {8, 2}}},
        {10, {3, 20}, {{0, 3}, {3, 7}}},
        {10, {1.0, 6}, {{0, 6}, {6, 4}}},
        {10,
         {1.01},
         {{0, 1.01},
          {1.01, 1.01},
          {2.02, 1.01},
          {3.03, 1.01},
          {4.04, 1.01},
          {5.05, 1.01},
          {6.06, 1.01},
          {7.07, 1.01},
          {8.08, 1.01},
          {9.09, 0.91}}},
        {10, {}, {{0, 10}}},
        {10, {1.0}, {{0, 10}}},
    };
    for (const MusicCase& c : cases) {
        const auto writer = slideshow();
        picture(*writer, 0, c.show);
        writer->resetVideoTracklist(true);
        for (double length : c.music)
            writer->addMusic(wxFileName("/music/m.ogg"), length);
        const Infile infile = writertest::parse(writer->getInfileText());
        ASSERT_EQ(infile.tracks.size(), c.tracks.size()) << c.music.size();
        for (std::size_t i = 0; i < c.tracks.size(); ++i) {
            const Track& t = infile.tracks[i];
            EXPECT_EQ(t.index, int(i));
            // The positions are sums of lengths such as 1.01, which binary fractions do not hold
            // exactly, so a small tolerance is allowed.
            EXPECT_NEAR(t.start, c.tracks[i].first, 1e-4);
            EXPECT_NEAR(t.duration, c.tracks[i].second, 1e-4);
            // The silence over the whole show is written without fades, which the parsed track
            // gives as -1; music has 1 s at both ends.
            const bool silent = c.tracks.size() == 1 && t.src == "silent";
            EXPECT_EQ(t.fadeIn, silent ? -1 : 1.0);
        }
        EXPECT_DOUBLE_EQ(infile.audioDuration, c.show);
    }
}

TEST(InfileWriterBase, WithoutTheAudioListThereIsNoSilence)
{
    const auto writer = slideshow();
    picture(*writer, 0, 5);
    writer->resetAudioTracklist(true);
    // Music queued after the list is gone has no effect, because finishAudio returns before it
    // looks at the queue.
    writer->addMusic(wxFileName("/music/m.ogg"), 30);
    const Infile infile = writertest::parse(writer->getInfileText());
    EXPECT_FALSE(infile.hasAudio);
    EXPECT_EQ(infile.of("video").size(), 1u);
}

TEST(InfileWriterBase, EveryTitleTakesThreeOverlayIndexes)
{
    const orvo::P<graphics::CGraphicDocument> title = graphics::CGraphicDocument::create();
    const auto writer = slideshow();
    // The first title passes 2 as its first argument where the others pass 0; the writer ignores
    // it.
    writer->addSubtitle(2, *title, 0, 4, 0);
    writer->addSubtitle(0, *title, 5, 4, 0.5);
    writer->addSubtitle(0, *title, 10, 4, 0);
    writer->resetAudioTracklist(true);
    const Infile infile = writertest::parse(writer->getInfileText());
    std::vector<int> indexes;
    for (const Track& t : infile.tracks)
        indexes.push_back(t.index);
    // Without fades a title uses n and n + 2, with them n, n + 1 twice and n + 2. The index
    // skipped by the first and third title shows that the space for the fades is kept either way.
    EXPECT_EQ(indexes, (std::vector<int>{10000000, 10000002, 10000003, 10000004, 10000004, 10000005, 10000006,
                                         10000008}));
    EXPECT_FALSE(infile.tracks[0].param("plugindata").empty());
}

TEST(InfileWriterBase, CreditsAreATitleTrackWithTheirDescription)
{
    const orvo::P<halv::CCreditsWizardResult> credits = halv::CCreditsWizardResult::create();
    credits->setType(halv::CCreditsWizardResult::kFading);
    credits->setBackgroundColour(wxColour(20, 40, 160));
    credits->setDuration(6);
    const orvo::P<graphics::CGraphicDocument> page = graphics::CGraphicDocument::create();
    page->setContentBox(graphics::CDoubleRect(0, 0, 100, 56.25));
    credits->addDocument(page);
    credits->addDocument(graphics::CGraphicDocument::create());
    const auto writer = slideshow();
    // This runs from 2 to 8 s. A tenth of 6 s is 0.6 s, so the fades start at 2 and at 7.4 s.
    writer->addCredits(credits.get(), 2, 6);
    // The description is written into the track when addCredits is called, so this change reaches
    // only the credits added next. The first track still reads back below with its fade on.
    credits->setFadeInOut(false);
    writer->addCredits(credits.get(), 20, 30);
    // Credits that are null add no track and do not lengthen the show.
    writer->addCredits(nullptr, 40, 3);
    writer->resetAudioTracklist(true);
    const Infile infile = writertest::parse(writer->getInfileText());
    // Three tracks for the first credits, the title and its two fades, and one for the second.
    ASSERT_EQ(infile.tracks.size(), 4u);
    const Track& title = infile.tracks[0];
    EXPECT_EQ(title.index, 10000000);
    EXPECT_DOUBLE_EQ(title.start, 2);
    EXPECT_DOUBLE_EQ(title.duration, 6);
    EXPECT_EQ(title.param("content"), "credits");
    // The value the parsed track gives for a parameter that was not written; a plain colour needs
    // no gradient.
    EXPECT_EQ(title.param("gradient"), "<none>");
    // The fades: a tenth of a short length, at both ends.
    EXPECT_EQ(infile.tracks[1].index, 10000001);
    EXPECT_DOUBLE_EQ(infile.tracks[1].start, 2);
    EXPECT_DOUBLE_EQ(infile.tracks[1].duration, 0.6);
    EXPECT_DOUBLE_EQ(infile.tracks[2].start, 7.4);
    EXPECT_EQ(infile.tracks[2].param("fadein"), "false");
    EXPECT_EQ(infile.tracks[2].param("alphafade"), "true");
    // Fade off: the title alone, on the next free index.
    EXPECT_EQ(infile.tracks[3].index, 10000002);
    EXPECT_EQ(infile.tracks[3].param("content"), "credits");
    EXPECT_DOUBLE_EQ(infile.videoDuration, 50) << "the show lasts until the credits are over";

    // "plugindata" reads back as the description.
    const auto bytes = graphics::base64Decode(wxString::FromUTF8(title.param("plugindata")));
    // The pointer is used on the next line, so failed decoding must end the test here.
    ASSERT_TRUE(bytes);
    wxMemoryInputStream in(bytes->data(), bytes->size());
    wxXmlDocument xml(in);
    ASSERT_TRUE(xml.IsOk());
    ASSERT_EQ(xml.GetRoot()->GetName(), "credits");
    const orvo::P<halv::CCreditsWizardResult> read = halv::CCreditsWizardResult::create();
    read->readXml(xml.GetRoot());
    EXPECT_EQ(read->getType(), halv::CCreditsWizardResult::kFading);
    EXPECT_EQ(read->getColour(), wxColour(20, 40, 160));
    EXPECT_TRUE(read->isFadeInOut());
    EXPECT_DOUBLE_EQ(read->getDuration(), 6);
    ASSERT_EQ(read->getDocumentCount(), 2);
    EXPECT_DOUBLE_EQ(read->getDocument(0)->getContentBox().height, 56.25);

    // A gradient background names the skin's gradient for the renderer.
    halv::getSkinManager()->setSkinFolder(halv::getApp()->getSkinFolder());
    const auto tinted = slideshow();
    credits->setBackgroundGradient(wxColour(40, 200, 180), wxFileName());
    tinted->addCredits(credits.get(), 0, 5);
    tinted->resetAudioTracklist(true);
    const Infile gradient = writertest::parse(tinted->getInfileText());
    // The fade is still off from above, which leaves the title as the only track.
    ASSERT_EQ(gradient.tracks.size(), 1u);
    EXPECT_TRUE(gradient.tracks[0].param("gradient").starts_with("file://"));
    EXPECT_TRUE(gradient.tracks[0].param("gradient").ends_with("/gradient.png"));

    // The sound's writer has no video list: its silence lasts as long.
    const auto sound = slideshow();
    sound->resetVideoTracklist(true);
    sound->addCredits(credits.get(), 20, 30);
    const Infile silence = writertest::parse(sound->getInfileText());
    // The credits end at 20 + 30 = 50 s, and the silence starts at 0, not where the credits do.
    EXPECT_DOUBLE_EQ(silence.audioDuration, 50);
    ASSERT_EQ(silence.of("audio").size(), 1u);
    EXPECT_DOUBLE_EQ(silence.of("audio")[0].duration, 50);
}

TEST(InfileWriterBase, TheRootNodeBelongsToTheCaller)
{
    std::unique_ptr<wxXmlNode> node;
    {
        // The writer is destroyed at the end of this block while the node is still held outside
        // it. The node must therefore own all it needs, and the unique_ptr deletes it.
        const auto writer = slideshow(true);
        picture(*writer, 0, 3);
        node.reset(writer->getInfileRootNode());
    }
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetName(), "infile");
    // The video list is printed before the audio list. Both are present because this test removes
    // neither.
    const wxXmlNode* video = node->GetChildren();
    ASSERT_TRUE(video);
    EXPECT_EQ(video->GetName(), "videotracklist");
    EXPECT_EQ(video->GetAttribute("duration"), "3");
    ASSERT_TRUE(video->GetNext());
    EXPECT_EQ(video->GetNext()->GetName(), "audiotracklist");
}

TEST(InfileWriterBase, TheDocumentTextWrapsTheInfile)
{
    const auto writer = slideshow();
    picture(*writer, 0, 3);
    const std::string text = writertest::bytes(writer->getDocumentText());
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix. The values are those of the test application's settings.
    EXPECT_EQ(
        text.rfind("<content>\n\t<display-settings format=\"dvd\" aspect=\"169\" displayformat=\"pal\"", 0),
        0u)
        << text;
    EXPECT_NE(text.find("<infile type=\"movie\" subtype=\"movie\" id=\"slideshow\">\n\t\t\t<infile>\n\t\t\t\t"
                        "<videotracklist duration=\"3\" id=\"movietrack0\">"),
              std::string::npos)
        << text;
    // With no music and no clips the document still contains the one silence over the show.
    EXPECT_NE(text.find("src=\"silent\""), std::string::npos);
}

TEST(SlideshowInfileWriter, TheFadeInFollowsTheFirstPicture)
{
    // The fade-in is as long as the first picture but at most 1 s. The fade-out takes the last
    // second: with first pictures of 0.6 and 4 s followed by 3 s the show ends at 3.6 and 7 s, so
    // it starts at 2.6 and 6 s.
    struct Case {
        bool fade;
        double first;
        std::vector<std::pair<double, double>> fades; // start, length
    } cases[] = {
        {true, 0.6, {{0, 0.6}, {2.6, 1}}},
        {true, 4, {{0, 1}, {6, 1}}},
        {false, 4, {}},
    };
    for (const Case& c : cases) {
        const auto writer = slideshow(c.fade);
        picture(*writer, 0, c.first);
        picture(*writer, c.first, 3);
        writer->resetAudioTracklist(true);
        std::vector<std::pair<double, double>> fades;
        for (const Track& t : writertest::parse(writer->getInfileText()).tracks) {
            if (t.src == kFade)
                fades.emplace_back(t.start, t.duration);
        }
        EXPECT_EQ(fades, c.fades) << c.first;
    }
}

TEST(SlideshowInfileWriter, ColourShadowAndMotion)
{
    // The shadow follows the picture's colour, while the colour printed is the writer's white when
    // ownColour is set. So the fourth case has no shadow although white is written, and red 1 in
    // the second is enough to count as not black.
    struct Case {
        bool ownColour;
        wxColour colour;
        bool shadow, kenBurns;
        const char *enableShadow, *color, *src;
        bool moves;
    } cases[] = {
        {false, *wxBLACK, true, false, "0", "#000000", kPicture, false},
        {false, wxColour(1, 0, 0), true, false, "1", "#010000", kPicture, false},
        {false, wxColour(1, 0, 0), false, true, "0", "#010000", kMovingPicture, true},
        {true, *wxBLACK, true, true, "0", "#FFFFFF", kMovingPicture, true},
        {true, wxColour(0, 0, 9), true, false, "1", "#FFFFFF", kPicture, false},
    };
    for (const Case& c : cases) {
        const auto writer =
            orvo::createObject<halv::CTracklistSlideshowXmlWriter>(c.ownColour, *wxWHITE, false);
        writer->addPicture(wxFileName("/p/x.jpg"), 1, 0, 2, -0.5, c.colour, c.kenBurns, c.shadow, true,
                           nullptr);
        writer->resetAudioTracklist(true);
        const Track t = writertest::parse(writer->getInfileText()).tracks.at(0);
        EXPECT_EQ(t.src, c.src);
        EXPECT_EQ(t.param("enableshadow"), c.enableShadow);
        EXPECT_EQ(t.param("color"), c.color);
        EXPECT_EQ(t.param("rotation"), "-0.5");
        // Four basic parameters, and six more for the start and end of the motion.
        EXPECT_EQ(t.params.size(), c.moves ? 10u : 4u);
    }
}

TEST(SlideshowInfileWriter, RandomMotionIsDrawnPerPicture)
{
    // A fixed seed makes the drawn motions the same in each run.
    halv::getApp()->getRandomNumberGenerator()->seed(5489);
    const auto writer = slideshow();
    for (int i = 0; i < 8; ++i)
        picture(*writer, i * 2, 2, *wxBLACK, false, nullptr, true);
    writer->resetAudioTracklist(true);
    std::set<std::string> motions;
    for (const Track& t : writertest::parse(writer->getInfileText()).tracks) {
        std::string motion;
        for (const char* name : {"startx", "starty", "startz", "endx", "endy", "endz"})
            motion += t.param(name) + " ";
        EXPECT_EQ(motion.find("<none>"), std::string::npos);
        motions.insert(motion);
    }
    // At least two of the eight must differ, which fails if one motion were drawn once and reused.
    // Chance repeats are allowed.
    EXPECT_GT(motions.size(), 1u);
}

TEST(SlideshowInfileWriter, ClipsAreLeftOut)
{
    const auto writer = slideshow();
    picture(*writer, 0, 2);
    writer->addVideo(wxFileName("/clips/c.mp4"), {{1, 2}}, 2, 0, 5, 0, true, nullptr);
    // The clip would have ended at 7 s, but it does not extend the show.
    EXPECT_DOUBLE_EQ(writer->getDuration(), 2);
    picture(*writer, 2, 2);
    writer->resetAudioTracklist(true);
    const Infile infile = writertest::parse(writer->getInfileText());
    ASSERT_EQ(infile.tracks.size(), 2u);
    // The second picture takes the index right after the first one's -100000, so the skipped clip
    // has used none.
    EXPECT_EQ(infile.tracks[1].index, -99999);
}

TEST(DiscInfileWriter, ClipsAreCutIntoSegmentsWithTheirSound)
{
    const auto writer = orvo::createObject<halv::CTracklistVantelXmlWriter>();
    picture(*writer, 0, 3);
    // The cuts are source times and the 6 s are what remains after them: source 1 to 4, 5 to 7 and
    // 9 to 10, placed at 3, 6 and 8 s. The next clip then begins at 9 s.
    writer->addVideo(wxFileName("/clips/c.mp4"), {{4, 5}, {7, 9}}, 3, 1, 6, 2.0, true, nullptr);
    writer->addVideo(wxFileName("/clips/d.mp4"), {}, 9, 0, 2, 0, false, nullptr);
    const Infile infile = writertest::parse(writer->getInfileText());
    EXPECT_DOUBLE_EQ(writer->getDuration(), 11);
    const std::vector<Track> video = infile.of("video");
    const std::vector<Track> audio = infile.of("audio");
    ASSERT_EQ(video.size(), 5u);
    ASSERT_EQ(audio.size(), 5u) << "no silence of the whole show after a clip";
    // One row per pair of video and audio track. The clip's fade of 2 s appears only on its last
    // segment, the joins inside the clip having 1 s. A clip without its sound gets a silence that
    // still carries fades, unlike the silence beside a picture.
    struct Row {
        const char* element;
        double start, length, source;
        const char *src, *sound;
        double fadeIn, fadeOut;
    } rows[] = {
        {"filter", 0, 3, 0, kPicture, "silent", -1, -1},
        {"video", 3, 3, 1, "file:///clips/c.mp4", "file:///clips/c.mp4", 1, 1},
        {"video", 6, 2, 5, "file:///clips/c.mp4", "file:///clips/c.mp4", 1, 1},
        {"video", 8, 1, 9, "file:///clips/c.mp4", "file:///clips/c.mp4", 2, 2},
        {"video", 9, 2, 0, "file:///clips/d.mp4", "silent", 1, 1},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(video[i].index, -100000000 + int(i)) << i;
        EXPECT_EQ(audio[i].index, video[i].index) << i;
        EXPECT_EQ(video[i].element, rows[i].element) << i;
        EXPECT_DOUBLE_EQ(video[i].start, rows[i].start) << i;
        EXPECT_DOUBLE_EQ(video[i].duration, rows[i].length) << i;
        EXPECT_DOUBLE_EQ(audio[i].start, rows[i].start) << i;
        EXPECT_DOUBLE_EQ(audio[i].duration, rows[i].length) << i;
        EXPECT_EQ(video[i].src, rows[i].src) << i;
        EXPECT_EQ(audio[i].src, rows[i].sound) << i;
        // The first row is a picture, a filter that has no start time in a source.
        if (i > 0) {
            EXPECT_DOUBLE_EQ(video[i].startTime, rows[i].source) << i;
        }
        EXPECT_DOUBLE_EQ(audio[i].fadeIn, rows[i].fadeIn) << i;
        EXPECT_DOUBLE_EQ(audio[i].fadeOut, rows[i].fadeOut) << i;
    }
    EXPECT_EQ(video[0].params.at(0),
              (std::pair<std::string, std::string>("uri first", "file:///pictures/a.jpg")));
    EXPECT_EQ(video[0].params.at(1).first, "float rotation");
    // The disc writer gives a picture only its file and rotation, without the shadow and colour of
    // the slideshow writer.
    EXPECT_EQ(video[0].params.size(), 2u);
}

TEST(DiscInfileWriter, TheFirstSoundFadesInOverOneSecond)
{
    const auto writer = orvo::createObject<halv::CTracklistVantelXmlWriter>();
    // Without cuts the clip is a single segment, both first and last. Being the first sound it
    // fades in over 1 s, and being the clip's last segment it keeps 2 s for the fade-out.
    writer->addVideo(wxFileName("/clips/c.mp4"), {}, 0, 0, 5, 2.0, true, nullptr);
    const Track sound = writertest::parse(writer->getInfileText()).of("audio").at(0);
    EXPECT_DOUBLE_EQ(sound.fadeIn, 1);
    EXPECT_DOUBLE_EQ(sound.fadeOut, 2);
}

TEST(DiscInfileWriter, MusicReplacesTheSoundOfPicturesAndClips)
{
    for (const bool music : {false, true}) {
        const auto writer = orvo::createObject<halv::CTracklistVantelXmlWriter>();
        picture(*writer, 0, 3);
        picture(*writer, 3, 3);
        // The piece of 10 s is cut to the 6 s of the two pictures, and their silences are removed.
        if (music)
            writer->addMusic(wxFileName("/music/m.ogg"), 10);
        const std::vector<Track> audio = writertest::parse(writer->getInfileText()).of("audio");
        if (music) {
            ASSERT_EQ(audio.size(), 1u);
            EXPECT_EQ(audio[0].src, "file:///music/m.ogg");
            EXPECT_DOUBLE_EQ(audio[0].duration, 6);
        } else {
            // The pictures' silences and the one silence of the whole show.
            ASSERT_EQ(audio.size(), 3u);
            EXPECT_EQ(audio[2].index, 0);
            EXPECT_DOUBLE_EQ(audio[2].duration, 6);
        }
    }
}

} // namespace
