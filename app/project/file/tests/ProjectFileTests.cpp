// The project file: written, read back and written again byte for byte;
// every refusal with its reason; nothing applied by a read.

#include "TestClips.h"

#include "halv/CreditsWizardResult.h"
#include "halv/HalvernApp.h"
#include "halv/SettingsReader.h"
#include "halv/VantelHandler.h"
#include "halv/XmlWriter.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "testsupport/DecimalCommaLocale.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/regex.h>

#include <cmath>
#include <thread>

namespace {

using halv::CSettingsReader;
using halv::CXmlWriter;
using halv::ProjectModel;

// The arc cosine of -1 is pi. Rotations written from it are rounded to six decimals, so the tests
// expect 1.570796 for a half and 3.141593 for the whole.
const double kPi = std::acos(-1.0);

// The transitions the reader is told about. It drops a transition whose name is not in the list,
// and the comparison respects case.
wxArrayString transitionNames()
{
    wxArrayString names;
    names.Add("transition_crossfade");
    names.Add("transition_wipe");
    return names;
}

// With alpha: embedded as PNG; without: as JPEG, which a second save keeps
// byte for byte rather than encoding again.
wxBitmap solid(int width, int height, unsigned char red, bool alpha = true)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), red, 40, 90);
    // The lower right quarter gets a second colour, so the picture is not uniform. For 16 by 12 it
    // starts at (8, 6), which leaves a pixel such as (3, 3) with the red value that was passed in.
    image.SetRGB(wxRect(width / 2, height / 2, width / 2, height / 2), 250, red, 10);
    if (alpha) {
        image.InitAlpha();
        // InitAlpha makes the image opaque; one half transparent pixel is then enough to make the
        // alpha channel matter.
        image.SetAlpha(0, 0, 128);
    }
    return wxBitmap(image);
}

orvo::P<graphics::CGraphicElement> imageElement(const wxString& file, unsigned char red, bool alpha = true)
{
    auto image = orvo::createObject<graphics::CGraphicImage>(graphics::CDoubleRect(10, 10, 40, 30),
                                                             solid(16, 12, red, alpha));
    // The name is set apart from the bitmap, so an element can name a file that is not on disk
    // while still holding its pixels.
    image->setFileName(wxFileName(file));
    return image;
}

// Fading credits at the end over a colour, two pages of white text.
orvo::P<halv::CCreditsWizardResult> fadingCredits()
{
    const orvo::P<halv::CCreditsWizardResult> credits = halv::CCreditsWizardResult::create();
    credits->setType(halv::CCreditsWizardResult::kFading);
    credits->setPosition(halv::CCreditsWizardResult::kEnd);
    // Written as #1428A0, since 20, 40 and 160 are 14, 28 and A0 in hexadecimal.
    credits->setBackgroundColour(wxColour(20, 40, 160));
    credits->setDuration(6);
    credits->setFadeInOut(false);
    for (const char* word : {"ALPHA", "OMEGA"}) {
        orvo::P<graphics::CGraphicDocument> page = graphics::CGraphicDocument::create();
        auto text = orvo::createObject<graphics::CGraphicText>();
        text->setText(word, true);
        page->addElement(text);
        credits->addDocument(page);
    }
    return credits;
}

// The show of the round trip, written the way the frame writes it.
wxString writeShow(const testsupport::TempDir& dir)
{
    // Of the three image files named further down just this one is created. An element whose file
    // exists keeps its reference, while the missing ones have to be embedded.
    wxImage(16, 12).SaveFile(wxString::FromUTF8(dir.file("kept.png")), wxBITMAP_TYPE_PNG);
    CXmlWriter writer(true, 2);
    writer.writeSetting("pictureduration", "4.500000");
    writer.writeSetting("transitionduration", "2.000000");
    writer.writeSetting("autolengthenabled", "true");
    writer.writeSetting("transitionproportion", "0.250000");
    writer.writeSetting("background.enabled", "true");
    writer.writeSetting("background.castshadows", "true");
    writer.writeSetting("background.automaticcolor", "false");
    writer.writeSetting("background.color", "#1A2B3C");
    writer.writeSetting("globalfadeinout", "true");
    writer.writeSetting("kenburnseffect", "true");
    writer.writeSetting("kennburnseffecttype", "kbet_custom");
    // The names stand in the opposite order to transitionNames, so a list that was sorted or
    // rebuilt from the known names would show up as a difference.
    wxArrayString random;
    random.Add("transition_wipe");
    random.Add("transition_crossfade");
    writer.writeSettingList("randomplugins", random);
    writer.setTitle(wxString::FromUTF8("Hochzeit in M\xc3\xa1laga \xe2\x80\x94 \xe5\xa4\x8f"));
    writer.setAspectRatio(2);
    writer.setNorm(2);

    // Six different values, one of them negative, so that two swapped fields cannot go unnoticed.
    const halv::ProjectKenBurns motion{0.1, -0.2, 0.05, 0.3, 0.25, 0.125};
    // The calls are numbered as they come: pictures 0, 2 and 4, transitions 1 and 3, the video 5,
    // the credits 6 and the music 7 and 8.
    writer.addPicture("/photos/a \xc3\xa9.jpg", 5, kPi / 2, true, nullptr);
    writer.addTransition("transition_crossfade", 2, true, true);
    writer.addPicture("/photos/b.jpg", 6.25, -kPi / 2, false, &motion);
    writer.addTransition("transition_wipe", 1.5, false, true);
    writer.addPicture("/photos/c.jpg", 2.5, kPi, true, nullptr);
    writer.addVideo("/clips/d.mp4", 1.5, 20, {{2, 3.5}, {7, 8}});
    writer.addCredits(*fadingCredits());
    writer.addMusic("/music/one.mp3", 95.7);
    writer.addMusic("/music/two.ogg", 120);

    // Three images cover three ways of saving: a file that exists, a missing one with alpha and a
    // missing one without.
    orvo::P<graphics::CGraphicDocument> pictures = graphics::CGraphicDocument::create();
    pictures->addElement(imageElement(wxString::FromUTF8(dir.file("kept.png")), 200));
    pictures->addElement(imageElement(wxString::FromUTF8(dir.file("gone.png")), 30));
    pictures->addElement(imageElement(wxString::FromUTF8(dir.file("gone.jpg")), 120, false));
    writer.addSubtitle(1, 4, 0.5, 0, *pictures);
    orvo::P<graphics::CGraphicDocument> text = graphics::CGraphicDocument::create();
    auto label = orvo::createObject<graphics::CGraphicText>();
    // The literal is split because a hexadecimal escape takes in as many hexadecimal digits as
    // follow; unsplit, the "e" would become part of the last escape.
    label->setText(wxString::FromUTF8("Gr\xc3\xbc\xc3\x9f"
                                      "e"),
                   true);
    text->addElement(label);
    // The fade of -1 and the special use 2 must pass through unchanged; both are checked after
    // reading.
    writer.addSubtitle(6, 3, -1, 2, *text);
    return writer.getDocumentText();
}

// Runs the whole circle: write a show, check parts of its text, read it, compare the model with
// what was put in, write that model with a new writer, compare the two texts, and read the second
// one too.
TEST(ProjectFile, SaveLoadAndSaveAgainGiveTheSameBytesAndModel)
{
    testsupport::TempDir dir;
    const wxString first = writeShow(dir);

    // The form the writer pins.
    EXPECT_TRUE(
        first.StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<halvern slideshow=\"true\" "
                         "version=\"2\">\n <tracks>\n  <picture filename=\"file:///photos/a%20%c3%a9.jpg\""
                         " duration=\"5.000000\" index=\"0\" rotation=\"1.570796\" "
                         "autoresizable=\"true\"/>\n"))
        << first.Left(400);
    // Fragments from different places in the file, each long enough to fix attribute order, number
    // format and indentation. Plain attributes have six decimals, while the Ken Burns values come
    // out in the short form "0.1".
    for (const char* part :
         {"rotation=\"-1.570796\" autoresizable=\"false\">\n   <kenburns>\n    <float name=\"startx\" "
          "value=\"0.1\"/>",
          "rotation=\"3.141593\"",
          "<transition name=\"transition_crossfade\" duration=\"2.000000\" index=\"1\" "
          "autoresizable=\"true\" "
          "manualtransition=\"true\"/>",
          "<video filename=\"file:///clips/d.mp4\" index=\"5\" starttime=\"1.500000\" "
          "duration=\"20.000000\">\n"
          "   <cuts>\n    <cut from=\"2.000000\" to=\"3.500000\"/>",
          "<credits index=\"6\" type=\"ct_fading\" background=\"bt_singlecolor\" position=\"cp_end\" "
          "duration=\"6.000000\" fadeinout=\"false\" color=\"#1428A0\">\n   <documents>\n    <document",
          "<music filename=\"file:///music/one.mp3\" duration=\"95.700000\" index=\"7\"/>",
          "<setting key=\"randomplugins\" count=\"2\">\n   <item value=\"transition_wipe\"/>",
          "<subtitle fromposition=\"6.000000\" duration=\"3.000000\" fadeduration=\"-1.000000\" "
          "specialuse=\"2\">",
          "<display-system norm=\"ntsc\" aspect-ratio=\"4:3\"/>\n <title default=\"\" name=\"Hochzeit in"}) {
        EXPECT_NE(first.Find(wxString::FromUTF8(part)), wxNOT_FOUND) << part;
    }
    // No infile tree was given to the writer, so its element must be missing rather than empty.
    EXPECT_EQ(first.Find("vantel-xml"), wxNOT_FOUND);

    auto reader = orvo::createObject<CSettingsReader>();
    // Both transitions of the show have to be known here, or the reader would drop them and the
    // track count below would not hold.
    reader->setTransitionNames(transitionNames());
    reader->setProjectXml(first);
    // Loading takes two steps in this order: read fills the model from the XML, and readDocuments
    // then builds the credits, whose failure it reports by itself.
    ASSERT_TRUE(reader->read()) << reader->getErrorText();
    ASSERT_TRUE(reader->readDocuments()) << reader->getErrorText();
    const ProjectModel& model = reader->getModel();
    EXPECT_EQ(model.fileVersion, 2);
    EXPECT_EQ(model.aspectRatio, ProjectModel::kAspect43);
    EXPECT_EQ(model.norm, ProjectModel::kNormNtsc);
    EXPECT_EQ(reader->getTitle(), wxString::FromUTF8("Hochzeit in M\xc3\xa1laga \xe2\x80\x94 \xe5\xa4\x8f"));
    // The writer stores an empty default attribute, and it reads back as empty. A title element
    // without the attribute gives "My Movie" instead, as a later test shows.
    EXPECT_EQ(reader->getDefaultTitle(), "");
    // Three pictures, two transitions and one video. The credits stand in the same XML list but go
    // to model.credits.
    ASSERT_EQ(model.tracks.size(), 6u);
    const auto& a = std::get<halv::ProjectPicture>(model.tracks[0]);
    EXPECT_EQ(a.path, wxString::FromUTF8("/photos/a \xc3\xa9.jpg"));
    // The expected number is the rounded one from the file, not half of kPi; the difference is
    // larger than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(a.rotation, 1.570796);
    const auto& b = std::get<halv::ProjectPicture>(model.tracks[2]);
    EXPECT_DOUBLE_EQ(b.rotation, -1.570796);
    EXPECT_FALSE(b.autoResizable);
    ASSERT_TRUE(b.kenBurns);
    // Compared exactly, so the text form of these values has to give back the same doubles.
    EXPECT_EQ(*b.kenBurns, (halv::ProjectKenBurns{0.1, -0.2, 0.05, 0.3, 0.25, 0.125}));
    EXPECT_DOUBLE_EQ(std::get<halv::ProjectPicture>(model.tracks[4]).rotation, 3.141593);
    const auto& wipe = std::get<halv::ProjectTransition>(model.tracks[3]);
    EXPECT_EQ(wipe, (halv::ProjectTransition{"transition_wipe", 1.5, false, true}));
    const auto& clip = std::get<halv::ProjectVideo>(model.tracks[5]);
    EXPECT_EQ(clip.cuts, (halv::CutRanges{{2, 3.5}, {7, 8}}));
    ASSERT_EQ(model.music.size(), 2u);
    EXPECT_EQ(model.music[1].path, "/music/two.ogg");
    EXPECT_EQ(reader->getSetting("background.color"), "#1A2B3C");
    EXPECT_EQ(reader->getSettingList("randomplugins").size(), 2u);
    ASSERT_EQ(model.subtitles.size(), 2u);
    const orvo::P<graphics::CGraphicDocument>& pictures = model.subtitles[0].document;
    ASSERT_EQ(pictures->getElementCount(), 3);
    auto* kept = dynamic_cast<graphics::CGraphicImage*>(pictures->getElement(0).get());
    auto* embedded = dynamic_cast<graphics::CGraphicImage*>(pictures->getElement(1).get());
    // Stops the test before a null pointer is used, in case an element came back as another type.
    ASSERT_TRUE(kept && embedded);
    EXPECT_EQ(kept->getFileName().GetFullName(), "kept.png");
    ASSERT_NE(embedded->getBitmap(), nullptr);
    // The pixel (3, 3) lies outside the second colour, so its red is the 30 this image was made
    // with. It can come from nothing but embedded data, since gone.png was never written.
    EXPECT_EQ(embedded->getBitmap()->ConvertToImage().GetRed(3, 3), 30) << "the missing file was embedded";
    EXPECT_EQ(model.subtitles[1].specialUse, 2);
    EXPECT_DOUBLE_EQ(model.subtitles[1].fadeDuration, -1);
    ASSERT_EQ(model.credits.size(), 1u);
    const orvo::P<halv::CCreditsWizardResult>& credits = model.credits[0].credits;
    ASSERT_TRUE(credits);
    EXPECT_EQ(credits->getType(), halv::CCreditsWizardResult::kFading);
    EXPECT_EQ(credits->getPosition(), halv::CCreditsWizardResult::kEnd);
    EXPECT_EQ(credits->getColour(), wxColour(20, 40, 160));
    EXPECT_DOUBLE_EQ(credits->getDuration(), 6);
    EXPECT_FALSE(credits->isFadeInOut());
    ASSERT_EQ(credits->getDocumentCount(), 2);
    // Looks at the second page, which also shows that the pages kept their order.
    auto* omega = dynamic_cast<graphics::CGraphicText*>(credits->getDocument(1)->getElement(0).get());
    ASSERT_TRUE(omega);
    EXPECT_EQ(omega->getPlainText(), "OMEGA");

    // Uses writeModel instead of the single calls, so the comparison below also checks that both
    // ways give the same text.
    CXmlWriter again(true, 2);
    again.writeModel(model);
    const wxString second = again.getDocumentText();
    // Credits pages number their elements by process serials.
    const auto numbered = [](wxString text) {
        // Replaces each numbered attribute by the bare word in a copy of the text, so two saves
        // may differ in these serials and in nothing else.
        wxRegEx("unique=\"[0-9]+\"").ReplaceAll(&text, "unique");
        return text.utf8_string();
    };
    EXPECT_EQ(numbered(second), numbered(first));

    // The second text is read without readDocuments, because the comparison covers tracks, music
    // and settings, which read alone provides.
    auto reread = orvo::createObject<CSettingsReader>();
    reread->setTransitionNames(transitionNames());
    reread->setProjectXml(second);
    ASSERT_TRUE(reread->read());
    EXPECT_EQ(reread->getModel().tracks, model.tracks);
    EXPECT_EQ(reread->getModel().music, model.music);
    EXPECT_EQ(reread->getModel().settings, model.settings);
}

// A small show without documents, against the file kept in tests/data.
TEST(ProjectFile, TheWrittenFormMatchesTheGoldenFile)
{
    // Covers what the round trip leaves out: an infile tree, a clip without cuts and a transition
    // that is not manual.
    CXmlWriter writer(true, 2);
    writer.writeSetting("pictureduration", "5.000000");
    writer.writeSetting("transitionduration", "2.500000");
    writer.writeSetting("autolengthenabled", "false");
    writer.writeSetting("globalfadeinout", "false");
    writer.writeSetting("kenburnseffect", "true");
    writer.writeSetting("kennburnseffecttype", "kbet_random");
    writer.writeSetting("transition", "transition_crossfade");
    writer.setTitle("Golden");
    const halv::ProjectKenBurns motion{0, 0, 0, 0.5, -0.25, 0.2};
    writer.addPicture("/show/one.jpg", 5, 0, true, &motion);
    writer.addTransition("transition_crossfade", 2.5, true, false);
    writer.addVideo("/show/two.mp4", 0, 12.5, {});
    writer.addTransition("transition_wipe", 2.5, true, true);
    writer.addPicture("/show/three.jpg", 5, -kPi / 2, false, nullptr);
    writer.addMusic("/show/song.mp3", 180);
    auto* infile = new wxXmlNode(wxXML_ELEMENT_NODE, "infile");
    // This constructor attaches the new node to its parent, which deletes it later, so the result
    // needs no variable.
    new wxXmlNode(infile, wxXML_ELEMENT_NODE, "movietrack0");
    writer.setInfileNode(infile);
    // Compared as UTF-8 bytes with the stored file. An intended change to the written form, even
    // to attribute order or indentation, needs a new golden file.
    const std::string text = writer.getDocumentText().utf8_string();
    EXPECT_EQ(text, testsupport::readFile(PROJECT_TEST_DATA "/golden.bdkprj"));
}

TEST(ProjectFile, NumbersKeepTheirPointUnderACommaLocale)
{
    // The locale is in force as long as this object lives, so both the save and the load below run
    // under it.
    testsupport::DecimalCommaLocale comma;
    if (!comma.active()) {
        // Without such a locale on the machine the test would pass without checking anything, so
        // it reports itself as skipped.
        GTEST_SKIP() << testsupport::kNoDecimalCommaLocale;
    }
    CXmlWriter writer(true, 2);
    writer.addPicture("/p.jpg", 2.5, 0, true, nullptr);
    const wxString text = writer.getDocumentText();
    EXPECT_NE(text.Find("duration=\"2.500000\""), wxNOT_FOUND) << text;
    auto reader = orvo::createObject<CSettingsReader>();
    reader->setProjectXml(text);
    ASSERT_TRUE(reader->read());
    // Shows the reading side: a parser that follows the locale would stop at the point and give 2.
    EXPECT_DOUBLE_EQ(std::get<halv::ProjectPicture>(reader->getModel().tracks.at(0)).duration, 2.5);
}

// The transition stands between two pictures on purpose. The second picture must get index 1; a 2
// would mean that the omitted transition had used up a number.
TEST(ProjectFile, AVersionOneWriterLeavesTransitionsOutWithoutAnIndex)
{
    CXmlWriter writer(true, 1);
    writer.addPicture("/a.jpg", 1, 0, true, nullptr);
    writer.addTransition("transition_wipe", 1, true, false);
    writer.addPicture("/b.jpg", 1, 0, true, nullptr);
    const wxString text = writer.getDocumentText();
    EXPECT_EQ(text.Find("<transition"), wxNOT_FOUND);
    EXPECT_NE(text.Find("file:///b.jpg\" duration=\"1.000000\" index=\"1\""), wxNOT_FOUND) << text;
}

wxString project(const wxString& tracks,
                 const wxString& rest = " <display-system norm=\"pal\" "
                                        "aspect-ratio=\"16:9\"/>\n <title name=\"t\"/>\n",
                 const wxString& root = "<halvern slideshow=\"true\" version=\"2\">")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root + "\n <tracks>\n" + tracks + " </tracks>\n" +
           rest + "</halvern>\n";
}

// The smallest picture the reader accepts: a file name and nothing else.
const char* const kPicture = "  <picture filename=\"file:///a.jpg\"/>\n";
const char* const kTransition = "  <transition name=\"transition_wipe\"/>\n";

TEST(ProjectFile, EachFileIsReadOrRefusedWithAClearReasonAndNothingIsApplied)
{
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    // Known starting values for the application. They are checked again after each row, because
    // reading alone must not change them.
    app->setAspectRatio(1);
    app->setDisplayNorm(1);
    const wxString display = " <display-system norm=\"pal\" aspect-ratio=\"16:9\"/>\n";
    const wxString title = " <title name=\"t\"/>\n";
    // For a row that reads, items is the expected number of tracks in the model; for a refused row
    // it is not looked at.
    struct Row {
        const char* what;
        wxString text;
        const char* error; // empty: read
        std::size_t items;
    };
    // Latin-1 maps bytes to characters one to one. These bytes are not valid UTF-8, so a
    // conversion from UTF-8 would yield no text to test with.
    const wxString jpeg("\xff\xd8\xff\xe0\x00\x10JFIF", wxConvISO8859_1);
    // Several rows are accepted with less than they contain. The row with an unknown transition
    // and one in other case has three track elements but counts 1, since just the picture stays. A
    // wrong count of list items, a repeated setting and a cut of no length do not refuse a file
    // either; the next test looks at what remains of them.
    const Row rows[] = {
        {"version 1 without transition",
         project(kPicture, display + title, "<halvern slideshow=\"true\" version=\"1\">"), "", 1},
        {"version 1 with transition",
         project(kTransition, display + title, "<halvern slideshow=\"true\" version=\"1\">"),
         "could not read the project xml: CSettingsReader::readTracks unknown field \"transition\" in saved "
         "file for "
         "fileversion 1",
         0},
        {"capitals",
         project(wxString(kPicture) + kTransition,
                 " <display-system norm=\"PAL\" aspect-ratio=\"4:3\"/>\n" + title,
                 "<halvern slideshow=\"TRUE\" version=\"2\">"),
         "", 2},
        {"version 3", project(kPicture, display + title, "<halvern slideshow=\"true\" version=\"3\">"),
         "could not read the project xml: made by a newer version (3)", 0},
        {"another root",
         "<?xml version=\"1.0\"?>\n<brindeck slideshow=\"true\" version=\"2\"><title/></brindeck>",
         "could not read the project xml: not a project file", 0},
        {"not a slideshow", project(kPicture, display + title, "<halvern version=\"2\">"),
         "could not read the project xml: not a slideshow project", 0},
        {"no title", project(kPicture, display), "could not read the project xml: no title", 0},
        {"no display system", project(kPicture, title), "could not read the project xml: no display system",
         0},
        {"bad norm", project(kPicture, " <display-system norm=\"secam\" aspect-ratio=\"16:9\"/>\n" + title),
         "could not read the project xml: unknown TV norm \"secam\"", 0},
        {"keyless setting",
         project(kPicture, " <settings><setting value=\"1\"/></settings>\n" + display + title),
         "could not read the project xml: a setting without a key", 0},
        {"count 5 with two items",
         project(kPicture, " <settings><setting key=\"randomplugins\" count=\"5\"><item value=\"x\"/><item "
                           "value=\"y\"/></setting></settings>\n" +
                               display + title),
         "", 1},
        {"two transition settings",
         project(kPicture,
                 " <settings><setting key=\"transition\" value=\"first\"/><setting key=\"transition\" "
                 "value=\"second\"/></settings>\n" +
                     display + title),
         "", 1},
        {"a cut from = to",
         project(
             "  <video filename=\"file:///v.mp4\" starttime=\"0\" duration=\"9\"><cuts><cut from=\"12.5\" "
             "to=\"12.5\"/><cut from=\"1\" to=\"2\"/></cuts></video>\n"),
         "", 1},
        {"unknown track element", project("  <movie/>\n"),
         "could not read the project xml: CSettingsReader::readTracks unknown field \"movie\" in saved file "
         "for "
         "fileversion 2",
         0},
        {"duration of letters", project("  <picture filename=\"file:///a.jpg\" duration=\"long\"/>\n"),
         "could not read the project xml: Error parsing floating point value.", 0},
        {"truncated", project(kPicture).Left(70), "could not read the project xml: XML error", 0},
        {"a JPEG", jpeg, "could not read the project xml: XML error", 0},
        {"another program's XML", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n",
         "could not read the project xml: not a project file", 0},
        {"an http: filename", project("  <picture filename=\"http://example.com/a.jpg\"/>\n"),
         "could not read the project xml: not a file reference: \"http://example.com/a.jpg\"", 0},
        {"a music entry by concat:",
         project("",
                 " <musicitems><music filename=\"concat:/a.mp3|/b.mp3\"/></musicitems>\n" + display + title),
         "could not read the project xml: not a file reference: \"concat:/a.mp3|/b.mp3\"", 0},
        {"an unknown transition and one in other case",
         project(wxString(kPicture) + "  <transition name=\"transition_none\"/>\n  <transition "
                                      "name=\"Transition_Wipe\"/>\n"),
         "", 1},
        {"music without file name", project("", " <musicitems><music/></musicitems>\n" + display + title),
         "could not read the project xml: a music entry without a file name", 0},
        {"subtitle without start",
         project("", " <subtitles><subtitle duration=\"1\"/></subtitles>\n" + display + title),
         "could not read the project xml: a subtitle without start or duration", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto reader = orvo::createObject<CSettingsReader>();
        reader->setTransitionNames(transitionNames());
        reader->setProjectXml(row.text);
        // Returns an empty string when the project was read, otherwise the full message, so one
        // comparison serves both kinds of row.
        const wxString message = halv::readProjectReportingFailure(*reader);
        const wxString expected = row.error;
        // What follows "XML error" is the parser's own wording, so these rows check the beginning
        // and that a line is named.
        if (expected.EndsWith("XML error")) {
            EXPECT_TRUE(message.StartsWith(expected)) << message;
            EXPECT_NE(message.Find("line"), wxNOT_FOUND) << message;
        } else {
            EXPECT_EQ(message, expected);
        }
        if (expected.empty()) {
            EXPECT_EQ(reader->getModel().tracks.size(), row.items);
        }
        // The row "capitals" is accepted and asks for 4:3, so a reader that applied the display
        // settings by itself would be caught here.
        EXPECT_EQ(app->getAspectRatio(), 1);
        EXPECT_EQ(app->getDisplayNorm(), 1);
    }
}

// One file holds several incomplete entries at once, and the model shows what each leaves behind:
// some are dropped, some keep a default.
TEST(ProjectFile, TheReaderKeepsTheFirstSettingAndEveryListItem)
{
    auto reader = orvo::createObject<CSettingsReader>();
    reader->setProjectXml(project(
        "  <credits duration=\"4\"/>\n  <video filename=\"file:///v.mp4\" starttime=\"0\" "
        "duration=\"9\"><cuts><cut "
        "from=\"12.5\" to=\"12.5\"/><cut from=\"1\" to=\"2\"/></cuts></video>\n  <picture duration=\"3\"/>\n",
        " <settings><setting key=\"transition\" value=\"first\"/><setting key=\"transition\" "
        "value=\"second\"/>"
        "<setting key=\"randomplugins\" count=\"5\"><item value=\"x\"/><item "
        "value=\"y\"/></setting></settings>\n"
        " <subtitles><subtitle fromposition=\"1\" duration=\"2\"/></subtitles>\n"
        " <display-system norm=\"ntsc\" aspect-ratio=\"16:9\"/>\n <title/>\n",
        "<halvern slideshow=\"true\">"));
    ASSERT_TRUE(reader->read()) << reader->getErrorText();
    // The root carries no version attribute, which reads as version 0 and is not refused.
    EXPECT_EQ(reader->getFileVersion(), 0);
    EXPECT_EQ(reader->getSetting("transition"), "first");
    // The constructor takes a count and a pointer to strings; the temporary vector lives until the
    // whole statement is done, which is long enough for it.
    EXPECT_EQ(reader->getSettingList("randomplugins"),
              wxArrayString(2, std::vector<wxString>{"x", "y"}.data()));
    EXPECT_EQ(reader->getSetting("missing"), "");
    EXPECT_EQ(reader->getDefaultTitle(), "My Movie");
    const ProjectModel& model = reader->getModel();
    ASSERT_EQ(model.tracks.size(), 1u) << "the picture without a file name is skipped";
    // The cut from 12.5 to 12.5 has no length and is dropped, while the one after it stays.
    EXPECT_EQ(std::get<halv::ProjectVideo>(model.tracks[0]).cuts, (halv::CutRanges{{1, 2}}));
    EXPECT_TRUE(model.subtitles.empty()) << "a subtitle without document data is skipped";
    ASSERT_EQ(model.credits.size(), 1u) << "read on the GUI thread";
    // The entry is there so that its place is known, but its pointer is empty because
    // readDocuments has not been called. Code that uses the model has to check it, as writeModel
    // does.
    EXPECT_FALSE(model.credits[0].credits);

    // Applied only on request, on the GUI thread.
    reader->applyDisplaySystem();
    EXPECT_EQ(halv::getApp()->getDisplayNorm(), 2);
    // The application object is shared with the other tests in the process, so the norm goes back
    // to 1.
    halv::getApp()->setDisplayNorm(1);
}

// Gives one chain of groups, each inside the one before, so depth is exactly the number of levels
// added to the place where the text is put.
std::string nestedGroups(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<group>";
    }
    for (int i = 0; i < depth; ++i) {
        text += "</group>";
    }
    return text;
}

// Subtitle documents nested past the loader's bound and attributes past its
// length are refused as XML errors before anything is copied or built on
// them (a document 100,000 levels deep overflowed the stack when copied).
TEST(ProjectFile, CreditsThatCannotBeReadFailTheLoadWithTheirError)
{
    struct Row {
        const char* credits;
        const char* error;
    };
    // The first row lacks the documents element. The second has it but names its image by an http
    // address, which counts as no image at all.
    for (const Row& row : {
             Row{"<credits type=\"ct_fading\" background=\"bt_transparent\" position=\"cp_end\"/>",
                 "CCreditsWizardResult: no documents node found"},
             Row{"<credits type=\"ct_fading\" background=\"bt_image\" position=\"cp_end\" "
                 "imageuri=\"http://example.com/a.jpg\"><documents/></credits>",
                 "CCreditsWizardResult: no imageuri was set for imagetype"},
         }) {
        SCOPED_TRACE(row.credits);
        auto reader = orvo::createObject<CSettingsReader>();
        // Sound scrolling credits come before the faulty ones, so the failure happens after one
        // entry could already have been built.
        reader->setProjectXml(
            project(wxString("  <credits type=\"ct_scrolling\" background=\"bt_transparent\" "
                             "position=\"cp_begin\"><documents/></credits>\n  ") +
                        row.credits + "\n",
                    " <display-system norm=\"pal\" aspect-ratio=\"16:9\"/>\n <title/>\n",
                    "<halvern slideshow=\"true\" version=\"2\">"));
        // The fault lies inside the credits, which read does not look into, so this step succeeds
        // and the error belongs to readDocuments.
        ASSERT_TRUE(reader->read()) << reader->getErrorText();
        EXPECT_FALSE(reader->readDocuments());
        EXPECT_NE(reader->getErrorText().Find(row.error), wxNOT_FOUND) << reader->getErrorText();
        // Both entries stay in the model, and the first has no credits although its own XML is
        // good: one failure leaves none of them set.
        ASSERT_EQ(reader->getModel().credits.size(), 2u);
        EXPECT_FALSE(reader->getModel().credits[0].credits) << "nothing half-applied";
    }
}

TEST(ProjectFile, DeepOrOverlongInputIsRefusedAsAnXmlError)
{
    const wxString tail = " <display-system norm=\"pal\" aspect-ratio=\"16:9\"/>\n <title name=\"t\"/>\n";
    // "halvern" > "subtitles" > "subtitle" > "documentdata": four levels.
    const auto subtitle = [&](const std::string& data) {
        return project("", " <subtitles><subtitle fromposition=\"0\" duration=\"1\"><documentdata>" +
                               wxString::FromUTF8(data) + "</documentdata></subtitle></subtitles>\n" + tail);
    };
    // Opening tags alone: the bound has to take effect while the text is being parsed, not after
    // the end tags have been matched.
    std::string unclosed;
    for (int i = 0; i < 100000; ++i) {
        unclosed += "<group>";
    }
    const wxString deep = "could not read the project xml: XML error: elements nested deeper than 256 levels "
                          "at line 5";
    const struct {
        const char* what;
        wxString text;
        wxString error; // empty: read
    } rows[] = {
        {"256 levels", subtitle(nestedGroups(252)), ""},
        {"257 levels", subtitle(nestedGroups(253)), deep},
        {"100,000 levels", subtitle(nestedGroups(100000)), deep},
        {"100,000 levels never closed", subtitle(unclosed), deep},
        {"a file name of 1 MiB",
         project("  <picture filename=\"file:///" + wxString('x', (1 << 20) - 12) + ".jpg\"/>\n"), ""},
        {"a file name of 10 MB",
         project("  <picture filename=\"file:///" + wxString('x', 10000000) + ".jpg\"/>\n"),
         "could not read the project xml: XML error: an attribute value longer than 1048576 bytes at line 4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto reader = orvo::createObject<CSettingsReader>();
        reader->setProjectXml(row.text);
        // Compared as a whole, so the bound and the line number in the message are checked as
        // well.
        EXPECT_EQ(halv::readProjectReportingFailure(*reader), row.error);
    }
}

// Every path reads back as it was written, through three saves and loads,
// in every element that names a file; the stored text no longer changes
// after the first save.
TEST(ProjectFile, PathsSurviveEverySaveAndLoad)
{
    // Names that a stored reference could mistake for something else. "c:d.jpg" and
    // "photo:1/x.jpg" look as if they began with a URI scheme, "#" and "?" have a meaning in URIs,
    // and "50%25 off.jpg" contains an escape as plain characters that must not be decoded. The
    // last one has a real u with dots next to its escaped spelling, and the two must stay
    // different.
    const char* const paths[] = {
        "a b.jpg",
        "pics/a b.jpg",
        "100%.jpg",
        "50%25 off.jpg",
        "c:d.jpg",
        "photo:1/x.jpg",
        "dir/c:d.jpg",
        "photo#1?.jpg",
        "\xc3\xbc/\xc3\xb1 \xe6\x9d\xb1.jpg",
        "./here.jpg",
        "../up/a.jpg",
        "/abs/a b.jpg",
        "/abs/100%/c:d#e?.jpg",
        "/abs/\xc3\xbc%c3%bc.jpg",
    };
    for (const char* text : paths) {
        const wxString path = wxString::FromUTF8(text);
        SCOPED_TRACE(text);
        CXmlWriter writer(true, 2);
        writer.addPicture(path, 5, 0, true, nullptr);
        writer.addVideo(path, 0, 4, {});
        writer.addMusic(path, 3);
        wxString saved = writer.getDocumentText();
        // Kept as the measure for the later rounds; each new save is compared with this first text
        // and not with the one just before.
        const wxString first = saved;
        // Each round reads what the last one wrote, so an escape that was added or removed once
        // too often would show by the second or third pass.
        for (int round = 0; round < 3; ++round) {
            auto reader = orvo::createObject<CSettingsReader>();
            reader->setMediaBinding(nullptr);
            reader->setProjectXml(saved);
            ASSERT_EQ(halv::readProjectReportingFailure(*reader), "") << saved;
            const ProjectModel& model = reader->getModel();
            ASSERT_EQ(model.tracks.size(), 2u);
            EXPECT_EQ(std::get<halv::ProjectPicture>(model.tracks[0]).path, path);
            EXPECT_EQ(std::get<halv::ProjectVideo>(model.tracks[1]).path, path);
            ASSERT_EQ(model.music.size(), 1u);
            EXPECT_EQ(model.music[0].path, path);
            CXmlWriter again(true, 2);
            again.writeModel(model);
            saved = again.getDocumentText();
            EXPECT_EQ(saved, first);
        }
    }
}

// Older files escaped relative paths as URI references ("a b" as "a%20b");
// they read as the names they stood for. A "%" that starts no escape, or
// escapes that give no UTF-8, leave the text as it stands.
TEST(ProjectFile, RelativePathsOfOlderFilesReadAsTheirNames)
{
    // Escapes are decoded once: "a%2520b" gives "a%20b" and not "a b", and the digits may be in
    // either case. In "50%off" the "o" is no hexadecimal digit; "%e9" alone starts a UTF-8
    // sequence that never ends; and "%00" would put a zero character into a name. These three stay
    // as they are.
    const struct {
        const char* stored;
        const char* path;
    } rows[] = {
        {"a%20b.jpg", "a b.jpg"},     {"pics/%c3%a9t%C3%A9.jpg", "pics/\xc3\xa9t\xc3\xa9.jpg"},
        {"a%2520b.jpg", "a%20b.jpg"}, {"plain name.jpg", "plain name.jpg"},
        {"50%off.jpg", "50%off.jpg"}, {"a%e9.jpg", "a%e9.jpg"},
        {"nul%00.jpg", "nul%00.jpg"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        auto reader = orvo::createObject<CSettingsReader>();
        reader->setMediaBinding(nullptr);
        reader->setProjectXml(project("  <picture filename=\"" + wxString::FromUTF8(row.stored) + "\"/>\n"));
        ASSERT_TRUE(reader->read()) << reader->getErrorText();
        EXPECT_EQ(std::get<halv::ProjectPicture>(reader->getModel().tracks.at(0)).path,
                  wxString::FromUTF8(row.path));
    }
}

// Clips and music take their lengths from their files, read on the thread
// that reads; what gives none is kept, marked unusable, and named.
TEST(ProjectFile, TheReaderReadsTheMediaInformationOfClipsAndMusic)
{
    const std::string folder = vantel::test::clipFolder();
    // Makes full paths in the folder of the test clips; a name that does not exist there stands
    // for a file that has gone missing.
    const auto file = [&](const char* name) { return wxString::FromUTF8(folder + "/" + name); };
    CXmlWriter writer(true, 2);
    writer.setTitle("Media");
    // The four clips are: part of a good file, a good file with a stored length of 12 that exceeds
    // its real one, a sound file without picture, and a missing file.
    writer.addVideo(file("h264-aac.mp4"), 0.5, 1.25, {});
    writer.addVideo(file("clip.wmv"), 0, 12, {});
    writer.addVideo(file("tone.wav"), 0, 3, {});
    writer.addVideo(file("gone.mp4"), 0, 3, {});
    // The stored length of 99 is wrong on purpose, to keep it apart from the measured length of
    // about 3 seconds.
    writer.addMusic(file("tone.mp3"), 99);
    writer.addMusic(file("picture.jpg"), 5);
    writer.addMusic(file("tone.wav"), 0);
    writer.addMusic(file("gone.mp3"), 4);

    auto reader = orvo::createObject<CSettingsReader>();
    reader->setProjectXml(writer.getDocumentText());
    bool read = false;
    // Joined at once, so the model and the result are complete before this thread looks at them,
    // and references to local variables stay valid.
    std::thread([&] { read = reader->read(); }).join();
    ASSERT_TRUE(read) << reader->getErrorText();
    const ProjectModel& model = reader->getModel();

    struct Clip {
        bool usable;
        double mediaLength, clipLength;
    };
    // The first clip keeps its stored 1.25 seconds, since they fit into the file. The second asks
    // for 12 but has 2, so its length comes down to 2. The others give no video length and are
    // unusable, though they still take their place in the track list.
    const Clip clips[] = {{true, 2.0, 1.25}, {true, 2.0, 2.0}, {false, 0, 0}, {false, 0, 0}};
    ASSERT_EQ(model.tracks.size(), std::size(clips));
    for (std::size_t i = 0; i < std::size(clips); ++i) {
        const auto& video = std::get<halv::ProjectVideo>(model.tracks[i]);
        SCOPED_TRACE(video.path);
        EXPECT_EQ(video.isUsable(), clips[i].usable);
        // Lengths depend on frames and container data, so a small difference is allowed.
        EXPECT_NEAR(video.media.videoDuration, clips[i].mediaLength, 0.05);
        if (clips[i].usable) {
            EXPECT_NEAR(video.clipLength(), clips[i].clipLength, 0.05);
        }
    }
    // Tells a missing file by its own flag, since its length of 0 looks the same as that of the
    // sound file before it.
    EXPECT_FALSE(std::get<halv::ProjectVideo>(model.tracks[3]).media.read);

    // Measured lengths in the order the music was added; 0 marks the picture and the missing file,
    // which the loop expects to be unusable.
    const double sound[] = {3.0, 0, 1.5, 0};
    ASSERT_EQ(model.music.size(), std::size(sound));
    for (std::size_t i = 0; i < std::size(sound); ++i) {
        SCOPED_TRACE(model.music[i].path);
        EXPECT_EQ(model.music[i].isUsable(), sound[i] > 0);
        EXPECT_NEAR(model.music[i].media.audioDuration, sound[i], 0.1);
    }
    EXPECT_DOUBLE_EQ(model.music[0].duration, 99) << "the stored length is kept for writing back";
    const wxString errors = reader->getMusicErrorText();
    // The two names must follow each other directly, one to a line and in list order, so a usable
    // file named between them would fail this too.
    EXPECT_TRUE(errors.Contains("picture.jpg\ngone.mp3\n")) << errors;
    EXPECT_FALSE(errors.Contains("tone.")) << errors;
}

} // namespace
