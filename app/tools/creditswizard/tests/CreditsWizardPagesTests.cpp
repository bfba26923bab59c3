// The credits wizard's setup pages on a plain wizard: what they store and
// load, the background page's rules, its validation and its preview.

#include "graphics/GraphicContainer.h"
#include "graphics/components/View.h"
#include "halv/ClickableStaticBitmap.h"
#include "halv/CreditsWizardPages.h"
#include "halv/CreditsWizardResult.h"
#include "halv/HalvernApp.h"
#include "testsupport/AppEnvironment.h"
#include "testsupport/ColourAnswer.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <memory>

namespace {

using testsupport::ColourAnswer;

// Set by a call at namespace scope, so it runs during static initialisation, before any test body.
// Nothing reads the pointer afterwards, hence the maybe_unused.
[[maybe_unused]] testsupport::AppEnvironment* const environment =
    testsupport::addAppEnvironment({.start = true, .skin = true});

using halv::CCreditsWizardResult;
using namespace halv::creditswizard;

// FindWindow searches the parent and its descendants by window name. The cast gives null both for
// a missing name and for a control of another class. The expectation is not fatal, so the caller
// still gets that null, and dereferencing it ends the run just after the failure is reported.
template <class T> T* find(wxWindow* parent, const char* name)
{
    T* found = dynamic_cast<T*>(parent->FindWindow(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Owns the wizard that the pages are built on. Tests create pages with plain new and never delete
// them, because wx parents delete their child windows. A copy of this struct would call Destroy
// twice on one wizard, so keep it a local that is not copied.
struct Wizard {
    Wizard()
    {
        wizard = new common::dialog::wx::CWizard;
        wizard->Create(nullptr, 6241, "credits", wxNullBitmap, wxDefaultPosition, wxDEFAULT_DIALOG_STYLE);
    }
    ~Wizard() { wizard->Destroy(); }
    common::dialog::wx::CWizard* wizard;
};

// Writes a PNG filled with one colour, so a single pixel is enough to tell which file a preview
// came from. The file lives in the given directory, which must outlast every use of the returned
// path. A failed save is reported, but the path is returned all the same.
std::string writePicture(const testsupport::TempDir& dir, const char* name, const wxColour& colour)
{
    wxImage image(160, 120);
    image.SetRGB(wxRect(0, 0, 160, 120), colour.Red(), colour.Green(), colour.Blue());
    const std::string path = dir.file(name);
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    return path;
}

TEST(CreditsWizardPages, PositionAndTypeStoreAndLoadTheirChoice)
{
    Wizard w;
    auto* position = new CSelectPositionPage(w.wizard);
    auto* type = new CSelectTypePage(w.wizard);
    EXPECT_EQ(position->getHelpTopic(), "halv_CCreditsWizard_CSelectTypePage");
    EXPECT_EQ(type->getHelpTopic(), "halv_CCreditsWizard_CSelectTypePage");
    EXPECT_NE(dynamic_cast<halv::CClickableStaticBitmap*>(position->FindWindow("EndBitmap")), nullptr);
    const orvo::P<CCreditsWizardResult> result = CCreditsWizardResult::create();

    // The order matters: position 2 does not touch the choice, so its expected false is left over
    // from the 0 before it. Placed straight after the 1, it would read true.
    struct Case {
        std::int32_t position;
        bool end;
    } const cases[] = {{1, true}, {0, false}, {2, false}};
    for (const Case& c : cases) {
        result->setPosition(c.position);
        position->loadFromResult(result.get());
        EXPECT_EQ(position->isEndSelected(), c.end) << c.position;
    }
    // A timestamp leaves the end chosen before.
    result->setPosition(1);
    position->loadFromResult(result.get());
    result->setPosition(2);
    position->loadFromResult(result.get());
    // The result holds 2 at this point, so reading 1 afterwards shows that the page wrote its own
    // choice over it.
    position->storeToResult(result.get());
    EXPECT_EQ(result->getPosition(), 1);

    // Each value differs from the one before, so every pass has to change the selection. The 7 put
    // in the fresh result is neither kind and can only disappear if the page stores its own.
    for (const std::int32_t kind : {1, 0, 1}) {
        result->setType(kind);
        type->loadFromResult(result.get());
        const orvo::P<CCreditsWizardResult> stored = CCreditsWizardResult::create();
        stored->setType(7);
        type->storeToResult(stored.get());
        EXPECT_EQ(stored->getType(), kind);
    }
}

TEST(CreditsWizardPages, ClickablePicturesSelectAfterThePress)
{
    Wizard w;
    auto* position = new CSelectPositionPage(w.wizard);
    auto* type = new CSelectTypePage(w.wizard);
    struct Case {
        wxWindow* page;
        const char* bitmap;
        const char* radio;
    } const cases[] = {{position, "EndBitmap", "EndRadioButton"},
                       {position, "StartBitmap", "StartRadioButton"},
                       {type, "FadingPagesBitmap", "FadingPagesRadioButton"},
                       {type, "ScrollingPageBitmap", "ScrollingPageRadioButton"}};
    for (const Case& c : cases) {
        auto* bitmap = find<wxWindow>(c.page, c.bitmap);
        auto* radio = find<wxRadioButton>(c.page, c.radio);
        // Cleared first, so that a set radio button at the end can only come from the press.
        radio->SetValue(false);
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetEventObject(bitmap);
        // ProcessEvent runs the handlers before it returns, so the next check sees the state
        // straight after the press. The selection itself arrives only once the toolkit has worked
        // through its queue.
        bitmap->GetEventHandler()->ProcessEvent(press);
        EXPECT_FALSE(radio->GetValue()) << c.bitmap << ": the click is queued";
        testsupport::letToolkitWork(3);
        EXPECT_TRUE(radio->GetValue()) << c.bitmap;
    }
}

TEST(CreditsWizardPages, BackgroundKindsStoreAndLoad)
{
    testsupport::TempDir dir;
    const wxFileName picture(wxString::FromUTF8(writePicture(dir, "back.png", *wxRED)));
    Wizard w;
    auto* page = new CSelectBackgroundPage(w.wizard);
    auto* text = find<wxTextCtrl>(page, "ImageFileTextCtrl");
    const wxColour blue(20, 40, 160);

    // The typed text is expected only for kind 0. The fade flag alternates, so a value left from
    // the previous pass would be noticed.
    struct Case {
        std::int32_t kind;
        bool fade;
        wxString typed;
    } const cases[] = {{0, false, picture.GetFullPath()}, {1, true, ""}, {2, false, ""}, {3, true, ""}};
    for (const Case& c : cases) {
        const orvo::P<CCreditsWizardResult> source = CCreditsWizardResult::create();
        source->setFadeInOut(c.fade);
        // Every case starts as a gradient with both a colour and a picture, and the branches below
        // then switch the kind. Kind 2 therefore needs no branch of its own.
        source->setBackgroundGradient(blue, picture);
        if (c.kind == 0)
            source->setBackgroundImage(picture);
        else if (c.kind == 1)
            source->setBackgroundColour(blue);
        else if (c.kind == 3)
            source->setBackgroundTransparent();
        page->loadFromResult(source.get());
        testsupport::letToolkitWork(3);
        EXPECT_EQ(page->getSelectedKind(), c.kind);
        EXPECT_EQ(text->GetValue(), c.typed) << c.kind;
        // Sends the update events to the page and its children now instead of waiting for idle
        // time, so the enabled states checked next belong to the kind just loaded.
        page->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_EQ(find<wxCheckBox>(page, "FadeCreditsInOutCheckBox")->IsEnabled(), c.kind != 3);
        EXPECT_EQ(text->IsEnabled(), c.kind == 0);
        EXPECT_EQ(find<wxWindow>(page, "SelectColorButton")->IsEnabled(), c.kind == 1);
        EXPECT_EQ(find<wxWindow>(page, "SelectGradientButton")->IsEnabled(), c.kind == 2);
        // Kind 0 passes because the picture exists. The other three pass with an empty file name,
        // so that field counts only for a picture background.
        EXPECT_TRUE(page->validate());

        const orvo::P<CCreditsWizardResult> stored = CCreditsWizardResult::create();
        page->storeToResult(stored.get());
        EXPECT_EQ(stored->getBackgroundType(), c.kind);
        EXPECT_EQ(stored->isFadeInOut(), c.fade) << "kept even where the box is disabled";
        // A gradient is the one kind checked for both values, since it combines the colour with
        // the picture.
        if (c.kind == 1 || c.kind == 2) {
            EXPECT_EQ(stored->getColour(), blue);
        }
        if (c.kind == 0 || c.kind == 2) {
            EXPECT_EQ(stored->getBackgroundImage().GetFullPath(), picture.GetFullPath());
        }
    }
}

TEST(CreditsWizardPages, RadiosStayExclusiveAndColoursComeFromTheDialog)
{
    Wizard w;
    auto* page = new CSelectBackgroundPage(w.wizard);
    auto* colour = find<wxRadioButton>(page, "UseColorBackgroundRadioButton");
    colour->SetValue(true);
    // SetValue changes the button without sending an event, so the selection event a user's click
    // would cause is built and sent by hand.
    wxCommandEvent selected(wxEVT_RADIOBUTTON, colour->GetId());
    selected.SetEventObject(colour);
    page->GetEventHandler()->ProcessEvent(selected);
    EXPECT_EQ(page->getSelectedKind(), 1);
    EXPECT_FALSE(find<wxRadioButton>(page, "TransparentRadioButton")->GetValue());
    {
        // The answer has to be alive while the click is processed, as the handler asks for the
        // colour inside ProcessEvent. The block ends it before the next one is set up.
        ColourAnswer answer(wxColour(20, 40, 160));
        wxCommandEvent click(wxEVT_BUTTON, find<wxWindow>(page, "SelectColorButton")->GetId());
        page->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(answer.asked, 1);
    }
    EXPECT_EQ(page->getColour(), wxColour(20, 40, 160));
    {
        // An invalid colour stands for a cancelled dialog. The braces are needed: with round
        // brackets, this line would declare a function instead of an object.
        ColourAnswer cancel{wxColour()};
        wxCommandEvent click(wxEVT_BUTTON, find<wxWindow>(page, "SelectGradientColorButton")->GetId());
        page->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(cancel.asked, 1);
    }
    EXPECT_EQ(page->getColour(), wxColour(20, 40, 160)) << "both buttons edit one colour; cancel keeps it";
}

TEST(CreditsWizardPages, APictureBackgroundNeedsAnExistingFile)
{
    testsupport::TempDir dir;
    const std::string first = writePicture(dir, "first.png", *wxRED);
    const std::string typed = writePicture(dir, "typed.png", *wxGREEN);
    Wizard w;
    auto* page = new CSelectBackgroundPage(w.wizard);
    const orvo::P<CCreditsWizardResult> source = CCreditsWizardResult::create();
    // No file is ever written under this name, so the path is well formed but leads nowhere.
    source->setBackgroundImage(wxFileName(wxString::FromUTF8(dir.file("missing.png"))));
    page->loadFromResult(source.get());
    testsupport::letToolkitWork(3);
    {
        testsupport::ModalAnswers answers;
        EXPECT_FALSE(page->validate());
        // Fatal on purpose of safety for the next lines, which index the first message.
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].message, "Please select a valid background image.");
        EXPECT_EQ(answers.shown()[0].caption, "Could not open image file");
        // An empty name is refused just like a missing file, which brings the number of messages
        // to two.
        find<wxTextCtrl>(page, "ImageFileTextCtrl")->ChangeValue("");
        EXPECT_FALSE(page->validate());
        EXPECT_EQ(answers.shown().size(), 2u);
    }
    EXPECT_EQ(page->getBackgroundPicture(16.0 / 9.0), nullptr) << "a missing file has no picture";

    // The browsed file is cached under its path.
    source->setBackgroundImage(wxFileName(wxString::FromUTF8(first)));
    page->loadFromResult(source.get());
    testsupport::letToolkitWork(3);
    const wxBitmap* cached = page->getBackgroundPicture(16.0 / 9.0);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->GetWidth(), 600);
    // Compares pointers, not pixels: a picture built anew for the second call would normally have
    // another address.
    EXPECT_EQ(page->getBackgroundPicture(16.0 / 9.0), cached) << "same path, same picture";

    // A typed existing path is what is stored (and previewed).
    find<wxTextCtrl>(page, "ImageFileTextCtrl")->ChangeValue(wxString::FromUTF8(typed));
    EXPECT_TRUE(page->validate());
    const orvo::P<CCreditsWizardResult> stored = CCreditsWizardResult::create();
    page->storeToResult(stored.get());
    EXPECT_EQ(stored->getBackgroundImage().GetFullPath(), wxString::FromUTF8(typed));
    const wxImage shown = page->getBackgroundPicture(16.0 / 9.0)->ConvertToImage();
    // The picture is 600 wide, and at 16:9 about 337 high, so (300, 168) is its middle. Pure green
    // is (0, 255, 0); the cached red picture would fail both checks. The margins leave room for
    // small changes from scaling.
    EXPECT_GT(shown.GetGreen(300, 168), 200);
    EXPECT_LT(shown.GetRed(300, 168), 50);
}

TEST(CreditsWizardPages, NextFollowsTheLoadedType)
{
    Wizard w;
    auto* page = new CSelectBackgroundPage(w.wizard);
    auto* scrolling = new CSelectTypePage(w.wizard);
    auto* fading = new CSelectTypePage(w.wizard);
    EXPECT_EQ(page->GetNext(), nullptr);
    page->setNextPage(0, scrolling);
    page->setNextPage(1, fading);
    const orvo::P<CCreditsWizardResult> result = CCreditsWizardResult::create();
    // Type 0 leads to the page set at index 0 and type 1 to the one at index 1. Going from 1 to 0
    // makes the second load change the answer.
    for (const std::int32_t type : {1, 0}) {
        result->setType(type);
        page->loadFromResult(result.get());
        EXPECT_EQ(page->GetNext(), type == 0 ? static_cast<wxWizardPage*>(scrolling) : fading);
    }
    // No page was set for 5, so the answer must become null and not stay at the scrolling page
    // from the last load.
    result->setType(5);
    page->loadFromResult(result.get());
    EXPECT_EQ(page->GetNext(), nullptr);
    testsupport::letToolkitWork(3);
}

TEST(CreditsWizardPages, ThePreviewShowsTheBackgroundUnderTheExampleText)
{
    Wizard w;
    auto* page = new CSelectBackgroundPage(w.wizard);
    const orvo::P<CCreditsWizardResult> source = CCreditsWizardResult::create();
    source->setBackgroundColour(wxColour(20, 40, 160));
    page->loadFromResult(source.get());
    testsupport::letToolkitWork(3);
    // Shown once the fade has run; hidden here, so it is the next document.
    const auto shownDocument = [page] {
        graphics::components::CView* view = page->getPreview();
        return orvo::P<graphics::CGraphicDocument>(view->getNextDocument() ? view->getNextDocument()
                                                                           : view->getDocument().get());
    };
    const orvo::P<graphics::CGraphicDocument> shown = shownDocument();
    ASSERT_NE(shown.get(), nullptr);
    // Fatal, because element 0 is read next. The background comes first in the document, below the
    // text, and cannot be selected.
    ASSERT_EQ(shown->getElementCount(), 2) << "the background and the text";
    EXPECT_FALSE(shown->getElement(0)->isSelectable());
    source->setBackgroundTransparent();
    page->loadFromResult(source.get());
    testsupport::letToolkitWork(3);
    // A transparent background adds no element at all, so the count drops from two to one.
    EXPECT_EQ(shownDocument()->getElementCount(), 1) << "only the text";
    // 320 by 180 is 16:9, the same ratio the picture test asks for.
    EXPECT_EQ(page->getPreview()->GetMinSize(), wxSize(320, 180));
}

} // namespace
