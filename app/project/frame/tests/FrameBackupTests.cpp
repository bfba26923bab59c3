// The automatic backup and the start-up choice in the real frame under
// Xvfb: when a tick writes, what it leaves of the project's state, failed
// and killed backups, the offer at start by age, unreadable backups, "-open"
// and the New command with the new-project wizard.

#include "DialogTestEnvironment.h"
#include "PictureFixtures.h"

#include "halv/BrindeckFrame.h"
#include "halv/HalvernApp.h"
#include "halv/HalvernPanel.h"
#include "halv/NewProjectWizard.h"
#include "halv/SafeFileWriter.h"
#include "halv/SettingsReader.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/StatusFrame.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/VantelHandler.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/timer.h>

#include <signal.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <variant>

namespace {

using halv::CBrindeckFrame;
using halv::CNewProjectWizard;
using projecttest::DriveWhenModal;
using projecttest::enabled;
namespace fs = std::filesystem;

wxString wx(const std::string& text)
{
    return wxString::FromUTF8(text);
}

std::string backupPath()
{
    return std::string(halv::getApp()->getAutosaveFilePath().GetFullPath().utf8_str());
}

// Moves the file's times into the past, so a test can present a backup of a chosen age without
// waiting.
void setAge(const std::string& path, std::time_t seconds)
{
    utimbuf times{};
    times.actime = times.modtime = std::time(nullptr) - seconds;
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

// The text is a project the reader takes in full; the picture count.
int readPictures(const std::string& text)
{
    halv::CSettingsReader reader;
    reader.setMediaBinding(nullptr);
    reader.setProjectXml(wx(text));
    // A non-empty result is the reader's failure text. Returning -1 keeps an unreadable project
    // apart from a readable one with no pictures.
    if (!halv::readProjectReportingFailure(reader).empty()) {
        return -1;
    }
    int pictures = 0;
    for (const auto& track : reader.getModel().tracks) {
        pictures += std::holds_alternative<halv::ProjectPicture>(track) ? 1 : 0;
    }
    return pictures;
}

// Counts status frames that were shown.
class StatusFrameWatch : public wxEventFilter {
public:
    // An event filter sees events before their handlers do, so status frames are noticed without
    // access to the code that creates them. The destructor must unregister it, or wx would go on
    // calling a dead object.
    StatusFrameWatch() { wxEvtHandler::AddFilter(this); }
    ~StatusFrameWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        // wxEVT_SHOW is sent for hiding as well as for showing, so IsShown() decides. The type is
        // tested first, which makes the cast to wxShowEvent valid.
        if (event.GetEventType() == wxEVT_SHOW && dynamic_cast<halv::CStatusFrame*>(event.GetEventObject()) &&
            static_cast<wxShowEvent&>(event).IsShown()) {
            ++shown;
        }
        // Lets normal processing go on, so watching does not change what is watched.
        return Event_Skip;
    }
    int shown = 0;
};

// Tells the wizard's pages apart in the tests; empty if there is no current page or it is of
// another type.
wxString pageName(CNewProjectWizard* wizard)
{
    auto* page = dynamic_cast<halv::CXrcHelpWizardPage*>(wizard->GetCurrentPage());
    return page ? page->getPageText() : wxString();
}

// The frame with its busy state reachable (a worker runs while it is set).
class BusyFrame : public CBrindeckFrame {
public:
    using CBrindeckFrame::CBrindeckFrame;
    using CBrindeckFrame::setBusy;
};

// Each test works on a real frame and on the application's one backup path. That path, the
// autosave interval and the aspect ratio belong to the application and outlive a frame, so SetUp
// resets them all and TearDown clears the files again. The usual course is to make project text
// with addPictures() and projectText(), start afresh with restartFrame(), put a backup of known
// age in place and call startProject().
class FrameBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The interval is in minutes: 1 becomes a timer of 60 * 1000 ms.
        halv::getApp()->setAutosaveInterval(1);
        halv::getApp()->setAspectRatio(CNewProjectWizard::kAspect16x9);
        // remove_all also copes with a folder, which one of the tests puts in the backup's place.
        fs::remove_all(backupPath());
        fs::remove_all(backupPath() + ".broken");
        m_frame = projecttest::showMainFrame<BusyFrame>();
    }
    void TearDown() override
    {
        // Destroy() skips the close question that an edited frame would ask. The deletion itself
        // is deferred, so the toolkit must work before the files are cleared.
        m_frame->Destroy();
        testsupport::letToolkitWork(5);
        fs::remove_all(backupPath());
        fs::remove_all(backupPath() + ".broken");
    }

    // Pictures appended as an edit would (modified, backup pending).
    void addPictures(int count)
    {
        for (int i = 0; i < count; ++i) {
            // m_made runs on across calls, so later pictures get new files: after addPictures(2),
            // a call with 150 writes p2.jpg to p151.jpg.
            const std::string path = m_dir.file("p" + std::to_string(m_made++) + ".jpg");
            fixtures::writeJpeg(path, 48, 32, [i](int x, int y) {
                // 30 * i wraps in a byte from i = 9 on (270 becomes 14), which does not matter, as
                // the tests count pictures and do not compare colours.
                return fixtures::Bgra{std::uint8_t(30 * i), std::uint8_t(x * 4), std::uint8_t(y * 6), 255};
            });
            m_frame->getTrackList()->addPicture(wxFileName(wx(path)), 5, -1);
        }
        m_frame->retimeTrackList();
        // Marks the project as unsaved and a backup as pending; without it a tick would write
        // nothing.
        m_frame->setModified();
    }
    std::string projectText()
    {
        // Saves into a string, so a test gets genuine project text without touching the backup
        // path.
        wxString text;
        m_frame->saveProject(text, false);
        return std::string(text.utf8_str());
    }
    void writeBackup(const std::string& bytes, std::time_t age)
    {
        // The temporary stream is closed at the end of this statement. It has to be closed before
        // setAge(), as a later write would bring the modification time back to now.
        std::ofstream(backupPath(), std::ios::binary) << bytes;
        setAge(backupPath(), age);
    }
    // A second start: a fresh frame as the start routine makes it.
    void restartFrame()
    {
        // The application and the backup file stay; the new frame has no pictures and no unsaved
        // edit, so what a test finds afterwards comes from startProject().
        m_frame->Destroy();
        testsupport::letToolkitWork(3);
        m_frame = projecttest::showMainFrame<BusyFrame>();
    }
    // Calls the timer's notification directly, so no test waits a real minute.
    void tick() { m_frame->getAutosaveTimer()->Notify(); }
    int pictures() const { return m_frame->getTrackList()->getPictureCount(); }

    testsupport::TempDir m_dir;
    CBrindeckFrame* m_frame = nullptr;
    int m_made = 0;
};

TEST_F(FrameBackup, ATickAfterAnEditWritesTheBackupButTheProjectStaysUnsaved)
{
    m_frame->restartAutosaveTimer();
    ASSERT_TRUE(m_frame->getAutosaveTimer()->IsRunning());
    EXPECT_EQ(m_frame->getAutosaveTimer()->GetInterval(), 60 * 1000);

    // No edit since the start: nothing is written.
    tick();
    EXPECT_FALSE(fs::exists(backupPath()));

    addPictures(3);
    tick();
    ASSERT_TRUE(fs::exists(backupPath()));
    EXPECT_EQ(readPictures(testsupport::readFile(backupPath())), 3);
    // Unsaved and backup pending are separate states: the backup clears the second and leaves the
    // first, along with the star in the title and the missing file name.
    EXPECT_TRUE(m_frame->isModified());
    EXPECT_FALSE(m_frame->isAutosavePending());
    EXPECT_TRUE(m_frame->GetTitle().EndsWith("*")) << m_frame->GetTitle();
    EXPECT_FALSE(m_frame->getProjectFileName().IsOk());
    EXPECT_TRUE(m_frame->IsEnabled());
    EXPECT_TRUE(m_frame->getAutosaveTimer()->IsRunning());

    // No edit since that backup: no write.
    fs::remove(backupPath());
    tick();
    EXPECT_FALSE(fs::exists(backupPath()));

    // The close question still asks.
    testsupport::ModalAnswers answers(wxID_NO);
    // The answer is No, so the frame must still be shown afterwards.
    m_frame->Close();
    testsupport::letToolkitWork(3);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Close window?");
    EXPECT_TRUE(m_frame->IsShown());

    // An interval of 0 switches the automatic backup off; the restart applies it by leaving the
    // timer stopped.
    halv::getApp()->setAutosaveInterval(0);
    m_frame->restartAutosaveTimer();
    EXPECT_FALSE(m_frame->getAutosaveTimer()->IsRunning());
}

TEST_F(FrameBackup, ATimerRestartFromAWorkerIsHandedToTheGuiThread)
{
    m_frame->stopAutosaveTimer();
    // Joined at once, so the worker's call has returned before the timer is checked. The event
    // loop has not run in between, and a request handed to the GUI thread is still waiting.
    std::thread([this] { m_frame->restartAutosaveTimer(); }).join();
    // The worker left the timer alone; the GUI thread starts it.
    EXPECT_FALSE(m_frame->getAutosaveTimer()->IsRunning());
    testsupport::letToolkitWork(3);
    ASSERT_TRUE(m_frame->getAutosaveTimer()->IsRunning());
    EXPECT_EQ(m_frame->getAutosaveTimer()->GetInterval(), 60 * 1000);
}

TEST_F(FrameBackup, ABusyOrFailedBackupStaysPendingForTheNextTick)
{
    addPictures(1);
    // No backup while a worker runs; the edit waits for a later tick.
    static_cast<BusyFrame*>(m_frame)->setBusy(true);
    tick();
    static_cast<BusyFrame*>(m_frame)->setBusy(false);
    EXPECT_FALSE(fs::exists(backupPath()));
    EXPECT_TRUE(m_frame->isAutosavePending());
    // A folder in the backup's place: the file cannot replace it.
    fs::create_directory(backupPath());
    // Called directly to see the result, which a tick does not give.
    EXPECT_FALSE(m_frame->writeAutosave());
    EXPECT_TRUE(m_frame->isAutosavePending());
    // A failed write must not leave the frame disabled.
    EXPECT_TRUE(m_frame->IsEnabled());
    fs::remove(backupPath());
    // No new edit is made: the pending state that survived both attempts is enough for this tick
    // to write.
    tick();
    EXPECT_FALSE(m_frame->isAutosavePending());
    EXPECT_EQ(readPictures(testsupport::readFile(backupPath())), 1);
}

// Writes the two texts by turns into the backup's path as the backup does,
// until it is killed.
TESTSUPPORT_CHILD_ROLE(backup_writer)
{
    const std::string texts[2] = {testsupport::readFile(arguments.at(1)),
                                  testsupport::readFile(arguments.at(2))};
    const wxString path = wx(arguments.at(0));
    wxString error;
    // One whole backup first; then the parent picks the moment to kill.
    halv::writeFileSafely(path, texts[0], error);
    testsupport::childReadyAndWait();
    // Starts at 1 because texts[0] has just been written: large, small, large and so on. The loop
    // has no end of its own; SIGKILL ends it.
    for (int i = 1;; ++i) {
        halv::writeFileSafely(path, texts[i % 2], error);
    }
}

TEST_F(FrameBackup, AWriterKilledDuringBackupsAlwaysLeavesAReadableOne)
{
    addPictures(2);
    const std::string small = m_dir.file("small.txt");
    std::ofstream(small, std::ios::binary) << projectText();
    // Added to the first two, so the large text holds 152 pictures. The two lengths differ widely,
    // so a cut or mixed file would not read back as 2 or 152.
    addPictures(150);
    const std::string large = m_dir.file("large.txt");
    std::ofstream(large, std::ios::binary) << projectText();
    // A fixed seed gives the same series of delays in each run.
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        // What is found after the kill was then written by this round's child.
        fs::remove(backupPath());
        testsupport::ChildOptions options;
        // The child stops once it is ready, until release(), so the delay below counts from the
        // start of the loop and not from process start.
        options.gated = true;
        auto child = testsupport::ChildProcess::role("backup_writer", {backupPath(), small, large}, options);
        ASSERT_TRUE(child.waitReady());
        child.release();
        // Between 0 and just under 40 ms, to hit different stages of a write.
        usleep(useconds_t(random() % 40000));
        kill(child.pid(), SIGKILL);
        // Shows that the kill ended the child and it did not leave by itself.
        EXPECT_EQ(child.wait(), -1);
        ASSERT_TRUE(fs::exists(backupPath())) << "round " << round;
        const int count = readPictures(testsupport::readFile(backupPath()));
        EXPECT_TRUE(count == 2 || count == 152) << "round " << round << ": " << count;
    }
}

TEST_F(FrameBackup, FirstStartWithoutBackupRunsTheWizardWithoutCancelToANew43Project)
{
    testsupport::ModalAnswers answers;
    int runs = 0;
    // startProject() does not return while the wizard is open, so this callback works the wizard
    // from inside its modal loop.
    DriveWhenModal<CNewProjectWizard> drive([&](CNewProjectWizard* wizard) {
        ++runs;
        EXPECT_EQ(pageName(wizard), "halv.NewProjectWizard.1");
        EXPECT_FALSE(enabled(wizard->getCancelButton()));
        testsupport::saveWindowGrab(wizard, "start_wizard_first_page.png");
        projecttest::click(wizard, 6244);
        EXPECT_EQ(pageName(wizard), "halv.NewProjectWizard.2");
        EXPECT_EQ(wizard->getNextButton()->GetLabel(), "&New project");
        // SetUp() chose 16:9, so finding 4:3 afterwards proves that the wizard's choice reached
        // the application.
        dynamic_cast<wxRadioButton*>(wizard->FindWindow("NormalAspectRadio"))->SetValue(true);
        projecttest::click(wizard, wxID_FORWARD);
    });
    EXPECT_TRUE(m_frame->startProject(true, false, wxString()));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(halv::getApp()->getAspectRatio(), CNewProjectWizard::kAspect4x3);
    EXPECT_EQ(pictures(), 0);
    EXPECT_FALSE(m_frame->isModified());
    // New project asks whether to add files, and nothing else is asked.
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Add files");
    EXPECT_TRUE(m_frame->getAutosaveTimer()->IsRunning());
}

TEST_F(FrameBackup, ABackupIsOfferedByItsAgeAndYesRestoresItUnsaved)
{
    addPictures(4);
    const std::string text = projectText();
    restartFrame();

    // Six hours or older: neither offered nor deleted; the wizard runs.
    {
        // Exactly at the limit of 21600 seconds. Time passing during the test makes the file older
        // still, so it cannot slip into the offered range.
        writeBackup(text, 6 * 3600);
        // The block ends these answers and this driver before the second start sets up its own.
        testsupport::ModalAnswers answers;
        int runs = 0;
        DriveWhenModal<CNewProjectWizard> drive([&](CNewProjectWizard*) { ++runs; });
        EXPECT_TRUE(m_frame->startProject(true, false, wxString()));
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(answers.shown().empty());
        EXPECT_TRUE(fs::exists(backupPath()));
        EXPECT_EQ(pictures(), 0);
    }

    // 5 h 59 min: offered; Yes loads it without a file name, unsaved.
    writeBackup(text, 5 * 3600 + 59 * 60);
    testsupport::ModalAnswers answers;
    answers.answer(wxID_YES);
    int runs = 0;
    DriveWhenModal<CNewProjectWizard> drive([&](CNewProjectWizard*) { ++runs; });
    EXPECT_TRUE(m_frame->startProject(true, false, wxString()));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Found an autosave file");
    EXPECT_EQ(answers.shown()[0].message, "An autosavefile was found.\nDo you want to load this file?");
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(pictures(), 4);
    EXPECT_TRUE(m_frame->isModified());
    EXPECT_TRUE(m_frame->GetTitle().EndsWith("*")) << m_frame->GetTitle();
    EXPECT_FALSE(m_frame->getProjectFileName().IsOk());
    EXPECT_TRUE(m_frame->getAutosaveTimer()->IsRunning());

    // Save asks where to write; the backup is no target.
    struct SaveAsked : halv::IAlternativeFileDialog {
        // Registers itself with the application and takes itself out again on destruction, so no
        // pointer to this local object is left behind.
        SaveAsked() { halv::getApp()->setAlternativeFileDialog(this); }
        ~SaveAsked() override { halv::getApp()->setAlternativeFileDialog(nullptr); }
        wxArrayString showOpenFileDialog(wxWindow*, const wxString&, const wxString&, const wxString&, bool,
                                         int, const wxString&) override
        {
            return {};
        }
        bool showSaveFileDialog(wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&,
                                int, wxFileName&) override
        {
            ++asked;
            // Reports a cancelled dialog, so Save is counted but writes nothing.
            return false;
        }
        int asked = 0;
    } saveAsked;
    wxCommandEvent save(wxEVT_MENU, halv::CSlideshowHalvernFrame::kSaveProjectId);
    m_frame->ProcessWindowEvent(save);
    // One request shows that the restored project has no target of its own; a silent save would
    // leave the count at 0.
    EXPECT_EQ(saveAsked.asked, 1);
}

TEST_F(FrameBackup, NoDeletesTheBackupBeforeTheWizard)
{
    addPictures(2);
    const std::string text = projectText();
    restartFrame();
    writeBackup(text, 60);
    testsupport::ModalAnswers answers;
    answers.answer(wxID_NO);
    // Starts as true, so a wizard that never ran fails the check too.
    bool existedInWizard = true;
    // Looks at the file while the wizard is open; a check after startProject() could not tell
    // which came first.
    DriveWhenModal<CNewProjectWizard> drive(
        [&](CNewProjectWizard*) { existedInWizard = fs::exists(backupPath()); });
    EXPECT_TRUE(m_frame->startProject(true, false, wxString()));
    EXPECT_FALSE(existedInWizard);
    EXPECT_FALSE(fs::exists(backupPath()));
    EXPECT_EQ(pictures(), 0);
}

TEST_F(FrameBackup, UnreadableBackupsAreSetAsideWithOneMessageThenTheWizardRuns)
{
    addPictures(2);
    const std::string text = projectText();
    restartFrame();
    std::string jpeg;
    {
        const std::string path = m_dir.file("photo.jpg");
        fixtures::writeJpeg(path, 32, 32, [](int, int) { return fixtures::Bgra{10, 20, 30, 255}; });
        jpeg = testsupport::readFile(path);
    }
    // Four ways to be unreadable: project text cut in half, well-formed XML with another root
    // element, bytes that are no XML, and no bytes.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", text.substr(0, text.size() / 2)},
        {"refused", "<?xml version=\"1.0\"?>\n<somethingelse/>\n"},
        {"jpeg", jpeg},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An older kept one is replaced.
        std::ofstream(backupPath() + ".broken") << "older";
        writeBackup(c.bytes, 60);
        testsupport::ModalAnswers answers;
        int runs = 0;
        DriveWhenModal<CNewProjectWizard> drive([&](CNewProjectWizard*) { ++runs; });
        EXPECT_TRUE(m_frame->startProject(true, false, wxString()));
        // A single message with this caption also means that the user was not asked whether to
        // load the file.
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].caption, "Unreadable autosave file");
        EXPECT_NE(answers.shown()[0].message.Find(wx(backupPath() + ".broken")), wxNOT_FOUND);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(pictures(), 0);
        EXPECT_FALSE(fs::exists(backupPath()));
        // Byte for byte the same, so the file is kept for a later look and not rewritten; "older"
        // is gone.
        EXPECT_EQ(testsupport::readFile(backupPath() + ".broken"), c.bytes);
    }
}

TEST_F(FrameBackup, OpenPathWithTheBackupDeclinedLoadsWithoutStatusFrameOrWizard)
{
    addPictures(3);
    const std::string text = projectText();
    const std::string project = m_dir.file("given.bdkprj");
    std::ofstream(project, std::ios::binary) << text;
    // The fresh frame is empty, so the three pictures counted below must come from the given
    // project file.
    restartFrame();
    writeBackup(text, 60);

    testsupport::ModalAnswers answers;
    answers.answer(wxID_NO);
    int runs = 0;
    DriveWhenModal<CNewProjectWizard> drive([&](CNewProjectWizard*) { ++runs; });
    StatusFrameWatch watch;
    EXPECT_TRUE(m_frame->startProject(true, false, wx(project)));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(watch.shown, 0);
    // Just the question about the backup; opening the given path asks nothing more.
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_FALSE(fs::exists(backupPath()));
    EXPECT_EQ(pictures(), 3);
    EXPECT_EQ(m_frame->getProjectFileName().GetFullPath(), wx(project));
    EXPECT_FALSE(m_frame->isModified());

    // The watch sees the status frame of an ordinary load.
    m_frame->loadProjectFile(wx(project), true);
    // The counterpart of the 0 above, which a watch that notices nothing would give as well.
    EXPECT_GE(watch.shown, 1);
}

TEST_F(FrameBackup, TheNewCommandStartsOnTheAspectPageWithCancelAndOffersNoBackup)
{
    // Leaves the project unsaved, so the New command has a reason to ask before closing it.
    addPictures(2);
    // At 60 seconds old, a start would offer this backup, so its absence from the questions is due
    // to the command.
    writeBackup(projectText(), 60);
    // Yes to the close question, No to adding files.
    testsupport::ModalAnswers answers(wxID_NO);
    answers.answer(wxID_YES);
    int runs = 0;
    DriveWhenModal<CNewProjectWizard> drive([&](CNewProjectWizard* wizard) {
        ++runs;
        EXPECT_EQ(pageName(wizard), "halv.NewProjectWizard.2");
        EXPECT_TRUE(enabled(wizard->getCancelButton()));
        // The aspect choice is left alone, so the 16:9 from SetUp() must still hold at the end.
        projecttest::click(wizard, wxID_FORWARD);
    });
    // The close question first (Yes), then the wizard.
    wxCommandEvent command(wxEVT_MENU, halv::CSlideshowHalvernFrame::kNewId);
    m_frame->ProcessWindowEvent(command);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(pictures(), 0);
    // The command does not delete the backup either.
    EXPECT_TRUE(fs::exists(backupPath()));
    for (const auto& shown : answers.shown()) {
        EXPECT_NE(shown.caption, "Found an autosave file");
    }
    EXPECT_EQ(halv::getApp()->getAspectRatio(), CNewProjectWizard::kAspect16x9);
}

} // namespace
