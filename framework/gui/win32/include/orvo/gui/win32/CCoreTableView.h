#pragma once

// The native table view: an owner-data "SysListView32" in report view that
// holds no table data. Cell texts and row icons are asked of the portable
// table view when the control paints; selection and focus go both ways
// without echo; fitted columns follow their widest cell, measured once per
// cell as rows come and go.

#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/TableView.h"
#include "orvo/gui/win32/CCoreWindow.h"
#include "orvo/gui/win32/Win32Resources.h"

#include <string>
#include <vector>

namespace orvo::gui::win32 {

class CCoreTableView : public CCoreWindow, public virtual ICoreTableView {
public:
    // The record attached to every portable row: its position in the control
    // and its icon's index in the image list (-1 for none).
    class IRowData : public virtual IBase {
    public:
        virtual void setIndex(std::int32_t index) = 0;
        virtual std::int32_t getIndex() = 0;
        virtual void setImageIndex(std::int32_t index) = 0;
        virtual std::int32_t getImageIndex() = 0;
    };
    class CRowData : public CObject, public virtual IRowData {
    public:
        CRowData(std::int32_t index, std::int32_t imageIndex) : m_index(index), m_imageIndex(imageIndex) {}
        void setIndex(std::int32_t index) override { m_index = index; }
        std::int32_t getIndex() override { return m_index; }
        void setImageIndex(std::int32_t index) override { m_imageIndex = index; }
        std::int32_t getImageIndex() override { return m_imageIndex; }

    private:
        std::int32_t m_index;
        std::int32_t m_imageIndex;
    };

    // Makes the control for a portable table view; CCastError when the
    // parent has no Windows core window, CError when the window cannot be made.
    static P<CCoreTableView> create(IWindow* window, IWin32WindowSystem* windowSystem);

    CCoreTableView(ITableView* table, IWin32WindowSystem* windowSystem, winapi::HWND window);
    ~CCoreTableView() override;

    // ICoreTableView
    void ignoredTableNotice(std::int32_t) override {}
    P<IBase> forwardedTableQuery(std::int32_t what, IBase* argument) override;
    void setShowImages(bool show) override;
    void ensureRowVisible(std::int32_t index) override;
    void columnInserting(std::int32_t, ITableViewColumn*) override {}
    void columnInserted(std::int32_t index, ITableViewColumn* column) override;
    void columnRemoving(ITableViewColumn*, std::int32_t) override {}
    void columnRemoved(ITableViewColumn* column, std::int32_t index) override;
    void columnsClearing() override {}
    void columnsCleared() override;
    void columnMoving(std::int32_t, ITableViewColumn*, std::int32_t) override {}
    void columnMoved(std::int32_t newIndex, ITableViewColumn* column, std::int32_t oldIndex) override;
    std::int32_t indexOfColumn(ITableViewColumn* column) override;
    void rowInserting(std::int32_t, ITableViewRow*) override {}
    void rowInserted(std::int32_t index, ITableViewRow* row) override;
    void rowRemoving(ITableViewRow*, std::int32_t) override {}
    void rowRemoved(ITableViewRow* row, std::int32_t index) override;
    void rowsClearing() override {}
    void rowsCleared() override;
    void rowMoving(std::int32_t, ITableViewRow*, std::int32_t) override {}
    void rowMoved(std::int32_t newIndex, ITableViewRow* row, std::int32_t oldIndex) override;
    std::int32_t indexOfRow(ITableViewRow* row) override;
    std::int32_t rowCellChanged(ITableViewRow* row, std::int32_t subItem) override;
    std::int32_t rowChanged(ITableViewRow* row) override;
    std::int32_t rowStateChanged(ITableViewRow* row) override;
    std::int32_t rowRedrawn(ITableViewRow* row) override;
    std::int32_t columnChanged(ITableViewColumn* column) override;
    std::int32_t columnHeaderChanged(ITableViewColumn* column) override { return columnChanged(column); }
    std::int32_t columnWidthChanged(ITableViewColumn* column) override;
    void ignoredColumnNoticeA(std::int32_t) override {}
    void ignoredColumnNoticeB(std::int32_t) override {}
    void ignoredColumnNoticeC(std::int32_t) override {}
    void addOwnedRowClickListener(ITableViewRowClickListener* listener) override
    {
        m_rowClickListeners.addStrong(listener);
    }
    void addRowClickListener(ITableViewRowClickListener* listener) override
    {
        m_rowClickListeners.addWeak(listener);
    }
    bool removeRowClickListener(ITableViewRowClickListener* listener) override
    {
        return m_rowClickListeners.removeListener(listener);
    }

    void setBoundsIfChanged(CPoint position) override;
    void setBackgroundColour(std::uint32_t colour) override;
    void resetBackgroundColour() override;

    bool usesNarrowMessages() const { return m_useNarrowMessages; }

protected:
    // The list-view window of a table view or check table view; the
    // extended style is set. CError when CreateWindowExW fails.
    static winapi::HWND createListView(IWindow* window, winapi::DWORD extendedStyle);

    bool onMouseButton(winapi::LRESULT* result, winapi::UINT message, winapi::WPARAM wParam, std::int32_t x,
                       std::int32_t y) override;
    bool eraseBackground(winapi::LRESULT*, winapi::HDC) override { return false; }
    bool handleNotify(winapi::LRESULT* result, winapi::WPARAM wParam, winapi::NMHDR* header) override;
    LayoutHints getDefaultLayoutHintsImpl(std::int32_t kind) override;
    CSize contentToWindowSizeImpl(CSize size) override;

    virtual void fillColumnNarrow(winapi::LVCOLUMNA* description, ITableViewColumn* column,
                                  String* textHolder);
    virtual void fillColumnWide(winapi::LVCOLUMNW* description, ITableViewColumn* column, String* textHolder);
    virtual void fillItemNarrow(winapi::LVITEMA* item, std::int32_t index, ITableViewRow* row);
    virtual void fillItemWide(winapi::LVITEMW* item, std::int32_t index, ITableViewRow* row);
    virtual bool onGetDispInfoWide(winapi::LRESULT* result, winapi::NMLVDISPINFOW* info);
    virtual bool onGetDispInfoNarrow(winapi::LRESULT* result, winapi::NMLVDISPINFOA* info);
    virtual bool onStateRangeChanged(winapi::LRESULT* result, winapi::NMLVODSTATECHANGE* change);
    virtual bool onItemChanged(winapi::LRESULT* result, winapi::NMLISTVIEW* change);
    virtual std::int32_t measureColumnWidth(std::int32_t index);
    virtual std::int32_t measureCellWidth(const String& text, bool withIcon);
    virtual std::int32_t measureTitleWidth(const String& text);
    virtual void applyNativeState(std::int32_t first, std::int32_t last, std::uint32_t nativeState,
                                  std::uint32_t nativeMask);
    virtual void showRowState(std::int32_t index, ITableViewRow* row);
    virtual void convertNativeState(std::uint32_t* state, std::uint32_t* mask, std::uint32_t nativeState,
                                    std::uint32_t nativeMask);
    virtual winapi::LRESULT insertNativeItem(std::int32_t index, ITableViewRow* row);

    // Every column to its measured width.
    void refitAllColumns();
    ITableView* table() const { return m_table; }
    // The portable row at an index, null outside the rows.
    P<ITableViewRow> rowAt(std::int32_t index);

private:
    // What a fitted column's cells measured: the widest (held to the
    // maximum) and the row that has it, for the parameters it was taken with.
    struct Fit {
        bool valid = false;
        bool capped = false;
        std::int32_t widest = 0;
        IBase* holder = nullptr;
        std::int32_t subItem = 0;
        bool withIcon = false;
        std::int32_t maximum = -1;
        bool titleValid = false;
        std::u16string title;
        std::int32_t titleWidth = 0;
    };

    void attachRowData(ITableViewRow* row, std::int32_t index);
    // Row data, fit and state of one row, without renumbering or refitting.
    void bindRowData(ITableViewRow* row, std::int32_t index);
    void renumberFrom(std::int32_t index);
    std::int32_t imageIndexForIcon(IIcon* icon);
    void updateColumn(std::int32_t index);
    void refitFittedColumns();
    void setColumnWidth(std::int32_t index, std::int32_t width);
    void fireRowClicked(ITableViewRow* row);
    IRowData* rowDataOf(ITableViewRow* row);
    std::int32_t titleWidth(Fit& fit, const String& title);
    // Widens the fitted columns' records by one row's cells; a changed row
    // that held the widest cell makes its column measure again.
    void fitRow(ITableViewRow* row, bool changed);
    void forgetHolder(IBase* row);

    ITableView* m_table;
    bool m_updatingState = false;
    std::int32_t m_rowBeingApplied = -1;
    std::int32_t m_columnCount = 0;
    std::int32_t m_rowCount = 0;
    bool m_showImages = false;
    winapi::HIMAGELIST m_smallImages = nullptr;
    std::vector<P<IWin32Icon>> m_icons;
    bool m_useNarrowMessages = false;
    std::int32_t m_rowBeingDeleted = -1;
    winapi::COLORREF m_defaultBackground = 0;
    winapi::COLORREF m_defaultTextBackground = 0;
    TFrailArray<ITableViewRowClickListener> m_rowClickListeners;
    std::vector<Fit> m_fits;
};

} // namespace orvo::gui::win32
