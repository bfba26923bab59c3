#pragma once

// "Edit shape": the shape type (rectangle, rounded rectangle, ellipse, four
// free forms), the pen colour or none, one or two fill colours or none, one
// transparency and the corner radius, with a live preview of the shape among
// the page's elements. Writes only into the shape handed to showModalFor.
// Made by its caller, ended with Destroy. GUI thread only.

#include "graphics/FreeForm.h"
#include "graphics/GraphicShape.h"
#include "graphics/components/HelpHandler.h"
#include "orvo/SmartPointers.h"

#include <wx/dialog.h>

#include <array>

class wxButton;
class wxCheckBox;
class wxPanel;
class wxRadioButton;
class wxSlider;
class wxStaticBitmap;
class wxStaticText;

namespace graphics {
class CGraphicContainer;
class CGraphicDocument;
} // namespace graphics

namespace graphics::components {

class CColorComboBox;
class CView;

// The layout, loaded from the resource "graphics.EditShapeDialog" (576 ×
// 390); the Help click goes to onHelpButtonClick.
class CEditShapeDialogBaseFB : public wxDialog {
public:
    ~CEditShapeDialogBaseFB() override;

protected:
    // A resource that lacks the dialog or a control throws wxutil::CWXError.
    explicit CEditShapeDialogBaseFB(wxWindow* parent);
    virtual void onHelpButtonClick(wxCommandEvent& event);

    std::array<wxRadioButton*, 7> m_shapeButtons{};
    // Hidden: checked when no shape button is (a toolkit radio group always
    // has one checked).
    wxRadioButton* m_noShapeButton = nullptr;
    std::array<wxStaticBitmap*, 7> m_shapeBitmaps{};
    wxStaticText* m_pChangePenLabel = nullptr;
    wxPanel* m_penPanel = nullptr;
    wxCheckBox* m_pNoPenCheckbox = nullptr;
    wxStaticText* m_pChangeBrushLabel = nullptr;
    wxPanel* m_brushPanel = nullptr;
    wxCheckBox* m_pNoBrushCheckbox = nullptr;
    wxStaticText* m_pTransparencyLabel = nullptr;
    wxSlider* m_transparencySlider = nullptr;
    wxStaticText* m_pTransparencyValueLabel = nullptr;
    wxStaticText* m_pCornerRadiusLabel = nullptr;
    wxSlider* m_cornerRadiusSlider = nullptr;
    wxStaticText* m_pCornerRadiusValueLabel = nullptr;
    wxPanel* m_previewPanel = nullptr;
    wxButton* m_pHelpButton = nullptr;
    wxButton* m_pOKButton = nullptr;
    wxButton* m_pAbortButton = nullptr;

private:
    void onHelpClick(wxCommandEvent& event) { onHelpButtonClick(event); }
};

class CEditShapeDialog : public CEditShapeDialogBaseFB {
public:
    // The edited element (its place in the preview); Help only with a
    // handler (held); the parent is the editor's top-level window.
    CEditShapeDialog(graphics::CGraphicShape* element, IHelpHandler* helpHandler, wxWindow* parent);
    ~CEditShapeDialog() override;

    CView* getPreview() const { return m_preview; }
    // Every element of the container joins the preview, the preview shape in
    // place of the edited element (once); the caller's objects, not copies.
    void addContextElements(graphics::CGraphicContainer* container);
    void addPreviewContainer(graphics::CGraphicContainer* container) { addContextElements(container); }
    // Loads the shape (the caller's working copy), runs modally; on OK the
    // controls go into it and the answer is true.
    bool showModalFor(graphics::CGraphicShape* shape);

    void loadFromShape(graphics::CGraphicShape* shape);
    void applyToShape(graphics::CGraphicShape* shape);

    graphics::CGraphicShape* getWorkingShape() const { return m_previewShape.get(); }
    graphics::CGraphicDocument* getPreviewDocument() const { return m_document.get(); }
    wxRadioButton* getShapeButton(int index) const { return m_shapeButtons.at(std::size_t(index)); }
    wxCheckBox* getNoPenBox() const { return m_pNoPenCheckbox; }
    wxCheckBox* getNoBrushBox() const { return m_pNoBrushCheckbox; }
    wxSlider* getTransparencySlider() const { return m_transparencySlider; }
    wxSlider* getCornerRadiusSlider() const { return m_cornerRadiusSlider; }
    wxStaticText* getTransparencyValue() const { return m_pTransparencyValueLabel; }
    wxStaticText* getCornerRadiusValue() const { return m_pCornerRadiusValueLabel; }
    // 1102 pen, 1100 and 1101 the fill colours.
    CColorComboBox* getPenCombo() const { return m_penColour; }
    CColorComboBox* getFillCombo(int index) const { return index == 0 ? m_firstFill : m_secondFill; }

protected:
    void onHelpButtonClick(wxCommandEvent& event) override;

private:
    void updateValueLabels();
    void updateCornerRadiusVisibility();
    void refreshPreview();
    void onSliderScrolled(wxScrollEvent& event);
    void onStyleChanged(wxCommandEvent& event);
    void onFirstFillColourChanged(wxCommandEvent& event);
    void onShapeTypeChanged(wxCommandEvent& event);

    CView* m_preview = nullptr;
    CColorComboBox* m_penColour = nullptr;
    CColorComboBox* m_firstFill = nullptr;
    CColorComboBox* m_secondFill = nullptr;
    orvo::P<graphics::CGraphicShape> m_previewShape;
    // Star, trapeze, parallelogram, triangle: buttons 1003 to 1006.
    std::array<orvo::P<graphics::CFreeForm>, 4> m_freeForms;
    orvo::P<graphics::CGraphicDocument> m_document;
    orvo::P<graphics::CGraphicShape> m_element;
    orvo::P<IHelpHandler> m_helpHandler;
    bool m_updating = false;
    bool m_contextAdded = false;
};

} // namespace graphics::components
