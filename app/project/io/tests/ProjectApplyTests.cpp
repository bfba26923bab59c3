// The apply step of a load: a read project into a real slideshow track list
// and music list, and from there through the save's writers back into the
// same project.

#include "PictureFixtures.h"
#include "SoundFiles.h"
#include "TestClips.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicText.h"
#include "halv/CreditsWizardResult.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsParams.h"
#include "halv/MusicManager.h"
#include "halv/PluginManager.h"
#include "halv/ProjectModelApply.h"
#include "halv/ProjectTrackWriters.h"
#include "halv/SettingsReader.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "halv/XmlWriter.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cmath>
#include <thread>

namespace {

// The arc cosine of -1 is pi; the quarter turns of the test pictures are made from it.
const double kPi = std::acos(-1.0);

wxString wx(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// The text ids of the transitions installed in the running application. The tests give them to a
// reader before it reads, and the project texts below use two of them, crossfade and iris.
wxArrayString installedTransitions()
{
    const orvo::P<halv::CPluginManager> plugins = halv::getApp()->getPluginManager();
    wxArrayString ids;
    for (int i = 0; i < plugins->getAnimationCount(); ++i) {
        ids.Add(plugins->getAnimation(i)->getTextId());
    }
    return ids;
}

orvo::P<graphics::CGraphicElement> text(const char* words)
{
    auto element = orvo::createObject<graphics::CGraphicText>();
    element->setText(words, true);
    return element;
}

// Three pictures (one with the user's motion), two transitions, a clip that
// is no video, a song and a missing song, a subtitle of one and one of two
// elements.
wxString projectText(const testsupport::TempDir& dir)
{
    // These are real image files, unlike missing.mp4 and gone.mp3 below, which are named in the
    // project but not written to the folder.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        fixtures::writeJpeg(dir.file(name), 64, 48, [](int x, int) {
            return fixtures::Bgra{40, 90, 200, 255};
        });
    }
    // The tone lasts 3.0 seconds, the length the first test expects the music manager to report
    // for this song.
    vantel::test::writeWav(dir.file("song.wav"), vantel::test::tone(44100, 2, 3.0, 440, 0.2));
    halv::CXmlWriter writer(true, 2);
    const halv::ProjectKenBurns motion{0.1, -0.2, 1.0, 0.3, 0.25, 1.5};
    // The lengths fit the later relayout with 5 and 2: the resizable pictures a and c already have
    // 5 and the resizable iris has 2, while b with 7 and the crossfade with 1.5 are not resizable.
    // Other lengths for the resizable items would make the saved project differ from the one read.
    writer.addPicture(wx(dir.file("a.jpg")), 5, kPi / 2, true, &motion);
    writer.addTransition("gandrik.transition.crossfade", 1.5, false, true);
    writer.addPicture(wx(dir.file("b.jpg")), 7, 0, false, nullptr);
    // The clip stands between picture b and the iris transition. Once it is left out, pictures and
    // transitions still alternate, which gives the five row items the first test counts.
    writer.addVideo(wx(dir.file("missing.mp4")), 1, 4, {{1.5, 2}});
    writer.addTransition("gandrik.transition.iris", 2, true, false);
    writer.addPicture(wx(dir.file("c.jpg")), 5, -kPi / 2, true, nullptr);
    writer.addMusic(wx(dir.file("song.wav")), 3);
    writer.addMusic(wx(dir.file("gone.mp3")), 60);
    orvo::P<graphics::CGraphicDocument> one = graphics::CGraphicDocument::create();
    one->addElement(text("Hello"));
    // The numbers are start 1, length 3, fade 0.5 and special use 2; the first test checks them
    // one by one on the loaded item.
    writer.addSubtitle(1, 3, 0.5, 2, *one);
    orvo::P<graphics::CGraphicDocument> two = graphics::CGraphicDocument::create();
    two->addElement(text("Left"));
    two->addElement(text("Right"));
    // A fade of -1 has to arrive unchanged in the subtitle item, so the load must not clamp it to
    // 0.
    writer.addSubtitle(6, 2, -1, 0, *two);
    return writer.getDocumentText();
}

// Gives each test a shown frame with an empty slideshow track list, plus the settings and the
// music manager that the list is built on. The list gets plain pointers to those two, so they have
// to outlive it.
class ProjectApply : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "apply", wxDefaultPosition, wxSize(900, 400));
        m_settings = halv::createSlideDuration();
        m_music = halv::createMusicManager();
        // The frame is the parent window and deletes the list together with itself, so m_list is a
        // plain pointer that no test deletes.
        m_list = new halv::CSlideshowTrackListBox(m_frame, nullptr, m_settings.get(), m_music.get());
        m_frame->Show();
    }
    void TearDown() override
    {
        // Destroy may put off the deletion of a top-level window until the event loop is idle.
        // Letting the toolkit work here gets that done before the fixture's members, which the
        // list points to, are released.
        m_frame->Destroy();
        testsupport::letToolkitWork(2);
    }

    // Read in full and its documents made, as a load does.
    orvo::P<halv::CSettingsReader> read(const wxString& projectText)
    {
        auto reader = orvo::createObject<halv::CSettingsReader>();
        // The order matters: names and text go in first, then read, then readDocuments. Without
        // the last step applyProjectModel would find subtitles without documents and skip them.
        reader->setTransitionNames(installedTransitions());
        reader->setProjectXml(projectText);
        // These checks do not end the test, so the reader is returned even after a failed read and
        // the messages show the reason.
        EXPECT_TRUE(reader->read()) << reader->getErrorText();
        EXPECT_TRUE(reader->readDocuments()) << reader->getErrorText();
        return reader;
    }

    wxFrame* m_frame = nullptr;
    orvo::P<halv::CSlideDuration> m_settings;
    orvo::P<halv::CMusicManager> m_music;
    halv::CSlideshowTrackListBox* m_list = nullptr;
};

TEST_F(ProjectApply, TheWholeProjectGoesIntoTheTrackListAndTheMusic)
{
    testsupport::TempDir dir;
    const orvo::P<halv::CSettingsReader> reader = read(projectText(dir));
    const halv::ProjectApplyFailures failures = halv::applyProjectModel(
        reader->getModel(), *halv::getApp()->getPluginManager(), *m_list, *m_music, nullptr);

    // The clip is reported by its name with extension, without the folder, because the apply step
    // keeps just GetFullName of the path.
    EXPECT_EQ(failures.clips, wxArrayString(1, "missing.mp4"));
    // The wording of the message is left open; it has to name the missing file and must not name
    // the one that was opened.
    EXPECT_NE(failures.musicErrorText.Find("gone.mp3"), wxNOT_FOUND) << failures.musicErrorText;
    EXPECT_EQ(failures.musicErrorText.Find("song.wav"), wxNOT_FOUND);
    ASSERT_EQ(m_music->getCount(), 1);
    EXPECT_NEAR(m_music->getItem(0)->getDuration(), 3.0, 0.05);

    halv::CDynamicRowListBoxRowImpl* row = m_list->getItemRow();
    // The project has six track items; the unusable clip is missing from the row, which leaves
    // three pictures and two transitions.
    ASSERT_EQ(row->getItemCount(), 5);
    EXPECT_EQ(m_list->getPictureCount(), 3);
    auto first = orvo::P<halv::CTrackListBoxPictureItem>(
        orvo::dynamicCast<halv::CTrackListBoxPictureItem>(row->getItem(0).get()));
    ASSERT_TRUE(first);
    // The angle has been through the file's text with six decimals, so half of pi comes back as
    // 1.570796 and not as the full double value.
    EXPECT_DOUBLE_EQ(first->getRotation(), 1.570796);
    const orvo::P<halv::CKenBurnsParams> params = first->getKenBurnsParams();
    ASSERT_TRUE(params);
    EXPECT_EQ(params->getEffectType(), halv::kKenBurnsCustom);
    EXPECT_DOUBLE_EQ(params->getEndZ(), 1.5);
    auto* between = orvo::dynamicCast<halv::CTrackListBoxVideoTransitionItem>(row->getItem(1).get());
    ASSERT_TRUE(between);
    EXPECT_EQ(between->getTransition()->getTextId(), "gandrik.transition.crossfade");
    EXPECT_TRUE(between->isManualTransition());
    EXPECT_FALSE(between->isAutoResizable());
    auto* second = orvo::dynamicCast<halv::CTrackListBoxPictureItem>(row->getItem(2).get());
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->isAutoResizable());
    // Picture b was written with a null motion, so its item must have no parameters at all instead
    // of a default motion.
    EXPECT_FALSE(second->getKenBurnsParams());

    halv::CTrackListBoxSubtitleRow* subtitles = m_list->getSubtitleRow();
    ASSERT_EQ(subtitles->getItemCount(), 2);
    const orvo::P<halv::CTrackListBoxSubtitleItem> hello = subtitles->getSubtitleAt(0);
    EXPECT_DOUBLE_EQ(hello->getStart(), 1);
    // The item answers with its end, not its length: start 1 plus length 3 gives 4.
    EXPECT_DOUBLE_EQ(hello->getEnd(), 4);
    EXPECT_DOUBLE_EQ(hello->getFadeDuration(), 0.5);
    EXPECT_EQ(hello->getSpecialUse(), 2);
    EXPECT_EQ(hello->getDocument()->getElementCount(), 1);
    const orvo::P<halv::CTrackListBoxSubtitleItem> pair = subtitles->getSubtitleAt(1);
    EXPECT_EQ(pair->getDocument()->getElementCount(), 2);
    EXPECT_DOUBLE_EQ(pair->getFadeDuration(), -1);
}

// What a load put in, a save writes back: the same items, motion and music.
TEST_F(ProjectApply, TheAppliedProjectIsSavedAsItWasRead)
{
    testsupport::TempDir dir;
    const orvo::P<halv::CSettingsReader> reader = read(projectText(dir));
    const halv::ProjectModel& model = reader->getModel();
    halv::applyProjectModel(model, *halv::getApp()->getPluginManager(), *m_list, *m_music, nullptr);
    // The apply step does no layout of its own, so it is done here before the list is written out.
    // The 5 and 2 equal the lengths of the resizable items in the project text.
    m_list->relayout(nullptr, 5, 2, false, true);

    // The same path as a real save: the list and the music are recorded first, and the recording
    // is then replayed into the project writer.
    const orvo::P<halv::CRecordedShow> show = orvo::createObject<halv::CRecordedShow>();
    m_list->writeTo(show.get());
    m_music->writeMusicItems(*show);
    const orvo::P<halv::CXmlWriter> project = orvo::createObject<halv::CXmlWriter>(true, 2);
    halv::CXmlTracklistWriter writer(*project);
    show->replay(writer);

    halv::CSettingsReader again;
    again.setTransitionNames(installedTransitions());
    again.setProjectXml(writer.getDocumentText());
    ASSERT_TRUE(again.read()) << again.getErrorText();
    const halv::ProjectModel& saved = again.getModel();
    // The clip never became a list item, so it cannot be saved; the expected tracks are those of
    // the read project without it, in the same order.
    std::vector<halv::ProjectTrackItem> expected;
    for (const halv::ProjectTrackItem& track : model.tracks) {
        if (!std::holds_alternative<halv::ProjectVideo>(track)) {
            expected.push_back(track);
        }
    }
    EXPECT_EQ(saved.tracks, expected);
    // One of the two songs could not be opened. The remaining one is compared by path alone.
    ASSERT_EQ(saved.music.size(), 1u);
    EXPECT_EQ(saved.music[0].path, model.music[0].path);
    EXPECT_EQ(saved.subtitles.size(), 2u);
}

// A clip with its cuts goes through load and save without growing: its
// start in the file, length and cuts stay, and a second round writes the
// same text. The relayout gives clips the picture length, as it does
// pictures; here both are the clip's stored length.
TEST_F(ProjectApply, AClipKeepsItsLengthAndCutsThroughSaveAndLoad)
{
    testsupport::TempDir dir;
    fixtures::writeJpeg(dir.file("a.jpg"), 64, 48, [](int, int) { return fixtures::Bgra{40, 90, 200, 255}; });
    const wxString clipPath = wx(vantel::test::clipFolder() + "/h264-aac.mp4");
    halv::CXmlWriter writer(true, 2);
    writer.addPicture(wx(dir.file("a.jpg")), 4, 0, true, nullptr);
    writer.addTransition("gandrik.transition.crossfade", 1, false, true);
    // The clip starts 0.25 seconds into its file, lasts 1.5 and has one cut from 0.5 to 0.75;
    // these numbers are checked again after each round.
    writer.addVideo(clipPath, 0.25, 1.5, {{0.5, 0.75}});

    wxString text = writer.getDocumentText();
    wxString texts[2];
    // The second round loads what the first one saved. The two saved texts are compared with each
    // other and not with the input, because the resizable picture comes in with 4 seconds and the
    // relayout works with 1.5.
    for (wxString& saved : texts) {
        auto reader = orvo::createObject<halv::CSettingsReader>();
        reader->setTransitionNames(installedTransitions());
        reader->setProjectXml(text);
        bool read = false;
        // Reading runs on another thread, as in a real load. The join comes at once, so the flag
        // and the reader, both captured by reference, are not touched by two threads together. The
        // documents are made back on the test's thread.
        std::thread([&] { read = reader->read(); }).join();
        ASSERT_TRUE(read) << reader->getErrorText();
        ASSERT_TRUE(reader->readDocuments()) << reader->getErrorText();
        // The apply step adds to what is there; without this the second round would find the items
        // of the first one still in the row.
        m_list->removeAllItems();
        const halv::ProjectApplyFailures failures = halv::applyProjectModel(
            reader->getModel(), *halv::getApp()->getPluginManager(), *m_list, *m_music, nullptr);
        EXPECT_TRUE(failures.clips.empty());
        // The 1.5 is also the clip's stored length, so a layout that hands out the picture length
        // leaves the clip as it was.
        m_list->relayout(nullptr, 1.5, 1, false, true);

        halv::CDynamicRowListBoxRowImpl* row = m_list->getItemRow();
        ASSERT_EQ(row->getItemCount(), 3);
        auto* clip = orvo::dynamicCast<halv::CTrackListBoxVideoClipItem>(row->getItem(2).get());
        ASSERT_TRUE(clip);
        EXPECT_DOUBLE_EQ(clip->getStartTime(), 0.25);
        EXPECT_DOUBLE_EQ(clip->getDuration(), 1.5);

        const orvo::P<halv::CRecordedShow> show = orvo::createObject<halv::CRecordedShow>();
        m_list->writeTo(show.get());
        const orvo::P<halv::CXmlWriter> project = orvo::createObject<halv::CXmlWriter>(true, 2);
        halv::CXmlTracklistWriter projectWriter(*project);
        show->replay(projectWriter);
        saved = projectWriter.getDocumentText();
        text = saved;

        halv::CSettingsReader again;
        again.setTransitionNames(installedTransitions());
        again.setProjectXml(saved);
        ASSERT_TRUE(again.read()) << again.getErrorText();
        ASSERT_EQ(again.getModel().tracks.size(), 3u);
        // Track 2 follows the picture and the transition. std::get throws if another type stands
        // there, which fails the test as well.
        const auto& video = std::get<halv::ProjectVideo>(again.getModel().tracks[2]);
        EXPECT_EQ(video.path, clipPath);
        EXPECT_DOUBLE_EQ(video.startTime, 0.25);
        EXPECT_DOUBLE_EQ(video.duration, 1.5);
        EXPECT_EQ(video.cuts, (halv::CutRanges{{0.5, 0.75}}));
    }
    // A length that grew or shrank a little with each save would show here as a difference between
    // the rounds.
    EXPECT_EQ(texts[0], texts[1]);
}

} // namespace

namespace {

// Makes a credits entry with a single page that holds one text element. The background is left as
// created, so a test that needs an opaque entry sets the colour itself.
orvo::P<halv::CCreditsWizardResult> credits(std::int32_t type, std::int32_t position, double duration)
{
    const orvo::P<halv::CCreditsWizardResult> made = halv::CCreditsWizardResult::create();
    made->setType(type);
    made->setPosition(position);
    made->setDuration(duration);
    orvo::P<graphics::CGraphicDocument> page = graphics::CGraphicDocument::create();
    page->addElement(text(type == halv::CCreditsWizardResult::kFading ? "ALPHA" : "Line"));
    made->addDocument(page);
    return made;
}

} // namespace

// Takes an opening and a closing credits entry through load, layout and save. The opening one
// scrolls and keeps its background as created, the closing one fades and gets a colour, and this
// difference decides where the layout puts them.
TEST_F(ProjectApply, CreditsBecomeEntriesAndAreSavedBack)
{
    using halv::CCreditsWizardResult;
    testsupport::TempDir dir;
    for (const char* name : {"a.jpg", "b.jpg"}) {
        fixtures::writeJpeg(dir.file(name), 64, 48, [](int, int) {
            return fixtures::Bgra{40, 90, 200, 255};
        });
    }
    halv::CXmlWriter writer(true, 2);
    writer.addCredits(*credits(CCreditsWizardResult::kScrolling, CCreditsWizardResult::kBegin, 8));
    writer.addPicture(wx(dir.file("a.jpg")), 5, 0, true, nullptr);
    writer.addPicture(wx(dir.file("b.jpg")), 5, 0, true, nullptr);
    const orvo::P<CCreditsWizardResult> end =
        credits(CCreditsWizardResult::kFading, CCreditsWizardResult::kEnd, 6);
    end->setBackgroundColour(wxColour(20, 40, 160));
    writer.addCredits(*end);
    const orvo::P<halv::CSettingsReader> reader = read(writer.getDocumentText());
    halv::applyProjectModel(reader->getModel(), *halv::getApp()->getPluginManager(), *m_list, *m_music,
                            nullptr);
    // Starts and ends are checked after the layout, since the apply step merely inserts the
    // entries.
    m_list->relayout(nullptr, 5, 2, false, true);

    const auto begin = m_list->getCreditsWithPosition(CCreditsWizardResult::kBegin);
    const auto ending = m_list->getCreditsWithPosition(CCreditsWizardResult::kEnd);
    ASSERT_EQ(begin.size(), 1u);
    ASSERT_EQ(ending.size(), 1u);
    // The transparent entry lies over the pictures; the opaque one follows.
    EXPECT_DOUBLE_EQ(begin[0]->getStart(), 0);
    EXPECT_DOUBLE_EQ(begin[0]->getEnd(), 8);
    EXPECT_DOUBLE_EQ(ending[0]->getStart(), 12);
    // The closing entry starts at 12 and lasts 6, which gives 18. The opening entry ends at 8,
    // within the time before it, and so adds nothing to the total.
    EXPECT_DOUBLE_EQ(m_list->getTotalLength(), 18);

    const orvo::P<halv::CRecordedShow> show = orvo::createObject<halv::CRecordedShow>();
    m_list->writeTo(show.get());
    const orvo::P<halv::CXmlWriter> project = orvo::createObject<halv::CXmlWriter>(true, 2);
    halv::CXmlTracklistWriter saving(*project);
    show->replay(saving);
    const orvo::P<halv::CSettingsReader> again = read(saving.getDocumentText());
    const std::vector<halv::ProjectCredits>& saved = again->getModel().credits;
    ASSERT_EQ(saved.size(), 2u);
    const std::vector<halv::ProjectCredits>& loaded = reader->getModel().credits;
    // The default "-" makes an attribute that is absent on both sides count as equal, while one
    // lost or added by the save is reported under its name.
    for (std::size_t i = 0; i < 2; ++i) {
        for (const char* name : {"type", "background", "position", "duration", "fadeinout", "color"}) {
            EXPECT_EQ(saved[i].data->GetAttribute(name, "-"), loaded[i].data->GetAttribute(name, "-"))
                << name;
        }
        EXPECT_EQ(saved[i].credits->getDocumentCount(), 1);
    }
}
