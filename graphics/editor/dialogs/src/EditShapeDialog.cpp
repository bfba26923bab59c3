#include "graphics/components/EditShapeDialog.h"

#include "graphics/FreeForm.h"
#include "graphics/GraphicContainer.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/View.h"
#include "wxutil/StringLocalizer.h"

#include <wx/listbox.h>
#include <wx/sizer.h>

namespace graphics::components {

CEditShapeDialog::CEditShapeDialog(graphics::CGraphicShape* shape, wxXmlResource*, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxutil::localizeToWxString("graphics.CEditShapeDialog.Title", "Edit shape"),
               wxDefaultPosition, wxSize(560, 340), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_shape(shape), m_document(graphics::CGraphicDocument::create())
{
    m_working = graphics::CGraphicShape::create(graphics::CDoubleRect(), *wxBLACK_PEN, *wxWHITE_BRUSH);
    if (shape) {
        m_working->copyFrom(shape);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_kinds = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(160, -1), 0, nullptr, wxLB_SINGLE,
                            wxDefaultValidator, "ShapeKindList");
    for (std::int32_t kind = graphics::CGraphicShape::kRectangle; kind <= graphics::CGraphicShape::kEllipse;
         ++kind) {
        m_kinds->Append(graphics::CGraphicShape::getShapeTypeName(kind));
        m_kindValues.push_back(kind);
    }
    if (shape && shape->getFreeForm()) {
        m_kinds->Append(graphics::CGraphicShape::getShapeTypeName(graphics::CGraphicShape::kFreeForm));
        m_kindValues.push_back(graphics::CGraphicShape::kFreeForm);
    }
    row->Add(m_kinds, 0, wxEXPAND | wxRIGHT, 8);
    m_preview = new CView(this, wxID_ANY, wxDefaultPosition, wxSize(320, 240), wxBORDER_SIMPLE);
    m_preview->setDocument(m_document.get());
    row->Add(m_preview, 1, wxEXPAND);
    sizer->Add(row, 1, wxALL | wxEXPAND, 8);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
    SetSizer(sizer);
    m_kinds->Bind(wxEVT_LISTBOX, &CEditShapeDialog::onKind, this);
}

void CEditShapeDialog::addPreviewContainer(graphics::CGraphicContainer* container)
{
    if (!container) {
        return;
    }
    if (!m_document->hasContentBox() && container->hasContentBox()) {
        m_document->setContentBox(container->getContentBox());
    }
    m_document->beginUpdate();
    for (std::int32_t i = 0; i < container->getElementCount(); ++i) {
        orvo::P<graphics::CGraphicElement> element = container->getElement(i);
        if (!m_placed && element.get() == m_shape.get()) {
            m_document->addElement(m_working.get());
            m_placed = true;
        } else {
            m_document->addElement(element.get());
        }
    }
    m_document->endUpdate();
    m_preview->Refresh(false);
}

bool CEditShapeDialog::showModalFor(graphics::CGraphicShape* shape)
{
    if (!shape) {
        return false;
    }
    m_working->copyFrom(shape);
    for (std::size_t i = 0; i < m_kindValues.size(); ++i) {
        if (m_kindValues[i] == shape->getShapeType()) {
            m_kinds->SetSelection(int(i));
        }
    }
    CentreOnParent(wxBOTH);
    if (runModal(this) != wxID_OK) {
        return false;
    }
    shape->setShapeType(m_working->getShapeType());
    return true;
}

void CEditShapeDialog::onKind(wxCommandEvent&)
{
    const int selection = m_kinds->GetSelection();
    if (selection >= 0 && std::size_t(selection) < m_kindValues.size()) {
        m_working->setShapeType(m_kindValues[std::size_t(selection)]);
        m_preview->Refresh(false);
    }
}

} // namespace graphics::components
