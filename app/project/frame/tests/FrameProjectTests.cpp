// The main frame's project commands in the real frame under Xvfb: load,
// save, save as, the close question, refused loads, failed saves, the title
// and the settings a load applies.

#include "DialogTestEnvironment.h"
#include "PictureFixtures.h"
#include "SoundFiles.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicText.h"
#include "halv/BrindeckFrame.h"
#include "halv/HalvernApp.h"
#include "halv/HalvernPanel.h"
#include "halv/MusicManager.h"
#include "halv/SafeFileWriter.h"
#include "halv/SettingsReader.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/XmlWriter.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using halv::CBrindeckFrame;

// Text and paths in these tests are UTF-8 std::string, while the application takes wxString.
// FromUTF8 yields an empty string for bytes that are not valid UTF-8, so raw binary content must
// not go through here.
wxString wx(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// Answers the application's file dialogs and keeps what they were asked.
class FileDialogs : public projecttest::FileDialogAnswers {
public:
    // With openAnswer empty the result is an empty array, which stands for a cancelled dialog;
    // otherwise it holds that one path. The counter goes up in both cases, so a test can tell
    // "asked and cancelled" from "never asked".
    wxArrayString showOpenFileDialog(wxWindow*, const wxString& title, const wxString&,
                                     const wxString& wildcard, bool, int, const wxString& kind) override
    {
        ++opened;
        openTitle = title;
        openWildcard = wildcard;
        openKind = kind;
        return openAnswer.empty() ? wxArrayString() : wxArrayString(1, openAnswer);
    }
    // A cancelled save returns false and leaves path untouched. The title, suggested name and
    // wildcard are recorded before that decision, so they can be checked whichever way the dialog
    // is answered.
    bool showSaveFileDialog(wxWindow*, const wxString& title, const wxString& defaultFileName,
                            const wxString&, const wxString& wildcard, int, wxFileName& path) override
    {
        ++saved;
        saveTitle = title;
        saveName = defaultFileName;
        saveWildcard = wildcard;
        if (saveAnswer.empty()) {
            return false;
        }
        path = wxFileName(saveAnswer);
        return true;
    }

    wxString openAnswer;
    wxString saveAnswer;
    int opened = 0;
    int saved = 0;
    wxString openTitle, openWildcard, openKind;
    wxString saveTitle, saveName, saveWildcard;
};

// What writeProject puts into a file. An empty pictureDuration or a false transitionDuration
// leaves the setting out altogether, whereas "0" is written as it stands; the test of the default
// lengths needs both forms. The music entries are file names inside the test's folder, and the WAV
// files are created along with the project.
struct Show {
    int pictures = 6;
    wxString pictureDuration = "5.000000";
    bool transitionDuration = true;
    int version = 2;
    std::vector<std::string> music;
};

Show withPictures(int count)
{
    Show show;
    show.pictures = count;
    return show;
}

// A project of JPEGs made in the folder, with crossfades between them.
std::string writeProject(const testsupport::TempDir& dir, const std::string& name, const Show& show)
{
    // The order of the calls on the writer is the order of the show: settings and title first,
    // then pictures with a crossfade between neighbours, then music.
    halv::CXmlWriter writer(true, show.version);
    if (!show.pictureDuration.empty()) {
        writer.writeSetting("pictureduration", show.pictureDuration);
    }
    if (show.transitionDuration) {
        writer.writeSetting("transitionduration", "2.000000");
    }
    writer.writeSetting("autolengthenabled", "false");
    writer.writeSetting("background.enabled", "true");
    writer.writeSetting("background.castshadows", "true");
    writer.writeSetting("background.automaticcolor", "true");
    writer.writeSetting("kennburnseffecttype", "kbet_zoomnoborder");
    writer.setTitle("Six");
    for (int i = 0; i < show.pictures; ++i) {
        // The project's name is part of the picture's name, so two projects in one folder do not
        // overwrite each other's JPEGs. A name such as "locked/six.bdkprj" places the pictures in
        // that subfolder too, which must therefore exist before the call.
        const std::string picture = dir.file(name + "-" + std::to_string(i) + ".jpg");
        fixtures::writeJpeg(picture, 96, 64, [i](int x, int y) {
            // The picture's index sets the blue channel, which makes the pictures distinguishable
            // in a screenshot. With six pictures the highest values are 40 * 5 = 200, 95 * 2 = 190
            // and 63 * 3 = 189, so the casts to eight bits lose nothing.
            return fixtures::Bgra{std::uint8_t(40 * i), std::uint8_t(x * 2), std::uint8_t(y * 3), 255};
        });
        writer.addPicture(wx(picture), 5, 0, true, nullptr);
        // No crossfade follows the last picture: six pictures get five, one picture gets none.
        if (i + 1 < show.pictures) {
            writer.addTransition("gandrik.transition.crossfade", 2, true, false);
        }
    }
    for (const std::string& song : show.music) {
        vantel::test::writeWav(dir.file(song), vantel::test::tone(44100, 2, 2.0, 440, 0.2));
        writer.addMusic(wx(dir.file(song)), 2);
    }
    const std::string path = dir.file(name);
    // The text stays in a named variable because the scoped buffer taken from it may point into
    // the string instead of owning a copy.
    const wxString document = writer.getDocumentText();
    const wxScopedCharBuffer text = document.utf8_str();
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // file is complete when the path is returned. Binary mode keeps the bytes exactly as the
    // writer made them.
    std::ofstream(path, std::ios::binary) << std::string(text.data(), text.length());
    return path;
}

std::string readFile(const std::string& path)
{
    return testsupport::readFile(path);
}

// Parses a project file independently of the frame, so that a saved file can be compared as a
// model and not byte by byte. The crossfade's name is registered before reading, as it is the
// transition writeProject uses. EXPECT is used because ASSERT cannot stand in a function that
// returns a value; a failed read is reported and the caller still gets whatever model the reader
// holds.
halv::ProjectModel readModel(const std::string& path)
{
    halv::CSettingsReader reader;
    wxArrayString ids;
    ids.Add("gandrik.transition.crossfade");
    reader.setTransitionNames(ids);
    reader.setProjectXml(wx(readFile(path)));
    EXPECT_TRUE(reader.read()) << reader.getErrorText();
    return reader.getModel();
}

// Each test gets a frame and a folder of its own. The folder is a member, so it is removed after
// TearDown, when the frame that shows its pictures has already been destroyed.
class FrameProject : public ::testing::Test {
protected:
    void SetUp() override { m_frame = projecttest::showMainFrame<CBrindeckFrame>(); }
    void TearDown() override
    {
        if (m_frame) {
            m_frame->Destroy();
        }
        // Destroy on a top-level window defers the deletion to idle time. Letting the toolkit work
        // here carries it out before the next test opens its frame.
        testsupport::letToolkitWork(5);
    }

    // Sends a menu event straight to the frame, without opening a menu. The handler has finished
    // when this returns, including any question it asked, so results can be checked on the next
    // line.
    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }
    wxString status(int field) const { return m_frame->GetStatusBar()->GetStatusText(field); }
    int pictures() const { return m_frame->getTrackList()->getPictureCount(); }

    testsupport::TempDir m_dir;
    CBrindeckFrame* m_frame = nullptr;
};

TEST_F(FrameProject, ASixPictureProjectLoadsWithItsStatusAndTitle)
{
    // The braces give a default Show: six pictures, both lengths set, version 2, no music.
    const std::string path = writeProject(m_dir, "six.bdkprj", {});
    testsupport::ModalAnswers answers;
    m_frame->loadProjectFile(wx(path), true);
    // A load that goes well says nothing. Any message shown is reported with its text, which
    // explains a failure better than a bare count would.
    for (const auto& shown : answers.shown()) {
        ADD_FAILURE() << shown.caption << ": " << shown.message;
    }

    EXPECT_EQ(pictures(), 6);
    EXPECT_EQ(status(1), "Itemcount: 6");
    EXPECT_EQ(status(2), "Position: 00:00");
    // Transitions add to the running time and do not overlap the pictures: 6 * 5 s for the
    // pictures and 5 * 2 s for the crossfades make 40 s.
    EXPECT_EQ(status(3), "Duration: 00:40");
    EXPECT_FALSE(m_frame->isModified());
    EXPECT_EQ(m_frame->GetTitle(), "Corvanta Velmora - Brindeck project (" + wx(path) + ")");
    EXPECT_EQ(m_frame->getProjectFileName().GetFullPath(), wx(path));
    EXPECT_TRUE(m_frame->getSlideDuration()->isBackgroundEnabled());
    EXPECT_EQ(m_frame->getSlideDuration()->getTitle(), "Six");
    // The thumbnails come from the resolver's worker; the picture waits for
    // them (bounded).
    for (int round = 0; round < 300 && m_frame->getTrackList()->getResolver()->getPendingCount() > 0;
         ++round) {
        testsupport::letToolkitWork(2);
    }
    testsupport::letToolkitWork(10);
    EXPECT_FALSE(testsupport::saveWindowGrab(m_frame, "frame_six_pictures.png").empty());

    m_frame->setModified();
    EXPECT_EQ(m_frame->GetTitle(), "Corvanta Velmora - Brindeck project (" + wx(path) + ")*");
}

TEST_F(FrameProject, PicturesMovedAwayStayAsPlaceholdersAreSavedBackAndShowWhenReturned)
{
    // Five pictures: the second turned, the third of its own length, the
    // fourth with a motion of its own; a title over the second.
    fs::create_directories(m_dir.path() / "pictures");
    fs::create_directories(m_dir.path() / "elsewhere");
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(m_dir.file("pictures/p" + std::to_string(i) + ".jpg"));
        fixtures::writeJpeg(files.back(), 96, 64, [i](int x, int y) {
            return fixtures::Bgra{std::uint8_t(50 * i), std::uint8_t(x * 2), std::uint8_t(y * 3), 255};
        });
    }
    halv::CXmlWriter writer(true, 2);
    writer.writeSetting("pictureduration", "5.000000");
    writer.writeSetting("autolengthenabled", "false");
    writer.setTitle("Five");
    const halv::ProjectKenBurns motion{0.1, 0.2, 1.0, 0.3, 0.4, 1.5};
    for (int i = 0; i < 5; ++i) {
        // acos(0) is a quarter turn in radians. The flag before the motion is false for the third
        // picture alone, the one whose 7 s differ from the pictureduration setting of 5 s.
        writer.addPicture(wx(files[std::size_t(i)]), i == 2 ? 7 : 5, i == 1 ? std::acos(0.0) : 0, i != 2,
                          i == 3 ? &motion : nullptr);
    }
    const orvo::P<graphics::CGraphicDocument> title = graphics::CGraphicDocument::create();
    const orvo::P<graphics::CGraphicElement> text = graphics::CGraphicText::create();
    dynamic_cast<graphics::CGraphicText*>(text.get())->setText("Over the second", false);
    title->addElement(text);
    // The title runs from 6 s to 9 s. The pictures are written without transitions, so the second
    // one covers 5 s to 10 s and the title lies inside it.
    writer.addSubtitle(6, 3, 0.5, 0, *title);
    const std::string path = m_dir.file("five.bdkprj");
    {
        const wxString document = writer.getDocumentText();
        const wxScopedCharBuffer bytes = document.utf8_str();
        std::ofstream(path, std::ios::binary) << std::string(bytes.data(), bytes.length());
    }
    // The reference is read back from the file instead of being built by hand, so both sides of
    // the later comparison have gone through the same reader.
    const halv::ProjectModel written = readModel(path);
    ASSERT_EQ(written.tracks.size(), 5u);

    // A picture's failure to load is known once the resolver has worked through its queue, so the
    // items may be examined only after this wait. The loop is bounded: a resolver that never
    // finishes leads to failed expectations and not to a hanging test.
    auto loadAndWait = [&] {
        m_frame->loadProjectFile(wx(path), true);
        halv::CTrackListBoxVideoItemResolver& resolver = *m_frame->getTrackList()->getResolver();
        for (int round = 0; round < 400 && resolver.getPendingCount() > 0; ++round) {
            testsupport::letToolkitWork(2);
        }
        testsupport::letToolkitWork(20);
    };
    // Collects the paths of the pictures that could not be read, in track order. The cast skips
    // the transitions, which sit in the same row. Each one found must also be marked to be kept,
    // as otherwise it could not be saved back.
    auto missingItems = [&] {
        std::vector<std::string> missing;
        for (const auto& entry : m_frame->getTrackList()->getItemRow()->items()) {
            auto* picture = orvo::dynamicCast<halv::CTrackListBoxPictureItem>(entry.get());
            if (picture && picture->isLoadFailed()) {
                EXPECT_TRUE(picture->isKeptWhenUnreadable());
                missing.push_back(picture->getFileName().GetFullPath().utf8_string());
            }
        }
        return missing;
    };

    // The second and the fourth moved away.
    for (int i : {1, 3}) {
        fs::rename(files[std::size_t(i)],
                   m_dir.path() / "elsewhere" / fs::path(files[std::size_t(i)]).filename());
    }
    {
        testsupport::ModalAnswers answers;
        loadAndWait();
        EXPECT_EQ(pictures(), 5);
        EXPECT_EQ(missingItems(), (std::vector<std::string>{files[1], files[3]}));
        EXPECT_EQ(m_frame->getTrackList()->getSubtitleRow()->getItemCount(), 1);
        // Two missing pictures lead to one message that names both, one path per line and in track
        // order, and leaves out those that were found.
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].caption, "Pictures not found");
        const wxString& message = answers.shown()[0].message;
        EXPECT_TRUE(message.Contains(wx(files[1]) + "\n" + wx(files[3]))) << message;
        EXPECT_FALSE(message.Contains(wx(files[0]))) << message;
        // Placeholders do not count as an edit: a project with missing pictures opens unmodified
        // and without the star.
        EXPECT_FALSE(m_frame->isModified());
        EXPECT_FALSE(m_frame->GetTitle().EndsWith("*")) << m_frame->GetTitle();
        EXPECT_FALSE(
            testsupport::saveWindowGrab(m_frame->getTrackList(), "tracklist_missing_pictures.png").empty());
    }
    // Preview and movie get all five: the renderer draws its placeholder.
    wxString video;
    wxString audio;
    m_frame->getInfileTexts(video, audio);
    for (const std::string& file : files) {
        EXPECT_TRUE(video.Contains(wx(file))) << file;
    }

    // Saved again: the file is the one that was loaded.
    const std::string again = m_dir.file("again.bdkprj");
    // The two files are still away at this point, so their paths, turn and motion can come only
    // from what the placeholders kept.
    m_frame->writeProjectFile(wx(again));
    const halv::ProjectModel resaved = readModel(again);
    // The pictures as they were (the show puts its transitions between them).
    auto picturesOf = [](const halv::ProjectModel& model) {
        std::vector<halv::ProjectPicture> found;
        for (const halv::ProjectTrackItem& track : model.tracks) {
            if (const auto* picture = std::get_if<halv::ProjectPicture>(&track)) {
                found.push_back(*picture);
            }
        }
        return found;
    };
    EXPECT_EQ(picturesOf(resaved), picturesOf(written));
    EXPECT_EQ(picturesOf(resaved).size(), 5u);
    ASSERT_EQ(resaved.subtitles.size(), 1u);
    EXPECT_DOUBLE_EQ(resaved.subtitles[0].start, 6);
    EXPECT_DOUBLE_EQ(resaved.subtitles[0].duration, 3);

    // Back in their place: all five show, and nothing is said.
    for (int i : {1, 3}) {
        fs::rename(m_dir.path() / "elsewhere" / fs::path(files[std::size_t(i)]).filename(),
                   files[std::size_t(i)]);
    }
    {
        testsupport::ModalAnswers answers;
        loadAndWait();
        EXPECT_EQ(pictures(), 5);
        EXPECT_TRUE(missingItems().empty());
        EXPECT_TRUE(answers.shown().empty());
        EXPECT_FALSE(m_frame->isModified());
    }
}

TEST_F(FrameProject, TheTitleFollowsTheFileAndTheModifiedFlag)
{
    // newProject asks whether to add files, and that question must be answered from inside the
    // call. The answers therefore have to exist before it; No leaves the new project empty.
    testsupport::ModalAnswers answers(wxID_NO);
    m_frame->newProject();
    EXPECT_EQ(m_frame->GetTitle(), "Corvanta Velmora - Brindeck project");
    m_frame->setModified();
    EXPECT_EQ(m_frame->GetTitle(), "Corvanta Velmora - Brindeck project*");
    // The single message also shows that marking the project as modified asks nothing.
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Add files");
}

TEST_F(FrameProject, SaveWithoutAFileGoesToSaveAs)
{
    testsupport::ModalAnswers answers(wxID_NO);
    m_frame->newProject();
    FileDialogs dialogs;
    const std::string target = m_dir.file("chosen.bdkprj");
    dialogs.saveAnswer = wx(target);
    fixtures::writeJpeg(m_dir.file("p.jpg"), 32, 32, [](int, int) { return fixtures::Bgra{1, 2, 3, 255}; });
    m_frame->getTrackList()->addPicture(wxFileName(wx(m_dir.file("p.jpg"))), 5, -1);
    m_frame->retimeTrackList();
    m_frame->setModified();

    // After newProject there is no file to write to, so the Save command has to ask for one.
    command(CBrindeckFrame::kSaveProjectId);
    ASSERT_EQ(dialogs.saved, 1);
    EXPECT_EQ(dialogs.saveTitle, "Save project");
    EXPECT_EQ(dialogs.saveName, "MyProject");
    EXPECT_TRUE(dialogs.saveWildcard.StartsWith("*Brindeck project (*.bdkprj)|*.bdkprj|"))
        << dialogs.saveWildcard;
    EXPECT_FALSE(m_frame->isModified());
    EXPECT_EQ(m_frame->GetTitle(), "Corvanta Velmora - Brindeck project (" + wx(target) + ")");
    // One picture on its own has no transition, so the saved file holds a single track entry.
    EXPECT_EQ(readModel(target).tracks.size(), 1u);
    // The save goes through a temporary file beside the target. After a successful save it must be
    // gone.
    EXPECT_FALSE(fs::exists(halv::safeWriteTemporaryPath(wx(target)).utf8_string()));

    // With a file, Save writes it again without a dialog.
    m_frame->setModified();
    command(CBrindeckFrame::kSaveProjectId);
    EXPECT_EQ(dialogs.saved, 1);
    EXPECT_FALSE(m_frame->isModified());
}

TEST_F(FrameProject, AModifiedProjectAsksOnCloseQuitLoadAndNewAndNoKeepsEverything)
{
    const std::string path = writeProject(m_dir, "six.bdkprj", {});
    m_frame->loadProjectFile(wx(path), false);
    FileDialogs dialogs;
    dialogs.openAnswer = wx(writeProject(m_dir, "other.bdkprj", withPictures(2)));

    {
        // Unchanged: nothing is asked, and the load goes ahead.
        testsupport::ModalAnswers answers(wxID_NO);
        command(CBrindeckFrame::kLoadProjectId);
        EXPECT_TRUE(answers.shown().empty());
        EXPECT_EQ(dialogs.openTitle, "Load project");
        EXPECT_EQ(dialogs.openKind, "loadProject");
        EXPECT_EQ(pictures(), 2);
    }
    // The previous block left the two-picture project open. Loading the six pictures again gives a
    // state that differs from what the file dialog would deliver, so a load that slipped through
    // would show in the count.
    m_frame->loadProjectFile(wx(path), false);
    m_frame->setModified();
    // The unmodified load above has already opened the dialog once, so the count is compared with
    // this value and not with zero.
    const int opened = dialogs.opened;
    testsupport::ModalAnswers answers(wxID_NO);
    command(CBrindeckFrame::kLoadProjectId);
    command(CBrindeckFrame::kNewId);
    // Close without force lets the frame veto, which is what answering No must lead to.
    m_frame->Close();
    command(CBrindeckFrame::kQuitId);
    // If one of the commands had destroyed the frame after all, the deferred deletion would happen
    // here, before the state is checked.
    testsupport::letToolkitWork(5);

    ASSERT_EQ(answers.shown().size(), 4u);
    for (const auto& shown : answers.shown()) {
        EXPECT_EQ(shown.caption, "Close window?");
        EXPECT_EQ(shown.message, "All changes are lost after closing. Do you want to continue?");
    }
    // The question comes before the file dialog: after No the user is not asked for a file.
    EXPECT_EQ(dialogs.opened, opened);
    EXPECT_TRUE(m_frame->IsShown());
    EXPECT_TRUE(m_frame->isModified());
    EXPECT_EQ(pictures(), 6);
    EXPECT_EQ(m_frame->getProjectFileName().GetFullPath(), wx(path));
}

TEST_F(FrameProject, ARefusedLoadKeepsTheOpenProjectAndSaveWritesItUnchanged)
{
    Show show;
    show.music = {"song.wav"};
    const std::string path = writeProject(m_dir, "six.bdkprj", show);
    m_frame->loadProjectFile(wx(path), true);
    ASSERT_EQ(pictures(), 6);
    ASSERT_EQ(m_frame->getMusicManager()->getCount(), 1);
    // The model is taken before the refused loads, so that the save at the end can be compared
    // with the file as it first was.
    const halv::ProjectModel before = readModel(path);

    fixtures::writeJpeg(m_dir.file("photo.jpg"), 16, 16, [](int, int) {
        return fixtures::Bgra{9, 9, 9, 255};
    });
    const std::string jpeg = m_dir.write("photo.bdkprj", readFile(m_dir.file("photo.jpg")));
    const std::string foreign = m_dir.write("other.bdkprj", "<?xml version=\"1.0\"?><svg><g/></svg>");
    const std::string newer = m_dir.write("newer.bdkprj", "<halvern slideshow=\"true\" version=\"3\"/>");
    const std::string unknown = m_dir.write(
        "unknown.bdkprj", "<halvern slideshow=\"true\" version=\"2\"><title/><display-system "
                          "norm=\"pal\" aspect-ratio=\"16:9\"/><tracks><movie/></tracks></halvern>");
    // The first 300 bytes end inside the document and leave its elements open, which the parser
    // reports as an XML error.
    const std::string truncated = m_dir.write("cut.bdkprj", readFile(path).substr(0, 300));
    struct Row {
        std::string file;
        bool editFirst; // an edit before the load
        const char* reason;
    };
    // The modified flag is never cleared in this loop, because a refused load leaves it alone. The
    // first row therefore runs on an unmodified project, and all rows from the second on run on a
    // modified one, whether or not they make an edit themselves.
    for (const Row& row :
         {Row{jpeg, false, "XML error"}, Row{foreign, true, "not a project file"},
          Row{newer, false, "made by a newer version (3)"}, Row{unknown, true, "unknown field \"movie\""},
          Row{truncated, false, "XML error"}, Row{m_dir.file("missing.bdkprj"), false, "missing.bdkprj"}}) {
        SCOPED_TRACE(row.file);
        if (row.editFirst) {
            m_frame->setModified();
        }
        const bool modified = m_frame->isModified();
        const wxString title = m_frame->GetTitle();
        testsupport::ModalAnswers answers;
        m_frame->loadProjectFile(wx(row.file), true);
        // One message, even for a modified project: loadProjectFile itself does not ask about
        // unsaved changes; the menu command does. ASSERT guards the indexing in the following
        // lines.
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].caption, "Error");
        EXPECT_TRUE(answers.shown()[0].message.StartsWith("could not read the project xml"))
            << answers.shown()[0].message;
        EXPECT_NE(answers.shown()[0].message.Find(row.reason), wxNOT_FOUND) << answers.shown()[0].message;
        EXPECT_EQ(pictures(), 6);
        EXPECT_EQ(m_frame->getMusicManager()->getCount(), 1);
        EXPECT_EQ(m_frame->isModified(), modified);
        EXPECT_EQ(m_frame->getProjectFileName().GetFullPath(), wx(path));
        EXPECT_EQ(m_frame->GetTitle(), title);
        // The load disables the frame and marks it as busy while it runs. Both must be undone on
        // the error path too, or the window could not be used any more.
        EXPECT_TRUE(m_frame->IsEnabled());
        EXPECT_FALSE(m_frame->isBusy());
    }

    // Ctrl+S writes the open project to its own file, unchanged.
    m_frame->Raise();
    // The simulator sends keys to whatever window has the focus, so the frame is raised, the track
    // list focused and the toolkit given time before the key is pressed.
    m_frame->getTrackList()->SetFocus();
    testsupport::letToolkitWork(5);
    wxUIActionSimulator keys;
    keys.Char('s', wxMOD_CONTROL);
    testsupport::letToolkitWork(20);
    // This proves that the shortcut arrived: the loop left the project modified, and the save
    // clears the flag. Without it the comparisons below would also hold if nothing had been
    // written.
    EXPECT_FALSE(m_frame->isModified());
    const halv::ProjectModel after = readModel(path);
    EXPECT_EQ(after.tracks, before.tracks);
    EXPECT_EQ(after.music, before.music);
    EXPECT_EQ(after.title, before.title);
}

TEST_F(FrameProject, ASaveIntoAReadOnlyFolderReportsAndKeepsTheStarAndTheOldFile)
{
    const fs::path locked = fs::path(m_dir.path()) / "locked";
    fs::create_directory(locked);
    // The project and its pictures are created while the folder can still be written to; the
    // permissions are taken away afterwards.
    const std::string path = writeProject(m_dir, "locked/six.bdkprj", withPictures(3));
    m_frame->loadProjectFile(wx(path), false);
    const std::string old = readFile(path);
    m_frame->setModified();
    ::chmod(locked.c_str(), 0555);
    // Root writes anywhere: a folder in the temporary file's place stops the
    // save the same way.
    const std::string blocker = halv::safeWriteTemporaryPath(wx(path)).utf8_string();
    if (::geteuid() == 0) {
        ::chmod(locked.c_str(), 0755);
        // A directory cannot be opened for writing as a file, not even by root, so the temporary
        // file cannot be created.
        fs::create_directory(blocker);
        ::chmod(locked.c_str(), 0555);
    }
    testsupport::ModalAnswers answers;
    command(CBrindeckFrame::kSaveProjectId);
    ::chmod(locked.c_str(), 0755);
    // The folder is writable again before the first assertion, so a test that ends early here
    // still leaves something that can be removed.
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Error");
    EXPECT_NE(answers.shown()[0].message.Find(wx(path)), wxNOT_FOUND) << answers.shown()[0].message;
    EXPECT_TRUE(m_frame->isModified());
    EXPECT_TRUE(m_frame->GetTitle().EndsWith("*"));
    // The failed save must not have touched the target: the file still has the bytes read before
    // the attempt.
    EXPECT_EQ(readFile(path), old);
    // For an ordinary user no blocker was made; remove then just returns false without an error.
    fs::remove(blocker);
}

TEST_F(FrameProject, LoadingBAfterAKeepsOnlyBsMusic)
{
    Show a = withPictures(2);
    a.music = {"a1.wav", "a2.wav"};
    Show b = withPictures(3);
    b.music = {"b.wav"};
    m_frame->loadProjectFile(wx(writeProject(m_dir, "a.bdkprj", a)), false);
    ASSERT_EQ(m_frame->getMusicManager()->getCount(), 2);
    m_frame->loadProjectFile(wx(writeProject(m_dir, "b.bdkprj", b)), false);
    // The second load replaces the music. If it appended, there would be three entries, 2 + 1.
    ASSERT_EQ(m_frame->getMusicManager()->getCount(), 1);
    EXPECT_EQ(m_frame->getMusicManager()->getItem(0)->getFileName().GetFullName(), "b.wav");
    EXPECT_EQ(pictures(), 3);

    const std::string copy = m_dir.file("b-copy.bdkprj");
    // Saving a copy checks that the first project's songs are gone from what gets written as well,
    // not just from the manager's count.
    m_frame->writeProjectFile(wx(copy));
    const halv::ProjectModel saved = readModel(copy);
    ASSERT_EQ(saved.music.size(), 1u);
    EXPECT_EQ(wxFileName(saved.music[0].path).GetFullName(), "b.wav");
}

TEST_F(FrameProject, MissingLengthsLoadAsTheDefaultsAndVersion1HasNoBackground)
{
    Show show = withPictures(3);
    // A length of "0" counts as missing and becomes the default of 5 s. The transition length is
    // left out of the file and becomes 2.5 s.
    show.pictureDuration = "0";
    show.transitionDuration = false;
    m_frame->loadProjectFile(wx(writeProject(m_dir, "zero.bdkprj", show)), false);
    EXPECT_DOUBLE_EQ(m_frame->getSlideDuration()->getPictureDuration(), 5.0);
    EXPECT_DOUBLE_EQ(m_frame->getSlideDuration()->getTransitionDuration(), 2.5);
    EXPECT_TRUE(m_frame->getSlideDuration()->isBackgroundEnabled());
    auto* row = m_frame->getTrackList()->getItemRow();
    // Three pictures and two transitions alternate in the row: even indices are pictures, odd ones
    // transitions. Item 1 lasts 2.5 s although writeProject passes 2 to addTransition, so the
    // default length applies to the items as well as to the setting.
    ASSERT_EQ(row->getItemCount(), 5);
    EXPECT_DOUBLE_EQ(row->getItem(0)->getEnd() - row->getItem(0)->getStart(), 5.0);
    EXPECT_DOUBLE_EQ(row->getItem(1)->getEnd() - row->getItem(1)->getStart(), 2.5);

    // The file still contains background.enabled with "true"; for version 1 it has no effect. The
    // picture length is now absent instead of "0" and leads to the same default.
    show.version = 1;
    show.pictureDuration = "";
    m_frame->loadProjectFile(wx(writeProject(m_dir, "one.bdkprj", show)), false);
    EXPECT_FALSE(m_frame->getSlideDuration()->isBackgroundEnabled());
    EXPECT_DOUBLE_EQ(m_frame->getSlideDuration()->getPictureDuration(), 5.0);
}

TEST_F(FrameProject, TheKenBurnsTypeSurvivesSaveAndLoad)
{
    m_frame->loadProjectFile(wx(writeProject(m_dir, "kb.bdkprj", withPictures(2))), false);
    EXPECT_EQ(m_frame->getSlideDuration()->getKenBurnsEffectType(), 1);
    m_frame->getSlideDuration()->setKenBurnsEffectType(2);
    const std::string copy = m_dir.file("kb-copy.bdkprj");
    m_frame->writeProjectFile(wx(copy));
    // Zero differs both from the 1 the first file loads as and from the 2 that was saved, so the
    // final 2 can come only from the copy.
    m_frame->getSlideDuration()->setKenBurnsEffectType(0);
    m_frame->loadProjectFile(wx(copy), false);
    EXPECT_EQ(m_frame->getSlideDuration()->getKenBurnsEffectType(), 2);
}

TEST_F(FrameProject, TheFrameIsBusyAndDisabledWhileTheLoadRuns)
{
    const std::string path = writeProject(m_dir, "six.bdkprj", {});
    FileDialogs dialogs;
    // Both start with the opposite of what is expected, so a callback that never ran fails the
    // test.
    bool seenBusy = false;
    bool seenEnabled = true;
    // CallAfter queues the function, and the load handles queued events while it works, so the
    // function runs in the middle of loadProjectFile. That is the one moment at which the busy
    // state can be observed.
    m_frame->CallAfter([&] {
        seenBusy = m_frame->isBusy();
        seenEnabled = m_frame->IsEnabled();
        // A save asked for meanwhile returns at once.
        command(CBrindeckFrame::kSaveProjectAsId);
    });
    m_frame->loadProjectFile(wx(path), true);
    EXPECT_TRUE(seenBusy);
    EXPECT_FALSE(seenEnabled);
    // The file dialog would have counted a call even when cancelled, so zero means that Save As
    // stopped before asking for a name.
    EXPECT_EQ(dialogs.saved, 0);
    EXPECT_FALSE(m_frame->isBusy());
    EXPECT_TRUE(m_frame->IsEnabled());
    EXPECT_EQ(pictures(), 6);
}

} // namespace
