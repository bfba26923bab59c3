/*
 * Holds the columns and rows of a table and mirrors each change to a core table view when there is
 * one. Columns and rows point back to their table, and through it their setters reach the core;
 * outside a table they merely store values. Insert, remove, move and clear follow one pattern:
 * notify the core, change the list, then notify it again. An item can belong to only one table at
 * a time, which the insert methods enforce through the back pointer. The check-table variant swaps
 * in another core factory and adds two icons.
 */
#include "orvo/gui/CTableView.h"

#include <algorithm>

namespace orvo::gui {

namespace {

// Searches by identity, not by content. Both sides are compared as IBase pointers, because
// pointers to different interfaces of one object may differ in value.
template <class T> std::int32_t indexIn(const std::vector<P<T>>& list, const IBase* object)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (static_cast<const IBase*>(list[i].get()) == object) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

} // namespace

CWidthLimits::CWidthLimits(std::int32_t minimum, std::int32_t maximum)
{
    // A negative value means no limit on that side, while 0 is a real limit. For example, (50, -1)
    // sets a minimum of 50 pixels and leaves the maximum open.
    if (minimum >= 0) {
        m_minimum = createObject<CPixelWidthLimit>(minimum);
    }
    if (maximum >= 0) {
        m_maximum = createObject<CPixelWidthLimit>(maximum);
    }
}

CTableViewColumn::CTableViewColumn(const String& title, std::int32_t subItem)
    : m_title(title), m_subItem(subItem)
{
}

ICoreTableView* CTableViewColumn::core()
{
    // Null while the column is in no table or the table has no core window, so the setters then
    // only store the value.
    return m_table ? m_table->coreTable() : nullptr;
}

void CTableViewColumn::setTitle(const String& title)
{
    m_title = title;
    // The setters notify the core at three levels: a title affects the header, sub-item and
    // alignment affect the column, and width, mode and limits affect its width. The value is
    // stored first so the core can read it back.
    if (ICoreTableView* table = core()) {
        table->columnHeaderChanged(this);
    }
}

void CTableViewColumn::setSubItem(std::int32_t subItem)
{
    m_subItem = subItem;
    if (ICoreTableView* table = core()) {
        table->columnChanged(this);
    }
}

void CTableViewColumn::setAlignment(std::int32_t alignment)
{
    m_alignment = alignment;
    if (ICoreTableView* table = core()) {
        table->columnChanged(this);
    }
}

void CTableViewColumn::setWidthMode(std::int32_t mode)
{
    m_widthMode = mode;
    if (ICoreTableView* table = core()) {
        table->columnWidthChanged(this);
    }
}

void CTableViewColumn::setWidth(std::int32_t width)
{
    m_width = width;
    if (ICoreTableView* table = core()) {
        table->columnWidthChanged(this);
    }
}

void CTableViewColumn::setWidthLimits(IWidthLimits* limits)
{
    m_limits = limits;
    if (ICoreTableView* table = core()) {
        table->columnWidthChanged(this);
    }
}

CTableViewRow::CTableViewRow(const std::vector<String>& texts, IIcon* icon) : m_texts(texts), m_icon(icon) {}

ICoreTableView* CTableViewRow::core()
{
    return m_table ? m_table->coreTable() : nullptr;
}

String CTableViewRow::getCellText(std::int32_t subItem)
{
    // A missing cell reads as an empty string, so a row may hold fewer texts than the table has
    // columns.
    if (subItem < 0 || static_cast<std::size_t>(subItem) >= m_texts.size()) {
        return String();
    }
    return m_texts[static_cast<std::size_t>(subItem)];
}

void CTableViewRow::setState(std::uint32_t state, std::uint32_t mask)
{
    // Only bits in the mask change. With state 0101, new bits 0010 and mask 0011, the result is
    // 0100 | 0010 = 0110.
    const std::uint32_t next = (m_state & ~mask) | (state & mask);
    // An unchanged state is not reported, so a core that sets the same state again from its own
    // notification does not start a loop.
    if (next == m_state) {
        return;
    }
    m_state = next;
    if (ICoreTableView* table = core()) {
        table->rowStateChanged(this);
    }
}

void CTableViewRow::setCellText(std::int32_t subItem, const String& text)
{
    if (subItem < 0) {
        return;
    }
    // The row grows as needed and the gap is filled with empty texts. Setting cell 4 in a row of
    // two texts makes five, with cells 2 and 3 empty.
    if (static_cast<std::size_t>(subItem) >= m_texts.size()) {
        m_texts.resize(static_cast<std::size_t>(subItem) + 1);
    }
    m_texts[static_cast<std::size_t>(subItem)] = text;
    if (ICoreTableView* table = core()) {
        table->rowCellChanged(this, subItem);
    }
}

void CTableViewRow::setIcon(IIcon* icon)
{
    m_icon = icon;
    if (ICoreTableView* table = core()) {
        table->rowChanged(this);
    }
}

CTableView::CTableView(const IValueList* properties, IWindowSystem* windowSystem)
    : CWindow(properties, windowSystem)
{
}

CTableView::~CTableView()
{
    // Columns and rows may outlive the table through references held elsewhere. Clearing the back
    // pointers keeps their setters from reaching a destroyed table.
    for (auto& column : m_columns) {
        column->m_table = nullptr;
    }
    for (auto& row : m_rows) {
        row->m_table = nullptr;
    }
}

P<ITableViewColumn> CTableView::getColumn(std::int32_t index)
{
    if (index < 0 || index >= getColumnCount()) {
        return nullptr;
    }
    return m_columns[static_cast<std::size_t>(index)];
}

std::int32_t CTableView::indexOfColumn(ITableViewColumn* column)
{
    return indexIn(m_columns, column);
}

P<ITableViewRow> CTableView::getRow(std::int32_t index)
{
    if (index < 0 || index >= getRowCount()) {
        return nullptr;
    }
    return m_rows[static_cast<std::size_t>(index)];
}

P<CTableViewRow> CTableView::rowAt(std::int32_t index)
{
    if (index < 0 || index >= getRowCount()) {
        return nullptr;
    }
    return m_rows[static_cast<std::size_t>(index)];
}

std::int32_t CTableView::indexOfRow(ITableViewRow* row)
{
    return indexIn(m_rows, row);
}

ICoreTableView* CTableView::coreTable()
{
    // Looked up anew on each call, so the result follows whatever core window is set at that
    // moment.
    return dynamicCast<ICoreTableView>(coreWindow().get());
}

void CTableView::setShowImages(bool show)
{
    m_showImages = show;
    if (ICoreTableView* core = coreTable()) {
        core->setShowImages(show);
    }
}

void CTableView::ensureRowVisible(std::int32_t index)
{
    // The request is not remembered: without a core view, or with an index out of range, nothing
    // happens.
    if (ICoreTableView* core = coreTable(); core && index >= 0 && index < getRowCount()) {
        core->ensureRowVisible(index);
    }
}

bool CTableView::insertColumn(std::int32_t index, CTableViewColumn* column)
{
    // Only -1 means append; it is turned into a real index before the range check. Other indexes
    // outside 0 to the column count are refused.
    if (index == -1) {
        index = getColumnCount();
    }
    // A column that already has a table, even this one, is refused; it must be removed there
    // first.
    if (!column || column->m_table || index < 0 || index > getColumnCount()) {
        return false;
    }
    P<CTableViewColumn> held(column);
    if (ICoreTableView* core = coreTable()) {
        core->columnInserting(index, column);
    }
    m_columns.insert(m_columns.begin() + index, held);
    // Set between the two notifications: during columnInserting the column's setters do not yet
    // reach the core, and during columnInserted they do.
    column->m_table = this;
    if (ICoreTableView* core = coreTable()) {
        core->columnInserted(index, column);
    }
    return true;
}

bool CTableView::removeColumn(std::int32_t index)
{
    if (index < 0 || index >= getColumnCount()) {
        return false;
    }
    // This reference keeps the column alive after it leaves the list, since the core is still
    // given it in columnRemoved.
    P<CTableViewColumn> column = m_columns[static_cast<std::size_t>(index)];
    if (ICoreTableView* core = coreTable()) {
        core->columnRemoving(column.get(), index);
    }
    m_columns.erase(m_columns.begin() + index);
    // Cleared before the second notification, so the column counts as free and could be inserted
    // elsewhere from then on.
    column->m_table = nullptr;
    if (ICoreTableView* core = coreTable()) {
        core->columnRemoved(column.get(), index);
    }
    return true;
}

void CTableView::clearColumns()
{
    if (ICoreTableView* core = coreTable()) {
        core->columnsClearing();
    }
    std::vector<P<CTableViewColumn>> columns;
    // Swapping empties the table's list at once, while the local vector keeps the columns alive
    // until their back pointers are cleared.
    columns.swap(m_columns);
    for (auto& column : columns) {
        column->m_table = nullptr;
    }
    if (ICoreTableView* core = coreTable()) {
        core->columnsCleared();
    }
}

bool CTableView::moveColumn(std::int32_t from, std::int32_t to)
{
    if (from < 0 || from >= getColumnCount() || to < 0 || to >= getColumnCount()) {
        return false;
    }
    P<CTableViewColumn> column = m_columns[static_cast<std::size_t>(from)];
    if (ICoreTableView* core = coreTable()) {
        core->columnMoving(to, column.get(), from);
    }
    // The target index is the final position, counted after the removal. Moving 0 to 2 in A B C D
    // first gives B C D, then B C A D. As the target is at most the old count minus one, the
    // insertion stays in range.
    m_columns.erase(m_columns.begin() + from);
    m_columns.insert(m_columns.begin() + to, column);
    if (ICoreTableView* core = coreTable()) {
        core->columnMoved(to, column.get(), from);
    }
    return true;
}

bool CTableView::insertRow(std::int32_t index, CTableViewRow* row)
{
    if (index == -1) {
        index = getRowCount();
    }
    // The same rules as for columns: the row must be free, and -1 has already become the end of
    // the list.
    if (!row || row->m_table || index < 0 || index > getRowCount()) {
        return false;
    }
    P<CTableViewRow> held(row);
    if (ICoreTableView* core = coreTable()) {
        core->rowInserting(index, row);
    }
    m_rows.insert(m_rows.begin() + index, held);
    row->m_table = this;
    if (ICoreTableView* core = coreTable()) {
        core->rowInserted(index, row);
    }
    return true;
}

bool CTableView::removeRow(std::int32_t index)
{
    if (index < 0 || index >= getRowCount()) {
        return false;
    }
    P<CTableViewRow> row = m_rows[static_cast<std::size_t>(index)];
    if (ICoreTableView* core = coreTable()) {
        core->rowRemoving(row.get(), index);
    }
    m_rows.erase(m_rows.begin() + index);
    // The row is detached first, so changes made to it during rowRemoved are not reported back to
    // the core.
    row->m_table = nullptr;
    if (ICoreTableView* core = coreTable()) {
        core->rowRemoved(row.get(), index);
    }
    // Dropped only after rowRemoved, so the core can still use the row's data while handling that
    // call.
    row->m_rowData = nullptr;
    return true;
}

void CTableView::clearRows()
{
    if (ICoreTableView* core = coreTable()) {
        core->rowsClearing();
    }
    std::vector<P<CTableViewRow>> rows;
    rows.swap(m_rows);
    for (auto& row : rows) {
        row->m_table = nullptr;
        // Unlike in removeRow, the data is gone before the final notification. A core that needs
        // it must read it in rowsClearing, when the rows are still in the list.
        row->m_rowData = nullptr;
    }
    if (ICoreTableView* core = coreTable()) {
        core->rowsCleared();
    }
}

bool CTableView::moveRow(std::int32_t from, std::int32_t to)
{
    if (from < 0 || from >= getRowCount() || to < 0 || to >= getRowCount()) {
        return false;
    }
    P<CTableViewRow> row = m_rows[static_cast<std::size_t>(from)];
    if (ICoreTableView* core = coreTable()) {
        core->rowMoving(to, row.get(), from);
    }
    // As with columns, the target is the index after removal: moving 3 to 1 in A B C D gives A D B
    // C. The back pointer stays set throughout.
    m_rows.erase(m_rows.begin() + from);
    m_rows.insert(m_rows.begin() + to, row);
    if (ICoreTableView* core = coreTable()) {
        core->rowMoved(to, row.get(), from);
    }
    return true;
}

void CTableView::addRowClickListener(ITableViewRowClickListener* listener)
{
    // The listener is recorded here as well as in the core, so the table knows it even when no
    // core view exists yet.
    m_rowClickListeners.addWeak(listener);
    if (ICoreTableView* core = coreTable()) {
        core->addRowClickListener(listener);
    }
}

void CTableView::addOwnedRowClickListener(ITableViewRowClickListener* listener)
{
    m_rowClickListeners.addStrong(listener);
    if (ICoreTableView* core = coreTable()) {
        core->addOwnedRowClickListener(listener);
    }
}

bool CTableView::removeRowClickListener(ITableViewRowClickListener* listener)
{
    if (ICoreTableView* core = coreTable()) {
        core->removeRowClickListener(listener);
    }
    // The result comes from the table's own list; whatever the core call returns is not used.
    return m_rowClickListeners.removeListener(listener);
}

// Separate from makeCoreWindow so that the kind of core view can vary while the setup stays the
// same. CCheckTableView has its own version that asks for a different factory.
P<ICoreTableView> CTableView::createCore(IWindowSystem* system)
{
    P<IBase> made = system->getCoreWindowFactory(factory::kCoreTableView);
    return checkedCast<ICoreTableViewFactory>(made.get())->create(this, nullptr, false);
}

void CTableView::makeCoreWindow()
{
    P<IWindowSystem> system = getWindowSystem();
    if (!system) {
        return;
    }
    P<ICoreTableView> created = createCore(system.get());
    setCoreWindow(created.get());
    // The core view receives the layout hints, but the bounds only when the table has a parent
    // window.
    if (created) {
        created->setLayoutHints(getLayoutHints());
        if (getParentWindow()) {
            created->setBounds(getBounds());
        }
    }
}

void CCheckTableView::setCheckIcons(IIcon* unchecked, IIcon* checked)
{
    // The icons are kept in the table too, so they are not lost when there is no core view to
    // receive them.
    m_unchecked = unchecked;
    m_checked = checked;
    if (auto* core = dynamicCast<ICoreCheckTableView>(coreWindow().get())) {
        core->setCheckIcons(unchecked, checked);
    }
}

P<ICoreTableView> CCheckTableView::createCore(IWindowSystem* system)
{
    P<IBase> made = system->getCoreWindowFactory(factory::kCoreCheckTableView);
    return checkedCast<ICoreCheckTableViewFactory>(made.get())->create(this, nullptr, false);
}

} // namespace orvo::gui
