/*
 * Checks the slideshow settings and the music list against a running application with its plug-ins
 * loaded. The settings tests store choices in the application, build a settings object and compare
 * what it took over, or feed it a table of length cases. The music tests write small sound and
 * picture files, make items from them and observe the results through a recording log and a
 * recording tracklist writer. The application object is shared by the tests, so a log manager
 * installed for one test has to be taken out again afterwards.
 */
#include "SoundFiles.h"

#include "halv/HalvernApp.h"
#include "halv/MusicManager.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SlideDuration.h"
#include "halv/TracklistWriter.h"
#include "testsupport/AppEnvironment.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"
#include "wxutil/LogManager.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Log lines as the application writes them.
class CRecordingLog : public orvo::CObject, public wxutil::ILogManager {
public:
    // The three text methods keep different prefixes, so a test can tell an info line ("halv info
    // ...") from a plain one ("halv ...").
    void logInfo(const wxString& category, const wxString& text) override
    {
        lines.push_back(category + " info " + text);
    }
    void logError(const wxString& category, const wxString& text) override
    {
        lines.push_back(category + " error " + text);
    }
    void log(const wxString& category, const wxString& text) override
    {
        lines.push_back(category + " " + text);
    }
    void logFile(const wxString&, const wxFileName&) override {}
    wxString getLogFilePath() override { return wxString(); }
    std::vector<wxString> lines;
};

// The application over the built data tree with its plug-ins, in a private
// environment; the log goes back to the application's at the end.
class Environment : public testsupport::AppEnvironment {
public:
    Environment() : AppEnvironment({.plugins = true}) {}
    void TearDown() override { halv::getApp()->setLogManager(nullptr); }
};

// Registered while globals are initialised, so that it is in place before the tests run.
// GoogleTest takes ownership of the object, which is why it is created with new and not deleted
// here.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new Environment);

// Reads the path's narrow string as UTF-8, so it suits platforms whose native path encoding is
// UTF-8.
wxString wx(const std::filesystem::path& path)
{
    return wxString::FromUTF8(path.string());
}

// The application values must be set before createSlideDuration(), because the settings read them
// in their constructor and do not follow later changes.
TEST(SlideDuration, StartsFromTheApplicationsChoices)
{
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    app->setSinglePictureDuration(4.5);
    app->setSingleTransitionDuration(1.25);
    app->setLastKenBurns(true);
    app->setLastFadeInOut(true);
    wxArrayString names;
    for (const char* name : {"CROSSFADE", "Gone", "Clock", "clock", "Random transition"})
        names.Add(name);
    app->setLastRandomPlugins(names);
    const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
    EXPECT_DOUBLE_EQ(settings->getPictureDuration(), 4.5);
    EXPECT_DOUBLE_EQ(settings->getEffectiveTransitionDuration(), 1.25);
    EXPECT_TRUE(settings->isKenBurnsEffect());
    EXPECT_TRUE(settings->isGlobalFadeInOut());
    EXPECT_DOUBLE_EQ(settings->getTransitionProportion(), 0.5);
    EXPECT_FALSE(settings->isAutoLengthEnabled());
    EXPECT_TRUE(settings->areTransitionsEnabled());
    EXPECT_EQ(settings->getMusicLoopCount(), 1);
    EXPECT_EQ(settings->getKenBurnsEffectType(), 0);
    EXPECT_FALSE(settings->getTransition());
    EXPECT_TRUE(settings->getTitle().empty());
    EXPECT_FALSE(settings->isBackgroundEnabled());
    EXPECT_TRUE(settings->getBackgroundCastShadows());
    EXPECT_TRUE(settings->isBackgroundAutomaticColor());
    EXPECT_EQ(settings->getBackgroundColor(), *wxBLACK);
    // The missing name and the random animation are skipped; case does not
    // count; duplicates stay.
    const halv::CSlideDuration::Transitions random = settings->getRandomTransitions();
    ASSERT_EQ(random.size(), 3u);
    EXPECT_EQ(random[0]->getTextId(), "gandrik.transition.crossfade");
    EXPECT_EQ(random[1]->getTextId(), "gandrik.transition.clock");
    EXPECT_EQ(random[1], random[2]);
    // Empties the random list in the shared application again, so that settings created by later
    // tests do not pick up these names.
    app->setLastRandomPlugins(wxArrayString());
}

// Hands the settings their own current transition, which must survive being replaced by itself,
// then checks that an empty pointer and an empty list clear the choices.
TEST(SlideDuration, SettingTheSameTransitionKeepsIt)
{
    const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
    const orvo::P<halv::CPluginManager> plugins = halv::getApp()->getPluginManager();
    const orvo::P<halv::CAnimationItem> first =
        orvo::dynamicCast<halv::CAnimationItem>(plugins->getAnimation(0).get());
    ASSERT_TRUE(first);
    settings->setTransition(first);
    settings->setTransition(settings->getTransition());
    ASSERT_TRUE(settings->getTransition());
    EXPECT_EQ(settings->getTransition(), first);
    settings->setTransition(nullptr);
    EXPECT_FALSE(settings->getTransition());
    settings->setRandomTransitions({});
    EXPECT_TRUE(settings->getRandomTransitions().empty());
}

// The automatic rows rely on the default proportion of 0.5 and on enabled transitions. For 10
// pictures, 9 transitions and 60 s, half the time gives 30 / 10 = 3 s a picture and 30 / 9 s a
// transition. With 100 pictures the share would be 0.3 s, so the 1 s minimum applies while the
// transitions still share 30 s. One picture without transitions takes the whole 60 s.
TEST(SlideDuration, ComputedLengths)
{
    struct Case {
        bool automatic;
        int loops, pictures, transitions;
        double music, fixedPicture, fixedTransition;
        double picture, transition, total;
    } cases[] = {
        {true, 1, 1, 0, 60, 5, 2, 60, 0, 60},           {true, 3, 1, 0, 20, 5, 2, 60, 0, 60},
        {true, 1, 10, 9, 60, 5, 2, 3, 30.0 / 9, 60},    {true, 2, 10, 9, 60, 5, 2, 6, 60.0 / 9, 120},
        {true, 1, 100, 99, 60, 5, 2, 1, 30.0 / 99, 60}, {true, 1, 0, 0, 60, 5, 2, 0, 0, 60},
        {false, 1, 5, 4, 60, 5, 2, 5, 2, 33},           {false, 1, 1, 0, 60, 5, 2, 5, 2, 5},
        {false, 1, 5, 4, 60, 5, 0, 5, 0, 25},
    };
    // One object serves all rows; this works because each row sets the mode, loop count and both
    // fixed lengths anew.
    const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
    for (const Case& c : cases) {
        settings->setAutoLengthEnabled(c.automatic);
        settings->setMusicLoopCount(c.loops);
        settings->setPictureDuration(c.fixedPicture);
        settings->setTransitionDuration(c.fixedTransition);
        // No row expects a negative length, so an output left unwritten shows up as a failure.
        double picture = -1, transition = -1, total = -1;
        settings->computeDurations(c.pictures, c.transitions, c.music, picture, transition, total);
        EXPECT_NEAR(picture, c.picture, 1e-12) << c.pictures << (c.automatic ? " automatic" : " fixed");
        EXPECT_NEAR(transition, c.transition, 1e-12) << c.pictures;
        EXPECT_NEAR(total, c.total, 1e-12) << c.pictures;
    }
}

// Records the music handed to a writer.
class CMusicRecorder : public orvo::CObject, public halv::ITracklistWriter {
public:
    void addVideo(const wxFileName&, const Cuts&, double, double, double, double, bool,
                  halv::IExtraParams*) override
    {
    }
    void addPicture(const wxFileName&, double, double, double, double, const wxColour&, bool, bool, bool,
                    halv::IExtraParams*) override
    {
    }
    void addTransition(halv::CPluginItem*, double, double, bool, bool, std::int32_t) override {}
    // Keeps the name without its folder, so expectations do not depend on where the temporary
    // directory lies.
    void addMusic(const wxFileName& file, double duration) override
    {
        music.emplace_back(file.GetFullName(), duration);
    }
    void addSubtitle(std::int32_t, graphics::CGraphicDocument&, double, double, double) override {}
    void addCredits(halv::CCreditsWizardResult*, double, double) override {}
    void resetVideoTracklist(bool) override {}
    void resetAudioTracklist(bool) override {}
    double getDuration() const override { return 0; }
    wxString getDocumentText() override { return wxString(); }
    wxString getInfileText() override { return wxString(); }
    wxXmlNode* getInfileRootNode() override { return nullptr; }
    std::vector<std::pair<wxString, double>> music;
};

// Gives each test a fresh log and three files: a song of 2.5 s, a tune of 1.5 s and a picture that
// serves as the file without usable audio.
class MusicManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_log = orvo::createObject<CRecordingLog>();
        halv::getApp()->setLogManager(m_log);
        m_song = wx(m_dir.path() / "song one.wav");
        vantel::test::writeWav(std::string(m_song.utf8_str()), vantel::test::tone(44100, 2, 2.5, 440, 0.3));
        m_tune = wx(m_dir.path() / "tune.wav");
        vantel::test::writeWav(std::string(m_tune.utf8_str()), vantel::test::tone(22050, 1, 1.5, 220, 0.3));
        m_picture = wx(m_dir.path() / "picture.png");
        wxImage(8, 8).SaveFile(m_picture, wxBITMAP_TYPE_PNG);
    }
    // The application outlives the fixture, so the recorder is withdrawn from it before the next
    // test.
    void TearDown() override { halv::getApp()->setLogManager(nullptr); }

    testsupport::TempDir m_dir;
    orvo::P<CRecordingLog> m_log;
    wxString m_song, m_tune, m_picture;
};

// With a count of 0, index 0 is already out of range. The dump still writes its heading, and the
// exact comparison also proves that nothing else was logged.
TEST_F(MusicManager, AnEmptyListWritesNothing)
{
    const orvo::P<halv::CMusicManager> manager = halv::createMusicManager();
    EXPECT_EQ(manager->getCount(), 0);
    EXPECT_DOUBLE_EQ(manager->getTotalDuration(), 0);
    EXPECT_FALSE(manager->getItem(0));
    EXPECT_FALSE(manager->getItem(-1));
    CMusicRecorder recorder;
    manager->writeMusicItems(recorder);
    EXPECT_TRUE(recorder.music.empty());
    manager->dumpItems();
    EXPECT_EQ(m_log->lines, (std::vector<wxString>{"halv info MusicManager items:"}));
}

TEST_F(MusicManager, ItemsTakeTheAudioLengthOfTheirFile)
{
    const orvo::P<halv::CMusicItem> item = halv::createMusicItem(m_song, nullptr);
    EXPECT_EQ(item->getTitle(), "song one");
    // The space in the file name is stored as %20, while the title keeps it and loses only the
    // extension.
    EXPECT_EQ(item->getUriText(), "file://" + m_song.BeforeLast('/') + "/song%20one.wav");
    EXPECT_NEAR(item->getDuration(), 2.5, 0.01);
    EXPECT_TRUE(item->isUsable());
    EXPECT_FALSE(halv::getApp()->hasPoorAudioDecoder());
    EXPECT_FALSE(halv::createMusicItem(m_picture, nullptr)->isUsable());

    // This form takes the length as given, so the path need not lead to a real file.
    const orvo::P<halv::CMusicItem> given = halv::createMusicItem("Title", "/music/a.mp3", 61);
    EXPECT_EQ(given->getTitle(), "Title");
    EXPECT_EQ(given->getUriText(), "file:///music/a.mp3");
    EXPECT_DOUBLE_EQ(given->getDuration(), 61);
    // A NaN compares false with everything, so the test for a length above 0 rejects it just as it
    // rejects a negative length.
    EXPECT_FALSE(orvo::createObject<halv::CMusicItem>("t", "/a.mp3", std::nan(""))->isUsable());
    EXPECT_FALSE(orvo::createObject<halv::CMusicItem>("t", "/a.mp3", -1.0)->isUsable());
}

// The song is listed twice and the picture sits between the sounds, so the list must close the gap
// and keep the duplicate: four paths become song, tune, song.
TEST_F(MusicManager, AddedFilesKeepTheirOrderAndTheOthersAreNamed)
{
    const orvo::P<halv::CMusicManager> manager = halv::createMusicManager();
    wxArrayString paths;
    paths.Add(m_song);
    paths.Add(m_picture);
    paths.Add(m_tune);
    paths.Add(m_song);
    wxString error = "earlier";
    manager->addFiles(nullptr, paths, false, error);
    ASSERT_EQ(manager->getCount(), 3);
    EXPECT_EQ(manager->getItem(0)->getTitle(), "song one");
    EXPECT_EQ(manager->getItem(1)->getTitle(), "tune");
    EXPECT_EQ(manager->getItem(2)->getTitle(), "song one");
    EXPECT_FALSE(manager->getItem(3));
    // 2.5 + 1.5 + 2.5 = 6.5 s; the tolerance is three times the 0.01 s allowed for a single item.
    EXPECT_NEAR(manager->getTotalDuration(), 6.5, 0.03);
    EXPECT_EQ(error, "Folowing files couldn't be opened. Either no codec is installed or the file is "
                     "erroneous.\n\npicture.png\n");

    CMusicRecorder recorder;
    manager->writeMusicItems(recorder);
    ASSERT_EQ(recorder.music.size(), 3u);
    EXPECT_EQ(recorder.music[1].first, "tune.wav");
    EXPECT_NEAR(recorder.music[1].second, 1.5, 0.01);

    manager->dumpItems();
    ASSERT_EQ(m_log->lines.size(), 4u);
    EXPECT_EQ(m_log->lines[2], "halv " + manager->getItem(1)->getUriText() + " [1.50 s]");

    // A run without failures must leave the caller's text alone, which is why it starts out
    // non-empty.
    error = "kept";
    paths.clear();
    paths.Add(m_tune);
    manager->addFiles(nullptr, paths, false, error);
    EXPECT_EQ(error, "kept");
    manager->clear();
    EXPECT_EQ(manager->getCount(), 0);
}

// When the message box is used, the failure text goes to the box only and errorText keeps its old
// value. The answers object is created first so that it is in place when addFiles opens the box.
TEST_F(MusicManager, TheMessageBoxNamesTheFailures)
{
    testsupport::ModalAnswers answers;
    const orvo::P<halv::CMusicManager> manager = halv::createMusicManager();
    wxArrayString paths;
    paths.Add(m_picture);
    wxString error = "untouched";
    manager->addFiles(nullptr, paths, true, error);
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(manager->getCount(), 0);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(answers.shown()[0].message.EndsWith("\n\npicture.png\n"));
    EXPECT_EQ(answers.shown()[0].caption, "Error while opening");
    EXPECT_TRUE(answers.shown()[0].style & wxICON_INFORMATION);
}

} // namespace
