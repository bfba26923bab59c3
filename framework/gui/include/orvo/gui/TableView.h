#pragma once

// Table views: the portable table view with its columns and rows, and the
// core table view it tells of every change. The core holds no table data;
// it asks the portable rows for cell texts, icons and states when it needs
// them. Row state bits: 1 selected, 2 focused, 4 checked.

#include "orvo/FrailArray.h"
#include "orvo/String.h"
#include "orvo/gui/CoreWindow.h"
#include "orvo/gui/Resources.h"
#include "orvo/gui/Window.h"

#include <cstdint>

namespace orvo::gui {

namespace rowstate {
inline constexpr std::uint32_t kSelected = 1;
inline constexpr std::uint32_t kFocused = 2;
inline constexpr std::uint32_t kChecked = 4;
inline constexpr std::uint32_t kAll = 0xFFFFFFFFu;
} // namespace rowstate

class ITableView;
class ITableViewRow;

// A width bound of a column, in pixels for a given window.
class IWidthLimit : public virtual IBase {
public:
    virtual std::int32_t toPixels(IWindow* window) = 0;
};

// Either bound may be none.
class IWidthLimits : public virtual IBase {
public:
    virtual P<IWidthLimit> getMinimum() = 0;
    virtual P<IWidthLimit> getMaximum() = 0;
};

class ITableViewColumn : public virtual IBase {
public:
    virtual String getTitle() = 0;
    // The sub item whose texts the column shows; 0 also shows the row icon.
    virtual std::int32_t getSubItem() = 0;
    // 0 left, 1 right, 2 centre.
    virtual std::int32_t getAlignment() = 0;
    // 0 fixed at its width, 1 fitted to its contents.
    virtual std::int32_t getWidthMode() = 0;
    virtual std::int32_t getWidth() = 0;
    virtual P<IWidthLimits> getWidthLimits() = 0;
};

class ITableViewRow : public virtual IBase {
public:
    // The text of a sub item; null for none.
    virtual String getCellText(std::int32_t subItem) = 0;
    virtual P<IIcon> getIcon() = 0;
    // Sets the bits of state under mask.
    virtual void setState(std::uint32_t state, std::uint32_t mask) = 0;
    virtual std::uint32_t getState(std::uint32_t mask) = 0;
    // The record the core table view attaches.
    virtual void setRowData(IBase* data) = 0;
    virtual P<IBase> getRowData() = 0;
};

class ITableViewRowClickListener : public virtual IBase {
public:
    virtual void rowClicked(ITableView* table, ITableViewRow* row) = 0;
};

class ITableView : public virtual IWindow {
public:
    virtual bool getShowImages() = 0;
    virtual std::int32_t getColumnCount() = 0;
    // Null outside the columns or rows.
    virtual P<ITableViewColumn> getColumn(std::int32_t index) = 0;
    virtual std::int32_t indexOfColumn(ITableViewColumn* column) = 0;
    virtual std::int32_t getRowCount() = 0;
    virtual P<ITableViewRow> getRow(std::int32_t index) = 0;
    virtual std::int32_t indexOfRow(ITableViewRow* row) = 0;
    // Pairs of a listener and a strong flag.
    virtual P<IFrailEnum> getRowClickListeners() = 0;
    // What the core table view's forwarded query asks.
    virtual P<IBase> queryTable(std::int32_t what, IBase* argument) = 0;
};

class ICheckTableView : public virtual ITableView {
public:
    virtual P<IIcon> getUncheckedIcon() = 0;
    virtual P<IIcon> getCheckedIcon() = 0;
};

// The native half. Notices named ...ing precede a change and are ignored by
// the native view; the others follow it. Operations that look up a row or a
// column answer its index, -1 when the portable view does not know it.
class ICoreTableView : public virtual ICoreWindow {
public:
    virtual void ignoredTableNotice(std::int32_t value) = 0;
    virtual P<IBase> forwardedTableQuery(std::int32_t what, IBase* argument) = 0;
    virtual void setShowImages(bool show) = 0;
    virtual void ensureRowVisible(std::int32_t index) = 0;
    virtual void columnInserting(std::int32_t index, ITableViewColumn* column) = 0;
    virtual void columnInserted(std::int32_t index, ITableViewColumn* column) = 0;
    virtual void columnRemoving(ITableViewColumn* column, std::int32_t index) = 0;
    virtual void columnRemoved(ITableViewColumn* column, std::int32_t index) = 0;
    virtual void columnsClearing() = 0;
    virtual void columnsCleared() = 0;
    virtual void columnMoving(std::int32_t newIndex, ITableViewColumn* column, std::int32_t oldIndex) = 0;
    virtual void columnMoved(std::int32_t newIndex, ITableViewColumn* column, std::int32_t oldIndex) = 0;
    virtual std::int32_t indexOfColumn(ITableViewColumn* column) = 0;
    virtual void rowInserting(std::int32_t index, ITableViewRow* row) = 0;
    virtual void rowInserted(std::int32_t index, ITableViewRow* row) = 0;
    virtual void rowRemoving(ITableViewRow* row, std::int32_t index) = 0;
    virtual void rowRemoved(ITableViewRow* row, std::int32_t index) = 0;
    virtual void rowsClearing() = 0;
    virtual void rowsCleared() = 0;
    virtual void rowMoving(std::int32_t newIndex, ITableViewRow* row, std::int32_t oldIndex) = 0;
    virtual void rowMoved(std::int32_t newIndex, ITableViewRow* row, std::int32_t oldIndex) = 0;
    virtual std::int32_t indexOfRow(ITableViewRow* row) = 0;
    virtual std::int32_t rowCellChanged(ITableViewRow* row, std::int32_t subItem) = 0;
    virtual std::int32_t rowChanged(ITableViewRow* row) = 0;
    virtual std::int32_t rowStateChanged(ITableViewRow* row) = 0;
    virtual std::int32_t rowRedrawn(ITableViewRow* row) = 0;
    virtual std::int32_t columnChanged(ITableViewColumn* column) = 0;
    virtual std::int32_t columnHeaderChanged(ITableViewColumn* column) = 0;
    virtual std::int32_t columnWidthChanged(ITableViewColumn* column) = 0;
    virtual void ignoredColumnNoticeA(std::int32_t value) = 0;
    virtual void ignoredColumnNoticeB(std::int32_t value) = 0;
    virtual void ignoredColumnNoticeC(std::int32_t value) = 0;
    virtual void addOwnedRowClickListener(ITableViewRowClickListener* listener) = 0;
    virtual void addRowClickListener(ITableViewRowClickListener* listener) = 0;
    virtual bool removeRowClickListener(ITableViewRowClickListener* listener) = 0;
};

class ICoreCheckTableView : public virtual ICoreTableView {
public:
    // Replaces the check images; with an icon missing the control's own
    // check boxes are shown.
    virtual void setCheckIcons(IIcon* unchecked, IIcon* checked) = 0;
};

} // namespace orvo::gui
