/*
 * Keeps table edits as undoable operations with two ways of restoring the old state. Structural
 * edits on a table control are described by one setter call, then execute() copies the entire
 * table before dispatching on the stored kind, and undo() copies it back. Edits to cells collect
 * their targets first; the shared execute() saves each one and hands it to the subclass's
 * change(), so a subclass supplies the edit alone and inherits undo.
 */
#include "graphics/components/TableOperations.h"

#include "graphics/SkinManager.h"
#include "graphics/components/TableCtrl.h"
#include "orvo/Object.h"

namespace graphics::components {

COperationTableCtrl::COperationTableCtrl(CTableCtrl* control, const wxString& name)
    : COperation(name), m_control(control)
{
}

// The setters record parameters without touching the table. Row and column kinds share m_index, so
// the last setter called decides what execute() does.
void COperationTableCtrl::setDeleteColumns(std::int32_t index, std::int32_t count)
{
    m_kind = kDeleteColumns;
    m_index = index;
    m_columnCount = count;
}

void COperationTableCtrl::setInsertColumns(std::int32_t index, std::int32_t count)
{
    m_kind = kInsertColumns;
    m_index = index;
    m_columnCount = count;
}

void COperationTableCtrl::setResizeColumn(std::int32_t column, std::int32_t width)
{
    m_kind = kResizeColumn;
    m_resizeColumn = column;
    m_width = width;
}

void COperationTableCtrl::setDeleteRows(std::int32_t index, std::int32_t count)
{
    m_kind = kDeleteRows;
    m_index = index;
    m_rowCount = count;
}

void COperationTableCtrl::setInsertRows(std::int32_t index, std::int32_t count)
{
    m_kind = kInsertRows;
    m_index = index;
    m_rowCount = count;
}

void COperationTableCtrl::setExchangeRows(std::int32_t a, std::int32_t b)
{
    m_kind = kExchangeRows;
    m_rowA = a;
    m_rowB = b;
}

// The snapshot comes before the switch, so undo() has the state from before the latest run,
// including after a redo. Deletions pass on the control's own result, whereas the other known
// kinds report success unconditionally.
bool COperationTableCtrl::execute()
{
    m_snapshot = orvo::P<graphics::CGraphicTable>(new graphics::CGraphicTable, orvo::takeOver);
    m_snapshot->copyTableFrom(*m_control->getTable());
    switch (m_kind) {
    case kDeleteColumns:
        return m_control->doDeleteColumns(m_index, m_columnCount);
    case kInsertColumns:
        m_control->doInsertColumns(m_index, m_columnCount);
        return true;
    case kResizeColumn:
        m_control->doResizeColumn(m_resizeColumn, m_width);
        return true;
    case kDeleteRows:
        return m_control->doDeleteRows(m_index, m_rowCount);
    case kInsertRows:
        m_control->doInsertRows(m_index, m_rowCount);
        return true;
    case kExchangeRows:
        m_control->doExchangeRows(m_rowA, m_rowB);
        return true;
    default:
        return false;
    }
}

void COperationTableCtrl::undo()
{
    if (!m_snapshot) {
        return;
    }
    graphics::CGraphicTable* table = m_control->getTable();
    // The width comes back with the columns; the corner stays where it is.
    const graphics::CDoublePoint corner = table->getTopLeft();
    table->copyTableFrom(*m_snapshot);
    table->setTopLeft(corner);
}

void COperationGraphicTableObject::addObject(graphics::CGraphicTable::CTableObject* object)
{
    m_objects.emplace_back(object);
}

orvo::P<graphics::CGraphicTable::CTableObject>
COperationGraphicTableObject::getObject(std::int32_t index) const
{
    // at() throws std::out_of_range for a bad index; a negative one wraps to a huge size_t and
    // throws too.
    return m_objects.at(std::size_t(index));
}

bool COperationGraphicTableObject::execute()
{
    // Old copies are dropped so that a redo saves the current state and m_saved[i] keeps matching
    // m_objects[i].
    m_saved.clear();
    for (const auto& object : m_objects) {
        orvo::P<graphics::CGraphicTable::CTableObject> saved = object->cloneObject();
        saved->copyFromObject(object.get());
        m_saved.push_back(saved);
        // The copy is stored before this call, since change() edits the object in place. The cast
        // means that the objects added must be cells.
        change(*orvo::checkedCast<graphics::CGraphicTable::CCell>(object.get()));
    }
    return true;
}

void COperationGraphicTableObject::undo()
{
    // Stopping at the shorter list makes undo before execute a no-op. With three objects but two
    // saved copies, only indexes 0 and 1 are restored.
    for (std::size_t i = 0; i < m_objects.size() && i < m_saved.size(); ++i) {
        m_objects[i]->copyFromObject(m_saved[i].get());
    }
}

void COperationGraphicTableCellClear::change(graphics::CGraphicTable::CCell& cell)
{
    cell.clearContent();
}

COperationGraphicTableCellSetStyle::COperationGraphicTableCellSetStyle(const wxString& name,
                                                                       const wxRichTextAttr& attributes,
                                                                       int flags)
    : COperationGraphicTableObject(name), m_attributes(attributes), m_flags(flags)
{
}

void COperationGraphicTableCellSetStyle::change(graphics::CGraphicTable::CCell& cell)
{
    wxRichTextBuffer* buffer = cell.getRichTextBuffer();
    if (!buffer) {
        return;
    }
    buffer->SetStyle(buffer->GetOwnRange(), m_attributes, m_flags);
    buffer->Invalidate(wxRICHTEXT_ALL);
}

wxRichTextBuffer*
COperationGraphicTableCellSetRichTextBuffer::setRichTextBuffer(const wxRichTextBuffer* buffer)
{
    // The operation keeps the new buffer in m_buffer; the returned pointer refers to that same
    // buffer, which change() later passes to each cell.
    m_buffer = graphics::CSkinManager::getInstance()->newDefaultRichTextBuffer(buffer);
    return m_buffer.get();
}

void COperationGraphicTableCellSetRichTextBuffer::change(graphics::CGraphicTable::CCell& cell)
{
    cell.setRichTextBuffer(m_buffer.get());
    if (cell.getTable()) {
        cell.getTable()->setLayoutDirty(true);
    }
}

} // namespace graphics::components
