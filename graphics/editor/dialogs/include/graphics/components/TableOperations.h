#pragma once

// The undoable changes of the table editor: structural changes of the whole
// table (undone from a snapshot) and changes of single cells (undone from
// saved copies). They live in the table control's own history.

#include "graphics/GraphicTable.h"
#include "graphics/components/Operation.h"
#include "orvo/SmartPointers.h"

#include <wx/richtext/richtextbuffer.h>

#include <memory>
#include <vector>

namespace graphics::components {

class CTableCtrl;

class COperationTableCtrl : public COperation {
public:
    enum Kind {
        kDeleteColumns = 0,
        kInsertColumns = 1,
        kResizeColumn = 2,
        kDeleteRows = 3,
        kInsertRows = 4,
        kExchangeRows = 5,
    };

    // The control is not owned (its history owns the operation).
    COperationTableCtrl(CTableCtrl* control, const wxString& name);

    void setDeleteColumns(std::int32_t index, std::int32_t count);
    void setInsertColumns(std::int32_t index, std::int32_t count);
    void setResizeColumn(std::int32_t column, std::int32_t width);
    void setDeleteRows(std::int32_t index, std::int32_t count);
    void setInsertRows(std::int32_t index, std::int32_t count);
    void setExchangeRows(std::int32_t a, std::int32_t b);

    // Takes a fresh snapshot, then changes the table.
    bool execute() override;
    // The snapshot back into the control's table, its corner kept.
    void undo() override;

    std::int32_t getKind() const { return m_kind; }

private:
    CTableCtrl* m_control;
    std::int32_t m_kind = 0;
    std::int32_t m_index = 0;
    std::int32_t m_resizeColumn = 0;
    std::int32_t m_width = 0;
    std::int32_t m_rowA = 0;
    std::int32_t m_rowB = 0;
    std::int32_t m_columnCount = 0;
    std::int32_t m_rowCount = 0;
    orvo::P<graphics::CGraphicTable> m_snapshot;
};

// Changes of table objects; only cells are accepted when run (others throw
// orvo::CCastError).
class COperationGraphicTableObject : public COperation {
public:
    explicit COperationGraphicTableObject(const wxString& name) : COperation(name) {}

    void addObject(graphics::CGraphicTable::CTableObject* object);
    std::int32_t getObjectCount() const { return std::int32_t(m_objects.size()); }
    orvo::P<graphics::CGraphicTable::CTableObject> getObject(std::int32_t index) const;

    // Saves a copy of every object, then changes each cell.
    bool execute() override;
    // The saved copies back into the objects.
    void undo() override;

protected:
    virtual void change(graphics::CGraphicTable::CCell& cell) = 0;

private:
    std::vector<orvo::P<graphics::CGraphicTable::CTableObject>> m_objects;
    std::vector<orvo::P<graphics::CGraphicTable::CTableObject>> m_saved;
};

// Removes the cells' texts.
class COperationGraphicTableCellClear : public COperationGraphicTableObject {
public:
    explicit COperationGraphicTableCellClear(const wxString& name) : COperationGraphicTableObject(name) {}

protected:
    void change(graphics::CGraphicTable::CCell& cell) override;
};

// Sets a style on the whole text of each cell that has one (the flags of
// wxRichTextBuffer::SetStyle).
class COperationGraphicTableCellSetStyle : public COperationGraphicTableObject {
public:
    COperationGraphicTableCellSetStyle(const wxString& name, const wxRichTextAttr& attributes, int flags);

protected:
    void change(graphics::CGraphicTable::CCell& cell) override;

private:
    wxRichTextAttr m_attributes;
    int m_flags;
};

// Gives each cell a copy of one text.
class COperationGraphicTableCellSetRichTextBuffer : public COperationGraphicTableObject {
public:
    explicit COperationGraphicTableCellSetRichTextBuffer(const wxString& name)
        : COperationGraphicTableObject(name)
    {
    }

    // Keeps the skin manager's copy of the buffer (with the default style
    // sheet) and returns it; the caller keeps its own.
    wxRichTextBuffer* setRichTextBuffer(const wxRichTextBuffer* buffer);

protected:
    void change(graphics::CGraphicTable::CCell& cell) override;

private:
    std::unique_ptr<wxRichTextBuffer> m_buffer;
};

} // namespace graphics::components
