#pragma once

// Stand-in of the table editor until the table work comes: the table's cells
// as texts in a grid, OK and Cancel; a changed text replaces its cell's
// content. Made by its caller, ended with Destroy. GUI thread only.

#include "graphics/GraphicDocumentMask.h"
#include "graphics/GraphicTable.h"
#include "orvo/SmartPointers.h"

#include <wx/dialog.h>

class wxGrid;
class wxXmlResource;

namespace graphics::components {

class CEditTableDialog : public wxDialog {
public:
    // The resource object may be null.
    CEditTableDialog(wxXmlResource* resource, std::int32_t options, wxWindow* parent);

    // The document the table is seen in and the table itself.
    void setTable(graphics::CGraphicDocument* preview, graphics::CGraphicTable* table);
    // The view's mask document (may be null).
    void setDocument(graphics::CGraphicDocumentMask* mask);
    void setTableMode(bool tableMode) { m_tableMode = tableMode; }
    bool isTableMode() const { return m_tableMode; }
    // Edits the table modally; true on OK, the table then holds the texts.
    bool showModalFor(std::int32_t option, graphics::CGraphicTable* table);

    wxGrid* getGrid() const { return m_grid; }
    graphics::CGraphicDocument* getPreviewDocument() const { return m_preview.get(); }

private:
    wxGrid* m_grid = nullptr;
    orvo::P<graphics::CGraphicDocument> m_preview;
    orvo::P<graphics::CGraphicTable> m_table;
    orvo::P<graphics::CGraphicDocumentMask> m_mask;
    bool m_tableMode = true;
};

} // namespace graphics::components
