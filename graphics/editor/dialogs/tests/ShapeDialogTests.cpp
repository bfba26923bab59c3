// The shape dialog: loading and applying a shape, the value labels, the
// corner-radius row, the fill combos, help, and a real run with the preview
// showing the page around the shape (screenshot dialog_shape.png).

#include "DialogTestSupport.h"

#include "graphics/FreeForm.h"
#include "graphics/GraphicShape.h"
#include "graphics/SkinManager.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/EditShapeDialog.h"
#include "graphics/components/View.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <memory>

namespace {

using namespace dialogtests;

// The 2 wide solid pen and, for an opaque fill, an alpha of 255 are the starting values the tests
// compare against after OK or Cancel. Changing them here changes what those assertions mean.
orvo::P<CGraphicShape> makeShape(std::int32_t type, const wxColour& fill)
{
    orvo::P<CGraphicShape> shape =
        CGraphicShape::create(CDoubleRect(40, 30, 80, 50), wxPen(*wxBLACK, 2), wxBrush(fill));
    shape->setShapeType(type);
    return shape;
}

struct ShapeDialog : testing::Test {
    void SetUp() override
    {
        // The skin manager is one shared instance, so the art folder is set again for every test
        // instead of relying on an earlier test having done it.
        loadResources();
        CSkinManager::getInstance()->setArtFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
    }
    // The dialog goes to the guard in end straight away. A second call would replace that guard,
    // so tests that need another dialog create it themselves with a local guard and leave this one
    // alone.
    CEditShapeDialog* make(CGraphicShape* element, IHelpHandler* help = nullptr)
    {
        dialog = new CEditShapeDialog(element, help, parent.frame);
        end = std::make_unique<CDestroyOnExit>(dialog);
        return dialog;
    }
    // Setting a wxSlider's value from code sends no event, so the scroll event is built by hand
    // and sent after the value is in place. ProcessEvent runs the handlers before it returns, so a
    // test can check labels and the working shape on the next line.
    void scroll(wxSlider* slider, int value)
    {
        slider->SetValue(value);
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), value);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
    }
    // As with the slider, SetValue alone would move the mark without the dialog hearing of it. The
    // event has to follow the value, because a handler may read the button's state.
    void choose(wxRadioButton* button)
    {
        button->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    // The entry is an index into the combo's list, so the numbers used by the tests depend on the
    // order of its colours.
    void pick(CColorComboBox* combo, int entry)
    {
        combo->SetSelection(entry);
        wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
        event.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(event);
    }
    void tick(wxCheckBox* box, bool on)
    {
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }

    Parent parent;
    ScriptRunner runner;
    CEditShapeDialog* dialog = nullptr;
    // Members are destroyed in reverse order. Declared last, the guard goes first, while the
    // script runner and the parent frame still exist.
    std::unique_ptr<CDestroyOnExit> end;
};

TEST_F(ShapeDialog, TextsRangesAndHelp)
{
    orvo::P<CGraphicShape> shape = makeShape(0, *wxRED);
    make(shape.get());
    EXPECT_EQ(dialog->GetTitle(), "Edit shape");
    EXPECT_GE(dialog->GetSize().x, 576);
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL))->GetLabel(), "Abort");
    EXPECT_EQ(dialog->getNoBrushBox()->GetLabel(), "No brush");
    // The ids are written as plain numbers on purpose of comparison: a renumbered control fails
    // here even if the code that uses it still compiles.
    EXPECT_EQ(dialog->getNoPenBox()->GetId(), 1007);
    EXPECT_EQ(dialog->getTransparencySlider()->GetMax(), 255);
    EXPECT_EQ(dialog->getCornerRadiusSlider()->GetMax(), 20);
    EXPECT_EQ(dialog->getPenCombo()->GetId(), 1102);
    EXPECT_EQ(dialog->getFillCombo(0)->GetId(), 1100);
    EXPECT_EQ(dialog->getFillCombo(1)->GetId(), 1101);
    // This dialog was made without a help handler, so the button exists but stays hidden. The
    // second dialog below has a handler and must show it.
    EXPECT_FALSE(dialog->FindWindow("m_pHelpButton")->IsShown());
    // The static boxes hold their controls.
    EXPECT_NE(dynamic_cast<wxStaticBox*>(dialog->getShapeButton(0)->GetParent()), nullptr);

    orvo::P<RecordingHelp> help(new RecordingHelp, orvo::takeOver);
    auto* withHelp = new CEditShapeDialog(shape.get(), help.get(), parent.frame);
    // Declared after help, this guard is destroyed before it, so the handler outlives the dialog
    // that was given a pointer to it.
    const CDestroyOnExit endHelp(withHelp);
    wxWindow* button = withHelp->FindWindow("m_pHelpButton");
    ASSERT_TRUE(button->IsShown());
    // An accelerator key reaches a window as a menu command, not as a button click. The event
    // therefore has type wxEVT_MENU, carries the help button's id and goes to the dialog itself.
    wxCommandEvent f1(wxEVT_MENU, button->GetId());
    withHelp->ProcessWindowEvent(f1);
    // Comparing the whole list also proves that the topic was requested exactly once.
    EXPECT_EQ(help->topics, (std::vector<wxString>{"graphics_edit_shape"}));
}

TEST_F(ShapeDialog, TransparencyLabelsAndTheCornerRadiusRow)
{
    orvo::P<CGraphicShape> shape = makeShape(CGraphicShape::kRoundedRectangle, wxColour(0, 0, 255, 255));
    // 35 lies above the slider's maximum of 20. The slider shows 20, and OK writes that 20 back
    // although nobody touched the row.
    shape->setCornerRadius(35);
    make(shape.get());
    // The script runs while showModalFor is under way, and the id it returns is the dialog's
    // result: wxID_OK makes showModalFor return true, wxID_CANCEL false. Checks on the open dialog
    // belong inside it, checks on the applied shape after it.
    runner.modal = [&](wxTopLevelWindow*) {
        EXPECT_EQ(dialog->getTransparencyValue()->GetLabel(), "0 %");
        EXPECT_EQ(dialog->getCornerRadiusSlider()->GetValue(), 20);
        EXPECT_TRUE(dialog->getCornerRadiusSlider()->IsShown());
        // The percentage is cut off, not rounded: 128 of 255 is 50.2 and shows 50, while 254 is
        // 99.6 and shows 99. Only the full 255 reads 100 %.
        const std::pair<int, const char*> labels[] = {
            {0, "0 %"}, {128, "50 %"}, {254, "99 %"}, {255, "100 %"}};
        for (const auto& [value, label] : labels) {
            scroll(dialog->getTransparencySlider(), value);
            EXPECT_EQ(dialog->getTransparencyValue()->GetLabel(), label);
        }
        scroll(dialog->getTransparencySlider(), 100);
        // The slider holds transparency and the brush holds opacity, so the alpha is 255 - 100 =
        // 155.
        EXPECT_EQ(dialog->getWorkingShape()->getBrush().GetColour().Alpha(), 155) << "the preview follows";
        // Leaving the rounded rectangle hides the radius row and coming back shows it. Ending on
        // the rounded rectangle also keeps the shape type for the radius check after OK.
        choose(dialog->getShapeButton(CGraphicShape::kEllipse));
        EXPECT_FALSE(dialog->getCornerRadiusSlider()->IsShown());
        choose(dialog->getShapeButton(CGraphicShape::kRoundedRectangle));
        EXPECT_TRUE(dialog->getCornerRadiusSlider()->IsShown());
        return int(wxID_OK);
    };
    ASSERT_TRUE(dialog->showModalFor(shape.get()));
    EXPECT_EQ(shape->getCornerRadius(), 20);
    EXPECT_EQ(shape->getBrush().GetColour().Alpha(), 155);
    // Nothing in the script touches the pen, so its width has to survive the trip through the
    // dialog.
    EXPECT_EQ(shape->getPen().GetWidth(), 2);
}

TEST_F(ShapeDialog, EllipseNoPenAndHalfTransparent)
{
    orvo::P<CGraphicShape> shape = makeShape(0, *wxRED);
    make(shape.get());
    runner.modal = [&](wxTopLevelWindow*) {
        EXPECT_TRUE(dialog->getShapeButton(0)->GetValue());
        EXPECT_FALSE(dialog->getCornerRadiusSlider()->IsShown());
        choose(dialog->getShapeButton(CGraphicShape::kEllipse));
        tick(dialog->getNoPenBox(), true);
        scroll(dialog->getTransparencySlider(), 128);
        return int(wxID_OK);
    };
    ASSERT_TRUE(dialog->showModalFor(shape.get()));
    EXPECT_EQ(shape->getShapeType(), CGraphicShape::kEllipse);
    EXPECT_EQ(shape->getPen().GetStyle(), wxPENSTYLE_TRANSPARENT);
    // 255 - 128 = 127. The red check below shows that only the alpha of the fill changes, not its
    // colour.
    EXPECT_EQ(shape->getBrush().GetColour().Alpha(), 127);
    EXPECT_EQ(shape->getBrush().GetColour().Red(), 255);
    // Only one fill colour was ever in play, so applying the dialog must not turn the plain brush
    // into a gradient.
    EXPECT_FALSE(shape->getGradient().ok);
}

TEST_F(ShapeDialog, FillsGradientsAndNoBrush)
{
    orvo::P<CGraphicShape> shape = makeShape(0, *wxRED);
    make(shape.get());
    runner.modal = [&](wxTopLevelWindow*) {
        // The first fill is still red, so a blue second one makes the two differ, and that
        // difference is what switches the gradient on.
        pick(dialog->getFillCombo(1), 13); // blue
        EXPECT_TRUE(dialog->getWorkingShape()->getGradient().ok);
        pick(dialog->getFillCombo(0), 9); // green: the second follows
        EXPECT_EQ(dialog->getFillCombo(1)->getColour(), wxColour(0, 255, 0));
        EXPECT_FALSE(dialog->getWorkingShape()->getGradient().ok);
        // The fills are made different again before the brush is switched off. With both still
        // green the missing gradient at the end would prove nothing about the box.
        pick(dialog->getFillCombo(1), 13);
        tick(dialog->getNoBrushBox(), true);
        return int(wxID_OK);
    };
    ASSERT_TRUE(dialog->showModalFor(shape.get()));
    EXPECT_EQ(shape->getBrush().GetStyle(), wxBRUSHSTYLE_TRANSPARENT);
    EXPECT_FALSE(shape->getGradient().ok) << "no brush, no gradient, though the fills differ";

    // A gradient loads into both combos and goes back as it was.
    orvo::P<CGraphicShape> graded = makeShape(0, *wxRED);
    graded->setGradient(CGradient(wxColour(255, 0, 0), wxColour(0, 0, 255), 0));
    auto* second = new CEditShapeDialog(graded.get(), nullptr, parent.frame);
    const CDestroyOnExit endSecond(second);
    // Replaces the first script, which works on the other dialog. This one changes nothing, so the
    // gradient found after OK can only come from what the dialog loaded.
    runner.modal = [&](wxTopLevelWindow*) {
        EXPECT_EQ(second->getFillCombo(1)->getColour(), wxColour(0, 0, 255));
        return int(wxID_OK);
    };
    ASSERT_TRUE(second->showModalFor(graded.get()));
    EXPECT_TRUE(graded->getGradient().ok);
    EXPECT_EQ(graded->getGradient().end, wxColour(0, 0, 255));
}

TEST_F(ShapeDialog, FreeFormsAndCancel)
{
    orvo::P<CGraphicShape> star = makeShape(CGraphicShape::kFreeForm, *wxRED);
    star->setFreeForm(CFreeFormStar::create());
    make(star.get());
    runner.modal = [&](wxTopLevelWindow*) {
        // All free forms share the type kFreeForm. The button is chosen by which form it is: 3 for
        // the star, 6 for the triangle.
        EXPECT_TRUE(dialog->getShapeButton(3)->GetValue());
        choose(dialog->getShapeButton(6));
        return int(wxID_OK);
    };
    ASSERT_TRUE(dialog->showModalFor(star.get()));
    // Stops the test here if the form is gone, since the next line dereferences it.
    ASSERT_TRUE(star->getFreeForm());
    EXPECT_EQ(star->getFreeForm()->getName(), "freeform.triangle");

    // An unknown free form checks nothing and OK keeps it.
    struct Unknown : CFreeForm {
        // It borrows the star's outline but has its own name, so a dialog that matched forms by
        // outline would wrongly check button 3.
        Unknown() : CFreeForm("freeform.cloud", CFreeFormStar::createOutline()) {}
        wxString getDisplayName() const override { return "Cloud"; }
        orvo::P<CFreeForm> clone() const override { return orvo::P<CFreeForm>(new Unknown, orvo::takeOver); }
    };
    orvo::P<CGraphicShape> cloud = makeShape(CGraphicShape::kFreeForm, *wxRED);
    orvo::P<CFreeForm> form(new Unknown, orvo::takeOver);
    cloud->setFreeForm(form);
    auto* other = new CEditShapeDialog(cloud.get(), nullptr, parent.frame);
    const CDestroyOnExit endOther(other);
    runner.modal = [&](wxTopLevelWindow*) {
        // Indices 0 to 6 include the star's 3 and the triangle's 6, so neither known free form may
        // claim the unknown one.
        for (int i = 0; i < 7; ++i) {
            EXPECT_FALSE(other->getShapeButton(i)->GetValue()) << i;
        }
        return int(wxID_OK);
    };
    ASSERT_TRUE(other->showModalFor(cloud.get()));
    EXPECT_EQ(cloud->getShapeType(), CGraphicShape::kFreeForm);
    // Compares pointers: the very same form object must still be there, not a clone of it.
    EXPECT_EQ(cloud->getFreeForm().get(), form.get());

    // Cancel after changes leaves the shape as it was.
    orvo::P<CGraphicShape> kept = makeShape(0, *wxRED);
    auto* third = new CEditShapeDialog(kept.get(), nullptr, parent.frame);
    const CDestroyOnExit endThird(third);
    runner.modal = [&](wxTopLevelWindow*) {
        // Shape type, pen and fill are each changed once, and each has its own check below, so a
        // value that leaks through Cancel can be told apart.
        choose(third->getShapeButton(2));
        tick(third->getNoPenBox(), true);
        scroll(third->getTransparencySlider(), 200);
        return int(wxID_CANCEL);
    };
    EXPECT_FALSE(third->showModalFor(kept.get()));
    EXPECT_EQ(kept->getShapeType(), 0);
    EXPECT_EQ(kept->getPen().GetStyle(), wxPENSTYLE_SOLID);
    EXPECT_EQ(kept->getBrush().GetColour().Alpha(), 255);
}

TEST_F(ShapeDialog, ThePreviewShowsThePageAroundTheShape)
{
    orvo::P<CGraphicDocument> page = CGraphicDocument::create();
    page->setContentBox(CDoubleRect(0, 0, 200, 150));
    orvo::P<CGraphicShape> behind = makeShape(0, wxColour(0, 160, 0));
    // The centre is set after the size, so the final place does not depend on which point setSize
    // keeps fixed. 180 by 120 around (100, 75) spans 10 to 190 across and 15 to 135 down.
    behind->setSize(CDoubleSize(180, 120));
    behind->setCenter(CDoublePoint(100, 75));
    orvo::P<CGraphicShape> shape = makeShape(0, *wxRED);
    page->addElement(behind.get());
    page->addElement(shape.get());
    make(shape.get());
    dialog->addContextElements(page.get());
    // The working shape takes the place of the edited one, so two page elements stay two, in page
    // order: the green one first and shared with the page, the working shape after it. A count of
    // three would mean the original was drawn as well.
    ASSERT_EQ(dialog->getPreviewDocument()->getElementCount(), 2);
    EXPECT_EQ(dialog->getPreviewDocument()->getElement(0).get(), behind.get());
    EXPECT_EQ(dialog->getPreviewDocument()->getElement(1).get(), dialog->getWorkingShape());
    // The dialog was built for the element on the page but is run for this copy, so the result of
    // OK lands in the copy and the page's element can be checked as untouched.
    orvo::P<CGraphicElement> copy = CGraphicShape::create();
    copy->copyFrom(shape.get());
    // No modal script is set here. The steps run once the dialog is on screen, and the final click
    // on OK is what ends the modal run; without it showModalFor would not return.
    WhenShown script(dialog, [&] {
        choose(dialog->getShapeButton(CGraphicShape::kEllipse));
        // Gives the repaint after the change to an ellipse time to happen, so that the screenshot
        // shows it.
        testsupport::letToolkitWork(5);
        testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), "dialog_shape.png");
        clickOn(dialog->FindWindow(wxID_OK));
    });
    EXPECT_TRUE(dialog->showModalFor(static_cast<CGraphicShape*>(copy.get())));
    // Guards against a run that ended without the script, which would leave the checks inside it
    // unexecuted.
    EXPECT_TRUE(script.ran());
    EXPECT_EQ(static_cast<CGraphicShape*>(copy.get())->getShapeType(), CGraphicShape::kEllipse);
    EXPECT_EQ(shape->getShapeType(), 0) << "the element itself is the caller's to change";
}

} // namespace
