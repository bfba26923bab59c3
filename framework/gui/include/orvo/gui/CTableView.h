#pragma once

// Plain portable table views: columns and rows in lists of their own, every
// change told to the core table view while there is one. Rows and columns
// belong to at most one table view at a time. GUI thread only.

#include "orvo/gui/CWindow.h"
#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/TableView.h"

#include <vector>

namespace orvo::gui {

class CTableView;

// A limit of a fixed number of pixels.
class CPixelWidthLimit : public CObject, public virtual IWidthLimit {
public:
    explicit CPixelWidthLimit(std::int32_t pixels) : m_pixels(pixels) {}
    std::int32_t toPixels(IWindow*) override { return m_pixels; }

private:
    std::int32_t m_pixels;
};

class CWidthLimits : public CObject, public virtual IWidthLimits {
public:
    // A negative value is no bound.
    CWidthLimits(std::int32_t minimum, std::int32_t maximum);
    P<IWidthLimit> getMinimum() override { return m_minimum; }
    P<IWidthLimit> getMaximum() override { return m_maximum; }

private:
    P<IWidthLimit> m_minimum;
    P<IWidthLimit> m_maximum;
};

class CTableViewColumn : public CObject, public virtual ITableViewColumn {
public:
    explicit CTableViewColumn(const String& title = String(), std::int32_t subItem = 0);

    String getTitle() override { return m_title; }
    std::int32_t getSubItem() override { return m_subItem; }
    std::int32_t getAlignment() override { return m_alignment; }
    std::int32_t getWidthMode() override { return m_widthMode; }
    std::int32_t getWidth() override { return m_width; }
    P<IWidthLimits> getWidthLimits() override { return m_limits; }

    void setTitle(const String& title);
    void setSubItem(std::int32_t subItem);
    void setAlignment(std::int32_t alignment);
    void setWidthMode(std::int32_t mode);
    void setWidth(std::int32_t width);
    void setWidthLimits(IWidthLimits* limits);

private:
    friend class CTableView;
    ICoreTableView* core();

    String m_title;
    std::int32_t m_subItem;
    std::int32_t m_alignment = 0;
    std::int32_t m_widthMode = 0;
    std::int32_t m_width = 0;
    P<IWidthLimits> m_limits;
    CTableView* m_table = nullptr;
};

class CTableViewRow : public CObject, public virtual ITableViewRow {
public:
    CTableViewRow() = default;
    explicit CTableViewRow(const std::vector<String>& texts, IIcon* icon = nullptr);

    String getCellText(std::int32_t subItem) override;
    P<IIcon> getIcon() override { return m_icon; }
    void setState(std::uint32_t state, std::uint32_t mask) override;
    std::uint32_t getState(std::uint32_t mask) override { return m_state & mask; }
    void setRowData(IBase* data) override { m_rowData = data; }
    P<IBase> getRowData() override { return m_rowData; }

    void setCellText(std::int32_t subItem, const String& text);
    void setIcon(IIcon* icon);

private:
    friend class CTableView;
    ICoreTableView* core();

    std::vector<String> m_texts;
    P<IIcon> m_icon;
    std::uint32_t m_state = 0;
    P<IBase> m_rowData;
    CTableView* m_table = nullptr;
};

class CTableView : public CWindow, public virtual ITableView {
public:
    explicit CTableView(const IValueList* properties = nullptr, IWindowSystem* windowSystem = nullptr);
    ~CTableView() override;

    // ITableView
    bool getShowImages() override { return m_showImages; }
    std::int32_t getColumnCount() override { return static_cast<std::int32_t>(m_columns.size()); }
    P<ITableViewColumn> getColumn(std::int32_t index) override;
    std::int32_t indexOfColumn(ITableViewColumn* column) override;
    std::int32_t getRowCount() override { return static_cast<std::int32_t>(m_rows.size()); }
    P<ITableViewRow> getRow(std::int32_t index) override;
    std::int32_t indexOfRow(ITableViewRow* row) override;
    P<IFrailEnum> getRowClickListeners() override { return m_rowClickListeners.getEnum(); }
    // No query is answered here; subclasses may.
    P<IBase> queryTable(std::int32_t, IBase*) override { return nullptr; }

    void setShowImages(bool show);
    void ensureRowVisible(std::int32_t index);

    // Index -1 appends. Columns and rows already in a table are refused
    // (false), as are indexes outside the lists.
    bool insertColumn(std::int32_t index, CTableViewColumn* column);
    bool removeColumn(std::int32_t index);
    void clearColumns();
    bool moveColumn(std::int32_t from, std::int32_t to);
    bool insertRow(std::int32_t index, CTableViewRow* row);
    bool removeRow(std::int32_t index);
    void clearRows();
    bool moveRow(std::int32_t from, std::int32_t to);
    P<CTableViewRow> rowAt(std::int32_t index);

    void addRowClickListener(ITableViewRowClickListener* listener);
    void addOwnedRowClickListener(ITableViewRowClickListener* listener);
    bool removeRowClickListener(ITableViewRowClickListener* listener);

    // The core table view, or null.
    ICoreTableView* coreTable();

protected:
    void makeCoreWindow() override;
    // The core made by the kind's factory of the window system.
    virtual P<ICoreTableView> createCore(IWindowSystem* system);

private:
    bool m_showImages = false;
    std::vector<P<CTableViewColumn>> m_columns;
    std::vector<P<CTableViewRow>> m_rows;
    TFrailArray<ITableViewRowClickListener> m_rowClickListeners;
};

class CCheckTableView : public CTableView, public virtual ICheckTableView {
public:
    using CTableView::CTableView;

    P<IIcon> getUncheckedIcon() override { return m_unchecked; }
    P<IIcon> getCheckedIcon() override { return m_checked; }
    // Both or none; the core shows them at once.
    void setCheckIcons(IIcon* unchecked, IIcon* checked);

protected:
    P<ICoreTableView> createCore(IWindowSystem* system) override;

private:
    P<IIcon> m_unchecked;
    P<IIcon> m_checked;
};

} // namespace orvo::gui
