// Movies: initial values and ids, type words and display names, XML through
// a base64 and a zip store, copying and cloning, the wrapped show text.

#include "ModelTestSupport.h"

#include "tovrin/data/ModelValues.h"
#include "tovrin/data/Movie.h"
#include "tovrin/data/MovieKinds.h"

#include "graphics/Base64Resources.h"
#include "graphics/XmlValues.h"
#include "graphics/ZipResources.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <set>

namespace {

using namespace tovrin::data;
using modeltest::errorOf;
using modeltest::serialize;

// The text as UTF-8 whatever the locale, so that a failed comparison with a literal prints
// readable characters.
std::string text(const wxString& value)
{
    return value.utf8_string();
}

// SetRGB covers the whole rectangle, so the picture is one colour at 24 bits. The tests look only
// at its size and at which object holds it.
wxBitmap solid(int width, int height)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 200, 30, 40);
    return wxBitmap(image, 24);
}

// Each value set here differs from the one a new show starts with, for example menuEntry false
// against true and duration 42.5 against -1. A field that save or load forgets therefore shows up
// as a difference after a round trip.
orvo::P<CSlideshow> sampleShow()
{
    orvo::P<CSlideshow> show = newSlideshow();
    show->title = "Summer";
    show->duration = 42.5;
    show->menuEntry = false;
    show->minDuration = 3;
    show->audioDuration = 40;
    show->width = 1280;
    show->height = 720;
    show->id = 4711;
    show->aspectRatio = kScreen43;
    // The bytes c3 a4 are one non-ASCII character in UTF-8, so the round trips also cover the
    // encoding of the text.
    show->editorXml = wxString::FromUTF8("<editor>\xc3\xa4</editor>");
    show->vantelXml = "<vantel-xml>\n<infile/>\n</vantel-xml>\n";
    orvo::P<CChapter> chapter = newChapter();
    chapter->setTimestamp(12.5);
    chapter->setName("Beach");
    show->addChapter(chapter.get());
    // FromUTF8 gives an empty string for invalid bytes. Without this check two empty texts would
    // compare equal later and hide the loss.
    EXPECT_FALSE(show->editorXml.empty());
    return show;
}

void expectSameValues(const CSlideshow& read, const CSlideshow& written)
{
    EXPECT_EQ(text(read.title), text(written.title));
    EXPECT_EQ(read.duration, written.duration);
    EXPECT_EQ(read.menuEntry, written.menuEntry);
    EXPECT_EQ(read.minDuration, written.minDuration);
    EXPECT_EQ(read.audioDuration, written.audioDuration);
    EXPECT_EQ(read.width, written.width);
    EXPECT_EQ(read.height, written.height);
    EXPECT_EQ(read.id, written.id);
    EXPECT_EQ(read.aspectRatio, written.aspectRatio);
    EXPECT_EQ(read.editorXml, written.editorXml);
    EXPECT_EQ(read.vantelXml, written.vantelXml);
    // Stops before getChapter(0) is reached on an empty list. ASSERT leaves only this helper; the
    // calling test goes on.
    ASSERT_EQ(read.getChapterCount(), 1);
    EXPECT_EQ(read.getChapter(0)->getTimestamp(), 12.5);
    EXPECT_EQ(text(read.getChapter(0)->getName()), "Beach");
}

TEST(Movie, NewMoviesHaveTheInitialValuesAndIdsInRange)
{
    // The range 0 to 99998 holds 99999 ids, so among 200 evenly spread draws about 0.2 equal pairs
    // are expected. The bound of 150 leaves ample room for such repeats but still fails when the
    // id is constant or hardly varies.
    std::set<std::int32_t> ids;
    for (int i = 0; i < 200; ++i) {
        const orvo::P<CSlideshow> show = newSlideshow();
        EXPECT_GE(show->id, 0);
        EXPECT_LE(show->id, 99998);
        ids.insert(show->id);
    }
    EXPECT_GT(ids.size(), 150u);

    const orvo::P<CSlideshow> show = newSlideshow();
    EXPECT_EQ(show->duration, -1);
    EXPECT_TRUE(show->isDurationUnknown());
    EXPECT_TRUE(show->menuEntry);
    EXPECT_EQ(show->width, 0);
    EXPECT_EQ(show->height, 0);
    EXPECT_EQ(show->aspectRatio, 0);
    EXPECT_EQ(show->audioDuration, -1);
    EXPECT_EQ(show->getMinDuration(), -1);
    EXPECT_FALSE(show->getThumbnail());
    EXPECT_FALSE(show->isMovieFile());
    // The unique id is the object's address, so it tells apart movies that exist at the same time
    // but means nothing after the movie is gone or in a saved project. The `id` member is the one
    // that is stored.
    EXPECT_EQ(show->getUniqueId(), static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(show.get())));
    // Replaces the drawn id with a known one, since the default id is "movie" followed by that
    // number.
    show->id = 17;
    EXPECT_EQ(text(show->makeDefaultId()), "movie17");
}

TEST(Movie, TypesWordsAndDisplayNames)
{
    struct Case {
        std::int32_t type;
        const char* word;
        const char* display;
        bool movieFile;
    };
    // Takes each kind through the factory, both word conversions and newInstance, which has to
    // give the same kind again. A theme has a word for the XML but an empty display name.
    for (const Case& c :
         {Case{kMovieFile, "movie-file", "Movie File", true},
          Case{kMovieSlideshow, "slideshow", "Slideshow", false},
          Case{kMovieEdited, "edited-movie", "Edited Movie", false}, Case{kMovieTheme, "theme", "", false}}) {
        const orvo::P<CMovie> movie = newMovie(c.type);
        ASSERT_TRUE(movie) << c.word;
        EXPECT_EQ(movie->getType(), c.type);
        EXPECT_EQ(text(movieTypeToText(c.type)), c.word);
        EXPECT_EQ(movieTypeFromText(c.word), c.type);
        EXPECT_EQ(text(movie->getTypeDisplayName()), c.display);
        EXPECT_EQ(movie->isMovieFile(), c.movieFile);
        EXPECT_EQ(movie->newInstance()->getType(), c.type);
    }
    // The factory answers a type it can't make with null and doesn't throw, so callers have to
    // test the result.
    EXPECT_FALSE(newMovie(4));
    EXPECT_FALSE(newMovie(kMovieCustom));
    // The custom type converts one way only: it has a word to write, but reading "custom" throws,
    // as an unknown number does in the other direction. Words are read ignoring case.
    EXPECT_EQ(text(movieTypeToText(kMovieCustom)), "custom");
    EXPECT_EQ(movieTypeFromText("SLIDESHOW"), kMovieSlideshow);
    EXPECT_EQ(errorOf([] { movieTypeFromText("custom"); }), "Unknown Movie type");
    EXPECT_EQ(errorOf([] { movieTypeToText(4); }), "Unknown Movie type");
}

TEST(Movie, SaveWritesAttributesInOrderAndLoadLeavesAbsentOnes)
{
    const orvo::P<CSlideshow> show = newSlideshow();
    show->id = 12;
    show->title = "A";
    wxXmlNode node(wxXML_ELEMENT_NODE, "movie");
    show->save(&node, graphics::CBase64Resources::create().get());
    // The comparison is on the whole string, so the order of the attributes counts. The show has
    // no chapters, pictures or texts, which leaves "finished-files" as the only child; aspect
    // ratio 0 is written as "16:9".
    EXPECT_EQ(serialize(node), "<movie type=\"slideshow\" title=\"A\" duration=\"-1\" menu-entry=\"true\" "
                               "min-duration=\"-1\" audio-duration=\"-1\" width=\"0\" height=\"0\" id=\"12\" "
                               "aspect-ratio=\"16:9\"><finished-files/></movie>");

    // A node without attributes changes nothing; "type" is never read.
    const orvo::P<CMovieFile> file = newMovieFile();
    // None of these values may be lost: load overwrites a member only when its attribute is there.
    file->duration = 9;
    file->title = "kept";
    file->id = 5;
    wxXmlNode bare(wxXML_ELEMENT_NODE, "movie");
    bare.AddAttribute("type", "slideshow");
    file->load(&bare, graphics::CBase64Resources::create().get());
    EXPECT_EQ(file->duration, 9);
    EXPECT_EQ(text(file->title), "kept");
    EXPECT_EQ(file->id, 5);
    EXPECT_FALSE(file->getThumbnail());
    EXPECT_FALSE(file->getThumbnailLarge());

    // The value 2 has no aspect-ratio word, so save throws at that attribute, after "id" is
    // already written. A node whose save failed is therefore partly filled, and the caller can't
    // take it for untouched.
    show->aspectRatio = 2;
    wxXmlNode bad(wxXML_ELEMENT_NODE, "movie");
    EXPECT_EQ(errorOf([&] { show->save(&bad, graphics::CBase64Resources::create().get()); }),
              "Unkown Screen Type");
    EXPECT_EQ(bad.GetAttribute("id"), "12");
}

TEST(Movie, RoundTripThroughBase64Store)
{
    const orvo::P<CSlideshow> show = sampleShow();
    // The two pictures differ in size, so the 20 x 12 check below would notice the small one being
    // read in place of the large one.
    show->setThumbnail(solid(10, 10));
    show->setThumbnailLarge(solid(20, 12));
    const orvo::P<graphics::CBase64Resources> store = graphics::CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "movie");
    show->save(&node, store.get());
    EXPECT_TRUE(graphics::findXmlChild(&node, "editor.xml"));
    EXPECT_TRUE(graphics::findXmlChild(&node, "vantel.xml"));

    const orvo::P<CSlideshow> read = newSlideshow();
    // Loading uses a new store, not the one that saved, so everything read back has to come from
    // the node itself.
    read->load(&node, graphics::CBase64Resources::create().get());
    expectSameValues(*read, *show);
    ASSERT_TRUE(read->getThumbnailLarge());
    EXPECT_EQ(read->getThumbnailLarge()->GetWidth(), 20);
    EXPECT_EQ(read->getThumbnailLarge()->GetHeight(), 12);
}

// The node and the zip bytes belong together here: the node names the attachments and the zip
// holds their contents, so load needs both.
TEST(Movie, RoundTripThroughZipStoreAsAttachments)
{
    const orvo::P<CSlideshow> show = sampleShow();
    wxXmlNode node(wxXML_ELEMENT_NODE, "movie");
    wxMemoryOutputStream bytes;
    {
        // The inner block matters: its end destroys the zip stream, which writes the archive's
        // central directory into `bytes`. Reading before that would find an incomplete archive.
        wxZipOutputStream zip(bytes);
        const orvo::P<graphics::CZipResources> store = graphics::CZipResources::create(zip);
        show->save(&node, store.get());
    }
    const wxXmlNode* editor = graphics::findXmlChild(&node, "editor.xml");
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->HasAttribute("name"));
    EXPECT_TRUE(graphics::findXmlChild(&node, "vantel.xml"));

    wxMemoryInputStream in(bytes);
    wxZipInputStream zip(in);
    const orvo::P<graphics::CZipCatalogue> catalogue = graphics::CZipCatalogue::create(zip);
    const orvo::P<CSlideshow> read = newSlideshow();
    read->load(&node, catalogue.get());
    expectSameValues(*read, *show);
}

// copyFrom takes over the handles of the chapters, so a chapter changed through the copy changes
// in the source as well, while the thumbnail becomes a bitmap of its own. clone duplicates the
// chapters too.
TEST(Movie, CopySharesChaptersAndCloneCopiesThem)
{
    const orvo::P<CSlideshow> show = sampleShow();
    show->setThumbnail(solid(10, 10));

    const orvo::P<CSlideshow> copy = newSlideshow();
    copy->copyFrom(*show);
    EXPECT_EQ(copy->getChapter(0).get(), show->getChapter(0).get());
    EXPECT_EQ(copy->editorXml, show->editorXml);
    ASSERT_TRUE(copy->getThumbnail());
    EXPECT_NE(copy->getThumbnail(), show->getThumbnail());

    for (const orvo::P<CMovie>& source :
         {orvo::P<CMovie>(show), orvo::P<CMovie>(newEditedMovie()), orvo::P<CMovie>(newMovieFile()),
          orvo::P<CMovie>(newMovieTheme())}) {
        // The temporary handle ends with this statement, so the movie has to hold its own
        // reference to the chapter. The first source is `show` itself, which then has two
        // chapters; the other three have one.
        source->addChapter(newChapter().get());
        const orvo::P<CMovie> clone = source->clone();
        EXPECT_EQ(clone->getType(), source->getType());
        EXPECT_EQ(clone->id, source->id);
        ASSERT_EQ(clone->getChapterCount(), source->getChapterCount());
        EXPECT_NE(clone->getChapter(0).get(), source->getChapter(0).get());
        // Emptying the clone's list must leave the source's list as it was.
        clone->chapters.clear();
        EXPECT_GT(source->getChapterCount(), 0);
    }
    const orvo::P<CMovie> clone = show->clone();
    ASSERT_TRUE(clone->getThumbnail());
    EXPECT_NE(clone->getThumbnail(), show->getThumbnail());
}

TEST(Movie, SetInfileWrapsTheShowInBothTexts)
{
    const orvo::P<vantel::infilexml::CInfile> infile = vantel::infilexml::newInfile();
    infile->setId("show");
    const orvo::P<CSlideshow> show = newSlideshow();
    show->setInfile(*infile);
    EXPECT_EQ(show->editorXml, show->vantelXml);
    const std::string wrapped = text(show->vantelXml);
    // rfind from position 0 can match only at the start, so this is a test for the prefix, and it
    // doesn't search the rest of a long text.
    EXPECT_EQ(wrapped.rfind("<vantel-xml>\n<infile", 0), 0u) << wrapped;
    // The closing text is 15 characters long: 13 for the tag and one for each line break.
    EXPECT_EQ(wrapped.substr(wrapped.size() - 15), "\n</vantel-xml>\n");

    // makeInfile builds a new object from the stored text, so the two are compared by their texts
    // and not by pointer.
    const orvo::P<vantel::infilexml::CInfile> read = show->makeInfile(0);
    ASSERT_TRUE(read);
    EXPECT_EQ(infileText(*read), infileText(*infile));
}

} // namespace
