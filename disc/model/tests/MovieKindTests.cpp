// Movie files and theme movies: XML, descriptions, extractor settings and
// the theme file's length inside the themes folder only.

#include "ModelTestSupport.h"

#include "tovrin/data/MovieKinds.h"
#include "tovrin/data/Volume.h"

#include "graphics/Base64Resources.h"
#include "graphics/XmlValues.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <wx/xml/xml.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace tovrin::data;
namespace ix = vantel::infilexml;
namespace fs = std::filesystem;

// The counterpart for the framework's own strings, which the descriptions use for ids and sources.
std::string text(const orvo::String& value)
{
    return testsupport::utf8(value);
}

// A slideshow with one picture as its only track. Infile and duration field are given the same
// length, so that both tell the same story.
orvo::P<CSlideshow> showOf(double length)
{
    orvo::P<ix::CInfile> infile = ix::newInfile();
    const orvo::P<ix::CTrack> track = newTrack(0, 0, length);
    track->setItem(ix::newVideo(0, length, "file:///pic.jpg").get());
    infile->getVideoTracklist()->addTrack(track.get());
    orvo::P<CSlideshow> show = newSlideshow();
    show->setInfile(*infile);
    show->duration = length;
    return show;
}

TEST(MovieKinds, MovieFileDescriptionAndSettings)
{
    const orvo::P<CMovieFile> file = newMovieFile();
    file->fileName = wxFileName("/videos/clip one.avi");
    file->duration = 8;
    struct Case {
        double audioDuration;
        const char* audioSrc;
        double audioLength;
    };
    // Without a positive audio duration the sound is one silent item as long as the video, 8 s.
    // With 6 s the movie file itself is the source, and the item keeps its own 6 s.
    for (const Case& c :
         {Case{0, "silent", 8}, Case{-1, "silent", 8}, Case{6, "file:///videos/clip%20one.avi", 6}}) {
        file->audioDuration = c.audioDuration;
        // The argument 3 leaves no trace in the result: the ids still end in 0 and the video still
        // lasts the full 8 s.
        const orvo::P<ix::CInfile> infile = file->makeInfile(3);
        EXPECT_EQ(text(infile->getVideoTracklist()->getId()), "movie0");
        EXPECT_EQ(text(infile->getAudioTracklist()->getId()), "audio0");
        EXPECT_EQ(infile->getVideoTracklist()->getDuration(), 8);
        // The list stays as long as the video even when the sound ends after 6 s.
        EXPECT_EQ(infile->getAudioTracklist()->getDuration(), 8);
        ASSERT_EQ(infile->getVideoTracklist()->getTrackCount(), 1);
        const auto* video =
            orvo::dynamicCast<ix::CVideo>(infile->getVideoTracklist()->getTrack(0)->getItem().get());
        ASSERT_TRUE(video);
        EXPECT_EQ(text(video->getSrc()), "file:///videos/clip%20one.avi");
        EXPECT_EQ(video->getDuration(), 8);
        const auto* audio =
            orvo::dynamicCast<ix::CAudio>(infile->getAudioTracklist()->getTrack(0)->getItem().get());
        ASSERT_TRUE(audio);
        EXPECT_EQ(text(audio->getSrc()), c.audioSrc);
        EXPECT_EQ(audio->getDuration(), c.audioLength);
    }

    // A known frame size decides the height: 1080 / 1440 = 0.75, and 600 * 0.75 = 450. The screen
    // type would have given 337, so the check tells the two apart.
    file->width = 1440;
    file->height = 1080;
    SExtractorSettings settings;
    file->getExtractorSettings(&settings, 0, 600, 0);
    EXPECT_EQ(settings.height, 450);
    EXPECT_EQ(settings.width, 600);
    EXPECT_EQ(std::string(settings.infile), file->extractorInfileText);
    EXPECT_STREQ(settings.baseUri, "C:\\");
    // An unknown frame size falls back to the screen type's factor.
    file->width = 0;
    file->getExtractorSettings(&settings, 0, 600, 0);
    // 600 * 0.5625 = 337.5, cut to 337.
    EXPECT_EQ(settings.height, 337);

    wxXmlNode node(wxXML_ELEMENT_NODE, "movie");
    file->save(&node, graphics::CBase64Resources::create().get());
    const orvo::P<CMovieFile> read = newMovieFile();
    read->load(&node, graphics::CBase64Resources::create().get());
    EXPECT_EQ(read->fileName.GetFullPath(), "/videos/clip one.avi");
}

// Movies are nested as children of a "movies" element, each with its type as an attribute, from
// which load creates the right kind again and in the same order.
TEST(MovieKinds, ThemeXmlReadsOnlyMovieChildren)
{
    const orvo::P<CMovieTheme> theme = newMovieTheme();
    EXPECT_EQ(theme->title, "Animated Theme");
    theme->src = "menu/frames.theme";
    theme->addMovie(showOf(4).get());
    theme->addMovie(newMovieFile().get());
    const orvo::P<graphics::CBase64Resources> store = graphics::CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "movie");
    theme->save(&node, store.get());
    EXPECT_EQ(node.GetAttribute("src"), "menu/frames.theme");
    const wxXmlNode* list = graphics::findXmlChild(&node, "movies");
    ASSERT_TRUE(list);
    // Element name and type are joined, so one comparison covers number, order and words of the
    // children.
    std::vector<wxString> names;
    for (const wxXmlNode* child = list->GetChildren(); child; child = child->GetNext()) {
        names.push_back(child->GetName() + "/" + child->GetAttribute("type"));
    }
    EXPECT_EQ(names, (std::vector<wxString>{"movie/slideshow", "movie/movie-file"}));

    const orvo::P<CMovieTheme> read = newMovieTheme();
    read->load(&node, graphics::CBase64Resources::create().get());
    EXPECT_EQ(read->src, "menu/frames.theme");
    ASSERT_EQ(read->getMovieCount(), 2);
    EXPECT_EQ(read->getMovieAt(0)->getType(), kMovieSlideshow);
    EXPECT_EQ(read->getMovieAt(1)->getType(), kMovieFile);
    // An index past the end gives null and no error.
    EXPECT_FALSE(read->getMovieAt(2));

    // Element names are compared with case, so the renamed slideshow is skipped and only the movie
    // file is read. The second load also replaces the former list: the count is 1, not 2 + 1.
    list->GetChildren()->SetName("Movie");
    read->load(&node, graphics::CBase64Resources::create().get());
    ASSERT_EQ(read->getMovieCount(), 1);
    EXPECT_EQ(read->getMovieAt(0)->getType(), kMovieFile);

    // Copies share the movie objects.
    const orvo::P<CMovieTheme> copy = newMovieTheme();
    copy->copyFrom(*theme);
    EXPECT_EQ(copy->getMovieAt(0).get(), theme->getMovieAt(0).get());
    EXPECT_EQ(copy->src, theme->src);
}

// A slideshow is described by a nested infile, which the theme item refers to by id. Added twice,
// it still has one infile and two references. A movie file needs no infile and is named by its
// source.
TEST(MovieKinds, ThemeDescriptionAddsEachMovieOnce)
{
    const orvo::P<CMovieTheme> theme = newMovieTheme();
    theme->src = "frames.theme";
    theme->duration = 6;
    const orvo::P<CSlideshow> show = showOf(4);
    // The id becomes part of the infile's name, "movie31", by which the references find it.
    show->id = 31;
    const orvo::P<CMovieFile> file = newMovieFile();
    file->fileName = wxFileName("/v/b.avi");
    theme->addMovie(show.get());
    theme->addMovie(show.get());
    theme->addMovie(file.get());

    // Asks for more than the theme's own 6 s. The theme item itself is stretched to 9 s and not
    // repeated as 6 + 3, unlike the passes of a slideshow.
    const orvo::P<ix::CInfile> infile = theme->makeLoopedInfile(0, 9);
    EXPECT_EQ(infile->getVideoTracklist()->getDuration(), 9);
    ASSERT_EQ(infile->getInfileCount(), 1);
    EXPECT_EQ(text(infile->getInfile(0)->getId()), "movie31");
    // The nested infile keeps hold of the movie it was made for, checked by identity and not by
    // content.
    EXPECT_EQ(infile->getInfile(0)->getSource().get(), static_cast<orvo::IBase*>(show.get()));
    const auto* item =
        orvo::dynamicCast<ix::CTheme>(infile->getVideoTracklist()->getTrack(0)->getItem().get());
    ASSERT_TRUE(item);
    EXPECT_EQ(text(item->getSrc()), "frames.theme");
    EXPECT_EQ(item->getDuration(), 9);
    ASSERT_EQ(item->getMovieCount(), 3);
    EXPECT_EQ(text(item->getMovie(0)->getInfileId()), "movie31");
    EXPECT_EQ(text(item->getMovie(1)->getInfileId()), "movie31");
    EXPECT_EQ(text(item->getMovie(2)->getSrc()), "file:///v/b.avi");
    const auto* silence =
        orvo::dynamicCast<ix::CAudio>(infile->getAudioTracklist()->getTrack(0)->getItem().get());
    ASSERT_TRUE(silence);
    EXPECT_TRUE(silence->isSilent());

    // The plain infile equals a looped one of the theme's own duration, 6 s.
    EXPECT_EQ(infileText(*theme->makeInfile(0)), infileText(*theme->makeLoopedInfile(0, 6)));

    SExtractorSettings settings;
    theme->getExtractorSettings(&settings, 0, 720, 0);
    // 720 * 0.5625 = 405 exactly, with nothing to cut off.
    EXPECT_EQ(settings.height, 405);
    EXPECT_EQ(std::string(settings.infile), infileText(*theme->makeInfile(0)));
}

// Builds a themes folder inside a temporary root, with one theme file lying beside it. That file's
// length of 99 turning up in a result would mean that a source had led out of the folder.
class ThemeLength : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_themes = m_root.path() / "themes";
        // The folders must exist before the copy, as copy_file does not create them.
        fs::create_directories(m_themes / "menu");
        fs::copy_file(VELMORA_DISC_MODEL_TEST_DATA "/themes/sample.theme",
                      m_themes / "menu" / "sample.theme");
        writeFile(m_root.path() / "outside.theme", "<theme length=\"99\"/>");
        getPathManager()->setThemeFolder(wxFileName::DirName(wxString::FromUTF8(m_themes.string())));
    }
    // The path manager outlives the fixture and would otherwise keep pointing at this test's
    // temporary folder.
    void TearDown() override { getPathManager()->setThemeFolder(wxFileName()); }

    static void writeFile(const fs::path& path, const std::string& bytes)
    {
        // The unnamed stream is closed at the end of the statement, so the bytes are on disk
        // before a theme reads them. Binary mode keeps the size exact, which matters for the size
        // limit.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    double lengthOf(const wxString& src)
    {
        const orvo::P<CMovieTheme> theme = newMovieTheme();
        // 2.5 occurs in none of the files, so this answer means that the length was not taken from
        // a file.
        theme->minDuration = 2.5;
        theme->src = src;
        return theme->getMinDuration();
    }

    testsupport::TempDir m_root;
    fs::path m_themes;
};

TEST_F(ThemeLength, ReadsTheRootLengthInsideTheThemesFolderOnly)
{
    // The link's path lies inside the themes folder but its target does not, so checking the
    // path's text alone would not be enough.
    fs::create_symlink(m_root.path() / "outside.theme", m_themes / "link.theme");
    writeFile(m_themes / "zero.theme", "<theme length=\"0\"/>");
    writeFile(m_themes / "broken.theme", "<theme length=");
    // Well formed and with a usable length of 5, so only its size can rule it out: the blanks
    // alone reach the limit and the tags go beyond it.
    writeFile(m_themes / "big.theme",
              "<theme length=\"5\">" + std::string(kMaxThemeFileBytes, ' ') + "</theme>");
    struct Case {
        const char* src;
        double length;
    };
    // Kept in a variable because the table holds only a pointer to its characters.
    const std::string absolute = (m_root.path() / "outside.theme").string();
    // Backslashes count as separators, and dots are allowed as long as the path ends up inside the
    // folder. The rest falls back to 2.5: paths that lead out, a missing, broken or oversized
    // file, a length of 0, an empty source, and "menu", which is a folder.
    for (const Case& c : {Case{"menu/sample.theme", 12.0}, Case{"menu\\sample.theme", 12.0},
                          Case{"./menu/../menu/sample.theme", 12.0}, Case{"../outside.theme", 2.5},
                          Case{absolute.c_str(), 2.5}, Case{"link.theme", 2.5}, Case{"missing.theme", 2.5},
                          Case{"zero.theme", 2.5}, Case{"broken.theme", 2.5}, Case{"big.theme", 2.5},
                          Case{"", 2.5}, Case{"menu", 2.5}}) {
        EXPECT_EQ(lengthOf(wxString::FromUTF8(c.src)), c.length) << c.src;
    }
    // Without a themes folder nothing counts as inside, so even the source that gave 12 before now
    // gives the fallback.
    getPathManager()->setThemeFolder(wxFileName());
    EXPECT_EQ(lengthOf("menu/sample.theme"), 2.5);
}

} // namespace
