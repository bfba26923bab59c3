#pragma once

// Stand-in of the shape dialog until the element dialogs come: the shape
// kinds in a list and a preview of the page with a working copy of the
// shape, OK and Cancel. Made by its caller, ended with Destroy. GUI thread
// only.

#include "graphics/GraphicShape.h"
#include "orvo/SmartPointers.h"

#include <wx/dialog.h>

class wxListBox;
class wxXmlResource;

namespace graphics {
class CGraphicContainer;
class CGraphicDocument;
} // namespace graphics

namespace graphics::components {

class CView;

class CEditShapeDialog : public wxDialog {
public:
    // The edited shape (its place in the preview); the resource may be null.
    CEditShapeDialog(graphics::CGraphicShape* shape, wxXmlResource* resource, wxWindow* parent);

    CView* getPreview() const { return m_preview; }
    // Every element of the container joins the preview, the working shape in
    // place of the edited one (once); the first content box is kept.
    void addPreviewContainer(graphics::CGraphicContainer* container);
    // Loads the shape, runs modally; on OK its kind goes back into the shape.
    bool showModalFor(graphics::CGraphicShape* shape);

    wxListBox* getKindList() const { return m_kinds; }
    graphics::CGraphicShape* getWorkingShape() const { return m_working.get(); }
    graphics::CGraphicDocument* getPreviewDocument() const { return m_document.get(); }

private:
    void onKind(wxCommandEvent& event);

    orvo::P<graphics::CGraphicShape> m_shape;
    orvo::P<graphics::CGraphicShape> m_working;
    orvo::P<graphics::CGraphicDocument> m_document;
    CView* m_preview = nullptr;
    wxListBox* m_kinds = nullptr;
    std::vector<std::int32_t> m_kindValues;
    bool m_placed = false;
};

} // namespace graphics::components
