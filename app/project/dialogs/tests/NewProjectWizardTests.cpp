// The new-project wizard from the built XRC, driven inside its modal run:
// its page flow, the buttons each page allows and the answer it gives.

#include "DialogTestEnvironment.h"

#include "graphics/components/BitmapButton.h"
#include "halv/HalvernApp.h"
#include "halv/NewProjectWizard.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using halv::CNewProjectWizard;
using halv::CNewProjectWizardSlideshow;
using projecttest::DriveWhenModal;
using projecttest::enabled;

// Answers the application's open-file dialog with queued paths (empty:
// cancelled) and keeps what it was asked.
class FakeFileDialog : public halv::IAlternativeFileDialog {
public:
    // The fake registers itself with the shared application for its own lifetime, and the
    // destructor clears the pointer so that no later test calls a dead object. It must therefore
    // be created before the wizard runs and outlive the run.
    FakeFileDialog() { halv::getApp()->setAlternativeFileDialog(this); }
    ~FakeFileDialog() override { halv::getApp()->setAlternativeFileDialog(nullptr); }

    wxArrayString showOpenFileDialog(wxWindow* parent, const wxString& title, const wxString& extensions,
                                     const wxString& wildcard, bool multiple, int flag,
                                     const wxString& kind) override
    {
        // The call is recorded before an answer is looked up, so cancelled requests are kept as
        // well.
        asked.push_back({parent, title, extensions, wildcard, multiple, flag, kind});
        wxArrayString paths;
        // Each call uses up one answer from the front. An empty answer and an exhausted queue both
        // return an empty list, which is how a cancelled dialog looks to the caller.
        if (!answers.empty()) {
            if (!answers.front().empty()) {
                paths.push_back(answers.front());
            }
            answers.erase(answers.begin());
        }
        return paths;
    }

    struct Call {
        wxWindow* parent;
        wxString title, extensions, wildcard;
        bool multiple;
        int flag;
        wxString kind;
    };
    std::vector<Call> asked;
    std::vector<wxString> answers;
};

wxString pageName(CNewProjectWizard* wizard)
{
    // The cast gives null both for no page and for a page of another type; the empty name then
    // fails the caller's comparison instead of crashing the test.
    auto* page = dynamic_cast<halv::CXrcHelpWizardPage*>(wizard->GetCurrentPage());
    return page ? page->getPageText() : wxString();
}

void choose(CNewProjectWizard* wizard, const char* radio)
{
    auto* button = dynamic_cast<wxRadioButton*>(wizard->FindWindow(radio));
    // A failed ASSERT leaves only this helper, so the calling script carries on with its next
    // step.
    ASSERT_NE(button, nullptr) << radio;
    // SetValue() sends no radio button event, so a choice made here reaches the outcome only if
    // the wizard reads the button's state itself.
    button->SetValue(true);
}

// Holds copies of the wizard's answers, because the wizard is already destroyed when the tests
// look at them.
struct Outcome {
    int choice;
    int aspect;
    wxString path;
};

Outcome runWizard(bool cancelDisabled, bool aspectFirst,
                  const std::function<void(CNewProjectWizard*)>& script)
{
    // The driver has to exist before run(), which blocks in the modal loop until the wizard ends;
    // the script does its clicking from inside that loop.
    DriveWhenModal<CNewProjectWizard> drive(script, wxID_CANCEL);
    wxArrayString extensions;
    extensions.push_back(".bdkprj");
    auto* wizard = new CNewProjectWizardSlideshow(nullptr, extensions, "Projects (*.bdkprj)|*.bdkprj");
    wizard->createPages();
    Outcome outcome;
    outcome.choice = wizard->run(cancelDisabled, aspectFirst);
    outcome.aspect = wizard->getAspectRatio();
    // The answers are read before Destroy(). That call only marks a top-level window for later
    // deletion, so the toolkit then gets time to finish it before the next test.
    outcome.path = wizard->getProjectPath();
    wizard->Destroy();
    testsupport::letToolkitWork(2);
    return outcome;
}

TEST(NewProjectWizard, FirstStartCreatesAProjectThroughTheAspectPage)
{
    // A stored ratio of 1 is expected to preselect the widescreen button further down. The script
    // then picks 4:3, so the outcome proves that the user's choice wins over the stored ratio.
    halv::getApp()->setAspectRatio(1);
    const Outcome outcome = runWizard(true, false, [](CNewProjectWizard* wizard) {
        EXPECT_EQ(wizard->GetTitle(), "New project");
        EXPECT_EQ(pageName(wizard), "halv.NewProjectWizard.1");
        EXPECT_FALSE(enabled(wizard->getCancelButton()));
        EXPECT_FALSE(enabled(wizard->getNextButton()));
        EXPECT_FALSE(wizard->getBackButton()->IsEnabled());
        EXPECT_EQ(wizard->getNextButton()->GetLabel(), "&Next >");
        EXPECT_EQ(wizard->getHelpButton()->GetLabel(), "&Help");
        auto* title = dynamic_cast<wxStaticText*>(wizard->getFirstPage()->FindWindow("FirstTextLabel"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->GetLabel(), "What would you like to do?");
        // Button 6244 leads on to the aspect page and 6245 asks for a project file. The size check
        // expects both to be at least 190 pixels each way.
        for (int id : {6244, 6245}) {
            auto* button = dynamic_cast<graphics::components::CBitmapButton*>(wizard->FindWindow(id));
            ASSERT_NE(button, nullptr) << id;
            EXPECT_GE(button->GetSize().x, 190);
            EXPECT_GE(button->GetSize().y, 190);
        }
        testsupport::saveWindowGrab(wizard, "new_project_wizard_first_page.png");

        projecttest::click(wizard, 6244);
        EXPECT_EQ(pageName(wizard), "halv.NewProjectWizard.2");
        // On this page the Next button is unlocked and renamed, and pressing it finishes the run
        // instead of leading to another page.
        EXPECT_TRUE(enabled(wizard->getNextButton()));
        EXPECT_EQ(wizard->getNextButton()->GetLabel(), "&New project");
        EXPECT_TRUE(enabled(wizard->getBackButton()));
        EXPECT_FALSE(enabled(wizard->getCancelButton()));
        auto* wide = dynamic_cast<wxRadioButton*>(wizard->FindWindow("WidescreenAspectRadio"));
        ASSERT_NE(wide, nullptr);
        EXPECT_TRUE(wide->GetValue());
        choose(wizard, "NormalAspectRadio");
        projecttest::click(wizard, wxID_FORWARD);
    });
    EXPECT_EQ(outcome.choice, CNewProjectWizard::kCreateProject);
    EXPECT_EQ(outcome.aspect, CNewProjectWizard::kAspect4x3);
    EXPECT_TRUE(outcome.path.empty());
}

TEST(NewProjectWizard, NewCommandStartsOnTheAspectPageWithTheStoredRatio)
{
    // A stored ratio of 2 must preselect 4:3. The script goes forward without touching the radio
    // buttons, so the answer can only come from that preselection.
    halv::getApp()->setAspectRatio(2);
    const Outcome outcome = runWizard(false, true, [](CNewProjectWizard* wizard) {
        EXPECT_EQ(pageName(wizard), "halv.NewProjectWizard.2");
        EXPECT_TRUE(enabled(wizard->getCancelButton()));
        EXPECT_TRUE(enabled(wizard->getNextButton()));
        auto* normal = dynamic_cast<wxRadioButton*>(wizard->FindWindow("NormalAspectRadio"));
        ASSERT_NE(normal, nullptr);
        EXPECT_TRUE(normal->GetValue());
        testsupport::saveWindowGrab(wizard, "new_project_wizard_aspect_page.png");
        projecttest::click(wizard, wxID_FORWARD);
    });
    EXPECT_EQ(outcome.choice, CNewProjectWizard::kCreateProject);
    EXPECT_EQ(outcome.aspect, CNewProjectWizard::kAspect4x3);

    // Back from the aspect page leads to the choice page, where Next is
    // locked again; choosing 16:9 after coming back gives its code.
    const Outcome wide = runWizard(false, false, [](CNewProjectWizard* wizard) {
        projecttest::click(wizard, 6244);
        projecttest::click(wizard, wxID_BACKWARD);
        EXPECT_EQ(pageName(wizard), "halv.NewProjectWizard.1");
        EXPECT_FALSE(enabled(wizard->getNextButton()));
        // Next was locked on return, so the choice button has to be pressed again to reach the
        // aspect page a second time.
        projecttest::click(wizard, 6244);
        choose(wizard, "WidescreenAspectRadio");
        projecttest::click(wizard, wxID_FORWARD);
    });
    EXPECT_EQ(wide.choice, CNewProjectWizard::kCreateProject);
    EXPECT_EQ(wide.aspect, CNewProjectWizard::kAspect16x9);
}

TEST(NewProjectWizard, OpeningAChosenProjectEndsTheWizard)
{
    FakeFileDialog files;
    files.answers.push_back("/projects/holiday.bdkprj");
    const Outcome outcome = runWizard(true, false, [](CNewProjectWizard* wizard) {
        // Going to the aspect page and back first makes sure that the earlier wish to create a
        // project does not survive when a file is opened instead. No forward click follows, since
        // picking a file ends the run by itself.
        projecttest::click(wizard, 6244);
        projecttest::click(wizard, wxID_BACKWARD);
        projecttest::click(wizard, 6245);
    });
    EXPECT_EQ(outcome.choice, CNewProjectWizard::kOpenProject);
    EXPECT_EQ(outcome.path, "/projects/holiday.bdkprj");
    // Stops the test unless exactly one request was made, because the checks below index the first
    // entry.
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].wildcard, "Projects (*.bdkprj)|*.bdkprj");
    EXPECT_EQ(files.asked[0].kind, "loadProject");
    EXPECT_FALSE(files.asked[0].multiple);
    EXPECT_NE(files.asked[0].parent, nullptr);
    // The folder is remembered under the same key that the file dialog was asked with, so
    // "/projects/holiday.bdkprj" leaves "/projects".
    EXPECT_EQ(halv::getApp()->getLastFolderFor("loadProject"), wxFileName::DirName("/projects"));
}

TEST(NewProjectWizard, CancelledFileDialogStaysOnTheFirstPage)
{
    FakeFileDialog files;
    files.answers.push_back(wxString());
    const Outcome cancelled = runWizard(false, false, [](CNewProjectWizard* wizard) {
        projecttest::click(wizard, 6245);
        // A cancelled file dialog must not end the wizard, so the script has to press Cancel
        // itself to finish the run.
        EXPECT_TRUE(wizard->IsModal());
        EXPECT_EQ(pageName(wizard), "halv.NewProjectWizard.1");
        projecttest::click(wizard, wxID_CANCEL);
    });
    EXPECT_EQ(cancelled.choice, CNewProjectWizard::kNothing);
    EXPECT_TRUE(cancelled.path.empty());

    // After a cancelled file dialog, "Create new project" still leads on.
    files.answers.push_back(wxString());
    const Outcome created = runWizard(false, false, [](CNewProjectWizard* wizard) {
        // The first click uses up the empty answer and stays on the page; the second must then
        // work as if no file had been asked for.
        projecttest::click(wizard, 6245);
        projecttest::click(wizard, 6244);
        projecttest::click(wizard, wxID_FORWARD);
    });
    EXPECT_EQ(created.choice, CNewProjectWizard::kCreateProject);

    // The close box ends the run without an answer too.
    const Outcome closed = runWizard(false, true, [](CNewProjectWizard* wizard) { wizard->Close(); });
    EXPECT_EQ(closed.choice, CNewProjectWizard::kNothing);
}

} // namespace
