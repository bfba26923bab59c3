/*
 * Keeps a grid of rich text cells, lays it out, paints it and stores it as XML. The methods rely
 * on m_cells holding one vector per row with one cell per column, so an edit has to change the
 * containers together. Setters and edits such as insertColumns() mark the layout dirty, and the
 * next paint() that gets as far as drawing cells runs layout(), which fills in origins and
 * laid-out sizes. Hit tests read those stored results and so answer for the last layout, not for
 * edits made since. The columns define the width of the table, while its height comes from the
 * base element.
 */
#include "graphics/GraphicTable.h"

#include "ElementPainting.h"
#include "graphics/GraphicContainer.h"
#include "graphics/ImagePainter.h"
#include "graphics/SkinManager.h"
#include "graphics/WXError.h"
#include "graphics/XmlValues.h"
#include "orvo/Localize.h"
#include "wxutil/WxString.h"

#include <wx/graphics.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/settings.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>

namespace graphics {

namespace {
// Padding a damaged grid must not turn a small file into a huge table.
constexpr std::size_t kMaxCells = 100000;

// A rich text laid out into a pixel rectangle of the given extent.
wxSize layoutRichText(wxRichTextBuffer& buffer, wxDC& dc, int width, int height)
{
    // A cell narrower than its two margins leads to a negative extent, which becomes 0 here.
    const wxRect rect(0, 0, std::max(width, 0), std::max(height, 0));
    wxRichTextDrawingContext drawing(&buffer);
    // Cached line breaks belong to an earlier width and are discarded before the text is broken
    // anew.
    buffer.Invalidate(wxRICHTEXT_ALL);
    // The table applies the cell margin itself, so a margin in the buffer would be counted twice.
    buffer.SetMargins(0);
    // Width is fixed and height is free, so the size returned can be taller than the rectangle
    // asked for; layout() uses this to enlarge a row.
    buffer.Layout(dc, drawing, rect, rect, wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
    return buffer.GetCachedSize();
}

// A null node gives an empty list, so an absent section reads like one without entries. Text and
// comment nodes, such as the white space between tags, are left out because callers count the
// entries.
std::vector<wxXmlNode*> elementChildren(const wxXmlNode* node)
{
    std::vector<wxXmlNode*> children;
    for (wxXmlNode* child = node ? node->GetChildren() : nullptr; child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE) {
            children.push_back(child);
        }
    }
    return children;
}
} // namespace

// The numbers must stay in step with the positions in the name list of VerticalAlignFromXml().
wxString VerticalAlignToXml(std::int32_t align)
{
    switch (align) {
    case 0:
        return "top";
    case 1:
        return "center";
    case 2:
        return "bottom";
    default:
        return "unknown";
    }
}

// The position in the list is the value, so "center" gives 1. Case is ignored. A text outside the
// list, the empty one included, throws instead of falling back to a default.
std::int32_t VerticalAlignFromXml(const wxString& text)
{
    static const char* const kNames[] = {"top", "center", "bottom"};
    for (std::int32_t i = 0; i < 3; ++i) {
        if (text.IsSameAs(kNames[i], false)) {
            return i;
        }
    }
    throw wxutil::CWXError("VerticalAlignFromXml. Unknown Align String");
}

// ---- rows, columns, cells ----

void CGraphicTable::CTableObject::copyFromObject(const CTableObject*) {}

// Setters of rows, columns and cells end here so that the next paint measures again. An object
// without a table has nothing to notify.
void CGraphicTable::CTableObject::layoutChanged()
{
    if (m_table) {
        m_table->setLayoutDirty(true);
    }
}

orvo::P<CGraphicTable::CRow> CGraphicTable::CRow::create(CGraphicTable* table)
{
    return orvo::P<CRow>(new CRow(table), orvo::takeOver);
}

void CGraphicTable::CRow::setExtent(double value)
{
    m_height = value;
    layoutChanged();
}

// The table pointer is not taken over, so the row goes on notifying the table it was created for.
// A source of another type changes nothing.
void CGraphicTable::CRow::copyFromObject(const CTableObject* other)
{
    if (const auto* row = dynamic_cast<const CRow*>(other)) {
        m_height = row->m_height;
        m_contentId = row->m_contentId;
        m_index = row->m_index;
        m_laidOutHeight = row->m_laidOutHeight;
        m_origin = row->m_origin;
        layoutChanged();
    }
}

orvo::P<CGraphicTable::CCol> CGraphicTable::CCol::create(CGraphicTable* table)
{
    return orvo::P<CCol>(new CCol(table), orvo::takeOver);
}

void CGraphicTable::CCol::setExtent(double value)
{
    m_width = value;
    layoutChanged();
}

// A hidden column keeps its width and its cells; getSize(), layout(), paint() and the hit tests
// for cells and columns skip it.
void CGraphicTable::CCol::setVisible(bool on)
{
    m_visible = on;
    layoutChanged();
}

void CGraphicTable::CCol::copyFromObject(const CTableObject* other)
{
    if (const auto* col = dynamic_cast<const CCol*>(other)) {
        m_width = col->m_width;
        m_visible = col->m_visible;
        m_contentId = col->m_contentId;
        m_index = col->m_index;
        m_name = col->m_name;
        m_hiddenByTheme = col->m_hiddenByTheme;
        m_origin = col->m_origin;
        // Laid-out values are copied as well, but the call below has the next layout replace them.
        m_laidOutWidth = col->m_laidOutWidth;
        layoutChanged();
    }
}

// A content id comes first, then the name combined with the index, then the index alone. An id
// that resolves to nothing is shown as it stands, so the caption does not turn blank.
wxString CGraphicTable::CCol::getCaption() const
{
    if (!m_contentId.empty()) {
        orvo::P<ITextIdResolver> resolver = getTextIdResolver();
        wxString text = resolver ? resolver->resolveText(m_contentId) : wxString();
        return text.empty() ? m_contentId : text;
    }
    if (m_name.empty()) {
        return getIndexText();
    }
    wxString text = wxutil::toWxString(orvo::localizeText("graphics.CCol.ColumnX", "%INDEX% (%NAME%)"));
    // The index goes in before the name, so a name that happens to contain %INDEX% is not expanded
    // itself.
    formatIndex(text, "INDEX", m_index);
    replacePlaceholder(text, "NAME", m_name);
    return text;
}

CGraphicTable::CCell::CCell(CGraphicTable* table) : CTableObject(table) {}

CGraphicTable::CCell::~CCell() = default;

void CGraphicTable::CCell::clearContent()
{
    m_richText.reset();
}

orvo::P<CGraphicTable::CCell> CGraphicTable::CCell::create(CGraphicTable* table)
{
    return orvo::P<CCell>(new CCell(table), orvo::takeOver);
}

void CGraphicTable::CCell::setMargin(double margin)
{
    m_margin = margin;
    layoutChanged();
}

void CGraphicTable::CCell::setVerticalAlignment(std::int32_t align)
{
    m_verticalAlignment = align;
    layoutChanged();
}

// The cell keeps a buffer of its own built from the argument. The caller still owns the one passed
// in and may destroy it afterwards, as insertRows() and readXml() do.
void CGraphicTable::CCell::setRichTextBuffer(const wxRichTextBuffer* buffer)
{
    m_richText = CSkinManager::getInstance()->newDefaultRichTextBuffer(buffer);
    m_richText->Invalidate(wxRICHTEXT_ALL);
    layoutChanged();
}

// Going through setRichTextBuffer() gives this cell a separate text, so the two can be edited
// independently. Selection and grid indices are not taken over.
void CGraphicTable::CCell::copyFromObject(const CTableObject* other)
{
    const auto* cell = dynamic_cast<const CCell*>(other);
    if (!cell) {
        return;
    }
    m_margin = cell->m_margin;
    m_contentId = cell->m_contentId;
    m_verticalAlignment = cell->m_verticalAlignment;
    if (cell->m_richText) {
        setRichTextBuffer(cell->m_richText.get());
    } else {
        // Without this the cell would keep its former text when the source has none.
        clearContent();
    }
    layoutChanged();
}

// ---- structure ----

CGraphicTable::CGraphicTable()
{
    orFlags(kFlagSelectable | kFlagDoubleClickEditable);
}

CGraphicTable::~CGraphicTable() = default;

orvo::P<CGraphicElement> CGraphicTable::create()
{
    return orvo::P<CGraphicElement>(new CGraphicTable(), orvo::takeOver);
}

// Throws away the old grid and builds a rectangular one of fresh objects: 3 columns and 2 rows
// give 2 cell vectors of 3 cells. A count of 0 or less gives no entries in that direction.
void CGraphicTable::setRowColumnCount(std::int32_t columns, std::int32_t rows)
{
    m_rows.clear();
    m_columns.clear();
    m_cells.clear();
    for (std::int32_t c = 0; c < columns; ++c) {
        m_columns.push_back(CCol::create(this));
    }
    for (std::int32_t r = 0; r < rows; ++r) {
        m_rows.push_back(CRow::create(this));
        auto& cells = m_cells.emplace_back();
        for (std::int32_t c = 0; c < columns; ++c) {
            cells.push_back(CCell::create(this));
        }
    }
    updateIndices();
}

void CGraphicTable::insertColumns(std::int32_t index, std::int32_t count, double width)
{
    // Widths that are negative, zero or below 0.0001 are replaced by 20, so a new column has a
    // visible extent.
    const double w = (std::fabs(width) < 0.0001 || width <= 0) ? 20.0 : width;
    // An index past the end appends and a negative one inserts at the front: with 3 columns, 7
    // becomes 3 and -2 becomes 0.
    const std::size_t at = std::size_t(std::clamp(index, 0, getColumnCount()));
    for (std::int32_t k = 0; k < count; ++k) {
        orvo::P<CCol> col = CCol::create(this);
        col->setExtent(w);
        m_columns.insert(m_columns.begin() + std::ptrdiff_t(at), col);
        // Each row gets its cell at the same position, which keeps cell c of a row under column c.
        for (auto& cells : m_cells) {
            cells.insert(cells.begin() + std::ptrdiff_t(at), CCell::create(this));
        }
    }
    m_layoutDirty = true;
    updateIndices();
}

bool CGraphicTable::deleteColumns(std::int32_t index, std::int32_t count)
{
    // The range is cut to the existing columns and walked backwards, because erasing moves later
    // entries down and would shift the ones still to be removed. With 5 columns, index 3 and count
    // 10, columns 4 and 3 go. The result is true even if nothing lay in range.
    for (std::int32_t c = std::min(index + count, getColumnCount()) - 1; c >= std::max(index, 0); --c) {
        m_columns.erase(m_columns.begin() + c);
        for (auto& cells : m_cells) {
            cells.erase(cells.begin() + c);
        }
    }
    m_layoutDirty = true;
    updateIndices();
    return true;
}

// The row handed back is the one stored in the grid, so later changes through it act on this
// table. Unlike insertRows(), no style is taken from a neighbouring row.
orvo::P<CGraphicTable::CRow> CGraphicTable::appendRow(double height)
{
    orvo::P<CRow> row = CRow::create(this);
    row->setExtent(height);
    m_rows.push_back(row);
    auto& cells = m_cells.emplace_back();
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        cells.push_back(CCell::create(this));
    }
    m_layoutDirty = true;
    updateIndices();
    return row;
}

// New rows imitate a template row: the one now at the index or, when appending, the last one. Its
// height and text styles are taken over, but not its text. With no rows at all there is no
// template, and the new row keeps its initial height.
void CGraphicTable::insertRows(std::int32_t index, std::int32_t count)
{
    index = std::clamp(index, 0, getRowCount());
    CSkinManager& skin = *CSkinManager::getInstance();
    for (std::int32_t k = 0; k < count; ++k) {
        orvo::P<CRow> row = CRow::create(this);
        std::int32_t templateIndex = -1;
        // Chosen again in each round, so from the second round on the template is the row inserted
        // just before, whose cells hold a style but no text.
        if (index < getRowCount()) {
            templateIndex = index;
        } else if (!m_rows.empty()) {
            templateIndex = getRowCount() - 1;
        }
        if (templateIndex >= 0) {
            row->setExtent(m_rows[std::size_t(templateIndex)]->getHeight());
        }
        // Gives the row a usable height until the next layout measures it.
        row->setLaidOutHeight(row->getHeight());
        m_rows.insert(m_rows.begin() + index, row);
        m_cells.insert(m_cells.begin() + index, std::vector<orvo::P<CCell>>());
        // The insertion pushed the template down by one. With 3 rows and index 1, row 1 was the
        // template and is now row 2; when appending at 3, template 2 lies before the new row and
        // stays.
        if (templateIndex >= index) {
            ++templateIndex;
        }
        auto& cells = m_cells[std::size_t(index)];
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            orvo::P<CCell> cell = CCell::create(this);
            wxRichTextBuffer* model =
                templateIndex >= 0 ? m_cells[std::size_t(templateIndex)][c]->getRichTextBuffer() : nullptr;
            if (model) {
                // An empty template (a row inserted before) has its style
                // only as the default.
                wxRichTextAttr style = model->GetDefaultStyle();
                if (!model->GetText().empty()) {
                    // The style at position 0 stands for the whole cell; differing formats further
                    // on in the template are not carried over.
                    model->GetStyle(0, style);
                }
                std::unique_ptr<wxRichTextBuffer> fresh = skin.newDefaultRichTextBuffer(nullptr);
                fresh->SetDefaultStyle(style);
                cell->setRichTextBuffer(fresh.get());
                // The copy does not carry the default style over.
                cell->getRichTextBuffer()->SetDefaultStyle(style);
            }
            cells.push_back(cell);
        }
    }
    m_layoutDirty = true;
    updateIndices();
}

bool CGraphicTable::deleteRows(std::int32_t index, std::int32_t count)
{
    // Cut to the existing rows and walked backwards as in deleteColumns(). Row and cell vector are
    // erased together, so both containers stay equally long.
    for (std::int32_t r = std::min(index + count, getRowCount()) - 1; r >= std::max(index, 0); --r) {
        m_rows.erase(m_rows.begin() + r);
        m_cells.erase(m_cells.begin() + r);
    }
    m_layoutDirty = true;
    updateIndices();
    return true;
}

void CGraphicTable::exchangeRows(std::int32_t a, std::int32_t b)
{
    // at() throws for an index outside the grid, and a negative one turns into a huge unsigned
    // value that fails too. This happens before the first swap, so the grid is then unchanged.
    std::swap(m_rows.at(std::size_t(a)), m_rows.at(std::size_t(b)));
    std::swap(m_cells.at(std::size_t(a)), m_cells.at(std::size_t(b)));
    m_layoutDirty = true;
    updateIndices();
}

void CGraphicTable::copyTableFrom(const CGraphicTable& table)
{
    // Copying onto itself would empty the source in the next step.
    if (&table == this) {
        return;
    }
    // Rebuilding with the same counts comes first, so the loops below can index both tables alike
    // and the new objects belong to this table.
    setRowColumnCount(table.getColumnCount(), table.getRowCount());
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        m_columns[c]->copyFromObject(table.m_columns[c].get());
    }
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        m_rows[r]->copyFromObject(table.m_rows[r].get());
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            m_cells[r][c]->copyFromObject(table.m_cells[r][c].get());
        }
    }
}

// Rows, columns and cells store their own position, so a change of order or count has to end here.
// Column captions, for example, are built from the stored index.
void CGraphicTable::updateIndices()
{
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        m_rows[r]->setIndex(std::int32_t(r));
    }
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        m_columns[c]->setIndex(std::int32_t(c));
    }
    for (std::size_t r = 0; r < m_cells.size(); ++r) {
        for (std::size_t c = 0; c < m_cells[r].size(); ++c) {
            m_cells[r][c]->setIndices(std::int32_t(r), std::int32_t(c));
        }
    }
}

// Goes further than the flag alone: switching it on also invalidates each cell text, so nothing
// measured earlier is reused. Switching it off leaves the texts untouched.
void CGraphicTable::setDirty(bool on)
{
    m_layoutDirty = on;
    for (auto& cells : m_cells) {
        for (auto& cell : cells) {
            wxRichTextBuffer* text = cell->getRichTextBuffer();
            if (text && on) {
                text->Invalidate(wxRICHTEXT_ALL);
            }
        }
    }
}

// Tests the bounds left by the last layout. Hidden columns are skipped because layout() does not
// update their cells, whose old bounds could still contain the point. A miss gives null.
orvo::P<CGraphicTable::CCell> CGraphicTable::findCellAt(const CDoublePoint& point) const
{
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            if (m_columns[c]->isVisible() && m_cells[r][c]->getBounds().containsPoint(point)) {
                return m_cells[r][c];
            }
        }
    }
    return nullptr;
}

orvo::P<CGraphicTable::CCol> CGraphicTable::findColumnAt(const CDoublePoint& point) const
{
    for (const auto& col : m_columns) {
        // The origin of a column is its right edge. Widths 30 and 20 give origins 30 and 50, so
        // the second column covers 50 - 20 = 30 up to 50. Both comparisons are strict, and a point
        // exactly on a border hits neither neighbour.
        if (col->isVisible() && col->getOrigin().x - col->getLaidOutWidth() < point.x &&
            point.x < col->getOrigin().x) {
            return col;
        }
    }
    return nullptr;
}

orvo::P<CGraphicTable::CRow> CGraphicTable::findRowAt(const CDoublePoint& point) const
{
    for (const auto& row : m_rows) {
        // The origin of a row is its bottom edge, so the height is subtracted to find the top.
        if (row->getOrigin().y - row->getLaidOutHeight() < point.y && point.y < row->getOrigin().y) {
            return row;
        }
    }
    return nullptr;
}

// The width is added up from the visible columns on each call; of the base size just the height
// counts.
CDoubleSize CGraphicTable::getSize() const
{
    double width = 0;
    for (const auto& col : m_columns) {
        if (col->isVisible()) {
            width += col->getWidth();
        }
    }
    return CDoubleSize(width, CGraphicElement::getSize().height);
}

// A new width is spread over the columns in proportion, since the table has no width of its own.
void CGraphicTable::setSize(const CDoubleSize& size)
{
    const double visible = getSize().width;
    if (std::fabs(size.width - visible) < 0.0001) {
        CGraphicElement::setSize(size);
    } else {
        CGraphicElement::setSize(CDoubleSize(0, size.height));
        // Without a visible width there is no ratio to scale by; the columns then keep their
        // widths and the requested width is ignored.
        if (visible > 0 && std::isfinite(size.width / visible)) {
            const double factor = size.width / visible;
            // Hidden columns are scaled too, so they still fit the others when shown again.
            // Visible widths 30 and 20 resized to 100 give the factor 100 / 50 = 2, hence 60 and
            // 40.
            for (auto& col : m_columns) {
                col->scaleWidth(factor);
            }
            m_layoutDirty = true;
        }
    }
    setDirty(true);
}

// Columns survive, so the table keeps its width and rows can be added again. Until then paint()
// shows the placeholder in modes 1 and 2 and nothing in the others.
void CGraphicTable::clearContent()
{
    m_rows.clear();
    m_cells.clear();
    m_layoutDirty = true;
}

void CGraphicTable::copyFrom(const CGraphicElement* other)
{
    CGraphicElement::copyFrom(other);
    // Any other element type contributes its base properties and leaves the grid as it is.
    if (const auto* table = dynamic_cast<const CGraphicTable*>(other)) {
        copyTableFrom(*table);
    }
}

orvo::P<CGraphicElement> CGraphicTable::clone() const
{
    orvo::P<CGraphicElement> copy = create();
    copy->copyFrom(this);
    return copy;
}

wxString CGraphicTable::getHint() const
{
    // A hint set on the element wins over the general editing advice.
    if (!getOwnHint().empty()) {
        return getOwnHint();
    }
    return wxutil::toWxString(
        orvo::localizeText("graphics.CGraphicElement.ClickToEditTable", "Double click to edit table"));
}

// ---- layout and paint ----

void CGraphicTable::layout(wxDC& dc, const CDoublePoint& f, double /*sx*/, double /*sy*/)
{
    // Columns are placed first because the text height in a cell depends on the column width. The
    // running sum is stored after adding, which makes the origin the right edge.
    double x = 0;
    for (auto& col : m_columns) {
        if (col->isVisible()) {
            col->setLaidOutWidth(col->getWidth());
            x += col->getWidth();
            col->setOrigin(CDoublePoint(x, 0));
        }
    }
    m_contentSize.x = x;

    double y = 0;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        // Starts from the height that was set and can grow for this layout. The result goes to the
        // laid-out height, so the set height stays as it was and is the one writeXml() saves.
        double h = m_rows[r]->getHeight();
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            CCell& cell = *m_cells[r][c];
            wxRichTextBuffer* text = cell.getRichTextBuffer();
            if (!m_columns[c]->isVisible() || !text) {
                continue;
            }
            const double m = cell.getMargin();
            // Table units are turned into pixels by f: a column of 100 with margin 5 and f.x 2
            // gives (100 - 10) * 2 = 180 pixels.
            const wxSize laid = layoutRichText(
                *text, dc, int((m_columns[c]->getLaidOutWidth() - 2 * m) * f.x), int((h - 2 * m) * f.y));
            const double height = laid.GetHeight() / f.y;
            // The measured height is back in table units here. At f.y 1, a row of 20 with margin 2
            // and a text 25 high becomes 25 + 4 = 29.
            if (height > h) {
                h = height + 2 * m;
            }
        }
        // Keeps an empty or very flat row at least 4 units high, so it can still be seen and hit.
        h = std::max(h, 4.0);
        m_rows[r]->setLaidOutHeight(h);
        y += h;
        m_rows[r]->setOrigin(CDoublePoint(m_contentSize.x, y));
    }
    m_contentSize.y = y;

    // The second pass is needed because the final row height is known only after its last cell has
    // been measured. Cells are now placed, and each text is laid out again in its final rectangle.
    y = 0;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        double left = 0;
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            const CCol& col = *m_columns[c];
            if (!col.isVisible()) {
                continue;
            }
            CCell& cell = *m_cells[r][c];
            const double m = cell.getMargin();
            cell.setOrigin(CDoublePoint(left + m, y + m));
            cell.setContentSize(
                CDoubleSize(col.getLaidOutWidth() - 2 * m, m_rows[r]->getLaidOutHeight() - 2 * m));
            if (wxRichTextBuffer* text = cell.getRichTextBuffer()) {
                // This rectangle is in pixels, while origin and content size are in table units;
                // paint() positions the text by the pixel rectangle.
                const CDoubleRect rect(0, 0, int(cell.getContentSize().width * f.x),
                                       int(cell.getContentSize().height * f.y));
                const wxSize laid = layoutRichText(*text, dc, int(rect.width), int(rect.height));
                cell.setLayoutRect(rect);
                cell.setLaidOutSize(CDoubleSize(laid.GetWidth(), laid.GetHeight()));
            }
            // The right edge of this column is the left edge of the next visible one; hidden
            // columns never reach this line.
            left = col.getOrigin().x;
        }
        y = m_rows[r]->getOrigin().y;
    }
    m_layoutDirty = false;
}

void CGraphicTable::paint(CPaintContext& context)
{
    if (!context.dc) {
        return;
    }
    wxDC& target = *context.dc;
    const bool editor = context.mode == 1 || context.mode == 2;
    const CDoubleRect i = CTransformMatrix::transformRect(
                              context.matrix, CDoubleRect::fromCenter(getCenter(), getRotatedSize()))
                              .toIntegralBounds();
    // Unrotated frame in table units. It is tested against cell origins below, so rows that start
    // beyond the height of the element are left out.
    const CDoubleSize t = getSize();
    const CDoubleRect grid(0, 0, t.width, t.height);

    // A table without rows has no cells to draw; modes 1 and 2 show an invitation to edit instead.
    if (m_rows.empty()) {
        if (editor) {
            target.SetPen(wxPen(CSkinManager::getColour(1), 1, wxPENSTYLE_SOLID));
            target.SetBrush(*wxTRANSPARENT_BRUSH);
            target.DrawRectangle(i.toWxRect());
            drawPlaceholderCaption(target,
                                   wxutil::toWxString(orvo::localizeText("graphics.GraphicTable.ClickToEdit",
                                                                         "Double click to edit!")),
                                   "22x22_ClickTable.png", i.toWxRect(), isHighlighted());
        }
        return;
    }

    std::unique_ptr<CEffectDC> dc = makeGraphicsEffectDC(target);
    if (dc && dc->GetGraphicsContext()) {
        dc->setFontCaching(true);
        dc->setGreyscale(!isColoured());
        wxGraphicsContext& gc = *dc->GetGraphicsContext();
        if (!context.quality) {
            gc.SetAntialiasMode(wxANTIALIAS_NONE);
        }
        const wxGraphicsMatrix base = gc.GetTransform();
        const CDoublePoint f = getDeviceFactors(context);
        // Texts are already laid out at f pixels per unit, so only the rest of the scale is
        // applied while drawing: scale 3 with f.x 2 leaves 1.5.
        double sx = context.matrix.getScaleX() / f.x;
        double sy = context.matrix.getScaleY() / f.y;
        // The Y switch flips the horizontal scale and the X switch the vertical one.
        if (getAttributeFlag(kSwitchMirrorY)) {
            sx = -sx;
        }
        if (getAttributeFlag(kSwitchMirrorX)) {
            sy = -sy;
        }
        // Has to run before the cell loop, which reads the origins, rectangles and text sizes set
        // there.
        if (m_layoutDirty) {
            layout(*dc, f, sx, sy);
        }

        CPaintToDC painter(dc.get(), context.matrix, getAttributeFlag(kSwitchMirrorX),
                           getAttributeFlag(kSwitchMirrorY), getRotation(),
                           CDoubleRect::fromCenter(getCenter(), t), grid);
        gc.ResetClip();
        // Mode 5 goes without the clip so that rows reaching beyond the element stay visible.
        // Elsewhere the extra pixel keeps the right and bottom edge inside.
        if (context.mode != 5) {
            gc.Clip(i.x, i.y, i.width + 1, i.height + 1);
        }
        dc->SetFont(wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Arial"));

        const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            for (std::size_t c = 0; c < m_columns.size(); ++c) {
                CCell& cell = *m_cells[r][c];
                if (!m_columns[c]->isVisible() ||
                    (!grid.containsPoint(cell.getOrigin()) && context.mode != 5)) {
                    continue;
                }
                const CDoubleRect box =
                    CTransformMatrix::transformRect(painter.getMatrix(), cell.getBounds()).toIntegralBounds();
                // The table editor shows every row; what lies outside the
                // target is not drawn.
                if (context.mode == 5 && context.targetRect.width > 0 &&
                    !box.intersects(context.targetRect)) {
                    continue;
                }
                const CDoubleRect& layoutRect = cell.getLayoutRect();
                const CDoublePoint centre = box.getCenter();
                wxGraphicsMatrix matrix = gc.CreateMatrix();
                // Later calls act on the drawn points first: the text is centred on zero by the
                // last Translate, then rotated, aligned, scaled and moved to the cell centre.
                matrix.Concat(base);
                matrix.Translate(centre.x, centre.y);
                matrix.Scale(sx, sy);
                // Height left over below the text, which starts at the top of its rectangle. With
                // a rectangle of 40 and a text of 24, 16 remain: centred text moves by 8, bottom
                // text by 16.
                const double free = layoutRect.height - cell.getLaidOutSize().height;
                if (cell.getVerticalAlignment() == 1) {
                    matrix.Translate(0, free * 0.5);
                } else if (cell.getVerticalAlignment() == 2) {
                    matrix.Translate(0, free);
                }
                if (std::fabs(getRotation()) > 0.0001) {
                    matrix.Rotate(degreesToRadians(getRotation()));
                }
                const CDoublePoint layoutCentre = layoutRect.getCenter();
                matrix.Translate(-layoutCentre.x, -layoutCentre.y);
                gc.SetTransform(matrix);
                // Filled before the text is drawn, as the text would otherwise be covered.
                if (cell.isSelected()) {
                    dc->SetPen(wxPen(highlight, 1, wxPENSTYLE_SOLID));
                    dc->SetBrush(wxBrush(highlight));
                    dc->DrawRectangle(layoutRect.toWxRect());
                }
                if (wxRichTextBuffer* text = cell.getRichTextBuffer()) {
                    wxRichTextDrawingContext drawing(text);
                    text->Draw(*dc, drawing, text->GetOwnRange(), wxRichTextSelection(), wxRect(), 0,
                               wxRICHTEXT_DRAW_IGNORE_CACHE);
                }
            }
        }
        // Removes the transform of the last cell, which would otherwise distort the grid lines
        // drawn next.
        gc.SetTransform(base);

        if (context.mode == 5) {
            painter.SetPen(wxPen(wxColour(128, 128, 128, 255), 1, wxPENSTYLE_DOT));
            painter.SetBrush(*wxTRANSPARENT_BRUSH);
            // The left and top border need lines of their own, because the origins used in the
            // loops mark right and bottom edges.
            painter.drawLine(0, 0, m_contentSize.x, 0);
            painter.drawLine(0, 0, 0, m_contentSize.y);
            for (const auto& row : m_rows) {
                painter.drawLine(0, row->getOrigin().y, m_contentSize.x, row->getOrigin().y);
            }
            for (const auto& col : m_columns) {
                if (col->isVisible()) {
                    painter.drawLine(col->getOrigin().x, 0, col->getOrigin().x, m_contentSize.y);
                }
            }
        }
        gc.ResetClip();
        // Pushes out pending cell output before the outline is drawn directly on the target.
        gc.Flush();
    }

    if (editor) {
        target.SetBrush(*wxTRANSPARENT_BRUSH);
        if (!isHighlighted()) {
            target.SetPen(wxPen(CSkinManager::getColour(0), 1, wxPENSTYLE_SOLID));
        } else {
            target.SetPen(wxPen(CSkinManager::getColour(1), 1, wxPENSTYLE_SOLID));
            CPointCollector points;
            CTransformMatrix::transformPolygon(context.matrix, getRotatedPolygon()).collectPoints(points);
            target.DrawLines(points.getCount(), points.getWxPoints());
        }
    }
}

// ---- XML ----

void CGraphicTable::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    writeXmlAttributes(node, store);
    if (!m_rows.empty()) {
        wxXmlNode* rows = newXmlChild(node, "rows");
        for (const auto& row : m_rows) {
            wxXmlNode* child = newXmlChild(rows, "row");
            // The set height is saved, not the laid-out one, so growth caused by long text is
            // worked out again after loading.
            writeXmlDouble(child, "height", row->getHeight());
            if (!row->getContentId().empty()) {
                setXmlAttribute(child, "content-id", row->getContentId());
            }
        }
    }
    if (!m_columns.empty()) {
        wxXmlNode* cols = newXmlChild(node, "cols");
        for (const auto& col : m_columns) {
            wxXmlNode* child = newXmlChild(cols, "col");
            writeXmlDouble(child, "width", col->getWidth());
            writeXmlBool(child, "visible", col->isVisible());
            if (!col->getContentId().empty()) {
                setXmlAttribute(child, "content-id", col->getContentId());
            }
            setXmlAttribute(child, "name", col->getName());
            // Written just when set; readXml() starts from false.
            if (col->isHiddenByTheme()) {
                writeXmlBool(child, "hidden-by-theme", true);
            }
        }
    }
    if (!m_rows.empty() && !m_columns.empty()) {
        wxXmlNode* cells = newXmlChild(node, "cells");
        // Cells are written row by row without a position, so their order carries the meaning and
        // readXml() needs the column count to divide them up again.
        for (const auto& row : m_cells) {
            for (const auto& cell : row) {
                wxXmlNode* child = newXmlChild(cells, "cell");
                // With no store the text is left out, while the other cell attributes are still
                // written.
                if (cell->getRichTextBuffer() && store) {
                    store->writeRichText(child, "attachment-richtextbuffer", *cell->getRichTextBuffer());
                }
                writeXmlDouble(child, "margin", cell->getMargin());
                if (!cell->getContentId().empty()) {
                    setXmlAttribute(child, "content-id", cell->getContentId());
                }
                setXmlAttribute(child, "vertical-align", VerticalAlignToXml(cell->getVerticalAlignment()));
            }
        }
    }
}

void CGraphicTable::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    readXmlAttributes(node, store);
    const std::vector<wxXmlNode*> rows = elementChildren(findXmlChild(node, "rows"));
    const std::vector<wxXmlNode*> cols = elementChildren(findXmlChild(node, "cols"));
    const std::vector<wxXmlNode*> cells = elementChildren(findXmlChild(node, "cells"));
    // The old grid is gone from here on, so a failure below does not bring it back.
    setRowColumnCount(0, 0);
    // Dividing avoids an overflow in rows times columns, and the check for empty columns avoids a
    // division by zero. With 200 columns the limit is 100000 / 200 = 500 rows; 501 throw.
    if (!cols.empty() && rows.size() > kMaxCells / cols.size()) {
        throw wxutil::CWXError("CGraphicTable.readXml: too many cells");
    }

    for (wxXmlNode* child : rows) {
        orvo::P<CRow> row = CRow::create(this);
        double height = row->getHeight();
        readXmlDouble(child, "height", height);
        row->setExtent(height);
        wxString id;
        if (getXmlAttribute(child, "content-id", id)) {
            row->setContentId(id);
        }
        m_rows.push_back(row);
        // The cell vector stays empty until the cells are read, so the grid is not rectangular
        // before pad() has run.
        m_cells.emplace_back();
    }
    for (wxXmlNode* child : cols) {
        orvo::P<CCol> col = CCol::create(this);
        double width = col->getWidth();
        // A column without these attributes counts as visible and not hidden by the theme.
        bool visible = true, hidden = false;
        wxString id, name;
        readXmlDouble(child, "width", width);
        readXmlBool(child, "visible", visible);
        readXmlBool(child, "hidden-by-theme", hidden);
        col->setExtent(width);
        col->setVisible(visible);
        col->setHiddenByTheme(hidden);
        if (getXmlAttribute(child, "content-id", id)) {
            col->setContentId(id);
        }
        if (getXmlAttribute(child, "name", name)) {
            col->setName(name);
        }
        m_columns.push_back(col);
    }

    // Rows left short are filled, also when a cell fails the read, so that
    // the grid invariant holds whatever the file held.
    auto pad = [this]() {
        for (auto& row : m_cells) {
            while (row.size() < m_columns.size()) {
                row.push_back(CCell::create(this));
            }
        }
        m_layoutDirty = true;
        updateIndices();
    };
    try {
        std::size_t current = 0;
        for (wxXmlNode* child : cells) {
            // Moves on once a row is full. With 2 columns, 2 rows and 3 stored cells, two go to
            // row 0, one to row 1, and pad() adds the fourth. With no columns each row counts as
            // full, so the loop ends at once.
            while (current < m_cells.size() && m_cells[current].size() >= m_columns.size()) {
                ++current;
            }
            if (current >= m_cells.size()) {
                break; // surplus cells
            }
            orvo::P<CCell> cell = CCell::create(this);
            if (store) {
                if (std::unique_ptr<wxRichTextBuffer> text =
                        store->readRichText(child, "attachment-richtextbuffer")) {
                    cell->setRichTextBuffer(text.get());
                }
            }
            double margin = 0;
            readXmlDouble(child, "margin", margin);
            cell->setMargin(margin);
            wxString id, align;
            if (getXmlAttribute(child, "content-id", id)) {
                cell->setContentId(id);
            }
            getXmlAttribute(child, "vertical-align", align);
            // An alignment name that is not known throws here, before the cell is stored, and its
            // place is filled by pad().
            cell->setVerticalAlignment(VerticalAlignFromXml(align));
            m_cells[current].push_back(cell);
        }
    } catch (...) {
        // Repairs the grid before the error goes on to the caller, which is left with the cells
        // read so far and blank ones after them.
        pad();
        throw;
    }
    pad();
}

} // namespace graphics
