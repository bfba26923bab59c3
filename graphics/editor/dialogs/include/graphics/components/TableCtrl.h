#pragma once

// The table editor's editing surface: a view of its own copy of one table,
// in a one-element document, with a row header strip on the left and a
// column header strip on top. The current cell and the selection marks
// follow mouse and keys, column borders are dragged in the header, cells
// are edited in the text editor, and every change runs through the
// control's own undo history. One document unit shows as one millimetre.
// GUI thread only.

#include "graphics/GraphicTable.h"
#include "graphics/components/HelpHandler.h"
#include "graphics/components/Operation.h"
#include "graphics/components/View.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/font.h>

#include <memory>

namespace graphics::components {

class CTableCtrl : public CView {
public:
    static constexpr double kColumnHeaderHeight = 20;
    static constexpr double kRowHeaderWidth = 40;
    // A pointer closer than this (pixels) to a column's right edge is on its
    // border.
    static constexpr int kBorderReach = 4;

    // The help handler (may be null) goes on to the text editor.
    CTableCtrl(IHelpHandler* helpHandler, wxWindow* parent, wxWindowID id = wxID_ANY,
               const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~CTableCtrl() override;

    // Edits a copy of the table (rotation 0), its top-left corner at the top
    // left of the view area.
    void setTable(const graphics::CGraphicTable* table);
    graphics::CGraphicTable* getTable() const { return m_table.get(); }
    // Painted behind the table with the element hidden (each may be null).
    void setBackground(graphics::CGraphicContainer* container, graphics::CGraphicElement* hidden);
    void setMaskContainer(graphics::CGraphicDocumentMask* mask);

    std::int32_t getColumnCount() const { return m_table->getColumnCount(); }
    std::int32_t getRowCount() const { return m_table->getRowCount(); }
    orvo::P<graphics::CGraphicTable::CCol> getColumn(std::int32_t index) const
    {
        return m_table->getColumn(index);
    }
    orvo::P<graphics::CGraphicTable::CRow> getRow(std::int32_t index) const { return m_table->getRow(index); }
    orvo::P<graphics::CGraphicTable::CCell> getCell(std::int32_t column, std::int32_t row) const
    {
        return m_table->getCell(column, row);
    }

    // (column, row), whole numbers.
    graphics::CDoublePoint getCurrentCell() const { return m_current; }
    // None while the table has no rows or no columns.
    orvo::P<graphics::CGraphicTable::CCell> getCurrentCellObject() const;
    // Clamped above to the table, scrolled into view; the marks stay.
    void setCurrentCell(double column, double row);
    void selectCell(std::int32_t column, std::int32_t row) { setCurrentCell(column, row); }
    // False outside the table.
    bool isCellSelected(std::int32_t column, std::int32_t row) const;
    void setAllCellsSelected(bool on);
    void setColumnSelected(std::int32_t column, bool on);
    void setRowSelected(std::int32_t row, bool on);
    // Keeps the table's top-left corner; no undo step.
    void setColumnVisible(std::int32_t column, bool visible);
    void setTableDirty(bool dirty);
    // Document coordinates.
    graphics::CDoubleRect getCellRect(const graphics::CGraphicTable::CCell* cell) const;
    // Table coordinates of the last layout.
    orvo::P<graphics::CGraphicTable::CCell> findCellAt(const graphics::CDoublePoint& point) const;
    orvo::P<graphics::CGraphicTable::CCol> findColumnAt(const graphics::CDoublePoint& point) const;
    orvo::P<graphics::CGraphicTable::CRow> findRowAt(const graphics::CDoublePoint& point) const;
    // The column whose right edge lies less than kBorderReach pixels from the
    // window x; -1 when none.
    std::int32_t findColumnBorderAt(int x);

    // The own history; undo and redo clamp the current cell to the result.
    void undo();
    void redo();
    orvo::P<COperation> getUndoOperation() const { return m_history->getUndoOperation(); }
    orvo::P<COperation> getRedoOperation() const { return m_history->getRedoOperation(); }
    COperationHistory* getHistory() const { return m_history.get(); }

    // Commands: one undo step each.
    bool deleteCols(std::int32_t index, std::int32_t count);
    void insertCols(std::int32_t index, std::int32_t count);
    void resizeColumn(std::int32_t column, std::int32_t width);
    bool deleteRows(std::int32_t index, std::int32_t count);
    void insertRows(std::int32_t index, std::int32_t count);
    void exchangeRows(std::int32_t a, std::int32_t b);
    // Opens the text editor over the cell (the key, when given, is its first
    // input); OK sets the text as one step. The editor's answer.
    bool changeText(graphics::CGraphicTable::CCell* cell, wxKeyEvent* initialEvent);
    // Adds to the history; on success the layout is marked dirty.
    bool runOperation(COperation* operation);

    // What the table operations run; each lays out again.
    bool doDeleteColumns(std::int32_t index, std::int32_t count);
    void doInsertColumns(std::int32_t index, std::int32_t count);
    void doResizeColumn(std::int32_t column, std::int32_t width);
    bool doDeleteRows(std::int32_t index, std::int32_t count);
    void doInsertRows(std::int32_t index, std::int32_t count);
    void doExchangeRows(std::int32_t a, std::int32_t b);

    // Lays out and paints once off screen, so that hit tests see the layout.
    void updateLayout();

    // The view area with both header strips taken off.
    graphics::CDoubleRect getClientArea() const override;
    void getViewParams(graphics::CPaintContext& context) const override;
    void layoutView() override;

    // Border drag state, for tests and the frame.
    bool isDraggingBorder() const { return m_dragState == 1; }
    const graphics::CDoublePoint& getPixelsPerMillimetre() const { return m_pixelsPerMillimetre; }
    const wxBitmap* getBackgroundCache() const { return m_backgroundCache.get(); }

protected:
    void paintBackground(graphics::CPaintContext& context, int width, int height) override;
    void paintForeground(graphics::CPaintContext& context) override;
    void paintRulers(graphics::CPaintContext& context) override;
    void setContentBox(const graphics::CDoubleRect& rect) override;
    void onMouseMotion(wxMouseEvent& event) override;
    void onMouseDown(wxMouseEvent& event) override;
    void onMouseUp(wxMouseEvent& event) override;
    void onDoubleClick(wxMouseEvent& event) override;
    // The current cell's frame and the border drag's line.
    virtual void paintCursor(graphics::CPaintContext& context);

    void onKeyDown(wxKeyEvent& event);
    void onChar(wxKeyEvent& event);
    void onMouseCaptureLost(wxMouseCaptureLostEvent& event);

private:
    enum class Zone { corner, columnHeader, rowHeader, cells };

    Zone zoneAt(const wxPoint& point) const;
    graphics::CDoublePoint toTable(const wxPoint& point) const;
    void endBorderDrag();
    void clearDragSelection();
    void moveLeft();
    void moveRight();
    void moveNext();
    void movePrevious();
    void moveUp();
    void moveDown();
    // The nearest visible column from `from` in the direction, -1 when none.
    std::int32_t visibleColumnFrom(std::int32_t from, int step) const;
    void afterHistoryStep();

    orvo::P<graphics::CGraphicTable> m_table;
    orvo::P<IHelpHandler> m_helpHandler;
    graphics::CDoublePoint m_current;
    graphics::CDoublePoint m_pixelsPerMillimetre;
    std::unique_ptr<wxBitmap> m_backgroundCache;
    int m_dragState = 0;
    std::int32_t m_dragColumn = 0;
    int m_dragX = 0;
    graphics::CDoubleRect m_dragSelection;
    orvo::P<graphics::CGraphicContainer> m_backgroundContainer;
    orvo::P<graphics::CGraphicElement> m_hiddenElement;
    orvo::P<graphics::CGraphicDocumentMask> m_maskContainer;
    orvo::P<COperationHistory> m_history;
    graphics::CDoubleRect m_cachedVisibleRect;
    bool m_buttonDown = false;
    // The header strips' font, made at the first paint.
    wxFont m_headerFont;

    wxDECLARE_EVENT_TABLE();
};

} // namespace graphics::components
