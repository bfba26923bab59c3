/*
 * Shows a portable table in a native list view that stores no cell contents: the control asks for
 * texts and images when it needs them, and the display handlers fetch them from the portable rows.
 * Portable changes arrive as row and column calls, which update the native items, the index and
 * image record on each row, and the column widths. Native selection and focus changes are applied
 * to the rows, with guard members that stop them from echoing back. m_fits remembers measured
 * widths by column index, so that a changed row need not cause all rows to be measured.
 */
#include "orvo/gui/win32/CCoreTableView.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "orvo/gui/NotifySnapshot.h"
#include "orvo/gui/win32/NativeControl.h"
#include "orvo/win32/WideText.h"
#include "winapi/kernel32.h"

#include <algorithm>
#include <cstring>

namespace orvo::gui::win32 {

namespace wa = winapi;

namespace {

// LVS_OWNERDATA makes the control ask for contents instead of storing them. LVS_SHAREIMAGELISTS
// leaves the image list to this class, whose destructor frees it.
constexpr wa::DWORD kListViewStyle = wa::LVS_REPORT | wa::LVS_SHOWSELALWAYS | wa::LVS_SHAREIMAGELISTS |
                                     wa::LVS_OWNERDATA | wa::LVS_NOSORTHEADER;

// Zero-terminated Latin-1 bytes of a text; characters above U+00FF are '?'.
std::string narrowText(const String& text)
{
    if (text->isNull()) {
        return {};
    }
    String bytes = text.toCodePage();
    const auto* data = static_cast<const char*>(bytes->getData());
    return std::string(data, static_cast<std::size_t>(bytes->getDataSize()));
}

std::u16string wideText(const String& text)
{
    if (text->isNull()) {
        return {};
    }
    String units = text.toUTF16();
    const auto* data = static_cast<const char16_t*>(units->getData());
    return std::u16string(data, static_cast<std::size_t>(units->getLength()));
}

// The pixels of a limit, `none` without one.
std::int32_t limitPixels(IWidthLimit* limit, IWindow* window, std::int32_t none)
{
    return limit ? limit->toPixels(window) : none;
}

} // namespace

wa::HWND CCoreTableView::createListView(IWindow* window, wa::DWORD extendedStyle)
{
    wa::HWND handle = createNativeControl(window, wa::WC_LISTVIEWW, kListViewStyle, 0);
    // A mask of 0 in the first argument means that the whole value applies, so extended styles
    // left out of it are cleared.
    wa::SendMessageW(handle, wa::LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<wa::LPARAM>(extendedStyle));
    return handle;
}

P<CCoreTableView> CCoreTableView::create(IWindow* window, IWin32WindowSystem* windowSystem)
{
    auto* table = checkedCast<ITableView>(window);
    wa::HWND handle = createListView(window, wa::LVS_EX_FULLROWSELECT);
    return createObject<CCoreTableView>(table, windowSystem, handle);
}

CCoreTableView::CCoreTableView(ITableView* table, IWin32WindowSystem* windowSystem, wa::HWND window)
    : CCoreWindow(table, windowSystem, window, true), m_table(table)
{
    // Read before any colour is set, so that resetBackgroundColour can restore the control's own
    // colours.
    m_defaultBackground = static_cast<wa::COLORREF>(wa::SendMessageW(window, wa::LVM_GETBKCOLOR, 0, 0));
    m_defaultTextBackground =
        static_cast<wa::COLORREF>(wa::SendMessageW(window, wa::LVM_GETTEXTBKCOLOR, 0, 0));

    // Needed before the first column goes in, because inserting and measuring choose their message
    // form by it.
    m_useNarrowMessages = !wideControlTextsWork();

    // Must exist before rows are bound, since binding a row adds its icon here. It starts empty
    // and grows by 16 images at a time.
    m_smallImages =
        wa::ImageList_Create(wa::GetSystemMetrics(wa::SM_CXSMICON), wa::GetSystemMetrics(wa::SM_CYSMICON),
                             wa::ILC_COLOR16 | wa::ILC_MASK, 0, 16);
    // Columns go in before the rows, so that binding a row finds the fit entries it may have to
    // widen.
    for (std::int32_t i = 0; i < m_table->getColumnCount(); ++i) {
        P<ITableViewColumn> column = m_table->getColumn(i);
        columnInserted(i, column.get());
    }
    for (std::int32_t i = 0; i < m_table->getRowCount(); ++i) {
        P<ITableViewRow> row = m_table->getRow(i);
        insertNativeItem(i, row.get());
        ++m_rowCount;
        bindRowData(row.get(), i);
    }
    // Rows come in order: nothing to renumber, and the columns fit once.
    refitFittedColumns();
    // Comes after the columns, because it measures the one with sub-item 0 again, with or without
    // room for an icon.
    setShowImages(m_table->getShowImages());
    if (P<IFrailEnum> entries = m_table->getRowClickListeners()) {
        while (entries->hasNext()) {
            FrailEntry entry = entries->next();
            auto* listener = dynamicCast<ITableViewRowClickListener>(entry.get());
            if (!listener) {
                continue;
            }
            // Each listener keeps the strength it was registered with, so a weak one is not kept
            // alive by this control.
            if (entry.isStrong()) {
                m_rowClickListeners.addStrong(listener);
            } else {
                m_rowClickListeners.addWeak(listener);
            }
        }
    }
}

CCoreTableView::~CCoreTableView()
{
    if (m_smallImages) {
        wa::ImageList_Destroy(m_smallImages);
    }
}

P<IBase> CCoreTableView::forwardedTableQuery(std::int32_t what, IBase* argument)
{
    return m_table->queryTable(what, argument);
}

P<ITableViewRow> CCoreTableView::rowAt(std::int32_t index)
{
    return m_table->getRow(index);
}

void CCoreTableView::setShowImages(bool show)
{
    m_showImages = show;
    wa::SendMessageW(getHandle(), wa::LVM_SETIMAGELIST, wa::LVSIL_SMALL,
                     reinterpret_cast<wa::LPARAM>(show ? m_smallImages : nullptr));
    for (std::int32_t i = 0; i < m_table->getColumnCount(); ++i) {
        P<ITableViewColumn> column = m_table->getColumn(i);
        // Only sub-item 0 makes room for an icon, so no other column's width depends on this
        // setting.
        if (column && column->getSubItem() == 0) {
            setColumnWidth(i, measureColumnWidth(i));
            return;
        }
    }
}

void CCoreTableView::ensureRowVisible(std::int32_t index)
{
    wa::SendMessageW(getHandle(), wa::LVM_ENSUREVISIBLE, static_cast<wa::WPARAM>(index), 0);
}

void CCoreTableView::columnInserted(std::int32_t index, ITableViewColumn* column)
{
    if (!column) {
        return;
    }
    String textHolder;
    // The entry goes in where the native column does, because m_fits is read by column index. The
    // clamp keeps the insertion point inside the vector for an index out of range.
    m_fits.insert(
        m_fits.begin() + std::clamp<std::int32_t>(index, 0, static_cast<std::int32_t>(m_fits.size())), Fit{});
    if (m_useNarrowMessages) {
        wa::LVCOLUMNA description{};
        fillColumnNarrow(&description, column, &textHolder);
        wa::SendMessageW(getHandle(), wa::LVM_INSERTCOLUMNA, static_cast<wa::WPARAM>(index),
                         reinterpret_cast<wa::LPARAM>(&description));
    } else {
        wa::LVCOLUMNW description{};
        fillColumnWide(&description, column, &textHolder);
        wa::SendMessageW(getHandle(), wa::LVM_INSERTCOLUMNW, static_cast<wa::WPARAM>(index),
                         reinterpret_cast<wa::LPARAM>(&description));
    }
    ++m_columnCount;
    // Shown at once rather than at the next layout.
    setColumnWidth(index, measureColumnWidth(index));
}

void CCoreTableView::columnRemoved(ITableViewColumn*, std::int32_t index)
{
    // Checked against the count of native columns, so a bad index changes neither the control nor
    // the counters.
    if (index < 0 || index >= m_columnCount) {
        return;
    }
    wa::SendMessageW(getHandle(), wa::LVM_DELETECOLUMN, static_cast<wa::WPARAM>(index), 0);
    if (static_cast<std::size_t>(index) < m_fits.size()) {
        m_fits.erase(m_fits.begin() + index);
    }
    --m_columnCount;
}

void CCoreTableView::columnsCleared()
{
    while (m_columnCount > 0) {
        wa::SendMessageW(getHandle(), wa::LVM_DELETECOLUMN, 0, 0);
        --m_columnCount;
    }
    m_fits.clear();
}

// The column is taken out and put in again, so its fit is measured afresh. The portable table must
// already have the new order, because columnInserted measures the column it finds there at
// newIndex.
void CCoreTableView::columnMoved(std::int32_t newIndex, ITableViewColumn* column, std::int32_t oldIndex)
{
    columnRemoved(column, oldIndex);
    columnInserted(newIndex, column);
}

std::int32_t CCoreTableView::indexOfColumn(ITableViewColumn* column)
{
    return m_table->indexOfColumn(column);
}

// The portable table must already hold the row, as the rows behind it are renumbered by where they
// stand now. The native item comes first because attachRowData may show selection or focus on it.
void CCoreTableView::rowInserted(std::int32_t index, ITableViewRow* row)
{
    if (!row) {
        return;
    }
    insertNativeItem(index, row);
    ++m_rowCount;
    attachRowData(row, index);
}

void CCoreTableView::rowRemoved(ITableViewRow* row, std::int32_t index)
{
    if (index < 0 || index >= m_rowCount) {
        return;
    }
    // Deleting may report a state change for this item. onItemChanged ignores it while the index
    // is noted here; otherwise the state of the leaving row would be applied to the row that now
    // has its index.
    m_rowBeingDeleted = index;
    wa::SendMessageW(getHandle(), wa::LVM_DELETEITEM, static_cast<wa::WPARAM>(index), 0);
    --m_rowCount;
    m_rowBeingDeleted = -1;
    // Must come before the refit, which would otherwise go on using a width that the removed row
    // had set.
    forgetHolder(row);
    // The portable view has let go of the row already: the rows from index on
    // stand at their new positions.
    renumberFrom(index);
    refitFittedColumns();
}

void CCoreTableView::rowsCleared()
{
    wa::SendMessageW(getHandle(), wa::LVM_DELETEALLITEMS, 0, 0);
    m_rowCount = 0;
    // The rows that set the widths are gone, so the refit below has to measure from what the
    // portable table holds now.
    for (Fit& fit : m_fits) {
        fit.valid = false;
    }
    refitFittedColumns();
}

// The row gets a new record and a new native item. Its selection and focus show again because
// bindRowData reads them from the portable row.
void CCoreTableView::rowMoved(std::int32_t newIndex, ITableViewRow* row, std::int32_t oldIndex)
{
    rowRemoved(row, oldIndex);
    rowInserted(newIndex, row);
}

// The record belongs to the row, so the pointer is good only as long as the row keeps it. Both
// display handlers test getRowData before they call this.
CCoreTableView::IRowData* CCoreTableView::rowDataOf(ITableViewRow* row)
{
    P<IBase> data = row->getRowData();
    return checkedCast<IRowData>(data.get());
}

// Reads the index from the row's record and so depends on renumberFrom having run after the last
// insertion or removal. A row without a record is looked up in the portable table; a null row
// gives -1.
std::int32_t CCoreTableView::indexOfRow(ITableViewRow* row)
{
    if (!row) {
        return -1;
    }
    if (IRowData* data = dynamicCast<IRowData>(row->getRowData().get())) {
        return data->getIndex();
    }
    return m_table->indexOfRow(row);
}

std::int32_t CCoreTableView::rowCellChanged(ITableViewRow* row, std::int32_t)
{
    const std::int32_t index = indexOfRow(row);
    if (index == -1) {
        return -1;
    }
    wa::SendMessageW(getHandle(), wa::LVM_UPDATE, static_cast<wa::WPARAM>(index), 0);
    // The row may have been the widest and become narrower, which is why it is passed as changed.
    fitRow(row, true);
    refitFittedColumns();
    return index;
}

std::int32_t CCoreTableView::rowChanged(ITableViewRow* row)
{
    const std::int32_t index = indexOfRow(row);
    if (index == -1) {
        return -1;
    }
    // A new icon needs its image.
    if (IRowData* data = dynamicCast<IRowData>(row->getRowData().get())) {
        // Done before rowCellChanged, which has the item redrawn and the image index asked for
        // again.
        P<IIcon> icon = row->getIcon();
        data->setImageIndex(imageIndexForIcon(icon.get()));
    }
    return rowCellChanged(row, 0);
}

std::int32_t CCoreTableView::rowStateChanged(ITableViewRow* row)
{
    const std::int32_t index = indexOfRow(row);
    if (index == -1) {
        return -1;
    }
    // This state has just come from the control, so it is not sent back. The mark is cleared at
    // once so that a further change to the same row does reach the control.
    if (index == m_rowBeingApplied) {
        m_rowBeingApplied = -1;
        return index;
    }
    showRowState(index, row);
    return index;
}

std::int32_t CCoreTableView::rowRedrawn(ITableViewRow* row)
{
    const std::int32_t index = indexOfRow(row);
    if (index != -1) {
        wa::SendMessageW(getHandle(), wa::LVM_UPDATE, static_cast<wa::WPARAM>(index), 0);
    }
    return index;
}

std::int32_t CCoreTableView::columnChanged(ITableViewColumn* column)
{
    const std::int32_t index = indexOfColumn(column);
    if (index != -1) {
        updateColumn(index);
    }
    return index;
}

std::int32_t CCoreTableView::columnWidthChanged(ITableViewColumn* column)
{
    const std::int32_t index = indexOfColumn(column);
    if (index == -1) {
        return -1;
    }
    setColumnWidth(index, measureColumnWidth(index));
    return index;
}

void CCoreTableView::setBoundsIfChanged(CPoint position)
{
    CCoreWindow::setBoundsIfChanged(position);
    // The width limits are converted to pixels with the window at hand, so they may differ after
    // it has moved or changed size.
    refitAllColumns();
}

void CCoreTableView::refitAllColumns()
{
    for (std::int32_t i = 0; i < m_table->getColumnCount(); ++i) {
        setColumnWidth(i, measureColumnWidth(i));
    }
}

void CCoreTableView::setBackgroundColour(std::uint32_t colour)
{
    CCoreWindow::setBackgroundColour(colour);
    wa::SendMessageW(getHandle(), wa::LVM_SETBKCOLOR, 0, static_cast<wa::LPARAM>(colour));
    // The list view paints a separate colour behind texts, which has to follow or the cells would
    // stand out.
    wa::SendMessageW(getHandle(), wa::LVM_SETTEXTBKCOLOR, 0, static_cast<wa::LPARAM>(colour));
}

void CCoreTableView::resetBackgroundColour()
{
    CCoreWindow::resetBackgroundColour();
    wa::SendMessageW(getHandle(), wa::LVM_SETBKCOLOR, 0, static_cast<wa::LPARAM>(m_defaultBackground));
    wa::SendMessageW(getHandle(), wa::LVM_SETTEXTBKCOLOR, 0,
                     static_cast<wa::LPARAM>(m_defaultTextBackground));
}

// The description only points at the title held by textHolder, which must live until the message
// has been sent. A null title becomes an empty one.
void CCoreTableView::fillColumnNarrow(wa::LVCOLUMNA* description, ITableViewColumn* column,
                                      String* textHolder)
{
    String title = column->getTitle();
    *textHolder = title->isNull() ? String("") : String(title.toCodePage())->toZeroTerminated();
    description->mask = wa::LVCF_FMT | wa::LVCF_TEXT | wa::LVCF_SUBITEM;
    description->fmt = wa::LVCFMT_LEFT;
    description->pszText = const_cast<char*>(static_cast<const char*>((*textHolder)->getData()));
    description->cchTextMax = 0;
    // The portable sub-item number, which is also what the fit code uses to choose the cell text
    // to measure.
    description->iSubItem = column->getSubItem();
}

void CCoreTableView::fillColumnWide(wa::LVCOLUMNW* description, ITableViewColumn* column, String* textHolder)
{
    String title = column->getTitle();
    *textHolder = title->isNull() ? String(u"").toUTF16() : String(title.toUTF16())->toZeroTerminated();
    description->mask = wa::LVCF_FMT | wa::LVCF_TEXT | wa::LVCF_SUBITEM;
    description->fmt = wa::LVCFMT_LEFT;
    description->pszText = const_cast<char16_t*>(static_cast<const char16_t*>((*textHolder)->getData()));
    description->cchTextMax = 0;
    description->iSubItem = column->getSubItem();
}

void CCoreTableView::fillItemNarrow(wa::LVITEMA* item, std::int32_t index, ITableViewRow*)
{
    // No field but the place is filled in: text and image are asked for later through the display
    // notifications.
    item->mask = 0;
    item->iItem = index;
    item->iSubItem = 0;
}

void CCoreTableView::fillItemWide(wa::LVITEMW* item, std::int32_t index, ITableViewRow*)
{
    item->mask = 0;
    item->iItem = index;
    item->iSubItem = 0;
}

wa::LRESULT CCoreTableView::insertNativeItem(std::int32_t index, ITableViewRow* row)
{
    if (m_useNarrowMessages) {
        wa::LVITEMA item{};
        fillItemNarrow(&item, index, row);
        return wa::SendMessageW(getHandle(), wa::LVM_INSERTITEMA, 0, reinterpret_cast<wa::LPARAM>(&item));
    }
    wa::LVITEMW item{};
    fillItemWide(&item, index, row);
    return wa::SendMessageW(getHandle(), wa::LVM_INSERTITEMW, 0, reinterpret_cast<wa::LPARAM>(&item));
}

void CCoreTableView::updateColumn(std::int32_t index)
{
    P<ITableViewColumn> column = m_table->getColumn(index);
    if (!column) {
        return;
    }
    if (static_cast<std::size_t>(index) < m_fits.size()) {
        // Title, width mode or sub-item may have changed, so nothing measured earlier is kept.
        m_fits[static_cast<std::size_t>(index)] = Fit{};
    }
    String textHolder;
    if (m_useNarrowMessages) {
        wa::LVCOLUMNA description{};
        fillColumnNarrow(&description, column.get(), &textHolder);
        wa::SendMessageW(getHandle(), wa::LVM_SETCOLUMNA, static_cast<wa::WPARAM>(index),
                         reinterpret_cast<wa::LPARAM>(&description));
    } else {
        wa::LVCOLUMNW description{};
        fillColumnWide(&description, column.get(), &textHolder);
        wa::SendMessageW(getHandle(), wa::LVM_SETCOLUMNW, static_cast<wa::WPARAM>(index),
                         reinterpret_cast<wa::LPARAM>(&description));
    }
    setColumnWidth(index, measureColumnWidth(index));
}

void CCoreTableView::setColumnWidth(std::int32_t index, std::int32_t width)
{
    // An unchanged width is not sent again: loading rows would relayout the
    // header for every one.
    if (wa::SendMessageW(getHandle(), wa::LVM_GETCOLUMNWIDTH, static_cast<wa::WPARAM>(index), 0) ==
        (width & 0xFFFF)) {
        return;
    }
    // The width is cut to 16 bits here just as in the comparison above. The two must agree, or an
    // unchanged width would be sent again.
    wa::SendMessageW(getHandle(), wa::LVM_SETCOLUMNWIDTH, static_cast<wa::WPARAM>(index),
                     static_cast<wa::LPARAM>(width & 0xFFFF));
}

void CCoreTableView::refitFittedColumns()
{
    for (std::int32_t i = 0; i < m_table->getColumnCount(); ++i) {
        P<ITableViewColumn> column = m_table->getColumn(i);
        // Width mode 1 means fitted to the cells. Columns in another mode do not depend on the
        // rows and are left alone.
        if (column && column->getWidthMode() == 1) {
            setColumnWidth(i, measureColumnWidth(i));
        }
    }
}

void CCoreTableView::attachRowData(ITableViewRow* row, std::int32_t index)
{
    bindRowData(row, index);
    // Starts behind the new row, which got its own index from bindRowData.
    renumberFrom(index + 1);
    refitFittedColumns();
}

void CCoreTableView::bindRowData(ITableViewRow* row, std::int32_t index)
{
    P<IIcon> icon = row->getIcon();
    const std::int32_t image = imageIndexForIcon(icon.get());
    row->setRowData(createObject<CRowData>(index, image).get());
    // A new row can only widen a fit; no row measured earlier has changed, hence false.
    fitRow(row, false);
    // A row that comes selected or focused shows so.
    if (row->getState(rowstate::kSelected | rowstate::kFocused) != 0) {
        showRowState(index, row);
    }
}

// Writes the present position into the records of the rows from index on. After row 2 of five is
// removed, the rows now at 2 and 3 still say 3 and 4 and are corrected. Rows without a record are
// skipped, as they get their index when they are bound.
void CCoreTableView::renumberFrom(std::int32_t index)
{
    const std::int32_t count = m_table->getRowCount();
    for (std::int32_t i = std::max(index, 0); i < count; ++i) {
        P<ITableViewRow> row = m_table->getRow(i);
        if (!row) {
            continue;
        }
        P<IBase> data = row->getRowData();
        if (!data) {
            continue;
        }
        IRowData* record = checkedCast<IRowData>(data.get());
        if (record->getIndex() != i) {
            record->setIndex(i);
        }
    }
}

// Returns the icon's place in the image list, adding it on first use; icons with the same handle
// share one image. A null icon gives -1, which stands for no image.
std::int32_t CCoreTableView::imageIndexForIcon(IIcon* icon)
{
    if (!icon) {
        return -1;
    }
    auto* win32Icon = checkedCast<IWin32Icon>(icon);
    wa::HICON handle = win32Icon->getHandle();
    for (std::size_t i = m_icons.size(); i-- > 0;) {
        if (m_icons[i]->getHandle() == handle) {
            return static_cast<std::int32_t>(i);
        }
    }
    // -1 appends the image. m_icons grows along with the image list, because the index returned is
    // a place in m_icons but is used by the control for the image list.
    wa::ImageList_ReplaceIcon(m_smallImages, -1, handle);
    m_icons.emplace_back(win32Icon);
    return static_cast<std::int32_t>(m_icons.size()) - 1;
}

bool CCoreTableView::handleNotify(wa::LRESULT* result, wa::WPARAM, wa::NMHDR* header)
{
    // The control may ask in wide or narrow form, so both are answered whatever form this class
    // uses for its own messages.
    switch (header->code) {
    case wa::LVN_GETDISPINFOW:
        return onGetDispInfoWide(result, reinterpret_cast<wa::NMLVDISPINFOW*>(header));
    case wa::LVN_GETDISPINFOA:
        return onGetDispInfoNarrow(result, reinterpret_cast<wa::NMLVDISPINFOA*>(header));
    case wa::LVN_ODSTATECHANGED:
        return onStateRangeChanged(result, reinterpret_cast<wa::NMLVODSTATECHANGE*>(header));
    case wa::LVN_ITEMCHANGED:
        return onItemChanged(result, reinterpret_cast<wa::NMLISTVIEW*>(header));
    default:
        return false;
    }
}

bool CCoreTableView::onGetDispInfoWide(wa::LRESULT* result, wa::NMLVDISPINFOW* info)
{
    wa::LVITEMW& item = info->item;
    if (item.mask & (wa::LVIF_TEXT | wa::LVIF_IMAGE)) {
        P<ITableViewRow> row = rowAt(item.iItem);
        // The buffer belongs to the control, and the answer is written straight into it. A missing
        // row gives an empty text.
        if ((item.mask & wa::LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            const std::u16string text = row ? wideText(row->getCellText(item.iSubItem)) : std::u16string();
            // One place is kept for the terminator: a buffer of 10 takes at most 9 units, and a
            // longer text is cut.
            const std::size_t count = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
            std::copy_n(text.data(), count, item.pszText);
            item.pszText[count] = 0;
        }
        if (item.mask & wa::LVIF_IMAGE) {
            // A row that is missing or not yet bound has no record to ask, so it gets no image.
            item.iImage = row && row->getRowData() ? rowDataOf(row.get())->getImageIndex() : -1;
        }
    }
    *result = 0;
    return true;
}

bool CCoreTableView::onGetDispInfoNarrow(wa::LRESULT* result, wa::NMLVDISPINFOA* info)
{
    wa::LVITEMA& item = info->item;
    if (item.mask & (wa::LVIF_TEXT | wa::LVIF_IMAGE)) {
        P<ITableViewRow> row = rowAt(item.iItem);
        if ((item.mask & wa::LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            const std::string text = row ? narrowText(row->getCellText(item.iSubItem)) : std::string();
            // Cut as in the wide form, but counted in bytes.
            const std::size_t count = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
            std::memcpy(item.pszText, text.data(), count);
            item.pszText[count] = 0;
        }
        if (item.mask & wa::LVIF_IMAGE) {
            item.iImage = row && row->getRowData() ? rowDataOf(row.get())->getImageIndex() : -1;
        }
    }
    *result = 0;
    return true;
}

bool CCoreTableView::onStateRangeChanged(wa::LRESULT*, wa::NMLVODSTATECHANGE* change)
{
    // A range notice carries no old state to compare with, so all bits count as changed and each
    // row in the range takes over both flags. iTo is included.
    applyNativeState(change->iFrom, change->iTo, change->uNewState, 0xFFFFFFFFu);
    return false;
}

bool CCoreTableView::onItemChanged(wa::LRESULT*, wa::NMLISTVIEW* change)
{
    // Skips notices for the item being deleted, those caused by showRowState itself, and those
    // that are not about state.
    if ((m_rowBeingDeleted != -1 && change->iItem == m_rowBeingDeleted) || m_updatingState ||
        !(change->uChanged & wa::LVIF_STATE)) {
        return false;
    }
    // Only the bits that differ count as changed: going from focused to focused and selected
    // yields just the selected bit, so the row's focus is not touched.
    const std::uint32_t changed = change->uNewState ^ change->uOldState;
    // -1 stands for all items at once. With an empty table the range ends at -1 and no row is
    // visited.
    if (change->iItem == -1) {
        applyNativeState(0, m_table->getRowCount() - 1, change->uNewState, changed);
    } else {
        applyNativeState(change->iItem, change->iItem, change->uNewState, changed);
    }
    return false;
}

// Native bits other than selected and focused drop out of both state and mask, so setState is
// asked to change nothing else.
void CCoreTableView::convertNativeState(std::uint32_t* state, std::uint32_t* mask, std::uint32_t nativeState,
                                        std::uint32_t nativeMask)
{
    *state = ((nativeState & wa::LVIS_SELECTED) ? rowstate::kSelected : 0) |
             ((nativeState & wa::LVIS_FOCUSED) ? rowstate::kFocused : 0);
    *mask = ((nativeMask & wa::LVIS_SELECTED) ? rowstate::kSelected : 0) |
            ((nativeMask & wa::LVIS_FOCUSED) ? rowstate::kFocused : 0);
}

void CCoreTableView::applyNativeState(std::int32_t first, std::int32_t last, std::uint32_t nativeState,
                                      std::uint32_t nativeMask)
{
    std::uint32_t state = 0;
    std::uint32_t mask = 0;
    convertNativeState(&state, &mask, nativeState, nativeMask);
    for (std::int32_t i = std::max(first, 0); i <= last; ++i) {
        P<ITableViewRow> row = rowAt(i);
        // The native range may reach past the portable rows, so the loop ends at the first missing
        // one.
        if (!row) {
            break;
        }
        // Set anew for every row, because rowStateChanged clears it as soon as it has matched.
        m_rowBeingApplied = i;
        row->setState(state, mask);
    }
    // If setState caused no call of rowStateChanged, the mark is still set and would swallow the
    // next real change of that row.
    m_rowBeingApplied = -1;
}

void CCoreTableView::showRowState(std::int32_t index, ITableViewRow* row)
{
    const std::uint32_t s = row->getState(rowstate::kAll);
    wa::LVITEMW item{};
    item.state = ((s & rowstate::kSelected) ? wa::LVIS_SELECTED : 0) |
                 ((s & rowstate::kFocused) ? wa::LVIS_FOCUSED : 0);
    // Both flags are in the mask, so a flag that is not set in the row is cleared in the control.
    item.stateMask = wa::LVIS_SELECTED | wa::LVIS_FOCUSED;
    // The control reports the change before SendMessageW returns. This flag makes onItemChanged
    // ignore it, since the row already has that state.
    m_updatingState = true;
    wa::SendMessageW(getHandle(), wa::LVM_SETITEMSTATE, static_cast<wa::WPARAM>(index),
                     reinterpret_cast<wa::LPARAM>(&item));
    m_updatingState = false;
}

// Measures a title only when its text differs from the remembered one. This is kept apart from the
// cell fit, so row changes that invalidate the fit do not cost a new title measurement.
std::int32_t CCoreTableView::titleWidth(Fit& fit, const String& title)
{
    std::u16string units = wideText(title);
    if (!fit.titleValid || fit.title != units) {
        fit.title = std::move(units);
        fit.titleWidth = measureTitleWidth(title);
        fit.titleValid = true;
    }
    return fit.titleWidth;
}

// The width is the largest of the minimum limit, the fitted or set width, and the title. Minimum
// 50, widest cell 80 and title 65 give 80. The maximum limits only the cells: with a maximum of 60
// they count as 60, and the title still brings the column to 65.
std::int32_t CCoreTableView::measureColumnWidth(std::int32_t index)
{
    P<ITableViewColumn> column = m_table->getColumn(index);
    if (!column) {
        return 0;
    }
    if (static_cast<std::size_t>(index) >= m_fits.size()) {
        m_fits.resize(static_cast<std::size_t>(index) + 1);
    }
    // Taken after the resize above, which may move the entries and leave an earlier reference
    // dangling.
    Fit& fit = m_fits[static_cast<std::size_t>(index)];
    IWindow* window = getPortableWindow();
    const std::int32_t subItem = column->getSubItem();
    const bool withIcon = subItem == 0 && m_showImages;
    P<IWidthLimits> limits = column->getWidthLimits();
    std::int32_t width = limits ? limitPixels(limits->getMinimum().get(), window, 0) : 0;
    if (column->getWidthMode() == 1) {
        const std::int32_t maximum = limits ? limitPixels(limits->getMaximum().get(), window, -1) : -1;
        // The remembered width holds only for the sub-item, icon setting and maximum it was
        // measured with. Changes to rows are followed by fitRow, forgetHolder and rowsCleared.
        if (!fit.valid || fit.subItem != subItem || fit.withIcon != withIcon || fit.maximum != maximum) {
            fit.valid = true;
            fit.capped = false;
            fit.widest = 0;
            fit.holder = nullptr;
            fit.subItem = subItem;
            fit.withIcon = withIcon;
            fit.maximum = maximum;
            const std::int32_t count = m_table->getRowCount();
            // Once a cell reaches the maximum no other can raise the result, so the remaining rows
            // are not measured.
            for (std::int32_t i = 0; i < count && !fit.capped; ++i) {
                P<ITableViewRow> row = m_table->getRow(i);
                String text = row ? row->getCellText(subItem) : String();
                if (text->isNull()) {
                    continue;
                }
                const std::int32_t w = measureCellWidth(text, withIcon);
                if (w > fit.widest) {
                    fit.widest = w;
                    // Remembers which row set the width, so that its change or removal can be told
                    // from that of a narrower row. Of equally wide rows the first one counts.
                    fit.holder = row.get();
                }
                if (maximum != -1 && w >= maximum) {
                    fit.widest = maximum;
                    fit.holder = row.get();
                    fit.capped = true;
                }
            }
        }
        width = std::max(width, fit.widest);
    } else {
        width = std::max(width, column->getWidth());
    }
    String title = column->getTitle();
    if (!title->isNull()) {
        width = std::max(width, titleWidth(fit, title));
    }
    return width;
}

// Brings the fits up to date for one row without measuring the others. A wider cell raises the
// width and makes this row the holder. If the holder itself changed, the next widest is not known,
// so the fit is dropped and measured again later.
void CCoreTableView::fitRow(ITableViewRow* row, bool changed)
{
    for (std::int32_t i = 0; i < m_table->getColumnCount() && static_cast<std::size_t>(i) < m_fits.size();
         ++i) {
        Fit& fit = m_fits[static_cast<std::size_t>(i)];
        // An invalid fit will be measured over all rows anyway, this one included.
        if (!fit.valid) {
            continue;
        }
        P<ITableViewColumn> column = m_table->getColumn(i);
        if (!column || column->getWidthMode() != 1 || (changed && fit.holder == static_cast<IBase*>(row))) {
            // Measured afresh when next fitted.
            fit.valid = false;
            continue;
        }
        // A capped fit cannot grow, and a change of the row that holds it was dealt with above.
        if (fit.capped) {
            continue;
        }
        String text = row->getCellText(fit.subItem);
        if (text->isNull()) {
            continue;
        }
        const std::int32_t w = measureCellWidth(text, fit.withIcon);
        if (w > fit.widest) {
            fit.widest = w;
            fit.holder = row;
        }
        if (fit.maximum != -1 && w >= fit.maximum) {
            fit.widest = fit.maximum;
            fit.holder = row;
            fit.capped = true;
        }
    }
}

// Drops only the fits this row had set; removing a narrower row cannot change the widest one.
void CCoreTableView::forgetHolder(IBase* row)
{
    for (Fit& fit : m_fits) {
        if (fit.holder == row) {
            fit.valid = false;
        }
    }
}

std::int32_t CCoreTableView::measureCellWidth(const String& text, bool withIcon)
{
    std::int32_t width = 0;
    if (m_useNarrowMessages) {
        // The message takes a terminated text without a length, which c_str provides.
        const std::string bytes = narrowText(text);
        width = static_cast<std::int32_t>(wa::SendMessageW(getHandle(), wa::LVM_GETSTRINGWIDTHA, 0,
                                                           reinterpret_cast<wa::LPARAM>(bytes.c_str())));
    } else {
        const std::u16string units = wideText(text);
        width = static_cast<std::int32_t>(wa::SendMessageW(getHandle(), wa::LVM_GETSTRINGWIDTHW, 0,
                                                           reinterpret_cast<wa::LPARAM>(units.c_str()))) +
                16;
    }
    if (withIcon) {
        width += wa::GetSystemMetrics(wa::SM_CXICON) + 2;
    }
    return width;
}

std::int32_t CCoreTableView::measureTitleWidth(const String& text)
{
    return measureCellWidth(text, false);
}

void CCoreTableView::fireRowClicked(ITableViewRow* row)
{
    // Holds the row, since a listener may take it out of the table while others are still to be
    // told.
    P<ITableViewRow> held(row);
    notifySnapshot(m_rowClickListeners,
                   [this, row](ITableViewRowClickListener* listener) { listener->rowClicked(m_table, row); });
}

bool CCoreTableView::onMouseButton(wa::LRESULT* result, wa::UINT message, wa::WPARAM wParam, std::int32_t x,
                                   std::int32_t y)
{
    // Row click listeners are told on a double click of the left button. The message goes on to
    // the base class whether or not a row was hit.
    if (message == wa::WM_LBUTTONDBLCLK) {
        wa::LVHITTESTINFO hit{};
        hit.pt = {x, y};
        wa::SendMessageW(getHandle(), wa::LVM_HITTEST, 0, reinterpret_cast<wa::LPARAM>(&hit));
        // Outside the items the hit test gives -1, and no listener is called.
        if (hit.iItem >= 0) {
            if (P<ITableViewRow> row = rowAt(hit.iItem)) {
                fireRowClicked(row.get());
            }
        }
    }
    return CCoreWindow::onMouseButton(result, message, wParam, x, y);
}

LayoutHints CCoreTableView::getDefaultLayoutHintsImpl(std::int32_t kind)
{
    if (kind == 2) {
        return {-1, -1, true, true};
    }
    // Kind 0 asks for the height of a single row, the other kinds that get here for all rows.
    const std::int32_t rows = kind == 0 ? 1 : m_table->getRowCount();
    // The control returns width and height packed into one value. Only the height in the high word
    // is used, as the width is summed from the columns below.
    const auto rect = static_cast<wa::DWORD>(
        wa::SendMessageW(getHandle(), wa::LVM_APPROXIMATEVIEWRECT, static_cast<wa::WPARAM>(rows), -1));
    std::int32_t width = 0;
    for (std::int32_t i = 0; i < m_table->getColumnCount(); ++i) {
        width += measureColumnWidth(i);
    }
    // The scroll bar's height is taken off here because contentToWindowSizeImpl adds it again.
    CSize size{width, static_cast<std::int32_t>(wa::HIWORD(rect)) - wa::GetSystemMetrics(wa::SM_CYHSCROLL)};
    size = contentToWindowSize(size);
    return {size.width, size.height, true, true};
}

// Room for both scroll bars is added whether or not they are showing, so the size does not depend
// on the current contents.
CSize CCoreTableView::contentToWindowSizeImpl(CSize size)
{
    size.width += wa::GetSystemMetrics(wa::SM_CXVSCROLL);
    size.height += wa::GetSystemMetrics(wa::SM_CYHSCROLL) + 4;
    return clientToWindowSize(size);
}

} // namespace orvo::gui::win32
