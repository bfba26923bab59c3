/*
 * A subtitle block on the track list that wraps a graphic document and shows the document's first
 * text as its caption. Its row assigns it a lane, which shifts its rectangle down; hit tests and
 * edge tests both start from that rectangle. Changes to the document or the editor mark drop the
 * composed image, so the next paint cannot reuse an outdated one.
 */
#include "halv/TrackListBoxSubtitleItem.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicText.h"
#include "halv/SkinManager.h"
#include "orvo/Exceptions.h"

#include <algorithm>

namespace halv {

namespace {

// Returns an empty bitmap when the skin has no such picture, so callers must check IsOk before
// drawing.
wxBitmap tintedSubtitleBackground(SkinColour colour)
{
    const orvo::P<CSkinManager>& skin = getSkinManager();
    const orvo::P<CSkinManagerBitmap> tinted =
        skin->getTintedAlphaBitmap("subtitle.png", skin->getColour(colour));
    return tinted && tinted->getBitmap() ? *tinted->getBitmap() : wxBitmap();
}

} // namespace

CTrackListBoxSubtitleItem::CTrackListBoxSubtitleItem(ITrackListBoxItemOwner*, IDynamicRowListBoxRow* row,
                                                     graphics::CGraphicDocument* document, double start,
                                                     double end)
    : CTrackListBoxCommonItem(row, start, end), m_document(document)
{
    updateTitle();
    m_background = tintedSubtitleBackground(kSkinSubtitle);
    m_specialBackground = tintedSubtitleBackground(kSkinSubtitleSpecial);
    setResizable(true);
}

CTrackListBoxSubtitleItem::~CTrackListBoxSubtitleItem() = default;

wxRect CTrackListBoxSubtitleItem::getItemRect(const CDynamicRowListBoxPaintContext& context) const
{
    const graphics::CDoubleRect r = pixelRect(context);
    // At least 3 pixels wide, so a very short subtitle stays visible and clickable when zoomed
    // out. Lane 2 starts two lane heights below the row's top.
    return wxRect(int(r.x), int(r.y) + m_lane * kLaneHeight, std::max(int(r.width), 3), kLaneHeight);
}

bool CTrackListBoxSubtitleItem::hitTest(int x, int y, const CDynamicRowListBoxPaintContext& context)
{
    if (!isEnabled() || !isVisible()) {
        return false;
    }
    // Rejects by time before computing pixels; an item that just touches the visible range still
    // passes.
    if (!(context.visibleStart <= getEnd() && context.visibleEnd >= getStart())) {
        return false;
    }
    const wxRect r = getItemRect(context);
    return r.x < x && x < r.x + r.width && r.y < y && y < r.y + r.height;
}

// Returns 1 for the right edge, -1 for the left and 0 for neither, with a grip 8 pixels deep
// inside the item. For a block from x = 100 with width 50, x = 145 gives 1 and x = 104 gives -1.
int CTrackListBoxSubtitleItem::hitTestEdge(int x, int y, int, const CDynamicRowListBoxPaintContext& context)
{
    wxRect r = getItemRect(context);
    // Cuts off the part left of the view, so the left grip sits at the visible border. With a row
    // area starting at 0, x = -20 and width 100 become x = 0 and width 80; the right edge stays
    // put.
    if (r.x < 0) {
        r.width = r.width + r.x - context.rowArea.x;
        r.x = 0;
    }
    if (y < r.y || y > r.y + r.height) {
        return 0;
    }
    const int fromRight = r.x + r.width - x;
    // The right edge is tested first, so a block narrower than the grip resizes at its right end.
    if (0 <= fromRight && fromRight <= 8) {
        return 1;
    }
    const int fromLeft = x - r.x;
    if (0 <= fromLeft && fromLeft <= 8) {
        return -1;
    }
    return 0;
}

void CTrackListBoxSubtitleItem::invalidateCache()
{
    m_composed.reset();
}

orvo::P<graphics::CGraphicDocument> CTrackListBoxSubtitleItem::getDocument() const
{
    return m_document;
}

graphics::CGraphicDocument* CTrackListBoxSubtitleItem::peekDocument() const
{
    return m_document.get();
}

void CTrackListBoxSubtitleItem::setEditorSelected(bool on)
{
    invalidateCache();
    m_editorSelected = on;
}

void CTrackListBoxSubtitleItem::addElement(graphics::CGraphicElement* element)
{
    invalidateCache();
    if (m_document) {
        m_document->addElement(orvo::P<graphics::CGraphicElement>(element));
    }
}

bool CTrackListBoxSubtitleItem::removeElement(graphics::CGraphicElement* element)
{
    invalidateCache();
    return m_document && m_document->removeElement(element);
}

int CTrackListBoxSubtitleItem::getElementCount() const
{
    return m_document ? m_document->getElementCount() : 0;
}

// Clears label and caption first, so a document without text, or no document, leaves both empty.
// addElement and removeElement do not call this themselves.
void CTrackListBoxSubtitleItem::updateTitle()
{
    m_label.clear();
    setCaption(wxString());
    if (!m_document) {
        return;
    }
    for (std::int32_t i = 0; i < m_document->getElementCount(); ++i) {
        const orvo::P<graphics::CGraphicElement> element = m_document->getElement(i);
        if (element->getType() != graphics::kTypeText) {
            continue;
        }
        // The type test above makes this cast valid; searching stops at the first text element.
        auto* text = orvo::checkedCast<graphics::CGraphicText>(element.get());
        m_label = text->getPlainText();
        setCaption(m_label);
        return;
    }
}

} // namespace halv
