/*
 * Edits a graphic shape's outline, colours, transparency and corner radius with a live preview.
 * The base class ties the controls of an XRC resource to members; the derived class adds the
 * colour boxes and a private document that holds a copy of the shape and, if wanted, its
 * neighbours. Data runs from the shape to the controls in loadFromShape and back in applyToShape,
 * which serves the preview copy and, after OK, the real shape. m_updating silences the handlers
 * while code sets controls. addContextElements has to come before showModalFor if the preview is
 * to keep the stacking order.
 */
#include "graphics/components/EditShapeDialog.h"

#include "graphics/GraphicContainer.h"
#include "graphics/SkinManager.h"
#include "graphics/WXError.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/View.h"
#include "wxutil/StringLocalizer.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <string>

namespace graphics::components {

namespace {

// These ids match numeric control names in the resource. The shape buttons take 1000 to 1006: the
// first three are plain shape types, the other four stand for the entries of m_freeForms.
constexpr int kFirstShapeButton = 1000;
constexpr int kNoPen = 1007;
constexpr int kNoBrush = 1008;
// These ids belong to the colour boxes, which the constructor creates in code.
constexpr int kFirstFill = 1100;
constexpr int kSecondFill = 1101;
constexpr int kPenColour = 1102;

// Throws when the control is absent or of another class, so callers can use the pointer unchecked.
// XRCID turns a numeric name such as "1007" into the id 1007, which is how the event bindings
// reach these controls.
template <class T> T* findControl(wxWindow* dialog, const std::string& name)
{
    auto* control = dynamic_cast<T*>(dialog->FindWindow(XRCID(name.c_str())));
    if (!control) {
        throw wxutil::CWXError(wxString("CEditShapeDialogBaseFB: the resource has no control ") + name);
    }
    return control;
}

wxString text(const char* key, const char* defaultText)
{
    return wxutil::localizeToWxString(key, defaultText);
}

bool sameRgba(const wxColour& a, const wxColour& b)
{
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue() && a.Alpha() == b.Alpha();
}

} // namespace

CEditShapeDialogBaseFB::CEditShapeDialogBaseFB(wxWindow* parent)
{
    // Fills this existing window from the resource, so it must come before the lookups of the
    // child controls.
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "graphics.EditShapeDialog")) {
        throw wxutil::CWXError("CEditShapeDialogBaseFB: no dialog graphics.EditShapeDialog in the resources");
    }
    for (std::size_t i = 0; i < m_shapeButtons.size(); ++i) {
        m_shapeButtons[i] = findControl<wxRadioButton>(this, std::to_string(kFirstShapeButton + int(i)));
        m_shapeBitmaps[i] = findControl<wxStaticBitmap>(this, "ShapeBitmap" + std::to_string(i));
    }
    m_noShapeButton = findControl<wxRadioButton>(this, "ShapeButtonNone");
    m_pChangePenLabel = findControl<wxStaticText>(this, "m_pChangePenLabel");
    m_penPanel = findControl<wxPanel>(this, "PenPanel");
    m_pNoPenCheckbox = findControl<wxCheckBox>(this, "1007");
    m_pChangeBrushLabel = findControl<wxStaticText>(this, "m_pChangeBrushLabel");
    m_brushPanel = findControl<wxPanel>(this, "BrushPanel");
    m_pNoBrushCheckbox = findControl<wxCheckBox>(this, "1008");
    m_pTransparencyLabel = findControl<wxStaticText>(this, "m_pTransparencyLabel");
    m_transparencySlider = findControl<wxSlider>(this, "TransparencySlider");
    m_pTransparencyValueLabel = findControl<wxStaticText>(this, "m_pTransparencyValueLabel");
    m_pCornerRadiusLabel = findControl<wxStaticText>(this, "m_pCornerRadiusLabel");
    m_cornerRadiusSlider = findControl<wxSlider>(this, "CornerRadiusSlider");
    m_pCornerRadiusValueLabel = findControl<wxStaticText>(this, "m_pCornerRadiusValueLabel");
    m_previewPanel = findControl<wxPanel>(this, "PreviewPanel");
    m_pHelpButton = findControl<wxButton>(this, "m_pHelpButton");
    m_pOKButton = findControl<wxButton>(this, "wxID_OK");
    m_pAbortButton = findControl<wxButton>(this, "wxID_CANCEL");
    m_pHelpButton->Bind(wxEVT_BUTTON, &CEditShapeDialogBaseFB::onHelpClick, this);
    SetInitialSize(wxSize(576, 390));
}

CEditShapeDialogBaseFB::~CEditShapeDialogBaseFB()
{
    if (m_pHelpButton) {
        // The button is a child that wx deletes later, in the window's base destructor, so it
        // still exists here.
        m_pHelpButton->Unbind(wxEVT_BUTTON, &CEditShapeDialogBaseFB::onHelpClick, this);
    }
}

void CEditShapeDialogBaseFB::onHelpButtonClick(wxCommandEvent&) {}

CEditShapeDialog::CEditShapeDialog(graphics::CGraphicShape* element, IHelpHandler* helpHandler,
                                   wxWindow* parent)
    : CEditShapeDialogBaseFB(parent), m_helpHandler(helpHandler)
{
    SetTitle(text("CEditShapeDialog.Title", "Edit shape"));
    // The panel owns the view, so wx deletes it with the window and the raw pointer needs no
    // delete.
    m_preview = new CView(m_previewPanel, wxID_ANY);
    m_previewPanel->GetSizer()->Add(m_preview, 1, wxEXPAND | wxALL, 5);
    m_previewPanel->Layout();
    m_pOKButton->SetLabel(text("CEditShapeDialog.OK", "OK"));
    m_pAbortButton->SetLabel(text("CEditShapeDialog.Abort", "Abort"));
    m_pChangePenLabel->SetLabel(text("CEditShapeDialog.Pen", "Pen:"));
    m_pChangeBrushLabel->SetLabel(text("CEditShapeDialog.Brush", "Brush:"));
    m_pTransparencyLabel->SetLabel(text("CEditShapeDialog.Transparency", "Transparency:"));
    m_pCornerRadiusLabel->SetLabel(text("CEditShapeDialog.CornerRadius", "Corner radius:"));
    m_pNoBrushCheckbox->SetLabel(text("CEditShapeDialog.NoBrush", "No brush"));
    m_pNoPenCheckbox->SetLabel(text("CEditShapeDialog.NoPen", "No pen"));
    m_pHelpButton->SetLabel(text("CEditShapeDialog.Help", "Help"));
    m_pHelpButton->Show(m_helpHandler.get() != nullptr);
    m_cornerRadiusSlider->SetRange(0, 20);
    // The slider counts transparency, the reverse of alpha: 0 is opaque and 255 invisible.
    m_transparencySlider->SetRange(0, 255);
    // The order is tied to the buttons: entry i belongs to shape button i + 3.
    m_freeForms = {graphics::CFreeFormStar::create(), graphics::CFreeFormTrapeze::create(),
                   graphics::CFreeFormParallelogram::create(), graphics::CFreeFormTriangle::create()};
    const wxSize pictureSize = m_shapeBitmaps[0]->GetSize();
    for (std::size_t i = 0; i < m_shapeBitmaps.size(); ++i) {
        const bool freeForm = i >= 3;
        const wxBitmap* picture = graphics::CSkinManager::getInstance()->getShapeBitmap(
            pictureSize.x, pictureSize.y, freeForm ? graphics::CGraphicShape::kFreeForm : std::int32_t(i),
            freeForm ? m_freeForms[i - 3].get() : nullptr);
        // Without a usable picture the control keeps the bitmap from the resource.
        if (picture && picture->IsOk()) {
            m_shapeBitmaps[i]->SetBitmap(*picture);
        }
    }
    m_penColour = new CColorComboBox(m_penPanel, kPenColour);
    m_penPanel->GetSizer()->Add(m_penColour, 0, wxEXPAND);
    m_firstFill = new CColorComboBox(m_brushPanel, kFirstFill);
    m_brushPanel->GetSizer()->Add(m_firstFill, 0, wxEXPAND);
    m_secondFill = new CColorComboBox(m_brushPanel, kSecondFill);
    m_brushPanel->GetSizer()->Add(m_secondFill, 0, wxEXPAND | wxTOP, 5);
    // The resource's size, or more where the toolkit's controls need it.
    const wxSize fitting = GetSizer()->ComputeFittingWindowSize(this);
    // Each side has its own lower bound: a fitting size of 600 by 350 gives 600 by 390.
    SetInitialSize(wxSize(std::max(576, fitting.x), std::max(390, fitting.y)));
    Layout();
    updateValueLabels();
    m_element = element;
    m_document = graphics::CGraphicDocument::create();
    m_previewShape = orvo::checkedCast<graphics::CGraphicShape>(graphics::CGraphicShape::create().get());
    // wx delivers an accelerator as a menu event, so the lambda below turns F1 into a click on the
    // Help button and both ways share one handler.
    wxAcceleratorEntry f1(wxACCEL_NORMAL, WXK_F1, m_pHelpButton->GetId());
    SetAcceleratorTable(wxAcceleratorTable(1, &f1));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            wxCommandEvent click(wxEVT_BUTTON, m_pHelpButton->GetId());
            click.SetEventObject(m_pHelpButton);
            m_pHelpButton->GetEventHandler()->ProcessEvent(click);
        },
        m_pHelpButton->GetId());

    // A slider reports keys, dragging and release as different scroll events. Binding them all
    // keeps the preview in step while the thumb still moves.
    for (wxSlider* slider : {m_transparencySlider, m_cornerRadiusSlider}) {
        for (const auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP,
                                wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                                wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED}) {
            slider->Bind(type, &CEditShapeDialog::onSliderScrolled, this);
        }
    }
    Bind(wxEVT_CHECKBOX, &CEditShapeDialog::onStyleChanged, this, kNoPen);
    Bind(wxEVT_CHECKBOX, &CEditShapeDialog::onStyleChanged, this, kNoBrush);
    Bind(wxEVT_COMBOBOX, &CEditShapeDialog::onStyleChanged, this, kSecondFill);
    Bind(wxEVT_COMBOBOX, &CEditShapeDialog::onStyleChanged, this, kPenColour);
    Bind(wxEVT_COMBOBOX, &CEditShapeDialog::onFirstFillColourChanged, this, kFirstFill);
    // The last id is inclusive, so the range covers 1000 to 1006.
    Bind(wxEVT_RADIOBUTTON, &CEditShapeDialog::onShapeTypeChanged, this, kFirstShapeButton,
         kFirstShapeButton + 6);
}

CEditShapeDialog::~CEditShapeDialog()
{
    m_helpHandler = nullptr;
    m_element = nullptr;
    if (m_preview) {
        // The view lives until the window's base destructor, so it has to let go of the document
        // before m_document is released.
        m_preview->setDocument(nullptr);
    }
    m_document = nullptr;
}

// Walks the container in index order and puts m_previewShape where the edited element stands, so
// neighbours stay below and above it. With elements A, S and B and S being edited, the preview
// receives A, the preview shape, then B. A null container adds nothing.
void CEditShapeDialog::addContextElements(graphics::CGraphicContainer* container)
{
    if (!container) {
        return;
    }
    m_document->beginUpdate();
    for (std::int32_t i = 0; i < container->getElementCount(); ++i) {
        orvo::P<graphics::CGraphicElement> element = container->getElement(i);
        if (element.get() == m_element.get()) {
            // The flag keeps the preview shape from being added a second time, here or in
            // showModalFor.
            if (!m_contextAdded) {
                m_document->addElement(m_previewShape.get());
                m_contextAdded = true;
            }
        } else {
            m_document->addElement(element.get());
        }
    }
    m_document->endUpdate();
}

// Returns true only after OK, and applyToShape touches the caller's shape only then; a cancel
// leaves just the preview copy changed. A null shape gives false without opening the window.
bool CEditShapeDialog::showModalFor(graphics::CGraphicShape* shape)
{
    if (!shape) {
        return false;
    }
    m_previewShape->copyFrom(shape);
    // Reached when no context was given or the container did not hold the element; the preview
    // shape then goes in last.
    if (!m_contextAdded) {
        m_document->addElement(m_previewShape.get());
        m_contextAdded = true;
    }
    m_preview->setDocument(m_document.get());
    loadFromShape(shape);
    CentreOnParent(wxBOTH);
    if (runModal(this) != wxID_OK) {
        return false;
    }
    applyToShape(shape);
    return true;
}

// Sets the controls with the handlers off, then runs applyToShape on the preview copy, so the
// preview shows from the start what OK would store.
void CEditShapeDialog::loadFromShape(graphics::CGraphicShape* shape)
{
    m_updating = true;
    m_preview->setVisibleDocumentRect(shape->getBoundingRect());
    // The button to check: the type's, or for a free form the one whose
    // free form has the same name; none for an unknown free form. Checking
    // one unchecks the others (the hidden one stands for none).
    const std::int32_t type = shape->getShapeType();
    int checked = -1;
    if (type >= 0 && type < 3) {
        checked = type;
    }
    const orvo::P<graphics::CFreeForm> freeForm = shape->getFreeForm();
    for (std::size_t i = 0; i < m_freeForms.size(); ++i) {
        if (type == graphics::CGraphicShape::kFreeForm && freeForm &&
            freeForm->getName() == m_freeForms[i]->getName()) {
            checked = int(i) + 3;
        }
    }
    (checked >= 0 ? m_shapeButtons[std::size_t(checked)] : m_noShapeButton)->SetValue(true);
    // The slider holds whole numbers, so the cast drops a fraction: 7.8 becomes 7.
    m_cornerRadiusSlider->SetValue(int(shape->getCornerRadius()));
    m_pNoPenCheckbox->SetValue(shape->getPen().GetStyle() == wxPENSTYLE_TRANSPARENT);
    m_pNoBrushCheckbox->SetValue(shape->getBrush().GetStyle() == wxBRUSHSTYLE_TRANSPARENT);
    m_penColour->setColour(shape->getPen().GetColour());
    const graphics::CGradient gradient = shape->getGradient();
    // A plain brush puts its one colour in both boxes, which applyToShape reads as no gradient.
    if (gradient.ok) {
        m_firstFill->setColour(gradient.start);
        m_secondFill->setColour(gradient.end);
    } else {
        m_firstFill->setColour(shape->getBrush().GetColour());
        m_secondFill->setColour(shape->getBrush().GetColour());
    }
    // An alpha of 55 puts the slider at 200. The brush's alpha stands for the pen as well, since
    // applyToShape writes one value to both.
    m_transparencySlider->SetValue(255 - shape->getBrush().GetColour().Alpha());
    updateValueLabels();
    applyToShape(m_previewShape.get());
    refreshPreview();
    updateCornerRadiusVisibility();
    m_updating = false;
}

// Writes the controls' state to the given shape. If no shape button is checked, as with an unknown
// free form, the shape keeps its type and its free form.
void CEditShapeDialog::applyToShape(graphics::CGraphicShape* shape)
{
    for (std::size_t i = 0; i < m_shapeButtons.size(); ++i) {
        if (!m_shapeButtons[i]->GetValue()) {
            continue;
        }
        if (i < 3) {
            shape->setShapeType(std::int32_t(i));
        } else {
            shape->setShapeType(graphics::CGraphicShape::kFreeForm);
            shape->setFreeForm(m_freeForms[i - 3]);
        }
    }
    // Drops a free form left over from an earlier choice once the type is a plain one.
    if (shape->getShapeType() != graphics::CGraphicShape::kFreeForm) {
        shape->setFreeForm(nullptr);
    }
    shape->setCornerRadius(double(m_cornerRadiusSlider->GetValue()));
    const unsigned char alpha = static_cast<unsigned char>(255 - m_transparencySlider->GetValue());
    const wxColour first = m_firstFill->getColour();
    const wxColour second = m_secondFill->getColour();
    const bool noBrush = m_pNoBrushCheckbox->GetValue();
    // The box supplies red, green and blue, the slider alone the alpha. The colour is stored even
    // with a transparent style, so a later loadFromShape can still show it.
    shape->setBrush(wxBrush(wxColour(first.Red(), first.Green(), first.Blue(), alpha),
                            noBrush ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID));
    const wxColour pen = m_penColour->getColour();
    // The pen width has no control here and is carried over from the shape's present pen.
    shape->setPen(wxPen(wxColour(pen.Red(), pen.Green(), pen.Blue(), alpha), shape->getPen().GetWidth(),
                        m_pNoPenCheckbox->GetValue() ? wxPENSTYLE_TRANSPARENT : wxPENSTYLE_SOLID));
    // A gradient needs two different colours and a visible brush; otherwise a default one replaces
    // whatever the shape had.
    if (!sameRgba(first, second) && !noBrush) {
        shape->setGradient(graphics::CGradient(wxColour(first.Red(), first.Green(), first.Blue(), alpha),
                                               wxColour(second.Red(), second.Green(), second.Blue(), alpha),
                                               0));
    } else {
        shape->setGradient(graphics::CGradient());
    }
}

void CEditShapeDialog::updateValueLabels()
{
    // Scales 0 to 255 to a percentage and cuts the fraction: 128 gives about 50.29, shown as 50 %,
    // and 255 gives about 100.2, shown as 100 %.
    const int percent = int(m_transparencySlider->GetValue() * 0.3929273084479371);
    m_pTransparencyValueLabel->SetLabel(wxString::Format("%d", percent) + " %");
    m_pCornerRadiusValueLabel->SetLabel(wxString::Format("%d", m_cornerRadiusSlider->GetValue()));
}

void CEditShapeDialog::updateCornerRadiusVisibility()
{
    // Button 1 is the one shape type for which the radius controls appear. Layout has to follow,
    // because sizers leave out hidden windows and the space must be shared out again.
    const bool rounded = m_shapeButtons[1]->GetValue();
    m_pCornerRadiusLabel->Show(rounded);
    m_cornerRadiusSlider->Show(rounded);
    m_pCornerRadiusValueLabel->Show(rounded);
    Layout();
}

void CEditShapeDialog::refreshPreview()
{
    m_preview->Refresh(true);
}

void CEditShapeDialog::onSliderScrolled(wxScrollEvent& event)
{
    // Skip stands before the guard, so wx's own handling of the slider goes on even during an
    // update.
    event.Skip();
    if (m_updating) {
        return;
    }
    updateValueLabels();
    applyToShape(m_previewShape.get());
    refreshPreview();
}

void CEditShapeDialog::onStyleChanged(wxCommandEvent&)
{
    if (m_updating) {
        return;
    }
    applyToShape(m_previewShape.get());
    refreshPreview();
}

// Picking the first colour copies it to the second box, which gives a plain fill; a gradient needs
// the second colour chosen afterwards. The flag stops an event raised by setColour from starting
// another update.
void CEditShapeDialog::onFirstFillColourChanged(wxCommandEvent&)
{
    if (m_updating) {
        return;
    }
    m_updating = true;
    m_secondFill->setColour(m_firstFill->getColour());
    applyToShape(m_previewShape.get());
    refreshPreview();
    m_updating = false;
}

void CEditShapeDialog::onShapeTypeChanged(wxCommandEvent&)
{
    if (m_updating) {
        return;
    }
    updateCornerRadiusVisibility();
    applyToShape(m_previewShape.get());
    refreshPreview();
}

void CEditShapeDialog::onHelpButtonClick(wxCommandEvent&)
{
    if (m_helpHandler) {
        m_helpHandler->showHelpTopic("graphics_edit_shape");
    }
}

} // namespace graphics::components
