/*
 * Checks the infile model against its XML: what each node writes, what it reads back, and what
 * happens on missing, malformed or unexpected input. Most tests set up a node, print it, compare
 * the text exactly and read it into a second node, whose starting values show which fields the
 * read replaced. Later tests cover the text operations of the whole infile, which handle the video
 * list and the audio list separately and must leave the old list in place when a read fails.
 */
#include "InfileTestSupport.h"

#include "orvo/Exceptions.h"

#include "yrk/discmenuxml/DiscMenuError.h"

#include <gtest/gtest.h>

namespace {

using namespace vantel::infilexml;
using namespace mediatest;
using orvo::P;
using orvo::String;

// Takes the base exception type, so it serves both CError and CDiscMenuError.
std::string textOf(const orvo::CException& error)
{
    return latin1Bytes(error.getText());
}

TEST(InfileXml, NewInfilePrintsEmptyVideoTracklist)
{
    P<CInfile> infile = newInfile();
    // Each text operation prints only its own list, though the infile holds both.
    EXPECT_EQ(latin1Bytes(infile->writeVideoText()), "<infile>\n"
                                                     "\t<videotracklist duration=\"0\" id=\"\" />\n"
                                                     "</infile>\n");
    EXPECT_EQ(latin1Bytes(infile->writeAudioText()), "<infile>\n"
                                                     "\t<audiotracklist duration=\"0\" id=\"\" />\n"
                                                     "</infile>\n");
    // Both lists are back after printing.
    EXPECT_TRUE(infile->getVideoTracklist());
    EXPECT_TRUE(infile->getAudioTracklist());
    EXPECT_EQ(print(*infile, "infile"), "<infile>\n"
                                        "\t<videotracklist duration=\"0\" id=\"\" />\n"
                                        "\t<audiotracklist duration=\"0\" id=\"\" />\n"
                                        "</infile>\n");
}

TEST(InfileXml, TrackWritesOnlyPlacementAboveThreshold)
{
    // Placement is written only when it is greater than 0.001: x sits exactly on the limit and is
    // left out, as are y at 0 and the negative height, while the width of 0.0011 is written.
    // Duration, start and index are written whatever their value.
    P<CTrack> track = newTrack(-7, 1.5, 2);
    track->setX(0.001);
    track->setY(0);
    track->setHeight(-5);
    track->setWidth(0.0011);
    EXPECT_EQ(print(*track, "track"),
              "<track duration=\"2\" width=\"0.0011\" start=\"1.5\" index=\"-7\" />\n");

    P<CTrack> back = newTrack(0, 0, 0);
    back->read(parseElement(print(*track, "track")).element);
    // The values that were not written come back as 0, the state of a new track, so the small x
    // and the height of -5 are lost.
    EXPECT_EQ(back->getX(), 0);
    EXPECT_EQ(back->getHeight(), 0);
    EXPECT_DOUBLE_EQ(back->getWidth(), 0.0011);
    EXPECT_EQ(back->getIndex(), -7);
    EXPECT_FALSE(back->getItem());
}

TEST(InfileXml, DoublesUseSixSignificantDigits)
{
    // Printing rounds 1234567.25 to 1.23457e+06, and reading that gives 1234570. A round trip can
    // therefore change a value, but printing the value that was read gives the same text again.
    P<CTrack> track = newTrack(0, 0, 1234567.25);
    const std::string text = print(*track, "track");
    EXPECT_EQ(text, "<track duration=\"1.23457e+06\" start=\"0\" index=\"0\" />\n");
    P<CTrack> back = newTrack(0, 0, 0);
    back->read(parseElement(text).element);
    EXPECT_EQ(back->getDuration(), 1234570);
}

TEST(InfileXml, NumbersKeepTheFieldWhenTheyDoNotParse)
{
    // The list starts at 7, so an expected 7 means that the text held no number and the field was
    // kept. Otherwise the longest numeric beginning counts: "-1e3x" is read as -1e3, that is
    // -1000.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"abc", 7}, {"2.5s", 2.5}, {"  2.5", 2.5}, {"", 7}, {"-1e3x", -1000}, {".5", 0.5},
    };
    for (const auto& c : cases) {
        P<CAudioTracklist> list = newAudioTracklist();
        list->setDuration(7);
        list->read(parseElement(std::string("<audiotracklist duration=\"") + c.text + "\" />").element);
        EXPECT_EQ(list->getDuration(), c.expected) << c.text;
    }
    P<CTrack> track = newTrack(5, 0, 0);
    track->read(parseElement("<track index=\"12.9\" />").element);
    // An integer scan stops at the decimal point and does not round, so "12.9" gives 12.
    EXPECT_EQ(track->getIndex(), 12);
    track->read(parseElement("<track index=\"x\" />").element);
    // Still 12 from the read before, not the 5 the track was made with: a failed scan keeps the
    // current value.
    EXPECT_EQ(track->getIndex(), 12);
    track->read(parseElement("<track index=\"99999999999\" />").element);
    // The text is beyond 32 bits and ends at the largest value instead of wrapping.
    EXPECT_EQ(track->getIndex(), 2147483647);
}

TEST(InfileXml, AudioFadesAndSilence)
{
    P<CAudio> audio = newAudio(0.5, 2, "a.mp3");
    audio->setFadeOut(1);
    // The fade-out of 1 is written, but the fade-in, still 0, gets no attribute. Reading the text
    // back gives 0 for it again.
    EXPECT_EQ(print(*audio, "audio"),
              "<audio duration=\"2\" starttime=\"0.5\" fade-out=\"1\" src=\"a.mp3\" />\n");
    P<CAudio> back = newAudio(0, 0, "");
    back->read(parseElement(print(*audio, "audio")).element);
    EXPECT_EQ(back->getFadeIn(), 0);
    EXPECT_EQ(back->getFadeOut(), 1);
    EXPECT_FALSE(back->isSilent());

    P<CSilentAudio> silence = newSilentAudio(4);
    // A silent audio has no element name of its own: it is written as "audio" with the source
    // "silent".
    EXPECT_EQ(latin1Bytes(silence->getElementName()), "audio");
    P<CTrack> track = newTrack(1, 10, 4);
    track->setItem(silence.get());
    const std::string text = print(*track, "track");
    EXPECT_EQ(text, "<track duration=\"4\" start=\"10\" index=\"1\">\n"
                    "\t<audio duration=\"4\" starttime=\"0\" src=\"silent\" />\n"
                    "</track>\n");
    P<CTrack> readBack = newTrack(0, 0, 0);
    readBack->read(parseElement(text).element);
    auto* item = orvo::dynamicCast<CAudio>(readBack->getItem().get());
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isSilent());
    // The read makes a plain CAudio, so code that wants to know about silence has to ask isSilent
    // and not test for the class.
    EXPECT_EQ(orvo::dynamicCast<CSilentAudio>(item), nullptr);
    // Exact comparison: "Silent" is a file name, not silence.
    EXPECT_FALSE(newAudio(0, 1, "Silent")->isSilent());
}

TEST(InfileXml, VideoWritesSrcAndInfileIdOnlyWhenGiven)
{
    P<CVideo> video = newVideo(3, 2, "");
    // A new video has a null id, which is not written; nor is the empty source.
    EXPECT_TRUE(video->getInfileId()->isNull());
    EXPECT_EQ(print(*video, "video"), "<video duration=\"2\" starttime=\"3\" />\n");
    video->setSrc("file:///clip.mp4");
    video->setInfileId("menu-1");
    EXPECT_EQ(print(*video, "video"),
              "<video duration=\"2\" starttime=\"3\" src=\"file:///clip.mp4\" infile-id=\"menu-1\" />\n");
    P<CVideo> back = newVideo(0, 0, "x");
    // Missing text attributes overwrite what was there: the "x" given at construction is gone
    // after the read. Missing numbers behave the other way and keep the field.
    back->read(parseElement("<video />").element);
    EXPECT_TRUE(back->getSrc()->isEmpty());
    EXPECT_TRUE(back->getInfileId()->isEmpty());
}

TEST(InfileXml, ThemeReadsBackOnlyItsFirstMovie)
{
    P<CTheme> theme = newTheme(8, "themes/blue");
    P<CMovie> first = newMovie();
    first->setSrc("intro.mp4");
    P<CMovie> second = newMovie();
    second->setInfileId("page2");
    // Both movies are written in the order added, and each writes only the attribute it was given.
    theme->addMovie(first.get());
    theme->addMovie(second.get());
    const std::string text = print(*theme, "theme");
    EXPECT_EQ(text, "<theme duration=\"8\" src=\"themes/blue\">\n"
                    "\t<movie src=\"intro.mp4\" />\n"
                    "\t<movie infile-id=\"page2\" />\n"
                    "</theme>\n");
    P<CTheme> back = newTheme(0, "");
    back->read(parseElement(text).element);
    ASSERT_EQ(back->getMovieCount(), 1);
    EXPECT_EQ(utf8Of(back->getMovie(0)->getSrc()), "intro.mp4");
    // An index past the end gives null and does not throw.
    EXPECT_FALSE(back->getMovie(1));
}

TEST(InfileXml, ReadingTwiceAppendsTracks)
{
    P<CInfile> source = makeSlideshowInfile();
    // The parsed document is held in a variable, since its element is used in two reads.
    const ParsedElement parsed = parseElement(print(*source, "infile"));
    P<CInfile> infile = newInfile();
    infile->read(parsed.element);
    // The second read adds its tracks behind those of the first: 7 video tracks become 14, and 2
    // audio tracks become 4. The id is a single value and simply stays "show".
    infile->read(parsed.element);
    EXPECT_EQ(infile->getVideoTracklist()->getTrackCount(), 2 * source->getVideoTracklist()->getTrackCount());
    EXPECT_EQ(infile->getAudioTracklist()->getTrackCount(), 4);
    EXPECT_EQ(latin1Bytes(infile->getId()), "show");
}

TEST(InfileXml, StrayChildren)
{
    P<CVideoTracklist> list = newVideoTracklist();
    // A tracklist passes over children that are not tracks, so the two tracks get the indexes 0
    // and 1.
    list->read(parseElement("<videotracklist duration=\"3\" id=\"v\">"
                            "<comment/><track duration=\"1\"/><note>x</note><track duration=\"2\"/>"
                            "</videotracklist>")
                   .element);
    ASSERT_EQ(list->getTrackCount(), 2);
    EXPECT_EQ(list->getTrack(1)->getDuration(), 2);
    EXPECT_FALSE(list->getTrack(2));
    // Indexes outside the list give null at both ends.
    EXPECT_FALSE(list->getTrack(-1));

    P<CInfile> infile = newInfile();
    try {
        // Unlike a tracklist, the infile itself refuses an unknown child. The stray element stands
        // between the two lists to show that reading stops right there.
        infile->read(parseElement("<infile id=\"a\"><videotracklist><track/></videotracklist>"
                                  "<comment/><audiotracklist><track/></audiotracklist></infile>")
                         .element);
        FAIL() << "no error";
    } catch (const yrk::discmenuxml::CDiscMenuError& error) {
        EXPECT_EQ(textOf(error), "invalid element found in infile node");
    }
    // What came before the stray child has been read.
    EXPECT_EQ(infile->getVideoTracklist()->getTrackCount(), 1);
    // The audio list comes after the stray child and so was never read.
    EXPECT_EQ(infile->getAudioTracklist()->getTrackCount(), 0);
}

TEST(InfileXml, TrackItemFactory)
{
    const char* names[] = {"video", "audio", "filter", "theme", "videotracklist", "loop"};
    for (const char* name : names) {
        EXPECT_EQ(latin1Bytes(createTrackItem(name)->getElementName()), name);
    }
    // "track" and "audiotracklist" are valid elsewhere in an infile but cannot be the item of a
    // track. "Video" fails because case counts.
    for (const char* name : {"Video", "track", "audiotracklist", ""}) {
        try {
            createTrackItem(name);
            FAIL() << name;
        } catch (const orvo::CError& error) {
            EXPECT_EQ(textOf(error), "unknown track item type");
        }
    }
    P<CTrack> track = newTrack(0, 0, 0);
    track->setItem(newVideo(0, 1, "keep").get());
    // The unknown child makes the read throw, and the video set before remains the item, as the
    // check after the next read shows.
    EXPECT_THROW(track->read(parseElement("<track><picture/></track>").element), orvo::CError);
    // A track or loop without a child keeps its item; further children are ignored.
    track->read(parseElement("<track duration=\"9\"/>").element);
    EXPECT_EQ(latin1Bytes(track->getItem()->getElementName()), "video");
    // Only the first child counts at both levels: the loop takes the audio and ignores the video,
    // and the track takes the loop and never looks at the bogus element, which would otherwise
    // throw.
    track->read(parseElement("<track><loop><audio src=\"m\"/><video/></loop><bogus/></track>").element);
    auto* loop = orvo::dynamicCast<CLoop>(track->getItem().get());
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(latin1Bytes(loop->getItem()->getElementName()), "audio");
}

TEST(InfileXml, SetItemLooped)
{
    P<CVideo> item = newVideo(0, 4, "clip");
    P<CTrack> exact = newTrack(0, 0, 4);
    // Item length and wanted length are both 4, so the item is used directly, without a loop
    // around it.
    exact->setItemLooped(item.get(), 4, 4);
    EXPECT_EQ(exact->getItem().get(), static_cast<CTrackItem*>(item.get()));

    P<CTrack> longer = newTrack(0, 0, 4.5);
    // Here 4.5 exceeds the item's 4, so the item is wrapped in a loop. The video inside keeps its
    // own duration of 4; only the track has 4.5.
    longer->setItemLooped(item.get(), 4, 4.5);
    EXPECT_EQ(print(*longer, "track"), "<track duration=\"4.5\" start=\"0\" index=\"0\">\n"
                                       "\t<loop>\n"
                                       "\t\t<video duration=\"4\" starttime=\"0\" src=\"clip\" />\n"
                                       "\t</loop>\n"
                                       "</track>\n");
}

TEST(InfileXml, ReferencedInfiles)
{
    P<CInfile> infile = newInfile();
    P<CInfile> first = newInfile();
    first->setId("menu");
    P<CInfile> second = newInfile();
    second->setId("menu");
    P<CInfile> other = newInfile();
    other->setId("Menu");
    // The infile with the id "Menu" goes in first, so a search that ignored case would return it
    // instead of the expected one.
    infile->addInfile(other.get());
    infile->addInfile(first.get());
    infile->addInfile(second.get());
    EXPECT_EQ(infile->getInfileCount(), 3);
    // With two equal ids the one added first is found.
    EXPECT_EQ(infile->findInfile("menu").get(), first.get());
    // The beginning of an id is not enough for a match.
    EXPECT_EQ(infile->findInfile("men").get(), nullptr);
    // Three infiles have the indexes 0 to 2, so 3 gives null.
    EXPECT_EQ(infile->getInfile(3).get(), nullptr);
    // Not part of the XML.
    EXPECT_EQ(print(*infile, "infile").find("menu"), std::string::npos);
}

TEST(InfileXml, TextEncodings)
{
    P<CInfile> infile = newInfile();
    infile->setId(fromUTF8("caf\xC3\xA9"));
    // The literal is split because a hex escape takes in all hex digits that follow; unsplit, the
    // 5 would become part of the last escape.
    infile->getVideoTracklist()->setId(fromUTF8("\xE2\x82\xAC"
                                                "5"));
    P<CVideo> video = newVideo(0, 1, fromUTF8("file:///m\xC3\xBCnze\xE2\x82\xAC.mp4"));
    // The second character lies beyond the BMP and takes four bytes in UTF-8. It must still come
    // out as a single '?', which the expected text below shows after the byte E9.
    video->setInfileId(fromUTF8("\xC3\xA9\xF0\x9F\x98\x80"));
    P<CTrack> track = newTrack(0, 0, 1);
    track->setItem(video.get());
    infile->getVideoTracklist()->addTrack(track.get());

    const String text = infile->writeVideoText();
    // Ids in Latin-1 ('?' beyond), src as UTF-8 bytes.
    EXPECT_EQ(latin1Bytes(text), "<infile id=\"caf\xE9\">\n"
                                 "\t<videotracklist duration=\"0\" id=\"?5\">\n"
                                 "\t\t<track duration=\"1\" start=\"0\" index=\"0\">\n"
                                 "\t\t\t<video duration=\"1\" starttime=\"0\" "
                                 "src=\"file:///m\xC3\xBCnze\xE2\x82\xAC.mp4\" infile-id=\"\xE9?\" />\n"
                                 "\t\t</track>\n"
                                 "\t</videotracklist>\n"
                                 "</infile>\n");

    P<CInfile> back = newInfile();
    // The text goes back in as the same String, whose characters stand for single bytes, so the
    // source's UTF-8 bytes can be decoded again.
    back->readVideoTracklistText(text);
    P<CVideoTracklist> list = back->getVideoTracklist();
    // The replacement is final: the euro sign is not recovered, and the id stays "?5". The source,
    // written as UTF-8, comes back whole.
    EXPECT_EQ(utf8Of(list->getId()), "?5");
    auto* readVideo = orvo::dynamicCast<CVideo>(list->getTrack(0)->getItem().get());
    ASSERT_NE(readVideo, nullptr);
    EXPECT_EQ(utf8Of(readVideo->getSrc()), "file:///m\xC3\xBCnze\xE2\x82\xAC.mp4");
    EXPECT_EQ(utf8Of(readVideo->getInfileId()), "\xC3\xA9?");

    P<CInfile> whole = newInfile();
    // This reads the whole element, which also takes the infile's id; the text operation above
    // reads only the video list.
    whole->read(parseElement(latin1Bytes(text)).element);
    EXPECT_EQ(utf8Of(whole->getId()), "caf\xC3\xA9");
}

TEST(InfileXml, TextOperations)
{
    P<CInfile> source = makeSlideshowInfile();
    const String whole = printTiXmlElement(*source, "infile");

    P<CInfile> infile = newInfile();
    infile->readVideoTracklistText(whole);
    infile->readAudioTracklistText(whole);
    // The id is not read by the text operations.
    EXPECT_TRUE(infile->getId()->isEmpty());
    // The id has to be set by hand before the comparison, because the full text includes it.
    infile->setId("show");
    EXPECT_EQ(print(*infile, "infile"), latin1Bytes(whole));
    EXPECT_EQ(latin1Bytes(infile->writeVideoText()).find("audiotracklist"), std::string::npos);
    EXPECT_EQ(latin1Bytes(infile->writeAudioText()).find("videotracklist"), std::string::npos);

    // A text without the wanted child gives an empty list.
    infile->readVideoTracklistText("<infile><audiotracklist/></infile>");
    // The missing child replaces the list read earlier with an empty one; it does not leave the
    // old tracks in place.
    EXPECT_TRUE(infile->getVideoTracklist()->isEmpty());
    infile->readAudioTracklistText("<infile/>");
    EXPECT_TRUE(infile->getAudioTracklist()->isEmpty());

    // Texts that do not parse name TinyXML's error and row; nothing changes.
    infile->readAudioTracklistText(whole);
    // Holding a reference keeps the old list alive, so its address cannot be reused for a new list
    // and the pointer comparisons below prove that the list was not replaced.
    const P<CAudioTracklist> before = infile->getAudioTracklist();
    // Each message is TinyXML's description followed by the place of the error. In the second text
    // the tracklist is still open when the end tag of infile arrives on the third row; in the
    // third an attribute value never ends.
    const struct {
        const char* text;
        const char* message;
    } broken[] = {
        {"", "Error document empty. (row 0, column 0)"},
        {"<infile>\n<audiotracklist>\n</infile>", "Error reading end tag. (row 3, column 1)"},
        {"<infile>\n\t<audiotracklist duration=\"1\n", "Error parsing Element. (row 2, column 21)"},
    };
    for (const auto& b : broken) {
        try {
            infile->readAudioTracklistText(b.text);
            FAIL() << b.text;
        } catch (const yrk::discmenuxml::CDiscMenuError& error) {
            EXPECT_EQ(textOf(error), b.message);
        }
        // The very same object must remain, not just an equal list.
        EXPECT_EQ(infile->getAudioTracklist().get(), before.get());
    }
    // A read that fails half-way leaves the old list too.
    EXPECT_THROW(infile->readAudioTracklistText(
                     "<infile><audiotracklist><track><x/></track></audiotracklist></infile>"),
                 orvo::CError);
    EXPECT_EQ(infile->getAudioTracklist().get(), before.get());
}

TEST(InfileXml, ReadRecreatesTracklistsSetToNone)
{
    P<CInfile> infile = newInfile();
    // Setting a list to null removes it from the output altogether, whereas an empty list still
    // prints its element.
    infile->setVideoTracklist(nullptr);
    infile->setAudioTracklist(nullptr);
    EXPECT_EQ(print(*infile, "infile"), "<infile />\n");
    infile->read(parseElement("<infile><videotracklist duration=\"2\"><track/></videotracklist>"
                              "<audiotracklist/></infile>")
                     .element);
    // The read makes a new list when it meets the element and none is there, so a null list does
    // not stop the infile from being filled.
    ASSERT_TRUE(infile->getVideoTracklist());
    EXPECT_EQ(infile->getVideoTracklist()->getTrackCount(), 1);
    EXPECT_TRUE(infile->getAudioTracklist());
}

TEST(InfileXml, SlideshowRoundTripIsByteExact)
{
    const std::string first = print(*makeSlideshowInfile(), "infile");
    // Comparing with the stored file catches changes in the format that a mere round trip would
    // miss, since writer and reader could change together.
    EXPECT_EQ(first, readFile(VELMORA_MEDIA_TEST_DATA "/slideshow.infile"));

    P<CInfile> back = newInfile();
    // The first way back uses the two text operations, one for each list, and then needs the id
    // set by hand. The second reads the whole element at once. Both must print the same bytes.
    back->readVideoTracklistText(fromBytes(first));
    back->readAudioTracklistText(fromBytes(first));
    back->setId("show");
    EXPECT_EQ(print(*back, "infile"), first);

    P<CInfile> whole = newInfile();
    whole->read(parseElement(first).element);
    EXPECT_EQ(print(*whole, "infile"), first);
}

} // namespace
