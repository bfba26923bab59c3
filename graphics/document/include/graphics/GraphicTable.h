#pragma once

// The table element: a grid of rich-text cells. Rows grow to fit their
// tallest cell, columns keep their widths, hidden columns take no room; the
// grid is laid out lazily at the next paint and drawn rotated and mirrored
// with the element. Invariant of every operation: one cell vector per row,
// one cell per column. Painting needs the GUI thread.

#include "graphics/GraphicElement.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxRichTextBuffer;

namespace graphics {

// "top", "center", "bottom" for 0, 1, 2; "unknown" otherwise.
wxString VerticalAlignToXml(std::int32_t align);
// Case-insensitive; any other text throws wxutil::CWXError.
std::int32_t VerticalAlignFromXml(const wxString& text);

class CGraphicTable : public CGraphicElement {
public:
    class CTableObject : public orvo::CObject {
    public:
        explicit CTableObject(CGraphicTable* table) : m_table(table) {}
        virtual void copyFromObject(const CTableObject* other);
        virtual orvo::P<CTableObject> cloneObject() const = 0;

        // A row's height or a column's width; marks the layout dirty.
        virtual void setExtent(double value) = 0;
        virtual std::int32_t getIndex() const = 0;
        wxString getIndexText() const { return wxString::Format("%d", getIndex()); }
        const CDoublePoint& getOrigin() const { return m_origin; }
        void setOrigin(const CDoublePoint& origin) { m_origin = origin; }
        virtual const wxString& getContentId() const = 0;
        CGraphicTable* getTable() const { return m_table; }

    protected:
        void layoutChanged();

        CDoublePoint m_origin;
        CGraphicTable* m_table;
    };

    class CRow : public CTableObject {
    public:
        explicit CRow(CGraphicTable* table) : CTableObject(table) {}
        static orvo::P<CRow> create(CGraphicTable* table);
        orvo::P<CTableObject> cloneObject() const override { return create(m_table); }
        void copyFromObject(const CTableObject* other) override;

        void setExtent(double value) override;
        double getHeight() const { return m_height; }
        double getLaidOutHeight() const { return m_laidOutHeight; }
        void setLaidOutHeight(double value) { m_laidOutHeight = value; }
        std::int32_t getIndex() const override { return m_index; }
        void setIndex(std::int32_t index) { m_index = index; }
        const wxString& getContentId() const override { return m_contentId; }
        void setContentId(const wxString& id) { m_contentId = id; }

    private:
        double m_height = 10.0;
        double m_laidOutHeight = -1.0;
        wxString m_contentId;
        std::int32_t m_index = -1;
    };

    class CCol : public CTableObject {
    public:
        explicit CCol(CGraphicTable* table) : CTableObject(table) {}
        static orvo::P<CCol> create(CGraphicTable* table);
        orvo::P<CTableObject> cloneObject() const override { return create(m_table); }
        void copyFromObject(const CTableObject* other) override;

        void setExtent(double value) override;
        double getWidth() const { return m_width; }
        // Without marking the layout (the resize does that once).
        void scaleWidth(double factor) { m_width *= factor; }
        bool isVisible() const { return m_visible; }
        void setVisible(bool on);
        bool isHiddenByTheme() const { return m_hiddenByTheme; }
        void setHiddenByTheme(bool on) { m_hiddenByTheme = on; }
        const wxString& getContentId() const override { return m_contentId; }
        void setContentId(const wxString& id) { m_contentId = id; }
        const wxString& getName() const { return m_name; }
        void setName(const wxString& name) { m_name = name; }
        std::int32_t getIndex() const override { return m_index; }
        void setIndex(std::int32_t index) { m_index = index; }
        double getLaidOutWidth() const { return m_laidOutWidth; }
        void setLaidOutWidth(double value) { m_laidOutWidth = value; }
        // The content id's text, else the index, or "index (name)".
        wxString getCaption() const;

    private:
        double m_width = 0.0;
        bool m_visible = true;
        bool m_hiddenByTheme = false;
        wxString m_contentId;
        wxString m_name;
        std::int32_t m_index = -1;
        double m_laidOutWidth = 0.0;
    };

    class CCell : public CTableObject {
    public:
        explicit CCell(CGraphicTable* table);
        ~CCell() override;
        static orvo::P<CCell> create(CGraphicTable* table);
        orvo::P<CTableObject> cloneObject() const override { return create(m_table); }
        void copyFromObject(const CTableObject* other) override;
        void clearContent();

        void setExtent(double) override {}
        std::int32_t getIndex() const override { return m_columnIndex; }
        std::int32_t getRowIndex() const { return m_rowIndex; }
        std::int32_t getColumnIndex() const { return m_columnIndex; }
        void setIndices(std::int32_t row, std::int32_t column)
        {
            m_rowIndex = row;
            m_columnIndex = column;
        }
        bool isSelected() const { return m_selected; }
        void setSelected(bool on) { m_selected = on; }
        const wxString& getContentId() const override { return m_contentId; }
        void setContentId(const wxString& id) { m_contentId = id; }
        double getMargin() const { return m_margin; }
        void setMargin(double margin);
        std::int32_t getVerticalAlignment() const { return m_verticalAlignment; }
        void setVerticalAlignment(std::int32_t align);
        // (origin, content size).
        CDoubleRect getBounds() const
        {
            return CDoubleRect(m_origin.x, m_origin.y, m_contentSize.width, m_contentSize.height);
        }
        const CDoubleSize& getContentSize() const { return m_contentSize; }
        void setContentSize(const CDoubleSize& size) { m_contentSize = size; }
        const CDoubleRect& getLayoutRect() const { return m_layoutRect; }
        void setLayoutRect(const CDoubleRect& rect) { m_layoutRect = rect; }
        const CDoubleSize& getLaidOutSize() const { return m_laidOutSize; }
        void setLaidOutSize(const CDoubleSize& size) { m_laidOutSize = size; }
        bool isEmpty() const { return !m_richText; }
        // The skin manager's default buffer from the argument (a copy, or an
        // empty one for null), marked dirty.
        void setRichTextBuffer(const wxRichTextBuffer* buffer);
        wxRichTextBuffer* getRichTextBuffer() const { return m_richText.get(); }

    private:
        std::unique_ptr<wxRichTextBuffer> m_richText;
        CDoubleSize m_contentSize;
        CDoubleRect m_layoutRect;
        CDoubleSize m_laidOutSize;
        double m_margin = 0.0;
        std::int32_t m_verticalAlignment = 0;
        wxString m_contentId;
        bool m_selected = false;
        std::int32_t m_rowIndex = -1;
        std::int32_t m_columnIndex = -1;
    };

    CGraphicTable();
    ~CGraphicTable() override;
    static orvo::P<CGraphicElement> create();

    std::int32_t getRowCount() const { return std::int32_t(m_rows.size()); }
    std::int32_t getColumnCount() const { return std::int32_t(m_columns.size()); }
    orvo::P<CRow> getRow(std::int32_t index) const { return m_rows.at(std::size_t(index)); }
    orvo::P<CCol> getColumn(std::int32_t index) const { return m_columns.at(std::size_t(index)); }
    // Column first.
    orvo::P<CCell> getCell(std::int32_t column, std::int32_t row) const
    {
        return m_cells.at(std::size_t(row)).at(std::size_t(column));
    }
    // Leaves the layout flag to the caller.
    void setRowColumnCount(std::int32_t columns, std::int32_t rows);
    // A width within 0.0001 of zero or not positive gives 20.
    void insertColumns(std::int32_t index, std::int32_t count, double width);
    bool deleteColumns(std::int32_t index, std::int32_t count);
    orvo::P<CRow> appendRow(double height);
    // New rows copy the height of the row at the index (else the last row)
    // and the character style of its cells.
    void insertRows(std::int32_t index, std::int32_t count);
    bool deleteRows(std::int32_t index, std::int32_t count);
    void exchangeRows(std::int32_t a, std::int32_t b);
    void copyTableFrom(const CGraphicTable& table);
    void updateIndices();
    void setLayoutDirty(bool on) { m_layoutDirty = on; }
    bool isLayoutDirty() const { return m_layoutDirty; }
    // The layout flag; on also marks every cell's rich text for a new layout.
    void setDirty(bool on);
    // Table-local coordinates of the last layout; hidden columns never hit.
    orvo::P<CCell> findCellAt(const CDoublePoint& point) const;
    orvo::P<CCol> findColumnAt(const CDoublePoint& point) const;
    orvo::P<CRow> findRowAt(const CDoublePoint& point) const;
    const CDoublePoint& getContentSize() const { return m_contentSize; }

    // (sum of the visible columns' widths, the element's height).
    CDoubleSize getSize() const override;
    using CGraphicBase::setSize;
    // Scales every column by the new width over the visible width; with no
    // visible width the widths stay.
    void setSize(const CDoubleSize& size) override;
    void paint(CPaintContext& context) override;
    bool isEmpty() const override { return m_rows.empty(); }
    wxString getHint() const override;
    orvo::P<CGraphicElement> clone() const override;
    void copyFrom(const CGraphicElement* other) override;
    std::int32_t getType() const override { return kTypeTable; }
    wxString getTypeName() const override { return wxString(); }
    // Rows and cells go; the columns stay.
    void clearContent() override;

    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    // A cells list that does not fill the grid is made to: surplus cells are
    // dropped, short rows filled with default cells.
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

private:
    void layout(wxDC& dc, const CDoublePoint& factors, double sx, double sy);

    std::vector<orvo::P<CRow>> m_rows;
    std::vector<orvo::P<CCol>> m_columns;
    std::vector<std::vector<orvo::P<CCell>>> m_cells;
    bool m_layoutDirty = false;
    CDoublePoint m_contentSize;
};

} // namespace graphics
