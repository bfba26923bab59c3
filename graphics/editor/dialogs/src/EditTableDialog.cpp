#include "graphics/components/EditTableDialog.h"

#include "graphics/GraphicContainer.h"
#include "graphics/SkinManager.h"
#include "graphics/components/DialogRunner.h"
#include "wxutil/StringLocalizer.h"

#include <wx/grid.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/sizer.h>

namespace graphics::components {

namespace {

wxString cellText(const graphics::CGraphicTable::CCell* cell)
{
    const wxRichTextBuffer* buffer = cell ? cell->getRichTextBuffer() : nullptr;
    return buffer ? buffer->GetText() : wxString();
}

} // namespace

CEditTableDialog::CEditTableDialog(wxXmlResource*, std::int32_t, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxutil::localizeToWxString("graphics.CEditTableDialog.Title", "Edit table"),
               wxDefaultPosition, wxSize(480, 320), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_grid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "TableGrid");
    m_grid->CreateGrid(0, 0);
    sizer->Add(m_grid, 1, wxALL | wxEXPAND, 8);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
    SetSizer(sizer);
}

void CEditTableDialog::setTable(graphics::CGraphicDocument* preview, graphics::CGraphicTable* table)
{
    m_preview = preview;
    m_table = table;
}

void CEditTableDialog::setDocument(graphics::CGraphicDocumentMask* mask)
{
    m_mask = mask;
}

bool CEditTableDialog::showModalFor(std::int32_t, graphics::CGraphicTable* table)
{
    if (!table) {
        return false;
    }
    const int columns = table->getColumnCount();
    const int rows = table->getRowCount();
    if (m_grid->GetNumberRows() > 0) {
        m_grid->DeleteRows(0, m_grid->GetNumberRows());
    }
    if (m_grid->GetNumberCols() > 0) {
        m_grid->DeleteCols(0, m_grid->GetNumberCols());
    }
    m_grid->AppendCols(columns);
    m_grid->AppendRows(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            m_grid->SetCellValue(row, column, cellText(table->getCell(column, row).get()));
        }
    }
    CentreOnParent(wxBOTH);
    if (runModal(this) != wxID_OK) {
        return false;
    }
    if (m_grid->IsCellEditControlEnabled()) {
        m_grid->SaveEditControlValue();
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            orvo::P<graphics::CGraphicTable::CCell> cell = table->getCell(column, row);
            const wxString text = m_grid->GetCellValue(row, column);
            if (!cell || text == cellText(cell.get())) {
                continue;
            }
            std::unique_ptr<wxRichTextBuffer> buffer =
                graphics::CSkinManager::getInstance()->newDefaultRichTextBuffer(nullptr);
            buffer->InsertTextWithUndo(0, text, nullptr);
            cell->setRichTextBuffer(buffer.get());
        }
    }
    table->setDirty(true);
    return true;
}

} // namespace graphics::components
