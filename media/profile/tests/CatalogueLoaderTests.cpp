// The catalogue reader: element matching, inherited parameters, aspect
// slots, attribute and parameter numbers, and files that are no catalogue.

#include "testsupport/DecimalCommaLocale.h"

#include "halv/profile/MediaFormatsLoader.h"

#include "orvo/Exceptions.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <wx/mstream.h>

#include <cstdio>

namespace {

using namespace halv::profile;
using orvo::P;

// Goes through a real file, so the path overload of loadMediaFormats is covered too, while the
// stream overload is called directly further down. The path is passed as UTF-8 bytes with an
// explicit length. The folder object lives until the return, so the file exists for the whole
// load, and the result has to stand without it.
P<IMediaFormats> loadText(const std::string& text)
{
    testsupport::TempDir folder;
    const std::string path = folder.write("catalogue.xml", text);
    return loadMediaFormats(orvo::String::fromUTF8(path.data(), static_cast<int>(path.size())));
}

// Puts the body inside a well-formed root, so a test can pass several sibling elements and no root
// of its own. The XML declaration must be the first bytes of the file, which is why nothing is
// written before it. Tests of the root itself call loadText instead.
P<IMediaFormats> loadBody(const std::string& body)
{
    return loadText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mediaformats>" + body + "</mediaformats>");
}

// One format, one profile, one video with both aspects and one audio.
const char* const kTree = R"(
<param name="gop" value="250"/>
<param name="label" value="root"/>
<format type="wmv" textid="f.id" text="Format &#xe9;" icon="i.png" toprighticon="t.png">
  <description textid="f.desc" text="Described"/>
  <description textid="second" text="ignored"/>
  <Profile type="hd"/>
  <profile type="hd" textid="p.id" text="P" extension="wmv">
    <param name="gop" value="100"/>
    <description textid="p.desc" text="Profile text"/>
    <video type="vc1">
      <param name="label" value="first"/>
      <param name="label" value="second"/>
      <aspect type="16:9"><quality width="10" height="10" quality="0.1"/></aspect>
      <aspect type="16x9"><quality width="11" height="11" quality="0.2"/></aspect>
      <aspect type="4:3">
        <param name="overheadperframe" value="0.5"/>
        <quality width="720abc" height="abc" quality="1"><param name="minbpp" value="0.07"/></quality>
        <quality quality="0.5"/>
      </aspect>
      <aspect type="16:9">
        <quality width="1280" height="720" quality="0.9"/>
        <quality width="640" height="360" quality="0.4"/>
      </aspect>
      <group><aspect type="4:3"/></group>
    </video>
    <video/>
    <audio type="ac3">
      <quality samplerate="48000" bitrate="192" channel="2" quality="1"/>
    </audio>
  </profile>
  <profile/>
</format>
<format type="WMV" subtype="portalupload"/>
<format type="avi" subtype="other"><param name="gop" value="12"/></format>
)";

// Walks the tree by index, so the expectations depend on the order of elements in kTree. The
// getters answer an index outside the list with null, hence the counts are asserted before an
// element is dereferenced: a wrong count then ends the test and not the process.
TEST(CatalogueLoader, ReadsTheTreeWithExactNames)
{
    const P<IMediaFormats> formats = loadBody(kTree);
    ASSERT_TRUE(formats);
    ASSERT_EQ(formats->getFormatCount(), 3);
    const P<IMediaFormat> format = formats->getFormat(0);
    EXPECT_EQ(format->getType(), kFormatWmv);
    EXPECT_EQ(format->getSubType(), kSubTypeFileExport) << "no subtype";
    EXPECT_EQ(format->getTextId(), "f.id");
    // The character reference e9 in hexadecimal is code point U+00E9, which takes the two bytes C3
    // A9 in UTF-8. This shows that references are resolved and that texts come out as UTF-8, not
    // Latin-1.
    EXPECT_EQ(format->getText(), "Format \xc3\xa9") << "UTF-8 texts";
    EXPECT_EQ(format->getIcon(), "i.png");
    EXPECT_EQ(format->getTopRightIcon(), "t.png");
    EXPECT_EQ(format->getDescriptionTextId(), "f.desc") << "the first description";
    EXPECT_EQ(format->getDescriptionText(), "Described");
    // An unrecognised type does not drop the format. It stays in the list as kFormatNone, so the
    // formats after it keep their indexes.
    EXPECT_EQ(formats->getFormat(1)->getType(), kFormatNone) << "type texts are case-sensitive";
    EXPECT_EQ(formats->getFormat(1)->getSubType(), kSubTypePortalUpload);
    EXPECT_EQ(formats->getFormat(2)->getType(), kFormatAvi);
    EXPECT_EQ(formats->getFormat(2)->getSubType(), kSubTypeFileExport) << "unknown subtype";

    // The two are the full profile and the empty one at the end of the format. A match that
    // ignored case would count three and move an empty profile to index 0, breaking the checks
    // below.
    ASSERT_EQ(format->getProfileCount(), 2) << "\"Profile\" is not \"profile\"";
    const P<IProfile> profile = format->getProfile(0);
    EXPECT_EQ(profile->getType(), kProfileHighDefinition);
    EXPECT_EQ(profile->getExtension(), "wmv");
    EXPECT_EQ(profile->getTextId(), "p.id");
    EXPECT_EQ(profile->getText(), "P");
    EXPECT_EQ(profile->getDescriptionTextId(), "p.desc");
    EXPECT_EQ(profile->getDescriptionText(), "Profile text");
    EXPECT_EQ(profile->getVideoCount(), 2);
    EXPECT_EQ(profile->getAudioCount(), 1);
    EXPECT_EQ(profile->getVideo(0)->getType(), kVideoVc1);
    // The second video has neither a type nor children. It still counts as a video, its type falls
    // back to kVideoOther, and both aspect slots stay null, so callers have to test a slot before
    // using it.
    EXPECT_EQ(profile->getVideo(1)->getType(), kVideoOther);
    EXPECT_FALSE(profile->getVideo(1)->getAspect16x9());
    EXPECT_FALSE(profile->getVideo(1)->getAspect4x3());

    // An element without attributes or children still gives an object. Its texts are empty and its
    // counts zero, so a caller can read each of them without a special case.
    const P<IProfile> empty = format->getProfile(1);
    EXPECT_EQ(empty->getType(), kProfileOther);
    EXPECT_EQ(empty->getText(), "");
    EXPECT_EQ(empty->getDescriptionText(), "");
    EXPECT_EQ(empty->getVideoCount(), 0);
    EXPECT_EQ(empty->getAudioCount(), 0);

    const P<IAudio> audio = profile->getAudio(0);
    EXPECT_EQ(audio->getType(), kAudioAc3);
    ASSERT_EQ(audio->getQualityCount(), 1);
    EXPECT_EQ(audio->getQuality(0)->getSampleRate(), 48000);
    EXPECT_EQ(audio->getQuality(0)->getBitrate(), 192);
    EXPECT_EQ(audio->getQuality(0)->getChannels(), 2);
    EXPECT_EQ(audio->getQuality(0)->getQuality(), 1.0);
}

// Each video has one slot per aspect type, filled from its direct aspect children. The first video
// in kTree offers five aspect elements, one of them nested in a group, and two slots result.
TEST(CatalogueLoader, AspectSlotsAndQualityNumbers)
{
    const P<IMediaFormats> formats = loadBody(kTree);
    ASSERT_TRUE(formats);
    const P<IVideo> video = formats->getFormat(0)->getProfile(0)->getVideo(0);

    // "16x9" is skipped; the second "16:9" replaced the first; the nested
    // "aspect" is no direct child.
    const P<IVideoAspect> wide = video->getAspect16x9();
    ASSERT_TRUE(wide);
    // The replaced 16:9 aspect had a single quality of 10 x 10. A count of two, with 1280 x 720
    // first, shows that the later element takes the slot whole and its qualities are not appended
    // to the earlier ones.
    ASSERT_EQ(wide->getQualityCount(), 2);
    EXPECT_EQ(wide->getQuality(0)->getWidth(), 1280);
    EXPECT_EQ(wide->getQuality(0)->getHeight(), 720);
    EXPECT_EQ(wide->getQuality(0)->getQuality(), 0.9);
    EXPECT_EQ(wide->getQuality(1)->getQuality(), 0.4);

    const P<IVideoAspect> narrow = video->getAspect4x3();
    ASSERT_TRUE(narrow);
    ASSERT_EQ(narrow->getQualityCount(), 2);
    // Attribute numbers are read more loosely than parameters: the width "720abc" gives 720, while
    // a parameter with the same text makes getInt return its default, as ParameterLookupRules
    // checks.
    EXPECT_EQ(narrow->getQuality(0)->getWidth(), 720) << "leading digits count";
    EXPECT_EQ(narrow->getQuality(0)->getHeight(), 0) << "letters only";
    EXPECT_EQ(narrow->getQuality(1)->getWidth(), 0) << "absent";
    EXPECT_EQ(narrow->getQuality(1)->getQuality(), 0.5);

    // Indexes outside a list give none.
    for (int index : {-1, 2, 1 << 30}) {
        // The lists of qualities, profiles and videos hold two entries here and the audio lists
        // one, so -1 lies before the start, 2 lies past the end, and 1 << 30 is far outside. The
        // catalogue has three formats, for which 2 is valid, so getFormat is checked separately
        // with 3 and -1.
        EXPECT_FALSE(narrow->getQuality(index)) << index;
        EXPECT_FALSE(formats->getFormat(0)->getProfile(index)) << index;
        EXPECT_FALSE(formats->getFormat(0)->getProfile(0)->getVideo(index)) << index;
        EXPECT_FALSE(formats->getFormat(0)->getProfile(0)->getAudio(index)) << index;
        EXPECT_FALSE(formats->getFormat(0)->getProfile(0)->getAudio(0)->getQuality(index)) << index;
    }
    EXPECT_FALSE(formats->getFormat(3));
    EXPECT_FALSE(formats->getFormat(-1));
}

// Follows "gop" and "label" down the tree. An element sees the parameters of its ancestors, and
// its own param children override them for itself and for what lies below it.
TEST(CatalogueLoader, ParametersAreInheritedAndOverridden)
{
    const P<IMediaFormats> formats = loadBody(kTree);
    ASSERT_TRUE(formats);
    EXPECT_EQ(formats->getParameters()->getInt("gop", 0), 250);
    const P<IMediaFormat> format = formats->getFormat(0);
    // The first format sets no "gop" of its own, so the root's 250 shows through, although a
    // profile inside it sets 100. An override does not travel upwards.
    EXPECT_EQ(format->getParameters()->getInt("gop", 0), 250);
    // The profile's own "gop" reaches its videos, aspects and qualities only.
    const P<IProfile> profile = format->getProfile(0);
    const P<IVideo> video = profile->getVideo(0);
    for (const P<IMediaParameter>& parameters :
         {profile->getParameters(), video->getParameters(), video->getAspect16x9()->getParameters(),
          video->getAspect4x3()->getQuality(0)->getParameters(),
          profile->getAudio(0)->getQuality(0)->getParameters()}) {
        // None of the five nodes below the profile's own param sets "gop", so each must answer
        // 100. The list takes in both the video and the audio branch, down to single qualities.
        EXPECT_EQ(parameters->getInt("gop", 0), 100);
    }
    // The sibling profile still sees 250. This would fail if the first profile wrote its 100 into
    // a parameter set shared with the format.
    EXPECT_EQ(format->getProfile(1)->getParameters()->getInt("gop", 0), 250);
    EXPECT_EQ(formats->getFormat(1)->getParameters()->getInt("gop", 0), 250);
    EXPECT_EQ(formats->getFormat(2)->getParameters()->getInt("gop", 0), 12);

    // The later of two params wins, below as well.
    EXPECT_EQ(video->getParameters()->getString("label", "-"), "second");
    EXPECT_EQ(video->getAspect4x3()->getQuality(1)->getParameters()->getString("label", "-"), "second");
    // The video's "label" changes to "first" and then "second", yet its parent profile keeps
    // "root", inherited from the top through the format.
    EXPECT_EQ(profile->getParameters()->getString("label", "-"), "root");
    EXPECT_EQ(video->getAspect4x3()->getParameters()->getDouble("overheadperframe", 0), 0.5);
    EXPECT_EQ(video->getAspect4x3()->getQuality(0)->getParameters()->getDouble("minbpp", -1), 0.07);
    // The 0.07 belongs to the first quality alone. Its sibling falls back to the default of -1, so
    // one quality's parameters do not leak into the next.
    EXPECT_EQ(video->getAspect4x3()->getQuality(1)->getParameters()->getDouble("minbpp", -1), -1);
}

// The numeric getters need the whole text to be a number, otherwise the caller's default comes
// back. The default here is -1, which no entry holds as its value, so a rejected text can be told
// from one that was read.
TEST(CatalogueLoader, ParameterLookupRules)
{
    const P<IMediaFormats> formats = loadBody(R"(
<param name="digits" value="42"/><param name="negative" value="-7"/><param name="mixed" value="720abc"/>
<param name="empty" value=""/><param name="real" value="2.5"/><param name="exponent" value="1e3"/>
<param name="comma" value="2,5x"/><param name="huge" value="4294967297"/><param name="word" value="abc"/>
<param name="text"/><param value="nameless"/>)");
    ASSERT_TRUE(formats);
    const P<IMediaParameter> p = formats->getParameters();
    const struct {
        const char* name;
        int asInt;
        double asDouble;
    } cases[] = {
        {"digits", 42, 42}, {"negative", -7, -7},   {"mixed", -1, -1}, {"empty", -1, -1},
        {"real", -1, 2.5},  {"exponent", -1, 1000}, {"comma", -1, -1}, {"huge", -1, 4294967297.0},
        {"word", -1, -1},   {"missing", -1, -1},
    };
    // Each text goes through both getters. "1e3" is 1000 as a double but no int. "huge" is 2^32 +
    // 1, which cut to 32 bits would become 1, so getInt must give the default, while a double
    // holds it exactly.
    for (const auto& c : cases) {
        EXPECT_EQ(p->getInt(c.name, -1), c.asInt) << c.name;
        EXPECT_EQ(p->getDouble(c.name, -1), c.asDouble) << c.name;
    }
    EXPECT_EQ(p->getString("missing", "default"), "default");
    EXPECT_EQ(p->getString("text", "default"), "") << "an absent value is stored empty";
    EXPECT_EQ(p->getString("", "default"), "nameless");
    // getString hands out the stored text unchanged, even where both numeric getters refuse it.
    EXPECT_EQ(p->getString("mixed", ""), "720abc");
}

// Input that is no catalogue gives null and not an exception. Callers can thus tell it from a
// catalogue with a bad quality number, which throws orvo::CParseError, and from an empty
// catalogue, which is a valid object.
TEST(CatalogueLoader, FilesThatAreNoCatalogue)
{
    EXPECT_FALSE(loadText("<MediaFormats><format type=\"wmv\"/></MediaFormats>")) << "root of another case";
    EXPECT_FALSE(loadText("<profiles/>"));
    EXPECT_FALSE(loadText(""));
    EXPECT_FALSE(loadText("<mediaformats><format></mediaformats>")) << "malformed";
    // FF FE is the byte order mark of little-endian UTF-16, but single-byte text follows it, so
    // the input is valid neither as UTF-16 markup nor as UTF-8.
    EXPECT_FALSE(loadText("\xff\xfe<mediaformats/>"));
    EXPECT_FALSE(loadMediaFormats(orvo::String::fromLatin1Text("/nonexistent/mediaformats.xml")));
    testsupport::TempDir folder;
    // The path exists but names a directory, so a check for existence alone would not be enough to
    // reject it.
    const std::string path = folder.path().string();
    EXPECT_FALSE(loadMediaFormats(orvo::String::fromUTF8(path.data(), static_cast<int>(path.size()))))
        << "a folder";

    // wx frees its tree recursively: deep texts never reach it.
    std::string deep;
    // Two million tags of three bytes make 6,000,000 bytes, well below the 16 MiB limit tested
    // next, so the size limit is not what stops this input. What counts is that the call returns
    // at all and does not exhaust the stack.
    for (int i = 0; i < 2000000; ++i) {
        deep += "<x>";
    }
    deep = "<mediaformats>" + deep + "</mediaformats>";
    // The stream reads from the string's buffer without taking ownership, so the string must
    // outlive the stream and stay unchanged during the load.
    wxMemoryInputStream deepStream(deep.data(), deep.size());
    EXPECT_FALSE(loadMediaFormats(deepStream));
    // 17u << 20 is 17,825,792 spaces, above the limit of 16,777,216 bytes. The text is well-formed
    // with the right root, which leaves its size as the reason for the null.
    const std::string huge = "<mediaformats>" + std::string(17u << 20, ' ') + "</mediaformats>";
    wxMemoryInputStream hugeStream(huge.data(), huge.size());
    EXPECT_FALSE(loadMediaFormats(hugeStream)) << "over 16 MiB";

    // A root without children is a catalogue with no formats, so the result is an object and not
    // null.
    const P<IMediaFormats> empty = loadText("<mediaformats/>");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getFormatCount(), 0);
    EXPECT_FALSE(empty->getFormat(0));
}

// A quality attribute must be a number as a whole: a word, a trailing letter and an empty text all
// throw. Width and height are more lenient, as "abc" there gives 0.
TEST(CatalogueLoader, QualityThatIsNoNumberThrows)
{
    for (const char* body : {
             "<format><profile><video><aspect type=\"4:3\"><quality "
             "quality=\"high\"/></aspect></video></profile></format>",
             "<format><profile><audio><quality quality=\"0.5x\"/></audio></profile></format>",
             "<format><profile><audio><quality quality=\"\"/></audio></profile></format>",
         }) {
        EXPECT_THROW(loadBody(body), orvo::CParseError) << body;
    }
    // A skipped aspect is not read at all.
    EXPECT_TRUE(loadBody("<format><profile><video><aspect type=\"1:1\"><quality quality=\"high\"/></aspect>"
                         "</video></profile></format>"));
}

// The C number functions follow the process locale. Under a decimal comma, strtod would stop at
// the point in "0.9" and return 0, so this loads the same tree under such a locale and expects the
// same values.
TEST(CatalogueLoader, NumbersIgnoreTheDecimalComma)
{
    // Stays in scope to the end of the test, past both the load and the getDouble calls, so
    // parsing is covered whether it happens while loading or on lookup.
    testsupport::DecimalCommaLocale locale;
    if (!locale.active()) {
        GTEST_SKIP() << testsupport::kNoDecimalCommaLocale;
    }
    char formatted[32];
    // Proves that the comma is really in force in the C library. Without this check the
    // expectations below could pass under an ordinary locale and show nothing.
    std::snprintf(formatted, sizeof formatted, "%g", 2.5);
    ASSERT_STREQ(formatted, "2,5") << "the locale is not in effect";

    const P<IMediaFormats> formats = loadBody(kTree);
    ASSERT_TRUE(formats);
    const P<IVideo> video = formats->getFormat(0)->getProfile(0)->getVideo(0);
    EXPECT_EQ(video->getAspect16x9()->getQuality(0)->getQuality(), 0.9);
    EXPECT_EQ(video->getAspect4x3()->getParameters()->getDouble("overheadperframe", 0), 0.5);
    EXPECT_EQ(video->getAspect4x3()->getQuality(0)->getParameters()->getDouble("minbpp", -1), 0.07);
}

} // namespace
