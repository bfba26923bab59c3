// The start routine and the catch chain in this process, under the
// program's wx application object; message boxes are answered through wx's
// modal-dialog hook.

#include "halv/AssertionLog.h"
#include "halv/BrindeckFrame.h"
#include "halv/ProgramEntry.h"
#include "halv/WxApp.h"

#include "common/components/wx/ProblemReport.h"
#include "halv/AppSettings.h"
#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/JUXVideoManager.h"
#include "halv/ProductInfo.h"
#include "halv/SkinManager.h"
#include "orvo/ISystem.h"
#include "orvo/media/ISystem.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"
#include "wxutil/StringLocalizer.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/timer.h>
#include <wx/wizard.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using halv::CBrindeckFrame;
using testsupport::ModalAnswers;
using testsupport::readFile;

TEST(ProgramArguments, OpenSwitch)
{
    struct Case {
        std::vector<wxString> arguments;
        wxString path;
    };
    // The rows cover letter case, the first of two switches winning, a switch with nothing after
    // it, no switch, a bare path that is not taken as a project, and a switch in element 0.
    const Case cases[] = {
        {{"velmora", "-OPEN", "/home/u/Show.KVP"}, "/home/u/Show.KVP"},
        {{"velmora", "-Open", "/a", "-open", "/b"}, "/a"},
        {{"velmora", "x", "-open"}, ""},
        {{"velmora"}, ""},
        {{"velmora", "/a/b.kvp"}, ""},
        {{"-open", "velmora"}, "velmora"},
    };
    // The argument count is printed on failure to help find the row.
    for (const Case& c : cases)
        EXPECT_EQ(halv::findProjectPath(c.arguments), c.path) << c.arguments.size();
}

TEST(Renderer, TheSashIsAFourPixelBarInSkinColour28)
{
    // Get asks the application's traits for the renderer, so the cast also proves that the
    // program's traits are in use.
    auto* renderer = dynamic_cast<halv::CwxHalvernRenderer*>(&wxRendererNative::Get());
    ASSERT_NE(renderer, nullptr);
    auto* window = new wxFrame(nullptr, wxID_ANY, "sash");
    EXPECT_EQ(renderer->GetSplitterParams(window).widthSash, 4);
    EXPECT_EQ(renderer->GetSplitterParams(window).border, 0);
    const wxColour sash = halv::getSkinManager()->getColour(halv::kSkinSplitterSash);
    for (const wxOrientation orientation : {wxVERTICAL, wxHORIZONTAL}) {
        wxBitmap bitmap(40, 30, 24);
        {
            // The inner block ends the memory DC before the bitmap is read, because a bitmap
            // should not be converted while a DC still has it selected.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            renderer->DrawSplitterSash(window, dc, wxSize(40, 30), 10, orientation);
        }
        const wxImage image = bitmap.ConvertToImage();
        // Scans across the bar with four pixels of margin on both sides: 6 to 9 must be white, 10
        // to 13 the sash colour, 14 to 17 white again. For a vertical sash x runs at y = 15, for a
        // horizontal one y runs at x = 20.
        for (int i = 6; i < 18; ++i) {
            const int x = orientation == wxVERTICAL ? i : 20;
            const int y = orientation == wxVERTICAL ? 15 : i;
            const wxColour want = i >= 10 && i < 14 ? sash : *wxWHITE;
            EXPECT_EQ(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), want)
                << orientation << " at " << i;
        }
    }
    window->Destroy();
}

// Answers the start's new-project wizard: "Create new project", then
// "New project".
class NewProjectAnswer : public wxModalDialogHook {
public:
    NewProjectAnswer() { Register(); }
    ~NewProjectAnswer() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* wizard = dynamic_cast<wxWizardBase*>(dialog)) {
            // Enter is called before the wizard is shown, so the clicks are queued and happen once
            // its modal loop handles events.
            wizard->CallAfter([wizard] {
                for (const int id : {6244, int(wxID_FORWARD)}) {
                    // A button that is not found is skipped, so a different wizard does not crash
                    // the test but stays unanswered.
                    if (wxWindow* button = wizard->FindWindow(id)) {
                        wxCommandEvent click(wxEVT_BUTTON, id);
                        click.SetEventObject(button);
                        button->ProcessWindowEvent(click);
                    }
                    // Gives the toolkit time to act on the first click before the second button is
                    // looked up.
                    testsupport::letToolkitWork(3);
                }
            });
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// Acts once on the main frame when the main loop runs it; from a timer, so
// an exception thrown here is one of an event handler.
class MainLoopProbe : public wxEvtHandler {
public:
    explicit MainLoopProbe(std::function<void(CBrindeckFrame*)> action)
        : m_action(std::move(action)), m_timer(this)
    {
        Bind(wxEVT_TIMER, &MainLoopProbe::onTimer, this);
        // The timer starts before runProgram is called, so early ticks can fall into the start's
        // dialogs; onTimer ignores them until the main loop runs.
        m_timer.Start(50);
    }
    // Non-null means the action was started. The frame may be destroyed by the time a test asks,
    // so the pointer is for comparison with null and not for use.
    CBrindeckFrame* frame() const { return m_frame; }

private:
    void onTimer(wxTimerEvent&)
    {
        wxEventLoopBase* loop = wxTheApp->GetMainLoop();
        if (m_frame || !loop || !loop->IsRunning())
            return;
        for (wxWindow* window : wxTopLevelWindows) {
            auto* frame = dynamic_cast<CBrindeckFrame*>(window);
            if (frame && frame->IsShown()) {
                // Frame and timer are settled before the action is called, because the action may
                // throw and must not be run a second time.
                m_frame = frame;
                m_timer.Stop();
                m_action(frame);
                return;
            }
        }
    }

    std::function<void(CBrindeckFrame*)> m_action;
    wxTimer m_timer;
    CBrindeckFrame* m_frame = nullptr;
};

// Throws from code the framework runs, not from a wx event handler, to exercise the other way into
// storeException.
class ThrowingAction : public orvo::CObject, public virtual orvo::IAction {
public:
    void run() override { throw halv::CError(7, "from a framework action"); }
};

// A media system without any device.
class SilentMediaSystem : public orvo::CObject, public virtual orvo::media::ISystem {
public:
    std::int32_t getDeviceCount() override { return 0; }
    orvo::P<orvo::media::IAudioOutDevice> getDevice(std::int32_t) override { return nullptr; }
    // This null is what StartWxApp tests for; it makes the start end with -1.
    orvo::P<orvo::media::IAudioOutDevice> getDefaultDevice() override { return nullptr; }
    bool hasAudioOutput(bool) override { return false; }
};

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Replaces the function that opens a finished report, so a test records the path and no
        // page is opened. The earlier opener is kept and put back in TearDown.
        m_opener = common::components::wx::CProblemReport::setOpener(
            [this](const wxString& path) { m_opened.push_back(path); });
        m_app = halv::getApp();
        m_temp = fs::path(m_app->getTempFolder().GetFullPath().utf8_string());
        // Pages left by an earlier test would spoil the counts, so each test begins with none.
        for (const auto& page : pages())
            fs::remove(page);
        // One wx application object serves the tests one after another, and a text left in it
        // would bring up a report in the next run.
        if (auto* app = dynamic_cast<halv::CWxApp*>(wxTheApp))
            app->setErrorText(wxString());
    }
    void TearDown() override
    {
        common::components::wx::CProblemReport::setOpener(std::move(m_opener));
        // Drops the media system that a test may have put in, so the next test does not run
        // without a device.
        halv::setMediaSystem(nullptr);
        // A run that ended by an exception leaves its frame.
        for (wxWindow* window : wxTopLevelWindows) {
            if (dynamic_cast<CBrindeckFrame*>(window))
                window->Destroy();
        }
        // Destroy on a top-level window only marks it for deletion; the toolkit has to work for a
        // moment before it is gone.
        testsupport::letToolkitWork(5);
    }

    std::vector<fs::path> pages() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(m_temp)) {
            const std::string name = entry.path().filename().string();
            // Three letters, eight more characters and ".htm" make 15, so the extension starts at
            // index 11, as in cmn12345678.htm.
            if (name.rfind("cmn", 0) == 0 && name.size() == 15 && name.substr(11) == ".htm")
                found.push_back(entry.path());
        }
        return found;
    }
    std::string log() const
    {
        // StartWxApp moves the old log aside at the start of each run, so after runProgram this
        // text is that of the latest run.
        return readFile(m_app->getLogFilePath("halv.log").GetFullPath().utf8_string());
    }
    static wxString localized(const char* key, const char* text)
    {
        return wxutil::localizeToWxString(orvo::String(key), orvo::String(text));
    }
    // What was shown besides the new project's question at the start.
    static std::vector<testsupport::ShownMessage> reported(const ModalAnswers& answers)
    {
        std::vector<testsupport::ShownMessage> found;
        for (const auto& shown : answers.shown()) {
            // Compared with the localized caption, so the filter works in whatever language the
            // program runs.
            if (shown.caption !=
                localized("halv.CSlideshowHalvernFrame.newproject.message.title", "Add files"))
                found.push_back(shown);
        }
        return found;
    }
    static std::size_t mainFrames()
    {
        std::size_t count = 0;
        for (wxWindow* window : wxTopLevelWindows) {
            // Frames waiting for deletion are still in the list of top-level windows, so they are
            // left out of the count.
            if (dynamic_cast<CBrindeckFrame*>(window) && !wxPendingDelete.Member(window))
                ++count;
        }
        return count;
    }

    orvo::P<halv::CHalvernApp> m_app;
    fs::path m_temp;
    std::vector<wxString> m_opened;
    common::components::wx::CProblemReport::Opener m_opener;
    // Registered for as long as the fixture lives, so the start's wizard is answered in every run
    // of a test without further code.
    NewProjectAnswer m_wizardAnswer;
};

TEST_F(EntryTest, AnOrderlyRun)
{
    const fs::path autosave = m_app->getAutosaveFilePath().GetFullPath().utf8_string();
    testsupport::TempDir scratch;
    std::filesystem::copy_file(scratch.write("backup", "project"), autosave,
                               fs::copy_options::overwrite_existing);
    // Too old to be offered: it stays until the program ends.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(7);
    // Set after the copy, since writing the file would give it a fresh time.
    fs::last_write_time(autosave, old);
    wxSize size, minimum;
    bool cleaning = false;
    bool realWindow = false;
    // The action only collects values, and they are checked after runProgram returns, when the
    // frame itself is gone.
    MainLoopProbe probe([&](CBrindeckFrame* frame) {
        cleaning = m_app->getJUXVideoManager()->isCleanupThreadRunning();
        // The editor window with its menu bar, track list and editor panel.
        realWindow = frame->GetMenuBar() && frame->GetMenuBar()->GetMenuCount() == 7 &&
                     frame->getTrackList() && frame->getEditorPanel() && frame->FindWindow("MainSplitter");
        size = frame->GetSize();
        minimum = frame->GetMinSize();
        testsupport::saveScreenshot(frame, VELMORA_MAIN_SCREENSHOTS, "main_window.png");
        // An unusual size set right before closing, so that finding it in the settings later
        // proves it was saved by this run.
        frame->SetSize(1234, 777);
        frame->Close();
    });
    ModalAnswers answers;
    EXPECT_EQ(halv::runProgram({"velmora"}), 0);
    ASSERT_NE(probe.frame(), nullptr);
    EXPECT_TRUE(realWindow);
    EXPECT_GE(size.GetWidth(), 1000);
    EXPECT_GE(size.GetHeight(), 720);
    EXPECT_EQ(minimum, wxSize(1000, 720));
    // At most the new project's question whether to add files.
    for (const auto& shown : answers.shown())
        EXPECT_EQ(shown.caption,
                  localized("halv.CSlideshowHalvernFrame.newproject.message.title", "Add files"));
    // StartWxApp removes the autosaved project at its orderly end, so its absence shows that the
    // end was reached.
    EXPECT_FALSE(fs::exists(autosave));
    EXPECT_EQ(mainFrames(), 0u);
    // The video readers' cleanup runs during the main loop only.
    EXPECT_TRUE(cleaning);
    EXPECT_FALSE(m_app->getJUXVideoManager()->isCleanupThreadRunning());

    // The settings were saved: a new block reads the frame's last size.
    m_app->setLastWindowSize(wxSize(1, 1));
    m_app->loadSettings(halv::kRegistryKeyPath);
    EXPECT_EQ(m_app->getLastWindowSize(), wxSize(1234, 777));
}

TEST_F(EntryTest, AnErrorOfAnEventHandlerLeavesTheLoopAndIsReported)
{
    // Contains markup that would close the page's text area, to check below that the report
    // escapes it.
    const wxString unsafe = "Could not load \"</textarea><script>alert(1)</script>.png\"";
    // No comes first, so the page and the opened path counted in the second round can only come
    // from the Yes run.
    for (const int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer == wxID_YES ? "Yes" : "No");
        MainLoopProbe probe([&](CBrindeckFrame*) { throw halv::CError(4, unsafe); });
        ModalAnswers answers;
        // The start's question whether to add files, then the report's.
        answers.answer(wxID_NO);
        answers.answer(answer);
        // A caught error still gives exit code 0.
        EXPECT_EQ(halv::runProgram({"velmora"}), 0);
        const std::vector<testsupport::ShownMessage> shown = reported(answers);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].message,
                  localized("halv.erroroccured",
                            "An error occured. Do you want to send an error report to Corvanta?"));
        EXPECT_EQ(shown[0].caption, localized("halv.erroroccured.title", "An error occured"));
        const std::string text = log();
        EXPECT_NE(text.find("Exception: halv::IError\n"), std::string::npos);
        // Checks the order of the lines as well as their values: the code 4, the text as it was
        // thrown, the name for that kind and an empty XML part.
        EXPECT_NE(text.find("e.getCode()\n4\ne.getString()\n" + unsafe.utf8_string() +
                            "\ne.getWhat()\nMissingResource\n"
                            "e.getXML()\n\n"),
                  std::string::npos)
            << text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
        EXPECT_NE(text.find("Hardware Support enabled = "), std::string::npos);
        if (answer == wxID_NO) {
            EXPECT_TRUE(pages().empty());
        } else {
            const std::vector<fs::path> written = pages();
            ASSERT_EQ(written.size(), 1u);
            ASSERT_EQ(m_opened.size(), 1u);
            const std::string page = readFile(written[0]);
            // The text must appear in the page in escaped form, and the next check makes sure that
            // it does not appear raw as well.
            EXPECT_NE(page.find("&lt;/textarea&gt;&lt;script&gt;alert(1)&lt;/script&gt;.png"),
                      std::string::npos);
            EXPECT_EQ(page.find("<script>alert"), std::string::npos);
            EXPECT_NE(page.find(halv::kVersionText), std::string::npos);
        }
    }
}

TEST_F(EntryTest, AnErrorOfAFrameworkActionLeavesTheLoop)
{
    // The action is posted and runs later from the framework's work step, so its exception takes
    // the path through the handler set by installGuiThreadServices.
    MainLoopProbe probe(
        [](CBrindeckFrame*) { orvo::getSystem()->postAction(orvo::createObject<ThrowingAction>().get()); });
    ModalAnswers answers(wxID_NO);
    EXPECT_EQ(halv::runProgram({"velmora"}), 0);
    EXPECT_EQ(reported(answers).size(), 1u);
    EXPECT_NE(log().find("e.getString()\nfrom a framework action\n"), std::string::npos);
}

TEST_F(EntryTest, AThrownIntIsAnUnknownException)
{
    // An int has no base class to catch it by, so it must fall through to the last branch of the
    // report.
    MainLoopProbe probe([](CBrindeckFrame*) { throw 42; });
    ModalAnswers answers(wxID_NO);
    EXPECT_EQ(halv::runProgram({"velmora"}), 0);
    EXPECT_EQ(reported(answers).size(), 1u);
    EXPECT_NE(log().find("Exception: unknown exception\n"), std::string::npos);
}

TEST_F(EntryTest, AnErrorTextLeftByAWindowComesFirstInTheQuestion)
{
    MainLoopProbe probe([](CBrindeckFrame* frame) {
        // No exception is thrown here: the loop ends normally, and the text alone makes runProgram
        // start the report.
        dynamic_cast<halv::CWxApp*>(wxTheApp)->setErrorText("X");
        frame->Close();
    });
    ModalAnswers answers(wxID_NO);
    EXPECT_EQ(halv::runProgram({"velmora"}), 0);
    ASSERT_EQ(reported(answers).size(), 1u);
    EXPECT_EQ(reported(answers)[0].message,
              "X\n\n" + localized("halv.contactsupport", "Do you want to contact the Corvanta support?"));
    EXPECT_TRUE(pages().empty());
}

// A failed wx assertion in the main loop is logged with its place and the
// run goes on: no dialog, the frame closes as asked right after.
TEST_F(EntryTest, AFailedAssertionIsLoggedWithItsPlaceAndTheRunGoesOn)
{
    // velmoraMain, which installs the handler in the program, is not run here, so the test does it
    // and puts the earlier one back afterwards.
    const wxAssertHandler_t previous = halv::installAssertionLog();
    volatile int items = 2;
    int line = 0;
    bool wentOn = false;
    MainLoopProbe probe([&](CBrindeckFrame* frame) {
        // __LINE__ + 1 is the line of the assertion, so the two statements must stay directly one
        // below the other.
        line = __LINE__ + 1;
        wxASSERT_MSG(items == 3, "probe of the assertion log");
        wentOn = true;
        frame->Close();
    });
    ModalAnswers answers;
    EXPECT_EQ(halv::runProgram({"velmora"}), 0);
    wxSetAssertHandler(previous);
    // Shows that the handler returned and that the code after the failed assertion was executed.
    EXPECT_TRUE(wentOn);
    EXPECT_TRUE(reported(answers).empty());
    const std::string text = log();
    const std::string place = "EntryTests.cpp:" + std::to_string(line) + ": probe of the assertion log";
    const std::size_t at = text.find("wx assertion \"items == 3\" failed in ");
    ASSERT_NE(at, std::string::npos) << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
    // The search starts at the assertion's text, so the place must belong to it and not to an
    // earlier entry.
    EXPECT_NE(text.find(place, at), std::string::npos) << text.substr(at, 400);
    // Searches backwards from the entry for the mark of an information line, which shows that it
    // went through logInfo.
    EXPECT_NE(text.rfind("halv info]", at), std::string::npos);
}

TEST_F(EntryTest, WithoutAnAudioDeviceNoFrameIsMade)
{
    halv::setMediaSystem(orvo::createObject<SilentMediaSystem>());
    ModalAnswers answers;
    EXPECT_EQ(halv::runProgram({"velmora"}), -1);
    // The message about the missing device is the only dialog: the start returns before the
    // project wizard could be shown.
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, localized("StartWXApp.NoaudioDevice.message",
                                                    "No audio device was found. Shutting down program."));
    EXPECT_EQ(answers.shown()[0].caption,
              localized("StartWXApp.NoaudioDevice.title", "No audio device found"));
    EXPECT_EQ(mainFrames(), 0u);
}

} // namespace
