// The status frame and the workers behind it: reports applied before later
// posted work (a burst as its newest), no window call off the GUI thread,
// the result hand-over, Abort.

#include "halv/ProjectThreads.h"
#include "halv/SettingsReader.h"
#include "halv/StatusFrame.h"
#include "halv/XmlWriter.h"

#include "orvo/Exceptions.h"
#include "testsupport/WxTesting.h"
#include "wxutil/GuiThread.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {

using halv::CStatusFrame;

// Gives null when no child has the name or when it is not a static text. The callers that use the
// result directly rely on the label being there.
wxStaticText* label(wxWindow* frame, const char* name)
{
    return dynamic_cast<wxStaticText*>(frame->FindWindow(name));
}

// Runs the button's handlers at once, on the calling thread, so it has to be called on the GUI
// thread; the worker below gets here through CallAfter. A failed ASSERT_NE leaves only this
// function, and the test goes on.
void pressAbort(CStatusFrame* frame)
{
    auto* button = dynamic_cast<wxButton*>(frame->FindWindow("AbortButton"));
    ASSERT_NE(button, nullptr);
    wxCommandEvent press(wxEVT_BUTTON, button->GetId());
    press.SetEventObject(button);
    button->ProcessWindowEvent(press);
}

TEST(StatusFrame, ShowsProgressAsGaugeAndLabelAndCannotBeClosed)
{
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent", wxDefaultPosition, wxSize(800, 600));
    parent->Show();
    auto* frame = new CStatusFrame(parent, "fileopenanimation.anm");
    frame->Show();
    auto* gauge = dynamic_cast<wxGauge*>(frame->FindWindow("ProgressBar"));
    ASSERT_NE(gauge, nullptr);
    wxStaticText* progress = label(frame, "ProgressLabel");
    ASSERT_NE(progress, nullptr);

    struct Row {
        int current;
        int total;
        bool hidden;
        const char* text;
    };
    // The rows run in order on one frame, so each also checks that nothing is left over from the
    // one before: the text comes back in the last row after the hidden one. Percentages are cut
    // off, not rounded: 3 of 7 is 42.86 and shows as 42.
    for (const Row& row : {Row{3, 7, false, "3 of 7 (42%)"}, Row{7, 7, false, "7 of 7 (100%)"},
                           Row{0, 0, false, ""}, Row{2, 3, true, ""}, Row{1, 3, false, "1 of 3 (33%)"}}) {
        SCOPED_TRACE(row.text);
        frame->setProgressLabelHidden(row.hidden);
        frame->setProgress(row.current, row.total);
        EXPECT_EQ(progress->GetLabel(), row.text);
        // A hidden label does not stop the gauge, so the row 2 of 3 still expects range 3 and
        // value 2. With a total of 0 only the empty label is required.
        if (row.total > 0) {
            EXPECT_EQ(gauge->GetRange(), row.total);
            EXPECT_EQ(gauge->GetValue(), row.current);
        }
    }
    frame->setProgress(3, 7);
    frame->setStatusTitle("Saving");
    frame->setStatusText2("show.bdkprj");
    EXPECT_EQ(frame->GetTitle(), "Saving");
    EXPECT_EQ(label(frame, "StatusText2")->GetLabel(), "show.bdkprj");

    // The close box does nothing; Abort disables itself and sets the flag.
    EXPECT_FALSE(frame->Close());
    // Lets pending events run first, so that a close carried out later would be noticed by the
    // check that follows.
    testsupport::letToolkitWork(2);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_FALSE(frame->isAborted());
    testsupport::saveScreenshot(frame, PROJECT_SCREENSHOTS, "project_status_frame.png");
    pressAbort(frame);
    EXPECT_TRUE(frame->isAborted());
    EXPECT_FALSE(frame->FindWindow("AbortButton")->IsEnabled());

    frame->Destroy();
    parent->Destroy();
    testsupport::letToolkitWork(2);
}

// Reports progress 1 to 7 from the load thread, then refuses or throws.
class CScriptedReader : public orvo::CObject, public virtual halv::ISettingsReader {
public:
    // Selects how read() ends: with true, with false, with one of two exception classes, or with a
    // thrown int, which only a catch-all handler can take.
    enum class Outcome { read, refuse, appError, parseError, foreign };

    CScriptedReader(CStatusFrame* frame, Outcome outcome) : m_status(frame), m_outcome(outcome) {}

    void setProjectXml(const wxString&) override {}
    wxString getSetting(const wxString&) override { return wxString(); }
    // The expected text of the refuse row ends with this; the throwing outcomes are expected to
    // show the message of their exception instead.
    wxString getErrorText() const override { return "not a project file"; }
    bool read() override
    {
        // Only noted here and checked by the test after the worker has finished, so that the check
        // stands beside the others of its row.
        offGuiThread = !wxutil::isGuiThread();
        for (int step = 1; step <= 7; ++step) {
            m_status.setProgress(step, 7);
            if (step == 3) {
                // Runs on the GUI thread after the reports before it.
                m_status.getFrame()->CallAfter(
                    [this] { seenAtThree = label(m_status.getFrame(), "ProgressLabel")->GetLabel(); });
            }
        }
        switch (m_outcome) {
        case Outcome::read:
            return true;
        case Outcome::refuse:
            return false;
        case Outcome::appError:
            throw halv::CError(halv::CError::kXMLError, "unknown field \"movie\"");
        case Outcome::parseError:
            throw orvo::CParseError(orvo::String("Error parsing floating point value."));
        case Outcome::foreign:
            throw 42;
        }
        return false;
    }

    // Written on the load thread and read by the test, hence atomic. The string below needs no
    // such care: the posted lambda writes it on the GUI thread, where the test also reads it.
    std::atomic<bool> offGuiThread{false};
    wxString seenAtThree;

private:
    halv::CStatusReporter m_status;
    Outcome m_outcome;
};

TEST(StatusFrame, ABurstOfReportsIsOneEventShowingTheNewest)
{
    auto* frame = new CStatusFrame(nullptr, "fileopenanimation.anm");
    frame->Show();
    testsupport::letToolkitWork(2);
    halv::CStatusReporter reporter(frame);
    std::thread worker([&reporter] {
        for (int i = 0; i < 500; ++i) {
            reporter.setProgress(i, 500);
            reporter.setStatusTitle("Opening files...");
            reporter.setStatusText2(wxString::Format("picture%d.jpg", i));
        }
    });
    // Joining without dispatching events leaves all 1500 reports, three kinds of 500 each, waiting
    // when the single pass below runs. The last progress is 499 of 500, or 99.8, which is cut to
    // 99%.
    worker.join();
    // One pass applies all of it: the newest of each kind.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(label(frame, "ProgressLabel")->GetLabel(), "499 of 500 (99%)");
    EXPECT_EQ(frame->GetTitle(), "Opening files...");
    EXPECT_EQ(label(frame, "StatusText2")->GetLabel(), "picture499.jpg");

    // The next report posts again.
    reporter.setStatusText2("last.jpg");
    // A report made after the burst was applied needs an event of its own. If the reporter still
    // took the old event as pending, this text would never reach the label.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(label(frame, "StatusText2")->GetLabel(), "last.jpg");
    frame->Destroy();
    testsupport::letToolkitWork(2);
}

TEST(ProjectThreads, TheLoadThreadEndsEveryFailureAsOneTextAndReportsInOrder)
{
    using Outcome = CScriptedReader::Outcome;
    struct Row {
        Outcome outcome;
        const char* text;
    };
    const Row rows[] = {
        {Outcome::read, ""},
        {Outcome::refuse, "could not read the project xml: not a project file"},
        {Outcome::appError, "could not read the project xml: unknown field \"movie\""},
        {Outcome::parseError, "could not read the project xml: Error parsing floating point value."},
        {Outcome::foreign, "could not read the project xml: unknown exception while loading projectxml"},
    };
    // The counter is static and shared by all status frames of the process, so the test compares
    // it with its value at the start and not with zero.
    const int offBefore = CStatusFrame::getOffGuiThreadCalls();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto* frame = new CStatusFrame(nullptr, "fileopenanimation.anm");
        frame->Show();
        auto reader = orvo::createObject<CScriptedReader>(frame, row.outcome);
        auto result = orvo::createObject<halv::CStateResultSignal>();
        // The test keeps no pointer to the thread object; everything it learns about the run comes
        // through the result object, the reader and the frame.
        ASSERT_TRUE(halv::startWorker(new halv::CLoadStateThread(reader, result)));
        // GUI events have to run during this wait: the label and seenAtThree are set by posted
        // events and are checked straight afterwards.
        halv::waitDispatchingEvents(result->getDoneSignal());
        EXPECT_TRUE(result->isDone());
        // A failed load is handed back as plain text with no error set, and an empty text means
        // success. The save thread differs: it hands back an error with a code.
        EXPECT_FALSE(result->hasError());
        EXPECT_EQ(result->getText(), row.text);
        EXPECT_TRUE(reader->offGuiThread);
        // Report 3 or a newer one of the same burst, never an older one.
        int seen = 0;
        // Only the leading number is parsed, because the timing decides which report the label
        // shows. If the worker has already reached step 6 when the lambda runs, 6 is as right as
        // 3.
        EXPECT_EQ(std::sscanf(reader->seenAtThree.utf8_str(), "%d of 7", &seen), 1) << reader->seenAtThree;
        EXPECT_GE(seen, 3) << reader->seenAtThree;
        EXPECT_EQ(label(frame, "ProgressLabel")->GetLabel(), "7 of 7 (100%)");
        frame->Destroy();
    }
    EXPECT_EQ(CStatusFrame::getOffGuiThreadCalls(), offBefore);
    testsupport::letToolkitWork(2);
}

TEST(ProjectThreads, TheSaveThreadHandsBackTheTextOrTheError)
{
    struct Row {
        // The steps have the indices 0 to 4. The value 5 lies behind the last one and makes the
        // text function throw instead, after all steps have run.
        int throwAt; // step index, -1 none
        int kind;
        const char* message;
    };
    // An error of the application's own class keeps its code and message. Any other exception has
    // to arrive with code 16 and the fixed text, so the "disk gone" thrown below must not show up.
    for (const Row& row : {Row{-1, 0, ""}, Row{2, halv::CError::kMissingResource, "no subtitle document"},
                           Row{3, 16, "unknown exception while saving projectxml"},
                           Row{5, 16, "unknown exception while saving projectxml"}}) {
        SCOPED_TRACE(row.throwAt);
        auto* frame = new CStatusFrame(nullptr, "fileopenanimation.anm");
        frame->Show();
        std::vector<int> ran;
        std::vector<std::function<void()>> steps;
        for (int i = 0; i < 5; ++i) {
            // The index and the row are copied into each step, while the list is shared by
            // reference. That works without a lock because the test reads the list only after the
            // worker has signalled its end, within the same pass of the loop.
            steps.push_back([&ran, i, row] {
                EXPECT_FALSE(wxutil::isGuiThread());
                // Noted before the throw, so the failing step counts as one that ran.
                ran.push_back(i);
                if (i == row.throwAt) {
                    if (row.kind == 16) {
                        throw std::runtime_error("disk gone");
                    }
                    throw halv::CError(row.kind, row.message);
                }
            });
        }
        std::function<wxString()> text = [&row]() -> wxString {
            if (row.throwAt == 5) {
                // An int matches no handler for an exception class, so this also covers the
                // catch-all path for the text function.
                throw 7;
            }
            return "<halvern/>";
        };
        auto result = orvo::createObject<halv::CStateResultSignal>();
        ASSERT_TRUE(
            halv::startWorker(new halv::CSaveStateThread(steps, text, halv::CStatusReporter(frame), result)));
        halv::waitDispatchingEvents(result->getDoneSignal());
        ASSERT_TRUE(result->isDone());
        if (row.throwAt < 0) {
            EXPECT_FALSE(result->hasError());
            EXPECT_EQ(result->getText(), "<halvern/>");
            // The total is 7 whatever the number of steps: five are run here and two in the test
            // with 300 items, and both end at 7 of 7.
            EXPECT_EQ(label(frame, "ProgressLabel")->GetLabel(), "7 of 7 (100%)");
        } else {
            ASSERT_TRUE(result->hasError());
            EXPECT_EQ(result->getError().getCode(), row.kind);
            EXPECT_STREQ(result->getError().getString(), row.message);
            // No step may run after the one that threw: a throw at 2 leaves steps 0, 1 and 2, so 3
            // entries. For 5 the minimum limits the count to 4 + 1 = 5, since only the text
            // function failed.
            EXPECT_EQ(ran.size(), std::size_t(std::min(row.throwAt, 4) + 1));
        }
        frame->Destroy();
    }
    testsupport::letToolkitWork(2);
}

TEST(ProjectThreads, AProjectOf300ItemsIsSavedAndLoadedOnTheWorkers)
{
    const int offBefore = CStatusFrame::getOffGuiThreadCalls();
    auto* parent = new wxFrame(nullptr, wxID_ANY, "show", wxDefaultPosition, wxSize(900, 700));
    parent->Show();
    auto* frame = new CStatusFrame(parent, "fileopenanimation.anm");
    frame->Show();

    auto writer = orvo::createObject<halv::CXmlWriter>(true, 2);
    // The setting and the title are written on this thread before the worker starts. From then
    // until the done signal only the worker uses the writer, so the two threads take turns and
    // never share it.
    writer->writeSetting("pictureduration", "5.000000");
    writer->setTitle("Three hundred");
    std::vector<std::function<void()>> steps;
    steps.push_back([writer] {
        // Each of the 150 passes adds a picture and a transition, which makes the 300 tracks
        // counted after loading.
        for (int i = 0; i < 150; ++i) {
            writer->addPicture(wxString::Format("/p/%03d.jpg", i), 5, 0, true, nullptr);
            writer->addTransition("transition_wipe", 1, true, false);
        }
    });
    steps.push_back([writer] { writer->addMusic("/m/a.mp3", 60); });
    auto saved = orvo::createObject<halv::CStateResultSignal>();
    ASSERT_TRUE(halv::startWorker(new halv::CSaveStateThread(
        steps, [writer] { return writer->getDocumentText(); }, halv::CStatusReporter(frame), saved)));
    halv::waitDispatchingEvents(saved->getDoneSignal());
    ASSERT_FALSE(saved->hasError());
    EXPECT_EQ(label(frame, "ProgressLabel")->GetLabel(), "7 of 7 (100%)");

    auto reader = orvo::createObject<halv::CSettingsReader>();
    wxArrayString names;
    names.Add("transition_wipe");
    reader->setTransitionNames(names);
    reader->setProjectXml(saved->getText());
    halv::CStatusReporter progress(frame);
    // The reader gets a pointer to a local object, so the reporter has to stay alive until the
    // load has finished; the wait below sees to that.
    reader->setStatusFrame(&progress);
    // Saving left the label at 7 of 7. Without this reset the last label check would pass even if
    // the load reported nothing.
    frame->setProgress(0, 7);
    auto loaded = orvo::createObject<halv::CStateResultSignal>();
    ASSERT_TRUE(halv::startWorker(new halv::CLoadStateThread(reader, loaded)));
    halv::waitDispatchingEvents(loaded->getDoneSignal());
    EXPECT_EQ(loaded->getText(), "");
    EXPECT_EQ(reader->getModel().tracks.size(), 300u);
    EXPECT_EQ(reader->getModel().music.size(), 1u);
    EXPECT_EQ(reader->getTitle(), "Three hundred");
    EXPECT_EQ(label(frame, "ProgressLabel")->GetLabel(), "7 of 7 (100%)");
    EXPECT_EQ(CStatusFrame::getOffGuiThreadCalls(), offBefore);
    frame->Destroy();
    parent->Destroy();
    testsupport::letToolkitWork(2);
}

// Adds every file but "broken.jpg"; presses Abort (on the GUI thread) while
// adding "stop.jpg".
class CRecordingAdder : public halv::IFileAdder {
public:
    explicit CRecordingAdder(CStatusFrame* frame) : m_frame(frame) {}

    bool addFile(const wxString& file, const wxArrayString& pictures, const wxArrayString&, double duration,
                 double startTime, vantel::IDecoderProgress*) override
    {
        // Runs on the worker and notes the call before deciding the result, so files that fail are
        // recorded too. Returning false and throwing both have to make the file a failed one.
        EXPECT_FALSE(wxutil::isGuiThread());
        EXPECT_EQ(pictures.size(), 1u);
        EXPECT_DOUBLE_EQ(duration, 4.5);
        starts.push_back(startTime);
        added.push_back(wxFileName(file).GetFullName());
        if (file.EndsWith("stop.jpg")) {
            // The lambda holds a reference to this local flag, so the function must not return
            // before the lambda has run; the loop below ensures it. The GUI thread has to dispatch
            // events meanwhile, or both threads would wait for each other.
            std::atomic<bool> pressed{false};
            m_frame->CallAfter([this, &pressed] {
                pressAbort(m_frame);
                pressed = true;
            });
            while (!pressed) {
                std::this_thread::yield();
            }
            // The file during which Abort was pressed is refused as well, so it is expected in the
            // list of failed files.
            return false;
        }
        if (file.EndsWith("throws.jpg")) {
            throw std::runtime_error("codec");
        }
        return !file.EndsWith("broken.jpg");
    }

    // Both lists are filled on the worker and read by the test after the done signal, so they need
    // no lock.
    std::vector<double> starts;
    std::vector<wxString> added;

private:
    CStatusFrame* m_frame;
};

TEST(ProjectThreads, TheFileAddThreadGathersFailuresAndStopsAtAbort)
{
    auto* frame = new CStatusFrame(nullptr, "fileopenanimation.anm");
    frame->Show();
    CRecordingAdder adder(frame);
    wxArrayString files;
    for (const char* name :
         {"/p/a.jpg", "/p/broken.jpg", "/p/c.jpg", "/p/throws.jpg", "/p/stop.jpg", "/p/never.jpg"}) {
        files.Add(name);
    }
    wxArrayString pictures;
    pictures.Add("jpg");
    auto result = orvo::createObject<halv::CFileAddResult>();
    ASSERT_TRUE(halv::startWorker(new halv::CFileAddThread(
        adder, halv::CStatusReporter(frame), nullptr, pictures, wxArrayString(), 4.5, files, 10.0, result)));
    halv::waitDispatchingEvents(result->getDoneSignal());
    // A refused file and a throwing one do not end the run, while Abort does: never.jpg is not
    // offered to the adder at all.
    EXPECT_EQ(adder.added, (std::vector<wxString>{"a.jpg", "broken.jpg", "c.jpg", "throws.jpg", "stop.jpg"}));
    ASSERT_EQ(adder.starts.size(), 5u);
    for (std::size_t i = 0; i < adder.starts.size(); ++i) {
        // The start time grows by 0.001 for every file offered, failed or not: c.jpg gets 10.002
        // although broken.jpg before it was refused, and stop.jpg gets 10.004.
        EXPECT_DOUBLE_EQ(adder.starts[i], 10.0 + double(i) * 0.001);
    }
    const wxArrayString& failed = result->getFailedFiles();
    // The failures keep the order of adding and are listed by file name without the folder.
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_EQ(failed[0], "broken.jpg");
    EXPECT_EQ(failed[2], "stop.jpg");
    EXPECT_EQ(frame->GetTitle(), "Opening files...");
    EXPECT_EQ(label(frame, "StatusText2")->GetLabel(), "stop.jpg");
    // Progress counts the files finished before the current one. Abort came during the fifth, so
    // it stays at 4 of 6, and 66.67 is cut to 66%.
    EXPECT_EQ(label(frame, "ProgressLabel")->GetLabel(), "4 of 6 (66%)");
    EXPECT_EQ(halv::fileAddFailureMessage(failed),
              "Folowing files couldn't be opened. Either no codec is installed or the file is erroneous.\n\n"
              "broken.jpg\nthrows.jpg\nstop.jpg\n");
    frame->Destroy();
    testsupport::letToolkitWork(2);
}

} // namespace
