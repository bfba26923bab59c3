/*
 * Shows one table as an editable grid with row and column headers, over a checkerboard and an
 * optional backdrop. Mouse and key handlers turn window positions into cells through the matrix
 * that layoutView sets, then move the current cell, change the selection or start a command.
 * Commands wrap a change in an operation and give it to the history, while the do... methods
 * change the table directly and refresh the layout. Widths and heights come from the last
 * painting, which is why updateLayout paints off screen after a change. m_current holds the
 * current column and row as indices, and an index outside the table means that there is no current
 * cell.
 */
#include "graphics/components/TableCtrl.h"

#include "graphics/GraphicContainer.h"
#include "graphics/SkinManager.h"
#include "graphics/components/EditTextDialog.h"
#include "graphics/components/TableOperations.h"
#include "wxutil/StringLocalizer.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

namespace graphics::components {

namespace {

// Side of one checkerboard square in pixels.
constexpr int kCheckerSquare = 8;
const wxColour kCheckerGrey(210, 210, 210);
const wxColour kCursorOutline(40, 40, 40);

wxString text(const char* key, const char* defaultText)
{
    return wxutil::localizeToWxString(key, defaultText);
}

// A negative laid-out height counts as not laid out yet, and the row's set height is used instead;
// a laid-out height of 0 is taken as it is. With -1 laid out and 5 set, the result is 5.
double laidOutHeight(const graphics::CGraphicTable::CRow& row)
{
    return row.getLaidOutHeight() >= 0 ? row.getLaidOutHeight() : row.getHeight();
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CTableCtrl, CView)
    EVT_KEY_DOWN(CTableCtrl::onKeyDown)
    EVT_CHAR(CTableCtrl::onChar)
    EVT_MOUSE_CAPTURE_LOST(CTableCtrl::onMouseCaptureLost)
wxEND_EVENT_TABLE()
    // clang-format on

    CTableCtrl::CTableCtrl(IHelpHandler* helpHandler, wxWindow* parent, wxWindowID id,
                           const wxPoint& position, const wxSize& size)
    : CView(parent, id, position, size, 0),
      m_table(static_cast<graphics::CGraphicTable*>(graphics::CGraphicTable::create().get())),
      m_helpHandler(helpHandler), m_history(createOperationHistory())
{
    {
        wxClientDC dc(this);
        // The resolution is per inch and an inch has 25.4 mm, so 96 pixels per inch give about
        // 3.78 pixels per millimetre.
        const wxSize ppi = dc.GetPPI();
        m_pixelsPerMillimetre = graphics::CDoublePoint(ppi.GetWidth() / 25.4, ppi.GetHeight() / 25.4);
    }
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    // The scale is used as a divisor in setTable, so it must be positive.
    if (!(m_pixelsPerMillimetre.x > 0) || !(m_pixelsPerMillimetre.y > 0)) {
        m_pixelsPerMillimetre = graphics::CDoublePoint(96 / 25.4, 96 / 25.4);
    }
    setShowRulers(true);
    setScrollBarMode(kBarsBoth);
}

CTableCtrl::~CTableCtrl()
{
    // wxWidgets does not allow a window to be destroyed while it holds the mouse capture, which
    // can be the case during a column border drag.
    if (HasCapture()) {
        ReleaseMouse();
    }
}

// ---- contents ----

void CTableCtrl::setTable(const graphics::CGraphicTable* source)
{
    // The control works on a table element of its own, filled from source; a null source leaves
    // the newly created table as it is. m_table and the new document refer to the same element, so
    // a change made through m_table is what the view paints.
    orvo::P<graphics::CGraphicElement> copy = graphics::CGraphicTable::create();
    if (source) {
        copy->copyFrom(source);
    }
    // The grid, its headers and the hit tests all assume upright cells, so a rotation of the
    // source is dropped in the copy.
    copy->setRotation(0);
    m_table = static_cast<graphics::CGraphicTable*>(copy.get());
    orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    document->addElement(copy);
    setDocument(document.get());
    const graphics::CDoubleRect area = getViewArea(true);
    const graphics::CDoubleRect bounds = m_table->getBoundingRect();
    // Places the table's top left corner at the corner of the view, at real size: a view area 378
    // pixels wide at 3.78 pixels per millimetre shows 100 mm of the document.
    setVisibleDocumentRect(graphics::CDoubleRect(bounds.x, bounds.y, area.width / m_pixelsPerMillimetre.x,
                                                 area.height / m_pixelsPerMillimetre.y));
    setContentBox(graphics::CDoubleRect());
    updateLayout();
    Refresh(false);
}

void CTableCtrl::setBackground(graphics::CGraphicContainer* container, graphics::CGraphicElement* hidden)
{
    m_backgroundContainer = container;
    m_hiddenElement = hidden;
    // The cached bitmap may still show the previous container or hidden element, so it is dropped
    // and the next paintBackground builds a new one.
    m_backgroundCache.reset();
}

void CTableCtrl::setMaskContainer(graphics::CGraphicDocumentMask* mask)
{
    m_maskContainer = mask;
    m_backgroundCache.reset();
}

// ---- cells and selection ----

orvo::P<graphics::CGraphicTable::CCell> CTableCtrl::getCurrentCellObject() const
{
    const auto column = std::int32_t(m_current.x);
    const auto row = std::int32_t(m_current.y);
    // Callers use the null result as the sign that there is no current cell, for example in an
    // empty table, so it has to be tested before use.
    if (column < 0 || row < 0 || column >= getColumnCount() || row >= getRowCount()) {
        return nullptr;
    }
    return m_table->getCell(column, row);
}

void CTableCtrl::setCurrentCell(double column, double row)
{
    // Indices past the end are pulled back to the last column or row: with 5 columns, 7 becomes 4.
    // In a table without columns the result is -1, for which getCurrentCellObject returns null and
    // no scrolling takes place. Negative arguments are stored unchanged.
    m_current = graphics::CDoublePoint(column, row);
    if (m_current.x >= getColumnCount()) {
        m_current.x = getColumnCount() - 1;
    }
    if (m_current.y >= getRowCount()) {
        m_current.y = getRowCount() - 1;
    }
    if (orvo::P<graphics::CGraphicTable::CCell> cell = getCurrentCellObject()) {
        graphics::CDoubleRect rect = getCellRect(cell.get());
        rect.width += 1;
        rect.height += 1;
        scrollIntoView(rect);
    }
    Refresh(false);
}

bool CTableCtrl::isCellSelected(std::int32_t column, std::int32_t row) const
{
    // Positions outside the table count as not selected, so the header handlers can ask for row 0
    // or column 0 even when the table is empty.
    if (column < 0 || row < 0 || column >= getColumnCount() || row >= getRowCount()) {
        return false;
    }
    return m_table->getCell(column, row)->isSelected();
}

void CTableCtrl::setAllCellsSelected(bool on)
{
    for (std::int32_t row = 0; row < getRowCount(); ++row) {
        setRowSelected(row, on);
    }
    Refresh(false);
}

void CTableCtrl::setColumnSelected(std::int32_t column, bool on)
{
    if (column < 0 || column >= getColumnCount()) {
        return;
    }
    for (std::int32_t row = 0; row < getRowCount(); ++row) {
        m_table->getCell(column, row)->setSelected(on);
    }
    Refresh(false);
}

void CTableCtrl::setRowSelected(std::int32_t row, bool on)
{
    if (row < 0 || row >= getRowCount()) {
        return;
    }
    for (std::int32_t column = 0; column < getColumnCount(); ++column) {
        m_table->getCell(column, row)->setSelected(on);
    }
    Refresh(false);
}

void CTableCtrl::setColumnVisible(std::int32_t column, bool visible)
{
    if (column < 0 || column >= getColumnCount()) {
        return;
    }
    // The corner is saved and restored around the change, so the table stays anchored at its top
    // left whatever the new total width does to its position. The column primitives further down
    // do the same.
    const graphics::CDoublePoint corner = m_table->getTopLeft();
    m_table->getColumn(column)->setVisible(visible);
    m_table->setTopLeft(corner);
}

void CTableCtrl::setTableDirty(bool dirty)
{
    m_table->setDirty(dirty);
    Refresh(false);
}

graphics::CDoubleRect CTableCtrl::getCellRect(const graphics::CGraphicTable::CCell* cell) const
{
    if (!cell) {
        return graphics::CDoubleRect();
    }
    // The cell's bounds are relative to the table's corner; adding the corner gives document
    // coordinates, which scrolling, the cursor and the text editor need. A null cell yields a
    // default rectangle.
    graphics::CDoubleRect rect = cell->getBounds();
    const graphics::CDoublePoint corner = m_table->getTopLeft();
    rect.x += corner.x;
    rect.y += corner.y;
    return rect;
}

orvo::P<graphics::CGraphicTable::CCell> CTableCtrl::findCellAt(const graphics::CDoublePoint& point) const
{
    // The point is relative to the table's top left corner, as toTable returns it, and not in
    // document or window coordinates. The same holds for the column and row searches below.
    return m_table->findCellAt(point);
}

orvo::P<graphics::CGraphicTable::CCol> CTableCtrl::findColumnAt(const graphics::CDoublePoint& point) const
{
    return m_table->findColumnAt(point);
}

orvo::P<graphics::CGraphicTable::CRow> CTableCtrl::findRowAt(const graphics::CDoublePoint& point) const
{
    return m_table->findRowAt(point);
}

std::int32_t CTableCtrl::findColumnBorderAt(int x)
{
    // The matrix is renewed first because the edges are compared in window pixels. Right edges are
    // summed from the laid-out widths of the visible columns: with the corner at 0 and widths 20
    // and 30, they lie at 20 and 50 before the transformation. Hidden columns add nothing, yet the
    // result is still an index that counts them. If two edges are within reach, the left one wins.
    layoutView();
    const graphics::CTransformMatrix matrix = getTransform();
    double right = m_table->getTopLeft().x;
    for (std::int32_t i = 0; i < getColumnCount(); ++i) {
        const orvo::P<graphics::CGraphicTable::CCol> column = m_table->getColumn(i);
        if (!column->isVisible()) {
            continue;
        }
        right += column->getLaidOutWidth();
        const double edge =
            graphics::CTransformMatrix::transformPoint(matrix, graphics::CDoublePoint(right, 0)).x;
        if (std::fabs(x - edge) < kBorderReach) {
            return i;
        }
    }
    return -1;
}

// ---- history and commands ----

void CTableCtrl::afterHistoryStep()
{
    // The step may have removed rows or columns, so the current cell is set again to bring its
    // indices back into range before the table is laid out and painted.
    setCurrentCell(m_current.x, m_current.y);
    updateLayout();
    setContentBox(graphics::CDoubleRect());
    Refresh(false);
}

void CTableCtrl::undo()
{
    if (!m_history->canUndo()) {
        return;
    }
    m_history->undo();
    afterHistoryStep();
}

void CTableCtrl::redo()
{
    if (!m_history->canRedo()) {
        return;
    }
    m_history->redo();
    afterHistoryStep();
}

bool CTableCtrl::runOperation(COperation* operation)
{
    // The table commands go through the history and do not call the do... methods themselves, so
    // that each one can be undone. Only when the history reports success is the layout marked as
    // outdated and a repaint requested.
    const bool done = m_history->add(operation);
    if (done) {
        m_table->setLayoutDirty(true);
        Refresh(false);
    }
    return done;
}

bool CTableCtrl::deleteCols(std::int32_t index, std::int32_t count)
{
    orvo::P<COperationTableCtrl> operation(
        new COperationTableCtrl(this, text("graphics.CTableCtrl.DeleteCols", "Delete columns")),
        orvo::takeOver);
    // The operation gets its parameters before it is handed to runOperation. The delete commands
    // report whether it was accepted; inserting, resizing and exchanging drop that result.
    operation->setDeleteColumns(index, count);
    return runOperation(operation.get());
}

void CTableCtrl::insertCols(std::int32_t index, std::int32_t count)
{
    orvo::P<COperationTableCtrl> operation(
        new COperationTableCtrl(this, text("graphics.CTableCtrl.InsertCols", "Insert columns")),
        orvo::takeOver);
    operation->setInsertColumns(index, count);
    runOperation(operation.get());
}

void CTableCtrl::resizeColumn(std::int32_t column, std::int32_t width)
{
    orvo::P<COperationTableCtrl> operation(
        new COperationTableCtrl(this, text("graphics.CTableCtrl.ResizeCol", "Resize column")),
        orvo::takeOver);
    operation->setResizeColumn(column, width);
    runOperation(operation.get());
}

bool CTableCtrl::deleteRows(std::int32_t index, std::int32_t count)
{
    orvo::P<COperationTableCtrl> operation(
        new COperationTableCtrl(this, text("graphics.CTableCtrl.DeleteRows", "Delete rows")), orvo::takeOver);
    operation->setDeleteRows(index, count);
    return runOperation(operation.get());
}

void CTableCtrl::insertRows(std::int32_t index, std::int32_t count)
{
    orvo::P<COperationTableCtrl> operation(
        new COperationTableCtrl(this, text("graphics.CTableCtrl.InsertRows", "Insert rows")), orvo::takeOver);
    operation->setInsertRows(index, count);
    runOperation(operation.get());
}

void CTableCtrl::exchangeRows(std::int32_t a, std::int32_t b)
{
    orvo::P<COperationTableCtrl> operation(
        new COperationTableCtrl(this, text("graphics.CTableCtrl.ExchangeRows", "Exchange rows")),
        orvo::takeOver);
    operation->setExchangeRows(a, b);
    runOperation(operation.get());
}

bool CTableCtrl::changeText(graphics::CGraphicTable::CCell* cell, wxKeyEvent* initialEvent)
{
    if (!cell) {
        return false;
    }
    auto* editor = new CEditTextDialog(m_helpHandler.get(), this,
                                       wxRESIZE_BORDER | wxCLOSE_BOX | wxCLIP_CHILDREN, false, true);
    // The user edits a separate buffer made from the cell's text, so cancelling leaves the cell
    // alone. Only a confirmed edit reaches it, through an operation in the history.
    std::unique_ptr<wxRichTextBuffer> buffer =
        graphics::CSkinManager::getInstance()->newDefaultRichTextBuffer(cell->getRichTextBuffer());
    const graphics::CDoubleRect rect = getCellRect(cell);
    // The editor has to cover the cell on the screen, so two opposite corners go from document to
    // window and then to screen coordinates. The view's matrix must be current at this point.
    const graphics::CDoublePoint topLeft = documentToScreen(rect.getAnchor(0));
    const graphics::CDoublePoint bottomRight = documentToScreen(rect.getAnchor(1));
    const wxPoint screenTopLeft = ClientToScreen(wxPoint(int(topLeft.x), int(topLeft.y)));
    const wxPoint screenBottomRight = ClientToScreen(wxPoint(int(bottomRight.x), int(bottomRight.y)));
    const bool confirmed =
        editor->showModalAt(buffer.get(), wxRect(screenTopLeft, screenBottomRight), initialEvent);
    if (confirmed) {
        orvo::P<COperationGraphicTableCellSetRichTextBuffer> operation(
            new COperationGraphicTableCellSetRichTextBuffer(
                text("graphics.CTableCtrl.ChangeText", "Change text")),
            orvo::takeOver);
        operation->addObject(cell);
        operation->setRichTextBuffer(buffer.get());
        runOperation(operation.get());
    }
    buffer.reset();
    // Top-level wxWidgets windows are removed with Destroy, which delays deletion until pending
    // events are handled. Afterwards the focus returns to the grid, so that the arrow keys and Tab
    // work on.
    editor->Destroy();
    SetFocus();
    return confirmed;
}

// ---- primitives ----

bool CTableCtrl::doDeleteColumns(std::int32_t index, std::int32_t count)
{
    // This and the following do... methods change the table without a history entry; user commands
    // should go through deleteCols and its siblings.
    const graphics::CDoublePoint corner = m_table->getTopLeft();
    m_table->deleteColumns(index, count);
    m_table->setTopLeft(corner);
    if (m_current.x >= getColumnCount()) {
        m_current.x = getColumnCount() - 1;
    }
    // Besides limiting the index, this scrolls the cell that is now current into view. The layout
    // is renewed only afterwards, by updateLayout.
    setCurrentCell(m_current.x, m_current.y);
    Refresh(false);
    updateLayout();
    return true;
}

void CTableCtrl::doInsertColumns(std::int32_t index, std::int32_t count)
{
    const graphics::CDoublePoint corner = m_table->getTopLeft();
    m_table->insertColumns(index, count, -1);
    m_table->setTopLeft(corner);
    Refresh(false);
    updateLayout();
}

void CTableCtrl::doResizeColumn(std::int32_t column, std::int32_t width)
{
    if (column < 0 || column >= getColumnCount()) {
        return;
    }
    const graphics::CDoublePoint corner = m_table->getTopLeft();
    // The width is a whole number in document units, not pixels; endBorderDrag has already
    // converted the mouse position. An unknown column is ignored above.
    m_table->getColumn(column)->setExtent(width);
    m_table->setTopLeft(corner);
    Refresh(false);
    updateLayout();
}

bool CTableCtrl::doDeleteRows(std::int32_t index, std::int32_t count)
{
    m_table->deleteRows(index, count);
    if (m_current.y >= getRowCount()) {
        m_current.y = getRowCount() - 1;
    }
    setCurrentCell(m_current.x, m_current.y);
    Refresh(false);
    updateLayout();
    return true;
}

void CTableCtrl::doInsertRows(std::int32_t index, std::int32_t count)
{
    m_table->insertRows(index, count);
    Refresh(false);
    updateLayout();
}

void CTableCtrl::doExchangeRows(std::int32_t a, std::int32_t b)
{
    m_table->exchangeRows(a, b);
    Refresh(false);
    updateLayout();
}

void CTableCtrl::updateLayout()
{
    const wxSize client = GetClientSize();
    // A bitmap needs a positive size, so nothing is laid out while the window has no area, for
    // instance before it is first sized.
    if (client.GetWidth() <= 0 || client.GetHeight() <= 0) {
        return;
    }
    // The picture is thrown away; what counts is the layout that painting leaves in the table.
    // setContentBox comes last because it adds up the laid-out row heights.
    wxBitmap bitmap(client.GetWidth(), client.GetHeight());
    {
        wxMemoryDC dc(bitmap);
        layoutView();
        paint(dc);
    }
    setContentBox(graphics::CDoubleRect());
}

// ---- geometry ----

graphics::CDoubleRect CTableCtrl::getClientArea() const
{
    const wxSize client = GetClientSize();
    graphics::CDoubleRect area =
        graphics::CDoubleRect::fromIntegers(0, 0, client.GetWidth(), client.GetHeight());
    // With rulers shown, the cells start 2 pixels beyond the headers: for a header width of 30 and
    // a client width of 400, the area begins at x = 32 and is 368 wide.
    if (getShowRulers()) {
        area.x += kRowHeaderWidth + 2;
        area.y += kColumnHeaderHeight + 2;
        area.width -= kRowHeaderWidth + 2;
        area.height -= kColumnHeaderHeight + 2;
    }
    return area;
}

void CTableCtrl::getViewParams(graphics::CPaintContext& context) const
{
    CView::getViewParams(context);
    // Set after the base call, so that the base class cannot overwrite it.
    context.mode = 5;
}

void CTableCtrl::layoutView()
{
    const graphics::CDoubleRect area = getViewArea(true);
    const graphics::CDoubleRect visible = getDocumentBounds(false);
    graphics::CMatrixStack stack;
    // The matrix maps the corner of the visible document part to the corner of the view area. With
    // the area at x = 32, the visible part starting at 10 and 3.78 pixels per millimetre, document
    // x = 20 lands at 32 + 10 * 3.78 = 69.8. It goes stale on scrolling, so handlers call this
    // before they convert positions.
    stack.push(graphics::CTransformMatrix::translation(area.x, area.y));
    stack.push(graphics::CTransformMatrix::scaling(m_pixelsPerMillimetre.x, m_pixelsPerMillimetre.y));
    stack.push(graphics::CTransformMatrix::translation(-visible.x, -visible.y));
    setTransform(stack.getMatrix());
}

void CTableCtrl::setContentBox(const graphics::CDoubleRect&)
{
    // The argument is ignored and the box is always taken from the table, which is why callers
    // pass an empty rectangle. The height is the sum of the row heights as laid out, because rows
    // can grow beyond their set height.
    graphics::CDoubleRect rect = m_table->getBoundingRect();
    double height = 0;
    for (std::int32_t row = 0; row < getRowCount(); ++row) {
        height += laidOutHeight(*m_table->getRow(row));
    }
    rect.height = height;
    CView::setContentBox(rect);
}

// ---- painting ----

void CTableCtrl::paintBackground(graphics::CPaintContext& context, int width, int height)
{
    const graphics::CDoubleRect visible = getDocumentBounds(false);
    // Scrolling shifts the backdrop, so a visible part that differs from the cached one by more
    // than the tolerance forces a rebuild. Otherwise the bitmap is reused until the size changes
    // or a setter drops it.
    if (!visible.isNear(m_cachedVisibleRect, 0.001)) {
        m_backgroundCache.reset();
        m_cachedVisibleRect = visible;
    }
    if (!m_backgroundCache || m_backgroundCache->GetWidth() != width ||
        m_backgroundCache->GetHeight() != height) {
        m_backgroundCache = std::make_unique<wxBitmap>(width, height);
        wxMemoryDC dc(*m_backgroundCache);
        // The loops run while a square's start is inside, so partly visible squares are drawn too:
        // a width of 20 takes three columns, at 0, 8 and 16. Squares with an even i + j are grey,
        // beginning with the top left one.
        for (int j = 0; j * kCheckerSquare < height; ++j) {
            for (int i = 0; i * kCheckerSquare < width; ++i) {
                const wxColour& colour = (i + j) % 2 == 0 ? kCheckerGrey : *wxWHITE;
                dc.SetPen(wxPen(colour));
                dc.SetBrush(wxBrush(colour));
                dc.DrawRectangle(i * kCheckerSquare, j * kCheckerSquare, kCheckerSquare, kCheckerSquare);
            }
        }
        if (m_backgroundContainer) {
            layoutView();
            graphics::CPaintContext own = context.derive(&dc, m_backgroundContainer.get());
            own.matrix = getTransform();
            own.mode = 1;
            // The hidden element is switched off only for this painting and switched on again only
            // if it was visible before, so an element that was already invisible stays so.
            const bool shown = m_hiddenElement && m_hiddenElement->isVisible();
            if (shown) {
                m_hiddenElement->setVisible(false);
            }
            if (m_maskContainer) {
                m_backgroundContainer->paintMasked(own, m_maskContainer.get());
            } else {
                m_backgroundContainer->paint(own);
            }
            if (shown) {
                m_hiddenElement->setVisible(true);
            }
        }
    }
    // The memory DC is out of scope here, which releases the bitmap; wxWidgets requires that
    // before a bitmap is drawn onto another DC.
    context.dc->DrawBitmap(*m_backgroundCache, 0, 0, false);
}

void CTableCtrl::paintForeground(graphics::CPaintContext& context)
{
    CView::paintForeground(context);
    // Comes after the base class's foreground, so the cell frame and the drag line lie on top.
    paintCursor(context);
}

void CTableCtrl::paintCursor(graphics::CPaintContext& context)
{
    // Drawn in copy mode: XOR does not invert on every toolkit.
    wxDC& dc = *context.dc;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (orvo::P<graphics::CGraphicTable::CCell> cell = getCurrentCellObject()) {
        const graphics::CDoubleRect box =
            graphics::CTransformMatrix::transformRect(context.matrix, getCellRect(cell.get()));
        const int x = int(std::floor(box.x));
        const int y = int(std::floor(box.y));
        // Positions are rounded down and the size gets one more pixel. A box at x = 10.6 with
        // width 40.3 gives x = 10 and w = 41: the dark frame then starts at 8 with width 45, the
        // white ones at 9 with width 43 and at 10 with width 41. Dark next to white stays visible
        // on light and dark cells alike.
        const int w = int(std::floor(box.width)) + 1;
        const int h = int(std::floor(box.height)) + 1;
        dc.SetPen(wxPen(kCursorOutline, 1));
        dc.DrawRectangle(x - 2, y - 2, w + 4, h + 4);
        dc.SetPen(wxPen(*wxWHITE, 1));
        dc.DrawRectangle(x - 1, y - 1, w + 2, h + 2);
        dc.DrawRectangle(x, y, w, h);
    }
    // A press on a border sets m_dragX to 0, so no line appears until the mouse has moved.
    if (m_dragState == 1 && m_dragX > 0) {
        const graphics::CDoubleRect area = getClientArea();
        const int top = int(area.y);
        const int bottom = int(area.y + area.height);
        dc.SetPen(wxPen(kCursorOutline, 1));
        dc.DrawLine(m_dragX - 1, top, m_dragX - 1, bottom);
        dc.DrawLine(m_dragX + 1, top, m_dragX + 1, bottom);
        dc.SetPen(wxPen(*wxWHITE, 1));
        dc.DrawLine(m_dragX, top, m_dragX, bottom);
    }
}

void CTableCtrl::paintRulers(graphics::CPaintContext& context)
{
    wxDC& dc = *context.dc;
    const wxSize client = GetClientSize();
    const int rowHeaderWidth = int(kRowHeaderWidth);
    const int columnHeaderHeight = int(kColumnHeaderHeight);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const graphics::CTransformMatrix& matrix = context.matrix;
    const graphics::CDoubleRect area = getViewArea(true);
    const graphics::CDoublePoint corner = m_table->getTopLeft();
    const auto toWindow = [&matrix](double x, double y) {
        return graphics::CTransformMatrix::transformPoint(matrix, graphics::CDoublePoint(x, y));
    };
    // The font is created on the first painting and kept for later ones.
    if (!m_headerFont.IsOk()) {
        m_headerFont =
            wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial");
    }
    dc.SetFont(m_headerFont);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));

    // Row header.
    dc.SetPen(wxPen(face));
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(1, 1, rowHeaderWidth, client.GetHeight() - 2);
    dc.SetPen(wxPen(shadow, 1, wxPENSTYLE_SOLID));
    const int top = int(toWindow(0, corner.y).y);
    dc.DrawLine(1, top, rowHeaderWidth + 1, top);
    // Confines numbers and lines to the strip beside the cells, so a partly scrolled row does not
    // run into the corner. The background above is filled before the clipping starts.
    dc.SetClippingRegion(1, int(area.y), rowHeaderWidth + 1, int(area.height));
    double y = corner.y;
    for (std::int32_t row = 0; row < getRowCount(); ++row) {
        // Uses the same height rule as setContentBox, so the header lines and the scrollable
        // height agree. Numbers start at 0, like the row indices.
        const double h = laidOutHeight(*m_table->getRow(row));
        const int from = int(toWindow(0, y).y);
        const int to = int(toWindow(0, y + h).y);
        y += h;
        // Rows outside the strip are clipped away; they are not drawn.
        if (from > client.GetHeight()) {
            break;
        }
        if (to < 0) {
            continue;
        }
        dc.DrawLabel(wxString::Format("%d", row), wxRect(1, from, rowHeaderWidth, to - from),
                     wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
        dc.DrawLine(1, to, rowHeaderWidth + 1, to);
    }
    dc.DestroyClippingRegion();

    // Column header.
    dc.SetPen(wxPen(face));
    dc.SetBrush(wxBrush(face));
    // Painted after the row header, this band covers the corner where the two headers meet.
    dc.DrawRectangle(1, 1, client.GetWidth() - 2, columnHeaderHeight);
    dc.SetPen(wxPen(shadow, 1, wxPENSTYLE_SOLID));
    dc.SetClippingRegion(int(area.x) - 2, 1, int(area.width), columnHeaderHeight + 1);
    const int left = int(toWindow(corner.x, 0).x);
    dc.DrawLine(left, 1, left, columnHeaderHeight + 1);
    double x = corner.x;
    for (std::int32_t i = 0; i < getColumnCount(); ++i) {
        const orvo::P<graphics::CGraphicTable::CCol> column = m_table->getColumn(i);
        // Hidden columns are passed over without advancing x, just as in findColumnBorderAt, so
        // the drawn lines are where a border can be grabbed.
        if (!column->isVisible()) {
            continue;
        }
        const double w = column->getLaidOutWidth();
        const int from = int(toWindow(x, 0).x);
        const int to = int(toWindow(x + w, 0).x);
        x += w;
        // Columns run from left to right, so the first one beyond the right edge ends the loop,
        // while one left of the window is merely skipped because later ones may be visible.
        if (from > client.GetWidth()) {
            break;
        }
        if (to < 0) {
            continue;
        }
        dc.DrawLabel(column->getCaption(), wxRect(from, 1, to - from, columnHeaderHeight),
                     wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
        dc.DrawLine(to, 1, to, columnHeaderHeight + 1);
    }
    dc.DestroyClippingRegion();

    dc.SetPen(wxPen(shadow, 1, wxPENSTYLE_SOLID));
    dc.DrawLine(rowHeaderWidth + 1, columnHeaderHeight + 1, client.GetWidth() - 1, columnHeaderHeight + 1);
    dc.DrawLine(rowHeaderWidth + 1, columnHeaderHeight + 1, rowHeaderWidth + 1, client.GetHeight() - 1);
}

// ---- mouse ----

CTableCtrl::Zone CTableCtrl::zoneAt(const wxPoint& point) const
{
    // Takes window pixels. The limits are the bare header sizes, so the 2 pixel gap that
    // getClientArea leaves beside the headers already counts as cells.
    if (point.y < kColumnHeaderHeight) {
        return point.x < kRowHeaderWidth ? Zone::corner : Zone::columnHeader;
    }
    return point.x < kRowHeaderWidth ? Zone::rowHeader : Zone::cells;
}

graphics::CDoublePoint CTableCtrl::toTable(const wxPoint& point) const
{
    // Goes from window pixels to document coordinates and then to a position relative to the
    // table's corner, which the find methods expect. The result is only right if layoutView has
    // run since the last scrolling.
    const graphics::CDoublePoint at = screenToDocument(graphics::CDoublePoint(point.x, point.y));
    const graphics::CDoublePoint corner = m_table->getTopLeft();
    return graphics::CDoublePoint(at.x - corner.x, at.y - corner.y);
}

void CTableCtrl::onMouseDown(wxMouseEvent& event)
{
    // Remembers that the press began in this control; onMouseMotion needs it, because a button
    // held down from elsewhere must not select cells.
    m_buttonDown = true;
    SetFocus();
    if (!getDocument()) {
        return;
    }
    layoutView();
    const wxPoint point = event.GetPosition();
    switch (zoneAt(point)) {
    case Zone::corner: {
        const orvo::P<graphics::CGraphicTable::CCell> cell = getCurrentCellObject();
        // The current cell decides for the whole table: if it is selected everything is
        // deselected, otherwise everything is selected. Without a current cell everything is
        // selected.
        setAllCellsSelected(cell ? !cell->isSelected() : true);
        break;
    }
    case Zone::columnHeader: {
        if (!event.ControlDown()) {
            setAllCellsSelected(false);
        }
        const std::int32_t border = findColumnBorderAt(point.x);
        if (border >= 0) {
            // The capture keeps motion and release events coming when the pointer leaves the
            // window during the drag. endBorderDrag gives it back.
            CaptureMouse();
            m_dragColumn = border;
            m_dragX = 0;
            m_dragState = 1;
            Refresh(false);
        } else if (const orvo::P<graphics::CGraphicTable::CCol> column = findColumnAt(toTable(point))) {
            // The cell in row 0 stands for the whole column. Without Ctrl the selection was just
            // cleared, so the column gets selected; with Ctrl the click toggles it and leaves the
            // others alone. The row header works the same way with column 0.
            setColumnSelected(column->getIndex(), !isCellSelected(column->getIndex(), 0));
        }
        break;
    }
    case Zone::rowHeader: {
        if (!event.ControlDown()) {
            setAllCellsSelected(false);
        }
        if (const orvo::P<graphics::CGraphicTable::CRow> row = findRowAt(toTable(point))) {
            setRowSelected(row->getIndex(), !isCellSelected(0, row->getIndex()));
        }
        break;
    }
    case Zone::cells: {
        if (!event.ControlDown()) {
            setAllCellsSelected(false);
        }
        // Forgets the rectangle of the previous drag, so that the next clearDragSelection does not
        // deselect cells that no longer belong to a drag.
        m_dragSelection = graphics::CDoubleRect();
        if (const orvo::P<graphics::CGraphicTable::CCell> cell = findCellAt(toTable(point))) {
            if (event.ControlDown()) {
                cell->setSelected(true);
                Refresh(false);
            } else {
                selectCell(cell->getColumnIndex(), cell->getRowIndex());
            }
        }
        break;
    }
    }
}

void CTableCtrl::clearDragSelection()
{
    // The far edges are exclusive: x = 1 with width 2 covers columns 1 and 2, and an empty
    // rectangle covers none. The bounds test is needed because the table may have shrunk since the
    // rectangle was stored.
    for (auto row = std::int32_t(m_dragSelection.y);
         row < std::int32_t(m_dragSelection.y + m_dragSelection.height); ++row) {
        for (auto column = std::int32_t(m_dragSelection.x);
             column < std::int32_t(m_dragSelection.x + m_dragSelection.width); ++column) {
            if (column < getColumnCount() && row < getRowCount()) {
                m_table->getCell(column, row)->setSelected(false);
            }
        }
    }
}

void CTableCtrl::onMouseMotion(wxMouseEvent& event)
{
    CView::onMouseMotion(event);
    const orvo::P<graphics::CSkinManager> skins = graphics::CSkinManager::getInstance();
    const wxPoint point = event.GetPosition();
    // While a border is dragged only the line follows the mouse. The column keeps its width until
    // the release, so a drag makes one history entry and not one per movement.
    if (m_dragState == 1) {
        m_dragX = point.x;
        SetCursor(skins->getCursor(wxCURSOR_SIZEWE));
        Refresh(false);
        return;
    }
    switch (zoneAt(point)) {
    case Zone::corner:
    case Zone::columnHeader:
        SetCursor(skins->getCursor(findColumnBorderAt(point.x) >= 0 ? wxCURSOR_SIZEWE : wxCURSOR_HAND));
        return;
    case Zone::rowHeader:
        SetCursor(skins->getCursor(wxCURSOR_HAND));
        return;
    case Zone::cells:
        break;
    }
    SetCursor(skins->getCursor(wxCURSOR_ARROW));
    if (!event.LeftIsDown() || !m_buttonDown || m_current.x < 0 || m_current.y < 0 || !getDocument()) {
        return;
    }
    const orvo::P<graphics::CGraphicTable::CCell> cell = findCellAt(toTable(point));
    if (!cell || cell == getCurrentCellObject()) {
        return;
    }
    // The cells of the previous rectangle are deselected first, so the selection can shrink as
    // well as grow when the mouse moves back.
    clearDragSelection();
    // m_current stays the fixed corner of the drag. From column 3, row 1 to column 1, row 2 the
    // union is x = 1, y = 1, width 3, height 2, which selects columns 1 to 3 in rows 1 and 2.
    graphics::CDoubleRect selection(m_current.x, m_current.y, 1, 1);
    selection.unite(graphics::CDoubleRect(cell->getColumnIndex(), cell->getRowIndex(), 1, 1));
    m_dragSelection = selection;
    for (auto row = std::int32_t(selection.y); row < std::int32_t(selection.y + selection.height); ++row) {
        for (auto column = std::int32_t(selection.x); column < std::int32_t(selection.x + selection.width);
             ++column) {
            m_table->getCell(column, row)->setSelected(true);
        }
    }
    Refresh(false);
}

void CTableCtrl::endBorderDrag()
{
    // After a lost capture there is nothing left to release, and calling ReleaseMouse without
    // holding the capture is an error in wxWidgets.
    if (HasCapture()) {
        ReleaseMouse();
    }
    if (m_dragColumn >= 0 && m_dragColumn < getColumnCount()) {
        layoutView();
        const double at = screenToDocument(graphics::CDoublePoint(m_dragX, 0)).x;
        const orvo::P<graphics::CGraphicTable::CCol> column = m_table->getColumn(m_dragColumn);
        // The column's origin is used as its right edge, so the left edge lies one width before
        // it. With origin 50, width 30 and the table's corner at 5, left is 25; a release at 47.8
        // gives a new width of 22, the fraction being cut off. A release at or before the left
        // edge changes nothing.
        const double left = column->getOrigin().x - column->getLaidOutWidth() + m_table->getTopLeft().x;
        if (at > left) {
            resizeColumn(m_dragColumn, std::int32_t(at - left));
        }
    }
    m_dragState = 0;
    m_dragX = 0;
    Refresh(false);
}

void CTableCtrl::onMouseUp(wxMouseEvent& event)
{
    m_buttonDown = false;
    if (m_dragState == 1) {
        // Takes the release position as the final one, since the last motion event may have come
        // from a different place. The drag state is cleared by endBorderDrag, so the motion call
        // after it picks the cursor for the zone now under the mouse.
        m_dragX = event.GetX();
        endBorderDrag();
        onMouseMotion(event);
    }
    CView::onMouseUp(event);
}

void CTableCtrl::onMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    // Losing the capture ends the drag like a release, at the last position that was tracked.
    if (m_dragState == 1) {
        endBorderDrag();
    }
}

void CTableCtrl::onDoubleClick(wxMouseEvent& event)
{
    if (!getDocument() || zoneAt(event.GetPosition()) != Zone::cells) {
        return;
    }
    layoutView();
    if (const orvo::P<graphics::CGraphicTable::CCell> cell = findCellAt(toTable(event.GetPosition()))) {
        changeText(cell.get(), nullptr);
    }
}

// ---- keys ----

void CTableCtrl::onKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_TAB:
        if (event.ShiftDown()) {
            movePrevious();
        } else {
            moveNext();
        }
        // Returning without Skip consumes the key, so Tab moves between cells and does not take
        // the focus to another control.
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (const orvo::P<graphics::CGraphicTable::CCell> cell = getCurrentCellObject()) {
            // Moves on only after a confirmed edit; a cancelled one leaves the current cell where
            // it was.
            if (changeText(cell.get(), nullptr)) {
                moveNext();
            }
        }
        return;
    case WXK_LEFT:
        moveLeft();
        return;
    case WXK_UP:
        moveUp();
        return;
    case WXK_RIGHT:
        moveRight();
        return;
    case WXK_DOWN:
        moveDown();
        return;
    default:
        // Skipping is required: wxWidgets sends the character event that onChar handles only if
        // the key-down event was not consumed.
        event.Skip();
        return;
    }
}

void CTableCtrl::onChar(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    const bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    const bool digit = code >= '0' && code <= '9';
    // Only the letters A to Z in both cases, digits and Backspace open the editor. Combinations
    // with Ctrl or Alt are passed on, so shortcuts keep working.
    if ((letter || digit || code == WXK_BACK) && !event.ControlDown() && !event.AltDown()) {
        if (const orvo::P<graphics::CGraphicTable::CCell> cell = getCurrentCellObject()) {
            // The key goes along to the editor, so the character that opened it can be part of the
            // input. Without a current cell the event is skipped instead.
            changeText(cell.get(), &event);
            return;
        }
    }
    event.Skip();
}

std::int32_t CTableCtrl::visibleColumnFrom(std::int32_t from, int step) const
{
    // The start column itself is included. With 4 columns and column 2 hidden, starting at 2 gives
    // 3 for step 1 and 1 for step -1; -1 means that no visible column is left. The step must not
    // be 0, or a hidden column would keep the loop running forever.
    for (std::int32_t column = from; column >= 0 && column < getColumnCount(); column += step) {
        if (m_table->getColumn(column)->isVisible()) {
            return column;
        }
    }
    return -1;
}

void CTableCtrl::moveLeft()
{
    const std::int32_t column = visibleColumnFrom(std::int32_t(m_current.x) - 1, -1);
    // At the first visible column the cursor stays put; only movePrevious goes on to the row
    // above.
    if (column >= 0) {
        setCurrentCell(column, m_current.y);
    }
}

void CTableCtrl::moveRight()
{
    const std::int32_t column = visibleColumnFrom(std::int32_t(m_current.x) + 1, 1);
    if (column >= 0) {
        setCurrentCell(column, m_current.y);
    }
}

void CTableCtrl::moveNext()
{
    if (!getCurrentCellObject()) {
        return;
    }
    std::int32_t column = visibleColumnFrom(std::int32_t(m_current.x) + 1, 1);
    if (column >= 0) {
        setCurrentCell(column, m_current.y);
        return;
    }
    for (auto row = std::int32_t(m_current.y) + 1; row < getRowCount(); ++row) {
        // The row is used up, so the search starts again at the first visible column of the next
        // one: with 3 visible columns, column 2 in row 0 leads to column 0 in row 1. After the
        // last cell of the table nothing moves.
        column = visibleColumnFrom(0, 1);
        if (column >= 0) {
            setCurrentCell(column, row);
            return;
        }
    }
}

void CTableCtrl::movePrevious()
{
    if (!getCurrentCellObject()) {
        return;
    }
    std::int32_t column = visibleColumnFrom(std::int32_t(m_current.x) - 1, -1);
    if (column >= 0) {
        setCurrentCell(column, m_current.y);
        return;
    }
    for (auto row = std::int32_t(m_current.y) - 1; row >= 0; --row) {
        // Going backwards, the row above is entered at its last visible column. From the first
        // cell of the table nothing moves.
        column = visibleColumnFrom(getColumnCount() - 1, -1);
        if (column >= 0) {
            setCurrentCell(column, row);
            return;
        }
    }
}

void CTableCtrl::moveUp()
{
    if (m_current.y > 0) {
        setCurrentCell(m_current.x, m_current.y - 1);
    }
}

void CTableCtrl::moveDown()
{
    // In an empty table the row is -1 and so is the limit, so the test fails and the cursor is
    // left alone.
    if (m_current.y < getRowCount() - 1) {
        setCurrentCell(m_current.x, m_current.y + 1);
    }
}

} // namespace graphics::components
