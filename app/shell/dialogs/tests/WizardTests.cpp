/*
 * Exercises the CWizard dialog, its pages and the help pages built from XRC panels. TestPage and
 * TestWizard override the hooks and append a line of text per call, so a test can compare whole
 * sequences. Modal tests hand their clicks to run(), which queues them and then enters the modal
 * loop. The others call ShowPage() themselves and look at the state after each step. The fixture
 * near the end loads its panels from an XML string into the global resource set.
 */
#include "common/dialog/wx/Wizard.h"
#include "halv/XrcHelpWizardPage.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/sstream.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using common::dialog::wx::CWizard;
using common::dialog::wx::CWizardPageBase;
using common::dialog::wx::kWizardExFinishButton;

using Log = std::vector<std::string>;

std::string direction(bool forward)
{
    return forward ? "forward" : "back";
}

// Delivers the event synchronously, so the effect of a click can be checked on the next line. The
// button's enabled state is not looked at: a disabled button passes the event on as well. On null,
// ASSERT_NE returns from this helper, not from the calling test.
void click(wxButton* button)
{
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// The log is held by reference and belongs to the caller, so it has to stay alive as long as the
// wizard can still call the page's hooks.
class TestPage : public CWizardPageBase {
public:
    TestPage(CWizard* wizard, const char* name, Log& log)
        : CWizardPageBase(wizard, wxNullBitmap), m_name(name), m_log(log)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(this, wxID_ANY, wxString("Page ") + name), 0, wxALL, 5);
        SetSizer(sizer);
    }

    void onEntered(bool forward) override { m_log.push_back(m_name + " entered " + direction(forward)); }
    void onLeft(bool forward) override { m_log.push_back(m_name + " left " + direction(forward)); }
    bool canProceed() override { return proceed; }
    // Counts before answering, so a test sees how often the wizard asked even when the answer is
    // no.
    bool Validate() override
    {
        ++validations;
        return valid;
    }

    // Tests flip these two at run time. `proceed` steers the enabled state of a button at a UI
    // update, while `valid` decides whether a forward click may leave the page.
    bool proceed = true;
    bool valid = true;
    int validations = 0;

private:
    std::string m_name;
    Log& m_log;
};

// Records the hooks; `callBase` chooses between the two kinds of overrides
// the application's wizards use (the base first, or a replacement).
class TestWizard : public CWizard {
public:
    explicit TestWizard(long extraStyle = 0, const wxString& title = "Test wizard",
                        wxWindow* parent = nullptr)
    {
        // The extra style has to be in place before Create(), because the Help and Finish buttons
        // are built there and depend on it.
        SetExtraStyle(GetExtraStyle() | extraStyle);
        Create(parent, wxID_ANY, title, wxNullBitmap, wxDefaultPosition, wxDEFAULT_DIALOG_STYLE);
    }

    // Links the new page with the last one in both directions, so the pages form a chain in the
    // order of the calls: after A and B, the next page of A is B and the previous page of B is A.
    // `pages` holds plain pointers and deletes nothing.
    TestPage* addPage(const char* name)
    {
        auto* page = new TestPage(this, name, log);
        if (!pages.empty()) {
            pages.back()->SetNext(page);
            page->SetPrev(pages.back());
        }
        pages.push_back(page);
        return page;
    }

    bool canCancel(bool) override { return allowCancel; }
    bool canFinish(bool) override { return allowFinish; }
    void onModified() override { ++modifiedCalls; }

    // Runs modally; the step acts once the modal loop runs.
    bool run(std::function<void()> step)
    {
        // The step is queued as a pending event and runs once RunWizard has entered the modal
        // loop. It has to end the run by a finish or an allowed cancel, or this call does not
        // return. At least one page must have been added, since front() needs one. Steps may
        // capture the test's locals by reference, because they run before this method returns.
        CallAfter([step] { step(); });
        return RunWizard(pages.front());
    }

    // Sends the update events at once to the dialog and its children instead of waiting for idle
    // time, so button states can be checked on the next line.
    void updateUi() { UpdateWindowUI(wxUPDATE_UI_RECURSE); }

    bool callBase = true;
    bool vetoChanging = false;
    bool allowCancel = true;
    bool allowFinish = true;
    int modifiedCalls = 0;
    Log log;
    Log events;
    std::vector<TestPage*> pages;

protected:
    void onPageChanged(wxWizardEvent& event) override
    {
        // Recorded before the base runs, so the entry is there whether or not the base is called.
        events.push_back("changed " + name(event) + " " + direction(event.GetDirection()));
        if (callBase)
            CWizard::onPageChanged(event);
    }
    void onPageChanging(wxWizardEvent& event) override
    {
        // The order matters here: the event is on record and the base has already run when the
        // veto is set. A refused change therefore still shows up in `events`.
        events.push_back("changing " + name(event) + " " + direction(event.GetDirection()));
        if (callBase)
            CWizard::onPageChanging(event);
        if (vetoChanging)
            event.Veto();
    }

private:
    // Turns the event's page into a letter by its position in `pages`: index 0 gives A, index 1
    // gives B. A null page or one that addPage did not make gives "?".
    std::string name(const wxWizardEvent& event) const
    {
        for (size_t i = 0; i < pages.size(); ++i) {
            if (pages[i] == event.GetPage())
                return std::string(1, char('A' + i));
        }
        return "?";
    }
};

TEST(Wizard, IsCreatedByItsClassName)
{
    const wxClassInfo* info = wxClassInfo::FindClass("CWizard");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(wxString(info->GetBaseClassName1()), "wxDialog");
    // Creation by name uses the default constructor and nothing more. Create() has not run, so
    // there is no button and no page yet, but the border already has its default of 5.
    std::unique_ptr<wxObject> object(wxCreateDynamicObject("CWizard"));
    auto* wizard = dynamic_cast<CWizard*>(object.get());
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->GetCurrentPage(), nullptr);
    EXPECT_EQ(wizard->getBorder(), 5);
    EXPECT_EQ(wizard->getNextButton(), nullptr);
}

TEST(Wizard, CreateBuildsTheButtonsInTabOrderWithPackCaptions)
{
    TestWizard wizard(wxWIZARD_EX_HELPBUTTON | kWizardExFinishButton);
    const std::vector<std::pair<wxButton*, wxWindowID>> expected = {
        {wizard.getNextButton(), wxID_FORWARD}, {wizard.getCancelButton(), wxID_CANCEL},
        {wizard.getHelpButton(), wxID_HELP},    {wizard.getBackButton(), wxID_BACKWARD},
        {wizard.getFinishButton(), wxID_APPLY},
    };
    // Children are listed in the order of their creation, which is also the tab order. Comparing
    // by position thus checks the order Next, Cancel, Help, Back, Finish. The cast leaves out
    // children that are not buttons, such as the separator line.
    std::vector<wxWindow*> buttons;
    for (wxWindow* child : wizard.GetChildren()) {
        if (dynamic_cast<wxButton*>(child))
            buttons.push_back(child);
    }
    ASSERT_EQ(buttons.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(buttons[i], expected[i].first) << i;
        EXPECT_EQ(buttons[i]->GetId(), expected[i].second) << i;
    }
    EXPECT_EQ(wizard.getNextButton()->GetLabel(), "&Next >");
    EXPECT_EQ(wizard.getBackButton()->GetLabel(), "< &Back");
    EXPECT_EQ(wizard.getCancelButton()->GetLabel(), "&Cancel");
    EXPECT_EQ(wizard.getHelpButton()->GetLabel(), "&Help");
    EXPECT_EQ(wizard.getFinishButton()->GetLabel(), "&Finish");
    EXPECT_EQ(wizard.getStaticBitmap(), nullptr);
    EXPECT_FALSE(wizard.isModified());

    // A separate Finish button keeps its caption.
    wizard.setFinishLabel("Done");
    wizard.setNextLabel("Onwards");
    wizard.setHelpLabel("Assist");
    EXPECT_EQ(wizard.getFinishButton()->GetLabel(), "&Finish");
    EXPECT_EQ(wizard.getNextButton()->GetLabel(), "Onwards");
    EXPECT_EQ(wizard.getHelpButton()->GetLabel(), "Assist");
}

TEST(Wizard, WithoutTheHelpStyleThereIsNoHelpButtonAndTheCaptionIsOnlyStored)
{
    TestWizard wizard;
    EXPECT_EQ(wizard.getHelpButton(), nullptr);
    EXPECT_EQ(wizard.getFinishButton(), nullptr);
    wizard.setHelpLabel("Assist");
    EXPECT_EQ(wizard.getHelpLabel(), "Assist");
    for (wxWindow* child : wizard.GetChildren())
        EXPECT_NE(child->GetId(), wxID_HELP);
}

TEST(Wizard, OnePageWizardFinishesAtOnceAfterValidating)
{
    TestWizard wizard;
    // Without a first page the run ends at once with false and shows nothing. The same wizard can
    // still be given pages and run afterwards.
    EXPECT_FALSE(wizard.RunWizard(nullptr));
    EXPECT_FALSE(wizard.IsShown());
    TestPage* page = wizard.addPage("A");
    wxString caption;
    const bool finished = wizard.run([&] {
        caption = wizard.getNextButton()->GetLabel();
        EXPECT_FALSE(wizard.getBackButton()->IsEnabled());
        click(wizard.getNextButton());
    });
    // The only page is both first and last, so Next carries the finish caption from the start and
    // Back has nowhere to go.
    EXPECT_EQ(caption, "&Finish");
    EXPECT_TRUE(finished);
    EXPECT_EQ(page->validations, 1);
    // A finished run leaves no current page, whereas a cancelled one keeps the page it was
    // cancelled on, as the cancel test below checks.
    EXPECT_EQ(wizard.GetCurrentPage(), nullptr);
    // Leaving forward is the page-changing hook; nothing after the run.
    EXPECT_EQ(wizard.log, (Log{"A entered forward", "A left forward"}));
}

TEST(Wizard, AFailingValidationKeepsThePage)
{
    TestWizard wizard;
    TestPage* first = wizard.addPage("A");
    wizard.addPage("B");
    first->valid = false;
    wxWizardPage* shown = nullptr;
    wizard.run([&] {
        click(wizard.getNextButton());
        shown = wizard.GetCurrentPage();
        // The refused Next leaves the modal loop running, so the step needs Cancel to get out. The
        // count of 1 afterwards also shows that cancelling does not validate the page.
        click(wizard.getCancelButton());
    });
    EXPECT_EQ(shown, first);
    EXPECT_EQ(first->validations, 1);
}

TEST(Wizard, CancelOnAnyPageLeavesItBackwards)
{
    for (size_t cancelOn = 0; cancelOn < 2; ++cancelOn) {
        TestWizard wizard;
        wizard.addPage("A");
        wizard.addPage("B");
        const bool finished = wizard.run([&] {
            // `cancelOn` is both the number of Next clicks and the index of the page they lead to:
            // 0 cancels on A, 1 on B. The log is cleared after the clicks so that it holds just
            // what the cancel itself causes.
            for (size_t i = 0; i < cancelOn; ++i)
                click(wizard.getNextButton());
            wizard.log.clear();
            click(wizard.getCancelButton());
        });
        EXPECT_FALSE(finished) << cancelOn;
        EXPECT_EQ(wizard.GetCurrentPage(), wizard.pages[cancelOn]);
        const std::string name(1, char('A' + cancelOn));
        EXPECT_EQ(wizard.log, (Log{name + " left back"})) << cancelOn;
    }
}

TEST(Wizard, TwoPagesRunThroughWithCaptionsAndEvents)
{
    TestWizard wizard;
    wizard.addPage("A");
    wizard.addPage("B");
    std::vector<wxString> captions;
    const bool finished = wizard.run([&] {
        captions.push_back(wizard.getNextButton()->GetLabel());
        click(wizard.getNextButton());
        captions.push_back(wizard.getNextButton()->GetLabel());
        EXPECT_TRUE(wizard.getBackButton()->IsEnabled());
        testsupport::saveScreenshot(&wizard, SHELL_DIALOGS_SCREENSHOTS, "wizard_last_page.png");
        click(wizard.getBackButton());
        captions.push_back(wizard.getNextButton()->GetLabel());
        EXPECT_FALSE(wizard.getBackButton()->IsEnabled());
        click(wizard.getNextButton());
        click(wizard.getNextButton());
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(captions, (std::vector<wxString>{"&Next >", "&Finish", "&Next >"}));
    // The start gives one "changed". Each of the three moves (to B, back to A, to B again) gives a
    // "changing" for the old page and a "changed" for the new one. The finish gives a "changing"
    // with no "changed" after it. That makes 1 + 3 * 2 + 1 = 8 entries.
    EXPECT_EQ(wizard.events,
              (Log{"changed A forward", "changing A forward", "changed B forward", "changing B back",
                   "changed A back", "changing A forward", "changed B forward", "changing B forward"}));
    EXPECT_EQ(wizard.log, (Log{"A entered forward", "A left forward", "B entered forward", "B left back",
                               "A entered back", "A left forward", "B entered forward", "B left forward"}));
}

TEST(Wizard, AnEnteredPageFocusesItsFocusWindow)
{
    TestWizard wizard;
    wizard.addPage("A");
    TestPage* second = wizard.addPage("B");
    // This control comes first on the page, so focus on the second one cannot be explained by
    // creation order.
    new wxTextCtrl(second, wxID_ANY, "first");
    auto* wanted = new wxTextCtrl(second, wxID_ANY, "wanted");
    second->setFocusWindow(wanted);
    wxWindow* focused = nullptr;
    wizard.run([&] {
        click(wizard.getNextButton());
        // Focus may move only after the toolkit has handled its events, so they are run before
        // asking. The answer has to be taken before Cancel closes the dialog.
        testsupport::letToolkitWork(5);
        focused = wxWindow::FindFocus();
        click(wizard.getCancelButton());
    });
    EXPECT_EQ(focused, wanted);
}

TEST(Wizard, ReplacedPageHooksStillSwitchPages)
{
    TestWizard wizard;
    // With the base hooks cut off, the same route as in the two-page test must still work and give
    // the same 8 events, which shows that the switching does not depend on these overrides.
    wizard.callBase = false;
    wizard.addPage("A");
    wizard.addPage("B");
    const bool finished = wizard.run([&] {
        click(wizard.getNextButton());
        click(wizard.getBackButton());
        click(wizard.getNextButton());
        click(wizard.getNextButton());
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(wizard.events.size(), 8u);
    // The page hooks are the base's business.
    EXPECT_TRUE(wizard.log.empty());
}

TEST(Wizard, AVetoedPageChangeKeepsThePage)
{
    TestWizard wizard;
    TestPage* first = wizard.addPage("A");
    TestPage* second = wizard.addPage("B");
    wizard.Show();
    ASSERT_TRUE(wizard.ShowPage(first, true));
    wizard.vetoChanging = true;
    // The veto comes back as false, and the wizard stays as it was, with A current and visible.
    // The later click on Next meets the same veto, so both ways of changing the page are covered.
    EXPECT_FALSE(wizard.ShowPage(second, true));
    EXPECT_EQ(wizard.GetCurrentPage(), first);
    EXPECT_TRUE(first->IsShown());
    EXPECT_FALSE(second->IsShown());
    click(wizard.getNextButton());
    EXPECT_EQ(wizard.GetCurrentPage(), first);
    wizard.vetoChanging = false;
    click(wizard.getNextButton());
    EXPECT_EQ(wizard.GetCurrentPage(), second);
}

TEST(Wizard, DisableNextLocksBackUntilReleased)
{
    TestWizard wizard;
    TestPage* first = wizard.addPage("A");
    TestPage* second = wizard.addPage("B");
    wizard.Show();
    wizard.ShowPage(first, true);
    // Moving on to B gives Back a page to return to. On A it would be disabled anyway, and the
    // lock could not be told apart from that.
    wizard.ShowPage(second, true);

    wizard.disableNext(true);
    EXPECT_FALSE(wizard.getBackButton()->IsEnabled());
    EXPECT_FALSE(wizard.getNextButton()->IsEnabled());
    // Next follows the page again at the next UI update; Back stays locked.
    wizard.updateUi();
    EXPECT_TRUE(wizard.getNextButton()->IsEnabled());
    EXPECT_FALSE(wizard.getBackButton()->IsEnabled());

    wizard.disableNext(false);
    EXPECT_TRUE(wizard.getBackButton()->IsEnabled());
    EXPECT_TRUE(wizard.getNextButton()->IsEnabled());

    // Without a previous page Back stays disabled.
    wizard.ShowPage(first, false);
    wizard.disableNext(true);
    wizard.disableNext(false);
    EXPECT_FALSE(wizard.getBackButton()->IsEnabled());
    EXPECT_TRUE(wizard.getNextButton()->IsEnabled());

    wizard.disableCancel(true);
    EXPECT_FALSE(wizard.getCancelButton()->IsEnabled());
    EXPECT_TRUE(wizard.isCancelDisabled());
    wizard.disableCancel(false);
    EXPECT_TRUE(wizard.getCancelButton()->IsEnabled());
}

TEST(Wizard, APageThatCannotProceedKeepsItsButtonDisabled)
{
    // Runs the same checks for both layouts. Without the extra style canProceed governs Next, with
    // it the separate Finish button. The 0 is written as a long so that both items of the list
    // have one type.
    for (long extra : {0L, kWizardExFinishButton}) {
        TestWizard wizard(extra);
        TestPage* first = wizard.addPage("A");
        TestPage* second = wizard.addPage("B");
        first->proceed = false;
        second->proceed = false;
        wizard.Show();
        wizard.ShowPage(first, true);
        wxButton* proceed = extra ? wizard.getFinishButton() : wizard.getNextButton();
        // Several rounds, because the state has to hold over repeated updates and not flip back
        // and forth.
        for (int round = 0; round < 3; ++round) {
            wizard.updateUi();
            EXPECT_FALSE(proceed->IsEnabled()) << extra << " " << round;
        }
        // canProceed only steers the button: ShowPage moves on from A although A says it cannot
        // proceed.
        wizard.ShowPage(second, true);
        wizard.updateUi();
        EXPECT_FALSE(proceed->IsEnabled()) << extra;
        // Changing the page's answer does nothing by itself; the button follows at the next UI
        // update.
        second->proceed = true;
        wizard.updateUi();
        EXPECT_TRUE(proceed->IsEnabled()) << extra;
        if (extra) {
            // The separate Finish button leaves Next to the links.
            EXPECT_FALSE(wizard.getNextButton()->IsEnabled());
            EXPECT_EQ(wizard.getNextButton()->GetLabel(), "&Next >");
        }
    }
}

TEST(Wizard, ModifiedMarkerFollowsThePagesUnlessIgnored)
{
    TestWizard wizard;
    TestPage* page = wizard.addPage("A");

    // While the ignore count is above 0, a page's change does not reach the wizard: the flag, the
    // title and the onModified hook all stay untouched.
    wizard.beginIgnoreModified();
    page->setModified(true);
    EXPECT_FALSE(wizard.isModified());
    EXPECT_EQ(wizard.GetTitle(), "Test wizard");
    EXPECT_EQ(wizard.modifiedCalls, 0);

    EXPECT_EQ(wizard.endIgnoreModified(), 0);
    // The page has to report again after the ignoring ends. The hook count of 1 below shows that
    // the earlier report was dropped and not replayed.
    page->setModified(true);
    EXPECT_TRUE(wizard.isModified());
    EXPECT_EQ(wizard.GetTitle(), "Test wizard*");
    EXPECT_EQ(wizard.modifiedCalls, 1);
    // A repeated report calls the hook again, so the count goes to 2, but the title does not get a
    // second asterisk.
    page->setModified(true);
    EXPECT_EQ(wizard.GetTitle(), "Test wizard*");
    EXPECT_EQ(wizard.modifiedCalls, 2);

    // Going back to unmodified takes the asterisk off and does not call the hook, so the count
    // stays at 2.
    page->setModified(false);
    EXPECT_FALSE(wizard.isModified());
    EXPECT_EQ(wizard.GetTitle(), "Test wizard");
    EXPECT_EQ(wizard.modifiedCalls, 2);

    // The counter never goes below 0.
    EXPECT_EQ(wizard.endIgnoreModified(), -1);
    // The unmatched call returned the -1 it would have reached, while the stored count stays at 0.
    // The next report from the page therefore gets through again.
    EXPECT_EQ(wizard.getIgnoreModifiedCount(), 0);
    page->setModified(true);
    EXPECT_TRUE(wizard.isModified());

    TestWizard untitled(0, wxEmptyString);
    TestPage* other = untitled.addPage("A");
    // An empty title stays empty instead of becoming a lone asterisk, while the flag and the hook
    // work as usual.
    other->setModified(true);
    EXPECT_TRUE(untitled.isModified());
    EXPECT_EQ(untitled.GetTitle(), wxEmptyString);
    EXPECT_EQ(untitled.modifiedCalls, 1);
}

TEST(Wizard, LayoutSettingsAreIgnoredOnceStarted)
{
    TestWizard wizard;
    TestPage* first = wizard.addPage("A");
    wizard.addPage("B");
    wizard.SetBorder(7);
    // Each side is raised to at least 270 on its own: the width of 300 is kept, and the height of
    // 200 becomes 270.
    wizard.SetPageSize(wxSize(300, 200));
    EXPECT_EQ(wizard.getBorder(), 7);
    EXPECT_EQ(wizard.GetPageSize(), wxSize(300, 270));
    wizard.Show();
    wizard.ShowPage(first, true);
    EXPECT_TRUE(wizard.isStarted());

    auto* big = new TestPage(&wizard, "big", wizard.log);
    // Makes the page larger than the wizard on both sides, so that any growth from the three calls
    // below would show. Once the first page has been shown, they leave the border and the page
    // size as they were.
    big->GetSizer()->Add(900, 700);
    wizard.SetBorder(20);
    wizard.SetPageSize(wxSize(800, 600));
    wizard.FitToPage(big);
    EXPECT_EQ(wizard.getBorder(), 7);
    EXPECT_EQ(wizard.GetPageSize(), wxSize(300, 270));
    // The page got the page size and the border.
    EXPECT_GE(first->GetSize().x, 300);
    EXPECT_GE(first->GetSize().y, 270);
    EXPECT_GE(first->GetPosition().x, 7);
}

TEST(Wizard, FitToPageRaisesToEveryLinkedPage)
{
    TestWizard wizard;
    TestPage* first = wizard.addPage("A");
    TestPage* second = wizard.addPage("B");
    second->GetSizer()->Add(420, 120);
    first->GetSizer()->Add(100, 310);
    // Mirrors the expected result: start at the 270 x 270 minimum and grow each side separately.
    // The second page sets the width and the first the height, so the size fits neither page alone
    // and proves that FitToPage follows the links.
    wxSize expected(270, 270);
    expected.IncTo(first->GetBestSize());
    expected.IncTo(second->GetBestSize());
    wizard.FitToPage(first);
    EXPECT_EQ(wizard.GetPageSize(), expected);
    EXPECT_GE(expected.x, 420);
    EXPECT_GE(expected.y, 310);
}

TEST(Wizard, CancelAndFinishVetoes)
{
    TestWizard wizard;
    wizard.addPage("A");
    wizard.allowCancel = false;
    bool stillRunning = false;
    const bool finished = wizard.run([&] {
        click(wizard.getCancelButton());
        stillRunning = wizard.IsModal() && wizard.IsShown();
        // Lifting the refusal lets the second click end the run; otherwise the modal loop would go
        // on and run() would not return.
        wizard.allowCancel = true;
        click(wizard.getCancelButton());
    });
    EXPECT_TRUE(stillRunning);
    EXPECT_FALSE(finished);

    // A separate Finish button follows canFinish at every page switch.
    TestWizard finishing(kWizardExFinishButton);
    TestPage* page = finishing.addPage("A");
    finishing.allowFinish = false;
    finishing.Show();
    finishing.ShowPage(page, true);
    EXPECT_FALSE(finishing.getFinishButton()->IsEnabled());
}

// Cancel asks the page first, then the wizard's parent (the dialog blocks
// events from travelling on by themselves).
TEST(Wizard, PageAndParentMayVetoCancelling)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    int parentAsked = 0;
    bool parentVetoes = true;
    frame->Bind(wxEVT_WIZARD_CANCEL, [&](wxWizardEvent& event) {
        ++parentAsked;
        if (parentVetoes)
            event.Veto();
    });
    {
        // The inner scope makes the wizard go before its parent. A parent window deletes its
        // children, which must not happen to an object on the stack.
        TestWizard wizard(0, "Owned", frame);
        TestPage* page = wizard.addPage("A");
        int pageAsked = 0;
        page->Bind(wxEVT_WIZARD_CANCEL, [&](wxWizardEvent& event) {
            EXPECT_EQ(event.GetPage(), page);
            EXPECT_FALSE(event.GetDirection());
            // On the first click the page vetoes and the parent is not asked. On the second the
            // page passes the event on and the parent vetoes. On the third both let it through. So
            // the page is asked 3 times and the parent 2 times.
            if (++pageAsked == 1)
                event.Veto();
            else
                event.Skip();
        });
        std::vector<bool> running;
        const bool finished = wizard.run([&] {
            click(wizard.getCancelButton());
            running.push_back(wizard.IsModal());
            click(wizard.getCancelButton());
            running.push_back(wizard.IsModal());
            parentVetoes = false;
            click(wizard.getCancelButton());
        });
        EXPECT_FALSE(finished);
        EXPECT_EQ(running, (std::vector<bool>{true, true}));
        EXPECT_EQ(pageAsked, 3);
        EXPECT_EQ(parentAsked, 2);
    }
    frame->Destroy();
    testsupport::letToolkitWork(2);
}

TEST(Wizard, HelpGoesToTheCurrentPage)
{
    TestWizard wizard(wxWIZARD_EX_HELPBUTTON);
    TestPage* first = wizard.addPage("A");
    std::vector<wxWizardPage*> asked;
    first->Bind(wxEVT_WIZARD_HELP, [&](wxWizardEvent& event) {
        EXPECT_TRUE(event.GetDirection());
        asked.push_back(event.GetPage());
    });
    // No page is current before the first ShowPage, so this click reaches nobody and the list
    // stays empty.
    click(wizard.getHelpButton());
    EXPECT_TRUE(asked.empty());
    wizard.Show();
    wizard.ShowPage(first, true);
    click(wizard.getHelpButton());
    EXPECT_EQ(asked, (std::vector<wxWizardPage*>{first}));
}

// A wizard that is not run modally goes by itself once a cancel or a finish
// stays allowed; the test reads nothing of it afterwards but the weak link.
TEST(Wizard, AModelessWizardDestroysItselfWhenDone)
{
    enum class End { Cancel, Finish };
    for (End end : {End::Cancel, End::Finish}) {
        // Made with new because the wizard deletes itself, which an object on the stack must not
        // do.
        auto* wizard = new TestWizard;
        wizard->addPage("A");
        wizard->allowCancel = false;
        wizard->allowFinish = false;
        wizard->ShowPage(wizard->pages.front(), true);
        wizard->Show();
        wxWeakRef<CWizard> alive(wizard);
        wxButton* button = end == End::Cancel ? wizard->getCancelButton() : wizard->getNextButton();

        click(button);
        // Deletion waits for the event loop, so the link says something only after the loop has
        // run. Here the wait shows that a refused click has not queued the wizard for deletion.
        testsupport::letToolkitWork(5);
        ASSERT_NE(alive.get(), nullptr) << "vetoed";
        if (end == End::Cancel) {
            EXPECT_TRUE(wizard->IsShown());
        }

        wizard->allowCancel = true;
        wizard->allowFinish = true;
        // The finish is tried again from a freshly shown first page, while the cancel goes on from
        // where it stood.
        if (end == End::Finish)
            wizard->ShowPage(wizard->pages.front(), true);
        click(end == End::Cancel ? wizard->getCancelButton() : wizard->getNextButton());
        testsupport::letToolkitWork(5);
        EXPECT_EQ(alive.get(), nullptr);
        // Reached with a live wizard only if the check above failed; it then keeps the leftover
        // window out of the later tests.
        if (alive) {
            alive->Destroy();
        }
    }
}

int pdaScreen()
{
    return wxSYS_SCREEN_PDA;
}

TEST(Wizard, SmallScreensGetTheCompactLayout)
{
    // The query is global and applies to wizards created from now on. The setter returns the one
    // it replaces, which has to be put back before `desktop` is built and before other tests run.
    const auto previous = common::dialog::wx::setWizardScreenTypeQuery(pdaScreen);
    {
        TestWizard wizard(wxWIZARD_EX_HELPBUTTON);
        EXPECT_EQ(wizard.getCancelButton()->GetWindowStyle() & wxBU_EXACTFIT, wxBU_EXACTFIT);
        EXPECT_EQ(wizard.getBackButton()->GetWindowStyle() & wxBU_EXACTFIT, wxBU_EXACTFIT);
        EXPECT_EQ(wizard.getHelpButton()->GetWindowStyle() & wxBU_EXACTFIT, wxBU_EXACTFIT);
        // Next is the one button of the four that keeps its normal width in the compact layout.
        EXPECT_EQ(wizard.getNextButton()->GetWindowStyle() & wxBU_EXACTFIT, 0);
        for (wxWindow* child : wizard.GetChildren())
            EXPECT_EQ(dynamic_cast<wxStaticLine*>(child), nullptr);
        // The default page size is half the screen on each side, rounded down: a screen of 1920 x
        // 1080 gives 960 x 540.
        EXPECT_EQ(wizard.GetPageSize(), wxSize(wxSystemSettings::GetMetric(wxSYS_SCREEN_X) / 2,
                                               wxSystemSettings::GetMetric(wxSYS_SCREEN_Y) / 2));
    }
    common::dialog::wx::setWizardScreenTypeQuery(previous);

    TestWizard desktop;
    EXPECT_EQ(desktop.getCancelButton()->GetWindowStyle() & wxBU_EXACTFIT, 0);
    int lines = 0;
    for (wxWindow* child : desktop.GetChildren())
        lines += dynamic_cast<wxStaticLine*>(child) != nullptr;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(desktop.GetPageSize(), wxSize(270, 270));
}

TEST(Wizard, TheBitmapSitsLeftOfThePagesAndSetsTheirHeight)
{
    // The height of 330 is above the minimum of 270 and becomes the page height. The width of 64
    // is not part of the page size, which stays 270 wide.
    wxBitmap bitmap(64, 330);
    CWizard wizard;
    wizard.Create(nullptr, 4711, "Pictured", bitmap, wxPoint(10, 10), wxDEFAULT_DIALOG_STYLE);
    ASSERT_NE(wizard.getStaticBitmap(), nullptr);
    EXPECT_EQ(wizard.GetPageSize(), wxSize(270, 330));
    Log log;
    auto* page = new TestPage(&wizard, "A", log);
    std::vector<int> ids;
    wizard.Bind(wxEVT_WIZARD_PAGE_CHANGED, [&](wxWizardEvent& event) {
        ids.push_back(event.GetId());
        // This handler runs before the wizard's own. Without Skip() the event would stop here, and
        // the page would not be told that it was entered.
        event.Skip();
    });
    wizard.Show();
    wizard.ShowPage(page, true);
    EXPECT_EQ(ids, std::vector<int>{4711});
    EXPECT_GT(page->GetPosition().x, wizard.getStaticBitmap()->GetPosition().x + 64);
    EXPECT_EQ(log, Log{"A entered forward"});
}

// The first panel has the three named controls that the test looks up by name. The second has just
// one of them and is 380 high, so it is the one that sets the size of the page area.
const char* const kPagesXrc = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="TestIntroPanel">
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>
      <object class="sizeritem">
        <flag>wxALL</flag><border>5</border>
        <object class="wxStaticBitmap" name="TopLeftIcon"><size>32,32</size></object>
      </object>
      <object class="sizeritem">
        <flag>wxALL</flag><border>5</border>
        <object class="wxStaticText" name="FirstTextLabel"><label>first</label></object>
      </object>
      <object class="sizeritem">
        <flag>wxALL</flag><border>5</border>
        <object class="wxStaticText" name="SecondTextLabel"><label>second</label></object>
      </object>
    </object>
  </object>
  <object class="wxPanel" name="TestTallPanel">
    <size>320,380</size>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>
      <object class="sizeritem">
        <flag>wxALL</flag><border>5</border>
        <object class="wxStaticText" name="FirstTextLabel"><label>first</label></object>
      </object>
      <object class="spacer"><size>300,360</size></object>
    </object>
  </object>
</resource>
)";

class XrcHelpWizardPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The handlers have to be registered before a panel is built, because they turn the class
        // names in the XML into controls.
        wxXmlResource::Get()->InitAllHandlers();
        wxStringInputStream input(wxString::FromUTF8(kPagesXrc));
        auto* document = new wxXmlDocument(input);
        ASSERT_TRUE(document->IsOk());
        // The resource set takes over the document, so nothing is deleted here. The name given is
        // the key by which the teardown removes it again.
        ASSERT_TRUE(wxXmlResource::Get()->LoadDocument(document, "wizard-pages"));
    }
    static void TearDownTestSuite() { wxXmlResource::Get()->Unload("wizard-pages"); }
};

TEST_F(XrcHelpWizardPageTest, ShowsItsTextsAndIconLaidOutByThePageArea)
{
    CWizard wizard;
    wizard.SetExtraStyle(wizard.GetExtraStyle() | wxWIZARD_EX_HELPBUTTON);
    wizard.Create(nullptr, wxID_ANY, "Help pages", wxNullBitmap, wxDefaultPosition, wxDEFAULT_DIALOG_STYLE);
    auto* intro = new halv::CXrcHelpWizardPage(&wizard, "TestIntroPanel", "producing-a-video");
    auto* tall = new halv::CXrcHelpWizardPage(&wizard, "TestTallPanel", "tall");
    intro->SetNext(tall);
    tall->SetPrev(intro);
    EXPECT_EQ(intro->getPageText(), "TestIntroPanel");
    EXPECT_EQ(intro->getHelpTopic(), "producing-a-video");

    wxBitmap icon(32, 32);
    {
        // The inner scope ends the drawing context, which releases the bitmap before it is handed
        // to the page.
        wxMemoryDC dc(icon);
        dc.SetBackground(*wxRED_BRUSH);
        dc.Clear();
    }
    wxWindow* panel = intro->initControls("Choose the format of the video.",
                                          "The profiles below fit the chosen device.", icon);
    ASSERT_NE(panel, nullptr);
    // This panel has no icon and no second label; initControls still returns it.
    ASSERT_NE(tall->initControls("Tall", "none", wxNullBitmap), nullptr);
    EXPECT_EQ(XRCCTRL(*panel, "FirstTextLabel", wxStaticText)->GetLabel(), "Choose the format of the video.");
    EXPECT_EQ(XRCCTRL(*panel, "SecondTextLabel", wxStaticText)->GetLabel(),
              "The profiles below fit the chosen device.");
    EXPECT_TRUE(XRCCTRL(*panel, "TopLeftIcon", wxStaticBitmap)->GetBitmap().IsOk());
    EXPECT_EQ(XRCCTRL(*panel, "TopLeftIcon", wxStaticBitmap)->GetBitmap().GetWidth(), 32);
    EXPECT_EQ(wizard.GetPageAreaSizer()->GetItemCount(), 2u);

    wizard.Show();
    ASSERT_TRUE(wizard.ShowPage(intro, true));
    testsupport::letToolkitWork();
    // Every page gets room for the tallest one; only the current one shows.
    EXPECT_GE(wizard.GetPageSize().y, 380);
    EXPECT_GE(intro->GetSize().y, 380);
    EXPECT_TRUE(intro->IsShown());
    EXPECT_FALSE(tall->IsShown());
    testsupport::saveScreenshot(&wizard, SHELL_DIALOGS_SCREENSHOTS, "wizard_xrc_help_page.png");

    wizard.ShowPage(tall, true);
    testsupport::letToolkitWork(5);
    // Switching pages does not resize them: both already had the size of the shared page area.
    EXPECT_EQ(tall->GetSize(), intro->GetSize());
    EXPECT_FALSE(intro->IsShown());

    // A panel the resources lack leaves the page empty.
    auto* missing = new halv::CXrcHelpWizardPage(&wizard, "NoSuchPanel", "none");
    // A missing panel makes the resource system log an error, which a GUI program may show in a
    // message box. Logging is muted until the end of the test.
    wxLogNull quiet;
    EXPECT_EQ(missing->initControls("a", "b", icon), nullptr);
}

} // namespace
