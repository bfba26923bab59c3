#pragma once

// What the table control's and the table editor's tests share: tables with
// a text in every cell and the texts read back.

#include "graphics/GraphicTable.h"

#include <wx/richtext/richtextbuffer.h>

namespace tabletests {

using Cell = graphics::CGraphicTable::CCell;

inline wxString cellText(const Cell* cell)
{
    const wxRichTextBuffer* buffer = cell ? cell->getRichTextBuffer() : nullptr;
    return buffer ? buffer->GetText() : wxString();
}

inline void setText(Cell* cell, const wxString& content)
{
    wxRichTextBuffer buffer;
    buffer.AddParagraph(content);
    cell->setRichTextBuffer(&buffer);
}

// A table of `columns` × `rows`, columns `width` wide, texts "c,r", at
// (10, 10).
inline orvo::P<graphics::CGraphicTable> makeTable(int columns, int rows, double width = 20)
{
    orvo::P<graphics::CGraphicElement> element = graphics::CGraphicTable::create();
    auto* table = static_cast<graphics::CGraphicTable*>(element.get());
    table->setRowColumnCount(columns, rows);
    for (int c = 0; c < columns; ++c) {
        table->getColumn(c)->setExtent(width);
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            setText(table->getCell(c, r).get(), wxString::Format("%d,%d", c, r));
        }
    }
    table->setSize(graphics::CDoubleSize(width * columns, 10.0 * rows));
    table->setTopLeft(graphics::CDoublePoint(10, 10));
    return orvo::P<graphics::CGraphicTable>(table);
}

} // namespace tabletests
