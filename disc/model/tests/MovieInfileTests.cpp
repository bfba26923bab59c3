// What movies contribute to show descriptions: the looped infile with its
// ways out, the one-pass infile of an editable movie and the extractor
// settings record, field by field.

#include "tovrin/data/ModelValues.h"
#include "tovrin/data/Movie.h"
#include "tovrin/data/Volume.h"

#include "vantel/infilexml/InfileXml.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace tovrin::data;
namespace ix = vantel::infilexml;

// A slideshow whose passes are made by a function; counts the passes.
class CScriptedMovie : public CSlideshow {
public:
    orvo::P<ix::CInfile> makeInfile(double) override
    {
        // Counted before the pass is made, so a pass that yields null counts too.
        ++passes;
        // Without a function each pass is null, hence a test sets make before it asks for an
        // infile.
        return make ? make() : orvo::P<ix::CInfile>();
    }

    std::function<orvo::P<ix::CInfile>()> make;
    int passes = 0;
};

// One video track of the length and, when given, one audio track of src.
orvo::P<ix::CInfile> onePass(double length, const char* audioSrc)
{
    orvo::P<ix::CInfile> infile = ix::newInfile();
    // Track and item both start at 0 and have the same length, so one pass lasts exactly the
    // length given.
    const orvo::P<ix::CTrack> video = newTrack(0, 0, length);
    video->setItem(ix::newVideo(0, length, "file:///a.avi").get());
    infile->getVideoTracklist()->addTrack(video.get());
    // A null source leaves the audio list empty, which is a different case from a track whose
    // source is the silent word.
    if (audioSrc) {
        const orvo::P<ix::CTrack> audio = newTrack(0, 0, length);
        audio->setItem(newAudio(0, length, audioSrc).get());
        infile->getAudioTracklist()->addTrack(audio.get());
    }
    return infile;
}

// Where a track lies on its list's time line, in seconds.
struct Span {
    double start;
    double duration;
};

// Keeps the order of the list, so a comparison of the result also checks that the tracks come in
// the right order.
std::vector<Span> spans(const ix::CTrackListBody& list)
{
    std::vector<Span> result;
    for (int i = 0; i < list.getTrackCount(); ++i) {
        result.push_back({list.getTrack(i)->getStart(), list.getTrack(i)->getDuration()});
    }
    return result;
}

// Returns void because the ASSERT macros need that. A wrong count ends only this helper, before
// the loop would index past the shorter vector; the calling test goes on.
void expectSpans(const ix::CTrackListBody& list, const std::vector<Span>& expected)
{
    const std::vector<Span> actual = spans(list);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(actual[i].start, expected[i].start) << i;
        EXPECT_DOUBLE_EQ(actual[i].duration, expected[i].duration) << i;
    }
}

// An item that is not audio counts as not silent, since the cast then gives null.
bool isSilence(const ix::CTrack& track)
{
    const auto* audio = orvo::dynamicCast<ix::CAudio>(track.getItem().get());
    return audio && audio->isSilent();
}

// Passes are laid end to end and the last one is clipped. With 4 s asked to fill 10 s the tracks
// start at 0, 4 and 8, and the third keeps only 10 - 8 = 2 s.
TEST(MovieInfile, LoopRepeatsAndClipsTheMovie)
{
    struct Case {
        const char* name;
        double length;
        const char* audio;
        double asked;
        std::vector<Span> video;
        std::vector<Span> sound; // empty: one silent track of the asked length
        double listLength;
    };
    // Sound is repeated like the picture only if a pass has real sound. A silent track or none at
    // all gives one silent track over the whole length. In the exact fit 5 + 5 reaches 10, and no
    // third track of zero length may follow.
    const std::vector<Case> cases = {
        {"4 s to 10 s", 4, "file:///a.mp3", 10, {{0, 4}, {4, 4}, {8, 2}}, {{0, 4}, {4, 4}, {8, 2}}, 10},
        {"silent only", 4, "SILENT", 10, {{0, 4}, {4, 4}, {8, 2}}, {}, 10},
        {"no audio", 4, nullptr, 10, {{0, 4}, {4, 4}, {8, 2}}, {}, 10},
        {"exact fit", 5, nullptr, 10, {{0, 5}, {5, 5}}, {}, 10},
        {"0 s", 4, "file:///a.mp3", 0, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const orvo::P<CScriptedMovie> movie = orvo::createObject<CScriptedMovie>();
        // Capturing the row by reference is fine, as the movie is gone at the end of this round
        // while the table lives on.
        movie->make = [&c] { return onePass(c.length, c.audio); };
        const orvo::P<ix::CInfile> looped = movie->makeLoopedInfile(0, c.asked);
        expectSpans(*looped->getVideoTracklist(), c.video);
        EXPECT_DOUBLE_EQ(looped->getVideoTracklist()->getDuration(), c.listLength);
        EXPECT_DOUBLE_EQ(looped->getAudioTracklist()->getDuration(), c.listLength);
        const ix::CAudioTracklist& audio = *looped->getAudioTracklist();
        // The 0 s row comes here too: it has no video track, yet one silent track of length 0 is
        // expected.
        if (c.sound.empty()) {
            ASSERT_EQ(audio.getTrackCount(), 1);
            EXPECT_TRUE(isSilence(*audio.getTrack(0)));
            EXPECT_DOUBLE_EQ(audio.getTrack(0)->getDuration(), c.asked);
            // The item must be as long as its track; a silent item of one pass's length, 4 s,
            // would not fill the 10 s.
            EXPECT_DOUBLE_EQ(audio.getTrack(0)->getItem()->getDuration(), c.asked);
        } else {
            expectSpans(audio, c.sound);
        }
    }
}

// A pass without video time never brings the loop nearer to the asked 10 s, so it has to stop by
// itself instead of asking for ever more passes.
TEST(MovieInfile, LoopEndsAtOnceOnPassesWithoutVideoTime)
{
    struct Case {
        const char* name;
        std::function<orvo::P<ix::CInfile>()> make;
        // The zero-length track is still taken over once, hence 1 in that row although the list's
        // duration stays 0.
        int videoTracks;
    };
    const std::vector<Case> cases = {
        {"null description", [] { return orvo::P<ix::CInfile>(); }, 0},
        {"zero-length track", [] { return onePass(0, nullptr); }, 1},
        {"no video track", [] { return ix::newInfile(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const orvo::P<CScriptedMovie> movie = orvo::createObject<CScriptedMovie>();
        movie->make = c.make;
        const orvo::P<ix::CInfile> looped = movie->makeLoopedInfile(0, 10);
        // Exactly one pass: the loop must try once to learn that there is no progress, and must
        // not try again.
        EXPECT_EQ(movie->passes, 1);
        EXPECT_EQ(looped->getVideoTracklist()->getTrackCount(), c.videoTracks);
        EXPECT_EQ(looped->getVideoTracklist()->getDuration(), 0);
        // The sound still covers all 10 s, even with no picture to go with it.
        ASSERT_EQ(looped->getAudioTracklist()->getTrackCount(), 1);
        EXPECT_TRUE(isSilence(*looped->getAudioTracklist()->getTrack(0)));
        EXPECT_DOUBLE_EQ(looped->getAudioTracklist()->getTrack(0)->getDuration(), 10);
    }
}

// The infile is read from the movie's stored text. Empty text, a wrapper without an infile, broken
// XML and an infile with an unknown child all give null and no exception; the last row shows the
// form that is accepted.
TEST(MovieInfile, EditableMakeInfileNeedsTheWrappedInfile)
{
    struct Case {
        const char* text;
        bool made;
    };
    for (const Case& c : {Case{"", false}, Case{"<vantel-xml>\n<other/>\n</vantel-xml>\n", false},
                          Case{"<vantel-xml><infile", false},
                          Case{"<vantel-xml>\n<infile><bogus/></infile>\n</vantel-xml>\n", false},
                          Case{"<vantel-xml>\n<infile id=\"x\"><videotracklist duration=\"3\"/></infile>\n"
                               "</vantel-xml>\n",
                               true}}) {
        const orvo::P<CSlideshow> show = newSlideshow();
        show->vantelXml = c.text;
        const orvo::P<ix::CInfile> infile = show->makeInfile(0);
        EXPECT_EQ(bool(infile), c.made) << c.text;
    }
}

// The path manager is shared by the whole process. Its folders are emptied after each test, also
// after a failed ASSERT, so that the expected defaults do not depend on the order of the tests.
class ExtractorSettings : public ::testing::Test {
protected:
    void TearDown() override
    {
        getPathManager()->setFirstFolder(wxFileName());
        getPathManager()->setSecondFolder(wxFileName());
        getPathManager()->setThemeFolder(wxFileName());
    }
};

TEST_F(ExtractorSettings, RecordFieldByField)
{
    const orvo::P<CSlideshow> show = newSlideshow();
    const orvo::P<ix::CInfile> infile = onePass(4, nullptr);
    show->setInfile(*infile);
    SExtractorSettings settings;
    // Fills the record with non-zero bytes first, so a field the call leaves untouched is noticed.
    // The pixel aspect fields, expected to be 0, would otherwise pass by chance.
    std::memset(&settings, 0x5a, sizeof settings);
    ASSERT_EQ(show->getExtractorSettings(&settings, 0, 600, 77), &settings);
    EXPECT_EQ(settings.width, 600);
    // 600 * 0.5625 = 337.5, and the fraction is cut off, not rounded up.
    EXPECT_EQ(settings.height, 337);
    EXPECT_EQ(std::string(settings.infile), infileText(*infile));
    // The record points into the movie's own string. The movie must outlive the record's use, and
    // changing that string can make the pointer invalid.
    EXPECT_EQ(settings.infile, show->extractorInfileText.c_str());
    EXPECT_STREQ(settings.baseUri, "C:\\");
    EXPECT_EQ(settings.frameRateNumerator, 25);
    EXPECT_EQ(settings.frameRateDenominator, 1);
    // With no folder set in the path manager, all three folders read as this fixed URI.
    EXPECT_STREQ(settings.filterFolder, "file:///c:/");
    EXPECT_STREQ(settings.animationFolder, "file:///c:/");
    EXPECT_STREQ(settings.themeFolder, "file:///c:/");
    EXPECT_EQ(settings.pixelAspectNumerator, 0);
    EXPECT_EQ(settings.pixelAspectDenominator, 0);

    // The height follows the movie's screen type: 600 * 0.75 = 450. The unknown type 7 below has
    // the factor 1.0, so the picture becomes square.
    show->aspectRatio = kScreen43;
    show->getExtractorSettings(&settings, 0, 600, 0);
    EXPECT_EQ(settings.height, 450);
    show->aspectRatio = 7;
    show->getExtractorSettings(&settings, 0, 600, 0);
    EXPECT_EQ(settings.height, 600);
}

TEST_F(ExtractorSettings, FoldersOfThePathManagerAsFileUris)
{
    getPathManager()->setFirstFolder(wxFileName::DirName("/opt/velmora/filter"));
    getPathManager()->setSecondFolder(wxFileName::DirName("/opt/velmora/animations"));
    getPathManager()->setThemeFolder(wxFileName::DirName("/opt/velmora/my themes"));
    const orvo::P<CSlideshow> show = newSlideshow();
    SExtractorSettings settings;
    show->getExtractorSettings(&settings, 0, 320, 0);
    // Folders end in a slash, and the blank in "my themes" is escaped as %20.
    EXPECT_STREQ(settings.filterFolder, "file:///opt/velmora/filter/");
    EXPECT_STREQ(settings.animationFolder, "file:///opt/velmora/animations/");
    EXPECT_STREQ(settings.themeFolder, "file:///opt/velmora/my%20themes/");
    // Without a description the text is empty, never a dangling pointer.
    EXPECT_STREQ(settings.infile, "");
}

} // namespace
