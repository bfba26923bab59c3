// The credits wizard driven inside its modal run: the page flow, the
// description carried between the pages, edit mode and the fading page's
// editing.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicText.h"
#include "graphics/TransformMatrix.h"
#include "graphics/components/Editor.h"
#include "halv/CreditsWizard.h"
#include "halv/CreditsWizardEditModulesList.h"
#include "halv/CreditsWizardResult.h"
#include "halv/HalvernApp.h"
#include "halv/ShowFrameRendering.h"
#include "halv/TrackListBoxCreditsItem.h"
#include "testsupport/AppEnvironment.h"
#include "testsupport/InkBounds.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

using halv::CCreditsWizard;
using halv::CCreditsWizardResult;

// Runs the script inside the wizard's modal run; Cancel when it does not end
// the run.
class Drive : public wxModalDialogHook {
public:
    // Register puts this object into the toolkit's list of modal hooks, so it has to be built
    // before the run it drives and must outlive it.
    explicit Drive(std::function<void(CCreditsWizard*)> script) : m_script(std::move(script)) { Register(); }
    ~Drive() override { Unregister(); }
    bool ran = false;

protected:
    // The toolkit calls this before a modal dialog opens. wxID_NONE lets the dialog open as usual;
    // another value would become its result without showing it. Dialogs that are not the wizard
    // pass through untouched, and once ran is set a second run is not scripted.
    int Enter(wxDialog* dialog) override
    {
        auto* wizard = dynamic_cast<CCreditsWizard*>(dialog);
        if (!wizard || ran)
            return wxID_NONE;
        ran = true;
        // The dialog's event loop has not started at this point, so the script is queued and runs
        // as soon as that loop handles pending events. It holds this, which is why the Drive must
        // not go away during the run.
        wizard->CallAfter([this, wizard] {
            m_script(wizard);
            // A script that finished the wizard has already ended the run, and it must not be
            // ended twice. A failed ASSERT in a script returns from the script only, so this line
            // also keeps such a test from hanging in the modal loop.
            if (wizard->IsModal())
                wizard->EndModal(wxID_CANCEL);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(CCreditsWizard*)> m_script;
};

// Show length 20 s; frames a grey of the time in tenths.
class Preview : public halv::ICreditsWizardImagePreviewListener {
public:
    double getShowLength() override { return 20; }
    std::unique_ptr<wxBitmap> renderPreviewImage(double time) override
    {
        times.push_back(time);
        wxImage image(160, 90);
        // At 12 s the level is 120 and at the show's end, 20 s, it is 200; the cap keeps later
        // times from wrapping around in the cast to a byte.
        const unsigned char level = (unsigned char)std::min(255.0, time * 10);
        image.SetRGB(wxRect(0, 0, 160, 90), level, level, level);
        return std::make_unique<wxBitmap>(image);
    }
    std::vector<double> times;
};

// The click goes straight into the button's handler, so its effects are there when ProcessEvent
// returns. The toolkit then gets time for what the handler only queued, such as a page change's
// repaint.
void press(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    testsupport::letToolkitWork(2);
}

void next(CCreditsWizard* wizard)
{
    press(wizard->getNextButton());
}

void back(CCreditsWizard* wizard)
{
    press(wizard->getBackButton());
}

// Select alone only changes the selection, so the activation event is built by hand. It is sent to
// the list's parent, which means a handler bound on the list itself would not see it.
void activate(wxListView* list, long row)
{
    list->Select(row);
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    event.SetEventObject(list);
    event.m_itemIndex = row;
    list->GetParent()->GetEventHandler()->ProcessEvent(event);
    testsupport::letToolkitWork(5);
}

// SetValue sends no radio button event, so a choice made here shows its effect only when the page
// is left. A missing button fails the test, but the ASSERT leaves just this helper and the calling
// script goes on.
void check(wxWindow* page, const char* radio)
{
    auto* button = dynamic_cast<wxRadioButton*>(page->FindWindow(radio));
    ASSERT_NE(button, nullptr) << radio;
    button->SetValue(true);
}

// The pages are empty documents. With a count of 0 the caller adds its own, and the 12 seconds
// serve as the known duration that later checks compare against.
orvo::P<CCreditsWizardResult> fadingCredits(std::int32_t position, int pages, const wxColour& colour)
{
    orvo::P<CCreditsWizardResult> credits = CCreditsWizardResult::create();
    credits->setType(CCreditsWizardResult::kFading);
    credits->setPosition(position);
    credits->setBackgroundColour(colour);
    credits->setDuration(12);
    for (int i = 0; i < pages; ++i)
        credits->addDocument(graphics::CGraphicDocument::create());
    return credits;
}

struct Outcome {
    bool finished = false;
    bool ran = false;
};

// The hook is in place before the run starts and is removed when this function returns, so ran is
// copied out. Both flags false means that the wizard refused to open; ran without finished means
// that it was cancelled.
Outcome runWizard(CCreditsWizardResult* begin, CCreditsWizardResult* end, CCreditsWizardResult* result,
                  bool edit, const std::function<void(CCreditsWizard*)>& script, Preview* preview = nullptr)
{
    Drive drive(script);
    auto* wizard = new CCreditsWizard(nullptr, preview);
    Outcome run;
    run.finished = wizard->run(begin, end, result, edit);
    run.ran = drive.ran;
    // Destroy only schedules the deletion of a top-level window. The toolkit passes after it let
    // the wizard really go before the next run begins.
    wizard->Destroy();
    testsupport::letToolkitWork(2);
    return run;
}

// The links between the pages are set up by the constructor, so they can be checked without a
// modal run and without a Drive.
TEST(CreditsWizard, FrameAndButtons)
{
    auto* wizard = new CCreditsWizard(nullptr, nullptr);
    EXPECT_EQ(wizard->GetId(), 6241);
    EXPECT_EQ(wizard->GetTitle(), "Create credit pages");
    EXPECT_EQ(wizard->getFinishLabel(), "&Create");
    EXPECT_EQ(wizard->getBackLabel(), "< &Back");
    EXPECT_EQ(wizard->getBorder(), -5);
    EXPECT_TRUE(wizard->HasFlag(wxWANTS_CHARS));
    EXPECT_EQ(wizard->getPositionPage()->GetNext(), wizard->getTypePage());
    EXPECT_EQ(wizard->getFadingPage()->GetPrev(), wizard->getBackgroundPage());
    EXPECT_EQ(wizard->getFadingPage()->GetNext(), nullptr);
    wizard->Destroy();
}

// Only the end has credits here. Finishing has to copy what was loaded from them, together with
// the changed duration, into the separate and still empty result.
TEST(CreditsWizard, ChoosingTheEndLoadsTheEndCreditsAndFinishStoresThem)
{
    const orvo::P<CCreditsWizardResult> end = fadingCredits(1, 2, wxColour(20, 40, 160));
    const orvo::P<CCreditsWizardResult> result = CCreditsWizardResult::create();
    const Outcome run = runWizard(nullptr, end.get(), result.get(), false, [&](CCreditsWizard* wizard) {
        EXPECT_EQ(wizard->GetCurrentPage(), wizard->getPositionPage());
        testsupport::saveWindowGrab(wizard, "credits_wizard_position.png");
        check(wizard->getPositionPage(), "EndRadioButton");
        next(wizard);
        ASSERT_EQ(wizard->GetCurrentPage(), wizard->getTypePage());
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(wizard->FindWindow("FadingPagesRadioButton"))->GetValue());
        // Back, the beginning (none there): the defaults, scrolling.
        back(wizard);
        check(wizard->getPositionPage(), "StartRadioButton");
        next(wizard);
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(wizard->FindWindow("ScrollingPageRadioButton"))->GetValue());
        // Returning to the end must load its credits again: the defaults shown for the beginning
        // may not have replaced them. The two steps forward then pass the type page and reach the
        // background.
        back(wizard);
        check(wizard->getPositionPage(), "EndRadioButton");
        next(wizard);
        next(wizard);
        ASSERT_EQ(wizard->GetCurrentPage(), wizard->getBackgroundPage());
        testsupport::letToolkitWork(2);
        // Kind 1 goes with a single colour: the credits were given a plain background colour, and
        // finishing stores kSingleColour with that same colour.
        EXPECT_EQ(wizard->getBackgroundPage()->getSelectedKind(), 1);
        EXPECT_EQ(wizard->getBackgroundPage()->getColour(), wxColour(20, 40, 160));
        testsupport::saveWindowGrab(wizard, "credits_wizard_background.png");
        next(wizard);
        ASSERT_EQ(wizard->GetCurrentPage(), wizard->getFadingPage());
        EXPECT_EQ(wizard->getNextButton()->GetLabel(), "&Create");
        EXPECT_EQ(wizard->getFadingPage()->getPagesList()->getPageCount(), 2);
        // Activating a module works on the current page and adds none, as the document count after
        // finishing is still 2.
        activate(wizard->getFadingPage()->getModulesList(), 0);
        testsupport::saveWindowGrab(wizard, "credits_wizard_fading.png");
        // ChangeValue sends no text event, so the field is read when the wizard finishes. The text
        // is cut at the comma, which turns "7,8" into the 7 seconds expected below.
        dynamic_cast<wxTextCtrl*>(wizard->getFadingPage()->FindWindow("DurationTextField"))
            ->ChangeValue("7,8");
        // On the last page this button finishes. The modal run is over afterwards, so the Drive
        // does not cancel it.
        next(wizard);
    });
    // Without this check a script that was not run would leave its own expectations untested.
    ASSERT_TRUE(run.ran);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(result->getType(), CCreditsWizardResult::kFading);
    EXPECT_EQ(result->getPosition(), CCreditsWizardResult::kEnd);
    EXPECT_EQ(result->getBackgroundType(), CCreditsWizardResult::kSingleColour);
    EXPECT_EQ(result->getColour(), wxColour(20, 40, 160));
    EXPECT_EQ(result->getDocumentCount(), 2);
    EXPECT_DOUBLE_EQ(result->getDuration(), 7);
}

// Both type choices are walked in one run, so the page after the background has to follow the
// latest choice and not the first one.
TEST(CreditsWizard, TheTypeLeadsToItsEditorAndAMissingPictureKeepsTheBackgroundPage)
{
    const orvo::P<CCreditsWizardResult> result = CCreditsWizardResult::create();
    const Outcome run = runWizard(nullptr, nullptr, result.get(), false, [&](CCreditsWizard* wizard) {
        next(wizard);
        check(wizard->getTypePage(), "FadingPagesRadioButton");
        next(wizard);
        next(wizard);
        EXPECT_EQ(wizard->GetCurrentPage(), wizard->getFadingPage());
        // Two steps back lead from the fading page over the background to the type page; two steps
        // forward then end at the other editor.
        back(wizard);
        back(wizard);
        check(wizard->getTypePage(), "ScrollingPageRadioButton");
        next(wizard);
        next(wizard);
        EXPECT_EQ(wizard->GetCurrentPage(), wizard->getScrollingPage());
        wizard->getScrollingPage()->insertTemplate(0, false);
        wizard->getScrollingPage()->insertTemplate(1, true);
        testsupport::saveWindowGrab(wizard, "credits_wizard_scrolling.png");
        back(wizard);
        check(wizard->getBackgroundPage(), "UseBackgroundImageRadioButton");
        // The answers object is made just before the steps that raise messages. No picture has
        // been chosen, so Next and Back are both refused, each with one message: hence 2 shown.
        testsupport::ModalAnswers answers;
        next(wizard);
        EXPECT_EQ(wizard->GetCurrentPage(), wizard->getBackgroundPage());
        back(wizard);
        EXPECT_EQ(wizard->GetCurrentPage(), wizard->getBackgroundPage());
        EXPECT_EQ(answers.shown().size(), 2u);
    });
    ASSERT_TRUE(run.ran);
    // The script ends on the background page, so the Drive cancels. The picture background picked
    // on that page must not reach the result, which stays transparent.
    EXPECT_FALSE(run.finished);
    EXPECT_EQ(result->getDocumentCount(), 0) << "Cancel stores nothing";
    EXPECT_EQ(result->getBackgroundType(), CCreditsWizardResult::kTransparent);
}

// In edit mode the third argument is input and output at once: the wizard opens on its content and
// writes the changes back into it.
TEST(CreditsWizard, EditModeOpensTheEditorOfTheType)
{
    const orvo::P<CCreditsWizardResult> edited = fadingCredits(1, 1, *wxBLACK);
    const Outcome run = runWizard(nullptr, nullptr, edited.get(), true, [&](CCreditsWizard* wizard) {
        EXPECT_EQ(wizard->GetCurrentPage(), wizard->getFadingPage());
        EXPECT_FALSE(wizard->getBackButton()->IsShown());
        EXPECT_EQ(wizard->getNextButton()->GetLabel(), "Ok");
        // The duration cannot be edited in this mode, so its field and label are hidden and the 12
        // seconds must come out unchanged.
        EXPECT_FALSE(wizard->getFadingPage()->FindWindow("DurationTextField")->IsShown());
        EXPECT_FALSE(wizard->getFadingPage()->FindWindow("m_staticText156")->IsShown());
        testsupport::saveWindowGrab(wizard, "credits_wizard_edit.png");
        wizard->getFadingPage()->addNewPage();
        next(wizard);
    });
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(edited->getDocumentCount(), 2);
    EXPECT_DOUBLE_EQ(edited->getDuration(), 12);

    const orvo::P<CCreditsWizardResult> odd = fadingCredits(1, 1, *wxBLACK);
    // Type 5 has no editor to open. The run returns false before it becomes modal, the hook is not
    // entered and the empty script stays unused.
    odd->setType(5);
    const Outcome refused = runWizard(nullptr, nullptr, odd.get(), true, [](CCreditsWizard*) {});
    EXPECT_FALSE(refused.finished);
    EXPECT_FALSE(refused.ran) << "not shown";
}

// A shipped module's text on a page of fading credits takes the same share
// of the screen in the editor's window pixels as in the show's frame: the
// editor draws texts at the size the show gives them.
TEST(CreditsWizard, EditorTextsTakeTheirShareOfTheScreenAsInTheShow)
{
    // The aspect is width over height. A page is 100 units wide, so its height is 100 / a: for
    // 16:9 that would be 56.25.
    const double a = halv::creditsPageAspect();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "modules");
    // The list is built only to get at a module's document; its frame is not shown.
    auto* modules = new halv::CCreditsWizardEditModulesList(frame, 6491, 1);
    ASSERT_GT(modules->getModuleCount(), 0);
    const orvo::P<graphics::CGraphicDocument> module = modules->getModuleDocument(0);
    orvo::P<graphics::CGraphicElement> text;
    // The search stops at the first text. The new page gets a clone, so the module's own document
    // keeps its element.
    for (std::int32_t e = 0; e < module->getElementCount() && !text; ++e)
        if (dynamic_cast<graphics::CGraphicText*>(module->getElement(e).get()))
            text = module->getElement(e)->clone();
    frame->Destroy();
    ASSERT_TRUE(text);
    const orvo::P<CCreditsWizardResult> edited = fadingCredits(1, 0, *wxBLACK);
    const orvo::P<graphics::CGraphicDocument> page = graphics::CGraphicDocument::create();
    page->addElement(text);
    page->setContentBox(graphics::CDoubleRect(0, 0, 100, 100 / a));
    edited->addDocument(page);

    // White text: every channel well above the backgrounds'.
    auto white = [](const wxImage& image, const wxRect& area) {
        return testsupport::inkBounds(image, [&](int x, int y) {
            return area.Contains(x, y) && image.GetRed(x, y) > 200 && image.GetGreen(x, y) > 200 &&
                   image.GetBlue(x, y) > 200;
        });
    };
    // The same credits object goes into the show's item and later into the wizard, so both
    // pictures come from one page. Second 6 is halfway through the 12, away from the fades at the
    // ends.
    const orvo::P<halv::CDynamicRowListBoxRowItem> item(
        orvo::createObject<halv::CTrackListBoxCreditsItem>(nullptr, edited.get(), 0, 12));
    const std::unique_ptr<wxBitmap> shown =
        halv::renderFrameAtTime({item}, 6, nullptr, false, false, false, *wxBLACK);
    ASSERT_TRUE(shown);
    const wxImage show = shown->ConvertToImage();
    const wxRect inShow = white(show, wxRect(show.GetSize()));
    ASSERT_FALSE(inShow.IsEmpty());

    const Outcome run = runWizard(nullptr, nullptr, edited.get(), true, [&](CCreditsWizard* wizard) {
        graphics::components::CEditor* editor = wizard->getFadingPage()->getEditor();
        // Without a selection no selection marks can be taken for white ink in the grab.
        editor->clearSelection();
        // The page fades in when shown; its ticks come later on a busy machine.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !editor->getTransitionController(); }));
        const wxImage window = testsupport::grabWindow(editor);
        ASSERT_TRUE(window.IsOk());
        window.SaveFile(testsupport::testOutputFolder() + "/credits_wizard_text_size.png", wxBITMAP_TYPE_PNG);
        // getViewParams fills the context's matrix, which maps page units to window pixels.
        // Sending the whole page through it gives the rectangle that the screen covers inside the
        // editor.
        graphics::CPaintContext context(nullptr, editor->getDocument().get());
        editor->getViewParams(context);
        const graphics::CDoubleRect screen = graphics::CTransformMatrix::transformRect(
            context.matrix, graphics::CDoubleRect(0, 0, 100, 100 / a));
        // Two pixels are left out on each side so that the screen's edge does not count as ink: a
        // screen 400 wide is searched over 396.
        const wxRect area(int(screen.x) + 2, int(screen.y) + 2, int(screen.width) - 4,
                          int(screen.height) - 4);
        ASSERT_GT(area.width, 200);
        const wxRect inEditor = white(window, area);
        ASSERT_FALSE(inEditor.IsEmpty());
        // Shares of the screen's width and height, to a pixel or two of
        // the smaller picture.
        const double slack = 2.5 / std::min(screen.height, double(show.GetHeight()));
        EXPECT_NEAR(inEditor.height / screen.height, double(inShow.height) / show.GetHeight(), slack);
        EXPECT_NEAR(inEditor.width / screen.width, double(inShow.width) / show.GetWidth(), slack);
        // The screen does not start at the window's top, so its offset is taken off first; the
        // show's frame starts at 0.
        EXPECT_NEAR((inEditor.y - screen.y) / screen.height, double(inShow.y) / show.GetHeight(), slack);
    });
    EXPECT_TRUE(run.ran);
}

// A fraction is dropped, not rounded, after a comma as well as after a point. Text without a
// number gives 30 seconds.
TEST(CreditsWizard, DurationTexts)
{
    struct Case {
        const char* text;
        double seconds;
    } const cases[] = {{"12,9", 12}, {"", 30}, {"abc", 30}, {"6", 6}, {"7.5", 7}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(halv::creditswizard::durationFromText(c.text), c.seconds) << c.text;
}

} // namespace
