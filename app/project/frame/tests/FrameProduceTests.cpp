// The produce command's steps in the real frame under Xvfb: the pass count,
// the muxers, the disc path, the cleanup after an exception in the file path
// and the finished dialog's follow-ups with recording launchers.

#include "ProduceTestSupport.h"
#include "halv/BrindeckFrame.h"
#include "halv/Error.h"
#include "halv/FinishedEncodingDialog.h"
#include "halv/HalvernApp.h"
#include "halv/HalvernPanel.h"
#include "halv/SlideshowEncodeWizard.h"
#include "jux/jux.h"
#include "wxutil/LogManager.h"
#include "wxutil/WxString.h"
#include "yrk/discmenuxml/DiscMenuXml.h"

#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

using halv::CBrindeckFrame;
using halv::CFinishedEncodingDialog;
using halv::CSlideshowHalvernFrame;

using producetest::Launches;

// Returns a set so that two listings compare equal whatever order the file system gives. Files and
// subfolders both count, and a folder that cannot be opened yields an empty set.
std::set<wxString> folderEntries(const wxString& folder)
{
    std::set<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name); more; more = dir.GetNext(&name)) {
        names.insert(name);
    }
    return names;
}

bool finishedDialogExists()
{
    for (wxWindow* window : wxTopLevelWindows) {
        // A destroyed dialog stays in wxTopLevelWindows until the toolkit deletes it, so one
        // already on its way out does not count as existing.
        if (dynamic_cast<CFinishedEncodingDialog*>(window) && !window->IsBeingDeleted()) {
            return true;
        }
    }
    return false;
}

class FrameProduce : public producetest::ProduceFrameTest {
protected:
    void SetUp() override
    {
        // Set before the base class prepares the frame; the exception test expects the autosave
        // timer to be running after a failed produce.
        halv::getApp()->setAutosaveInterval(5);
        ProduceFrameTest::SetUp();
    }
};

TEST(ProduceChoices, PassCountFollowsWidthAndQuality)
{
    struct Case {
        int width;
        double quality;
        bool twoPass;
    };
    // The cases sit on both edges: 1279 needs two passes even at quality 1.0 while 1280 at 0.8
    // does not, and quality 0.5 still needs two where 0.51 gets by with one.
    for (const Case& c : {Case{1280, 0.8, false}, Case{1280, 0.5, true}, Case{1920, 0.51, false},
                          Case{1279, 1.0, true}, Case{720, 0.8, true}}) {
        EXPECT_EQ(CSlideshowHalvernFrame::isTwoPassEncode(c.width, c.quality), c.twoPass)
            << c.width << " " << c.quality;
    }
}

TEST(ProduceChoices, MuxersAndTheirLogLines)
{
    struct Case {
        int type;
        int audio;
        const char* muxer;
        const char* line;
    };
    // For type 3 the audio value decides between the plain and the AC3 muxer. Types 5, 6 and 9
    // have no muxer here, which is a null name and an empty log line.
    for (const Case& c :
         {Case{1, 2, "mux.avi", "IMediaFormat::mf_avi"}, Case{2, 1, "mux.mpeg1", "IMediaFormat::mf_mpeg"},
          Case{3, 1, "mux.mpeg2", "IMediaFormat::mf_mpeg2"},
          Case{3, 3, "mux.mpeg2.ac3", "IMediaFormat::mf_mpeg2_ac3"}, Case{5, 3, nullptr, ""},
          Case{6, 3, nullptr, ""}, Case{9, 0, nullptr, ""}}) {
        // Starts with text in it so that the cases without a muxer prove the function clears the
        // line instead of leaving it untouched.
        wxString line = "left over";
        const char* muxer = CSlideshowHalvernFrame::ffmpegMuxerName(c.type, c.audio, line);
        // EXPECT_STREQ compares the characters and accepts two null pointers as equal, which the
        // cases without a muxer need.
        EXPECT_STREQ(muxer, c.muxer) << c.type;
        EXPECT_EQ(line, c.line) << c.type;
    }
}

TEST_F(FrameProduce, TheDiscPathWritesNothingAndLeavesNoJobFolder)
{
    const wxString temp = halv::getApp()->getTempFolder().GetFullPath();
    // Listed before the wizard and the job exist, so that the comparison after the run shows any
    // entry left behind.
    const std::set<wxString> before = folderEntries(temp);
    auto* wizard = new halv::CSlideshowEncodeWizard(m_frame, 10.0, 0);
    wizard->buildPages();
    // Records the modal dialogs that come up; the disc path is expected to finish without one.
    testsupport::ModalAnswers answers;
    // The disc writer sees the content while the job folder holds its files.
    CSlideshowHalvernFrame::ProduceServices services = m_frame->getProduceServices();
    // The original is copied out before it is replaced. A wrapper that called services.writeDisc
    // would end up calling itself.
    const auto writeDisc = services.writeDisc;
    int writes = 0;
    std::set<wxString> jobFiles;
    orvo::P<yrk::discmenuxml::CContent> written;
    services.writeDisc = [&](wxWindow* parent, const CSlideshowHalvernFrame::DiscJob& job) {
        ++writes;
        written = job.content;
        // The listing has to be made inside the call, because the job folder is expected to be
        // gone once produceDisc returns.
        jobFiles = folderEntries(job.jobFolder.GetFullPath());
        writeDisc(parent, job);
    };
    m_frame->setProduceServices(services);

    m_frame->produceDisc(*wizard);
    ASSERT_EQ(writes, 1);
    ASSERT_TRUE(written);
    const int pages = written->getMenu()->getPages()->getPageCount();
    std::size_t zips = 0;
    for (const wxString& name : jobFiles) {
        // Counts names such as "tovrin12tmp.zip". A menu with pages must come with exactly one
        // such archive, a menu without pages with none.
        zips += name.StartsWith("tovrin") && name.EndsWith("tmp.zip") ? 1 : 0;
    }
    EXPECT_EQ(zips, pages > 0 ? 1u : 0u);
    // Read while the wizard still exists; the two answers are compared with the logged content
    // after it has been destroyed.
    const bool bluRay = wizard->isBlurayTarget();
    const bool pal = wizard->isPalSelected();
    wizard->Destroy();
    testsupport::letToolkitWork(3);

    EXPECT_TRUE(m_frame->IsEnabled());
    // The same set as before the run means that the job folder went away and nothing else was
    // added or lost.
    EXPECT_EQ(folderEntries(temp), before);
    EXPECT_TRUE(answers.shown().empty());
    EXPECT_FALSE(finishedDialogExists());
    EXPECT_FALSE(m_log->mentions("Exception:"));

    // The content went into the log as one line that reads back.
    const wxString prefix = "disc menu content: ";
    std::vector<wxString> contents;
    for (const wxString& line : m_log->lines) {
        if (line.StartsWith(prefix)) {
            // Cuts off the prefix so that the rest can be parsed as a document of its own.
            contents.push_back(line.Mid(prefix.length()));
        }
    }
    ASSERT_EQ(contents.size(), 1u);
    // A line break inside the content would spread it over several log lines and it could no
    // longer be read back from one.
    EXPECT_FALSE(contents[0].Contains("\n"));
    EXPECT_TRUE(contents[0].StartsWith("<content>")) << contents[0];
    orvo::P<yrk::discmenuxml::CContent> read;
    // Parsing the logged text again shows that it is complete. The disc format and the television
    // standard are then held against the wizard's choices.
    EXPECT_NO_THROW(read = yrk::discmenuxml::CContent::fromString(wxutil::fromWxString(contents[0])));
    ASSERT_TRUE(read);
    const orvo::P<yrk::discmenuxml::CDisplaySettings> display = read->getDisplaySettings();
    EXPECT_EQ(display->getFormat(), bluRay ? yrk::discmenuxml::kBluray : yrk::discmenuxml::kDvd);
    EXPECT_EQ(display->getDisplayFormat(), pal ? yrk::discmenuxml::kPal : yrk::discmenuxml::kNtsc);
    testsupport::saveScreenshot(m_frame, testsupport::testOutputFolder(), "disc_command.png");
}

TEST_F(FrameProduce, AnExceptionInTheFilePathCleansUpAndIsPassedOn)
{
    CSlideshowHalvernFrame::ProduceServices services = m_frame->getProduceServices();
    JUXContext* created = nullptr;
    int destroyed = 0;
    bool frameWasDisabled = false;
    // Stands in for a user who completes the wizard, so produce goes straight on to the encoding
    // steps.
    services.runWizard = [](halv::CEncodeWizard&) { return true; };
    services.createContext = [&] {
        // A real context is made and its address kept, so the later steps can check that they were
        // handed this very one.
        EXPECT_EQ(jux_create(&created), 0);
        return created;
    };
    // The return type is spelled out because the body has no return statement; it would otherwise
    // be deduced as void and not fit a service that returns bool.
    services.loadModule = [&](JUXContext* context, const char*) -> bool {
        EXPECT_EQ(context, created);
        // Sampled before the throw, since the cleanup enables the frame again and the state in
        // between could not be seen afterwards.
        frameWasDisabled = !m_frame->IsEnabled();
        throw halv::CError(halv::CError::kJuxError, "module refused");
    };
    services.destroyContext = [&](JUXContext* context) {
        EXPECT_EQ(context, created);
        // Counting the calls catches a context that is never released as well as one released
        // twice.
        ++destroyed;
        jux_destroy(context);
    };
    m_frame->setProduceServices(services);
    testsupport::ModalAnswers answers;

    // The error has to reach the caller even though produce also cleans up and logs it; the
    // expectations below check both.
    EXPECT_THROW(m_frame->produce(0), halv::CError);
    testsupport::letToolkitWork(3);

    EXPECT_TRUE(frameWasDisabled);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(m_frame->IsEnabled());
    EXPECT_TRUE(m_frame->getAutosaveTimer()->IsRunning());
    EXPECT_TRUE(m_log->mentions("module refused"));
    EXPECT_FALSE(finishedDialogExists());
    for (wxWindow* window : wxTopLevelWindows) {
        // Besides the frame, a window may remain only if it is hidden or about to be deleted, so a
        // progress window left on screen fails here.
        EXPECT_TRUE(window == m_frame || window->IsBeingDeleted() || !window->IsShown())
            << window->GetClassInfo()->GetClassName();
    }
}

TEST_F(FrameProduce, TheServicesAddressReachesOnlyTheBrowserAndOnlyOverTheWeb)
{
    Launches launches;
    // Puts the recording launchers in place of the real ones, so the choices below start no
    // program on the machine.
    launches.install(m_frame);
    const wxFileName target("/tmp/show.wmv");
    // Covers other schemes, an http prefix with no host, a plain path, an address with a blank in
    // it and an empty string.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "HTTP://", "/usr/bin/xterm",
                                "https://example.org/a b", ""}) {
        m_frame->runFinishedChoice(CFinishedEncodingDialog::kOpenBrowser, target, refused);
    }
    EXPECT_TRUE(launches.browser.empty());
    EXPECT_TRUE(launches.shell.empty());
    EXPECT_TRUE(launches.programs.empty());
    EXPECT_TRUE(m_log->mentions("not an http or https address"));

    m_frame->runFinishedChoice(CFinishedEncodingDialog::kOpenBrowser, target,
                               "https://example.org/watch?v=1");
    // The size is asserted first because the next line indexes the list; the address must arrive
    // unchanged.
    ASSERT_EQ(launches.browser.size(), 1u);
    EXPECT_EQ(launches.browser[0], "https://example.org/watch?v=1");
    EXPECT_TRUE(launches.shell.empty());
}

// Lets the frame's timer take the recorded opener's verdict (the guard only
// matters when the timer never asks).
void waitForTheOpenersVerdict(const Launches& launches)
{
    // Stops after three polls of the opener or after 200 rounds, whichever comes first, so a timer
    // that never asks cannot hang the test.
    for (int round = 0; round < 200 && launches.openerPolls < 3; ++round) {
        testsupport::letToolkitWork(2);
    }
    // Some further rounds let the frame act on the verdict after the last poll.
    testsupport::letToolkitWork(5);
}

TEST_F(FrameProduce, PlayingFallsBackToThePlayerWithAnArgumentVectorOnly)
{
    testsupport::TempDir dir;
    const std::string playerPath = dir.file("player");
    std::ofstream(playerPath) << "#!/bin/sh\n";
    Launches launches;
    launches.install(m_frame);
    testsupport::ModalAnswers answers;
    // Blanks, quotes, a semicolon and $( ) would be split or expanded in a shell command line. The
    // name must come out whole, which shows that it travels as one argument.
    const wxFileName target(wxString::FromUTF8(dir.file("a \"b\"; $(c).wmv")));

    // The desktop opens it: nothing else is started, nothing said.
    m_frame->runFinishedChoice(CFinishedEncodingDialog::kPlayFile, target, wxString());
    ASSERT_EQ(launches.documents.size(), 1u);
    EXPECT_EQ(launches.documents[0][0], target.GetFullPath());
    EXPECT_EQ(launches.documents[0][1], target.GetPath());
    waitForTheOpenersVerdict(launches);
    EXPECT_TRUE(launches.programs.empty());
    EXPECT_TRUE(answers.shown().empty());

    // The opener reports that no program takes the file: the player, the
    // path one argument, unquoted.
    launches.openerExitCode = 3;
    launches.player = wxFileName(wxString::FromUTF8(playerPath));
    m_frame->runFinishedChoice(CFinishedEncodingDialog::kPlayFile, target, wxString());
    waitForTheOpenersVerdict(launches);
    ASSERT_EQ(launches.programs.size(), 1u);
    // Three separate entries are expected: the player, its switch and the path. The size is
    // asserted before they are indexed.
    ASSERT_EQ(launches.programs[0].size(), 3u);
    EXPECT_EQ(launches.programs[0][0], wxString::FromUTF8(playerPath));
    EXPECT_EQ(launches.programs[0][1], "/play");
    EXPECT_EQ(launches.programs[0][2], target.GetFullPath());
    EXPECT_TRUE(answers.shown().empty());

    // The folder is opened as itself.
    launches.shellResult = 42;
    m_frame->runFinishedChoice(CFinishedEncodingDialog::kOpenFolder, target, wxString());
    ASSERT_EQ(launches.shell.size(), 1u);
    // Both recorded fields hold the folder's path; the video file itself is not passed along.
    EXPECT_EQ(launches.shell[0][1], target.GetPath());
    EXPECT_EQ(launches.shell[0][2], target.GetPath());
}

TEST_F(FrameProduce, APlayThatNothingCanDoIsToldWithTheFileAndTheReason)
{
    testsupport::TempDir dir;
    const wxFileName target(wxString::FromUTF8(dir.write("show.wmv", "x")));
    const char* noProgram = "No program on this computer is set up to play files of this kind.";
    const struct {
        const char* name;
        // Above 32 means that the opener was started, as with ShellExecute. So 31 fails at once,
        // while 42 leaves the outcome to the exit code.
        std::intptr_t started;
        int exitCode;
        const char* reason;
    } cases[] = {
        {"no opener at all", 31, 0, noProgram},
        {"the opener finds no program", 42, 3, noProgram},
        {"the opener fails", 42, 4, "The program that opens files reported an error (code 4)."},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, with no player set, so there is nothing to fall back on
        // and the failure has to be told.
        Launches launches;
        launches.documentResult = c.started;
        launches.openerExitCode = c.exitCode;
        launches.install(m_frame);
        // Emptied for each case, so that the file name and the reason found below were logged by
        // this case and not by the one before.
        m_log->lines.clear();
        testsupport::ModalAnswers answers;
        m_frame->runFinishedChoice(CFinishedEncodingDialog::kPlayFile, target, wxString());
        // With 31 no opener is running that could be polled, so the message must already be there
        // when the call returns.
        if (c.started > 32) {
            waitForTheOpenersVerdict(launches);
        }
        ASSERT_EQ(answers.shown().size(), 1u) << c.name;
        EXPECT_EQ(answers.shown()[0].caption, "Play the produced video file") << c.name;
        EXPECT_EQ(answers.shown()[0].message,
                  "The video file \"" + target.GetFullPath() + "\" could not be played.\n\n" + c.reason)
            << c.name;
        EXPECT_TRUE(m_log->mentions(target.GetFullPath())) << c.name;
        EXPECT_TRUE(m_log->mentions(c.reason)) << c.name;
        EXPECT_TRUE(launches.programs.empty()) << c.name;
    }

    // The program's own opener over a desktop that has nothing for the file.
    const std::string bin = dir.file("bin");
    std::filesystem::create_directory(bin);
    const std::string opener = bin + "/xdg-open";
    // The temporary stream closes at the end of the statement. That matters because Linux refuses
    // to execute a file that is still open for writing.
    std::ofstream(opener)
        << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
    // A file made by ofstream is not executable, and the search through PATH would pass over it.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const wxString path = wxGetenv("PATH");
    // PATH holds nothing but the test's folder, so the desktop's real opener cannot be found. The
    // script still runs, as it names /bin/sh in full and uses shell built-ins.
    wxSetEnv("PATH", wxString::FromUTF8(bin));
    halv::CSlideshowHalvernFrame::ProduceServices services = CSlideshowHalvernFrame::defaultProduceServices();
    // An empty path takes away the player as a fallback, so the opener's exit code 3 has to end in
    // the message.
    services.playerPath = [] { return wxFileName(); };
    m_frame->setProduceServices(services);
    testsupport::ModalAnswers answers;
    m_frame->runFinishedChoice(CFinishedEncodingDialog::kPlayFile, target, wxString());
    // A guard only: the opener ends at once and the timer asks five times a second.
    for (int round = 0; round < 1000 && answers.shown().empty(); ++round) {
        testsupport::letToolkitWork(2);
    }
    // Restored before the assertions: a failing ASSERT leaves the function at once and would pass
    // the shortened PATH on to later tests.
    wxSetEnv("PATH", path);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(answers.shown()[0].message.Contains(target.GetFullPath()));
    // Exit code 3 from a real process must lead to the same reason as the recorded code 3 in the
    // cases above.
    EXPECT_TRUE(answers.shown()[0].message.EndsWith(noProgram));
}

} // namespace
