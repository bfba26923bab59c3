/*
 * Runs the timeline: a ruler, a row of pictures, clips, transitions and credits, and a row of
 * subtitles, on top of the base class's layout, selection and dragging. The constructor adds the
 * rows in a fixed order that the row index checks rely on. Load results arrive as events from the
 * resolver, and the destructor cuts that path before the window goes. paintContent() builds the
 * picture in layers, later ones covering earlier ones. m_hasItems is shared by the hint, the
 * editor marker, the pointer time and the mouse handlers, so code that fills or empties the rows
 * has to keep it current.
 */
#include "halv/TrackListBox.h"

#include "halv/CreditsWizardResult.h"
#include "halv/TrackListBoxCreditsItem.h"

#include "graphics/GraphicContainer.h"
#include "graphics/SkinManager.h"
#include "graphics/TextWrapper.h"
#include "halv/HalvernApp.h"
#include "halv/SkinManager.h"
#include "halv/SubtitlePosition.h"
#include "halv/TrackListBoxButtons.h"
#include "halv/TrackListBoxItemEvents.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "halv/TracklistBoxCopyPaste.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxUtil.h"

#include <wx/datetime.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace halv {

namespace {

constexpr unsigned char kBarOpacity = 150;
// A worker reading a large picture gives up at its next step.
constexpr int kWorkerEndMillis = 10000;

// A plain row whose one speciality is its fixed height, set before any item can be added.
class CItemRow : public CDynamicRowListBoxRowImpl {
public:
    CItemRow() { setHeight(CTrackListBox::kItemRowHeight); }
};

wxFont labelFont()
{
    // Changes a copy, because wxNORMAL_FONT is shared by the whole program.
    wxFont font = *wxNORMAL_FONT;
    font.SetPointSize(10);
    return font;
}

// A 32-bit bar of the width, 20 pixels high, in the colour; drawn by the
// painter, then every pixel gets the bar opacity.
template <class Paint> wxBitmap makeBar(int width, const wxColour& colour, Paint paint)
{
    // A bitmap needs at least one pixel of width, and the client area can be 0 wide while the
    // window is being set up.
    wxBitmap bar(std::max(1, width), CTrackListBox::kBarHeight, 24);
    {
        // The bitmap is selected into this DC, so the DC has to end with its block before the
        // bitmap is converted.
        wxMemoryDC dc(bar);
        dc.SetBackground(wxBrush(colour));
        dc.Clear();
        dc.SetFont(*wxNORMAL_FONT);
        dc.SetTextForeground(*wxWHITE);
        paint(dc);
    }
    wxImage image = bar.ConvertToImage();
    // The image has no alpha channel until this call. The fill then covers background and text
    // alike, so the text is as translucent as the bar.
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), std::size_t(image.GetWidth()) * std::size_t(image.GetHeight()),
                kBarOpacity);
    return wxBitmap(image, 32);
}

} // namespace

CTrackListBox::CTrackListBox(wxWindow* parent, ITracklistBoxMenuListener* menuListener)
    : CDynamicRowListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                         "CDynamicRowListBox"),
      m_menuListener(menuListener), m_infoColour(*wxRED), m_skinManager(getSkinManager())
{
    m_rulerRow = orvo::createObject<CTrackListBoxTimelineRow>(this);
    m_itemRow = orvo::createObject<CItemRow>();
    m_subtitleRow = orvo::createObject<CTrackListBoxSubtitleRow>();
    m_copyBuffer = orvo::createObject<CTracklistBoxCopyPaste>();
    m_resolver = orvo::createObject<CTrackListBoxVideoItemResolver>(this);
    m_editorMarkerBitmap = m_skinManager->getBitmap("timeline_marking_edit.png");
    m_playerMarkerBitmap = m_skinManager->getBitmap("timeline_marking_play.png");
    m_buttons = orvo::createObject<CTrackListBoxButtonControls>(this);
    const struct {
        int id;
        const char* normal;
        const char* hover;
    } buttons[] = {{kZoomInId, "Zoom_in_normal.png", "Zoom_in_hover.png"},
                   {kZoomOutId, "Zoom_out_normal.png", "Zoom_out_hover.png"}};
    for (const auto& button : buttons) {
        m_buttons->addButton(orvo::createObject<CTrackListBoxButton>(
                                 parent, button.id, *m_skinManager->getBitmap(button.normal)->getBitmap(),
                                 *m_skinManager->getBitmap(button.hover)->getBitmap())
                                 .get());
    }

    // The spacers around the item row take their height from the film strip pictures, so new
    // artwork moves the rows without changes here.
    const int topHeight = m_skinManager->getBitmap("strip_movie_top.png")->getBitmap()->GetHeight();
    const int bottomHeight = m_skinManager->getBitmap("strip_movie_bottom.png")->getBitmap()->GetHeight();
    addRow(m_rulerRow.get());
    addRow(orvo::createObject<CDynamicRowListBoxRowSpacer>(topHeight + 5).get());
    addRow(m_itemRow.get());
    addRow(orvo::createObject<CDynamicRowListBoxRowSpacer>(5).get());
    addRow(m_subtitleRow.get());
    // Counts the addRow() calls above: ruler 0, spacer 1, items 2, spacer 3, subtitles 4. A row
    // added further up shifts this number and the position that kItemRowIndex has to name.
    m_subtitleRowIndex = 4;
    addRow(orvo::createObject<CDynamicRowListBoxRowSpacer>(bottomHeight + 10).get());

    SetMinSize(wxSize(-1, 180));
    // drawScrollZones() uses the width of the same picture, so the arrow appears in the zone that
    // scrolls.
    setAutoScrollZoneWidth(m_skinManager->getBitmap("strip_arrows_left.png")->getBitmap()->GetWidth());
    syncRulerLength();
    updateScrollbar();
    // -1 stands for no marker; drawOverlay() draws neither marker for a negative time.
    m_markers[0] = m_markers[1] = -1;
    setWrapped(false);
    m_hintText.clear();

    Bind(HALV_EVT_TRACKLIST_RESOLVED, &CTrackListBox::onResolved, this, kResolvedEventId);
    Bind(HALV_EVT_TRACKLIST_LOAD_FAILED, &CTrackListBox::onLoadFailed, this, kLoadFailedEventId);
    Bind(wxEVT_MENU, &CTrackListBox::onCopyMenu, this, kCopyMenuId);
    Bind(wxEVT_MENU, &CTrackListBox::onPasteMenu, this, kPasteMenuId);
}

CTrackListBox::~CTrackListBox()
{
    // The worker may be reading for an item right now: it must find no
    // window to post to once this one is gone.
    m_resolver->setOwnerWindow(nullptr);
    // Cancelling has to come before the wait, or the wait could last for everything still queued.
    m_resolver->cancelAll();
    // Nor may it outlive the program: a worker still starting when the
    // process ends runs into torn-down statics.
    if (!m_resolver->waitForWorkers(kWorkerEndMillis)) {
        wxLogDebug("CTrackListBox: the thumbnail worker did not end in time");
    }
    m_subtitlePositions.clear();
}

orvo::P<ITrackListBoxVideoItemResolver> CTrackListBox::getVideoItemResolver()
{
    return m_resolver.get();
}

orvo::P<CTrackListBoxVideoItemResolver> CTrackListBox::getResolver() const
{
    return m_resolver;
}

// Events.

void CTrackListBox::onResolved(CTrackListBoxItemResolverCommandEvent& event)
{
    // An event without an item has nobody to take the data, but is still passed on.
    if (const orvo::P<CTrackListBoxVideoItem>& item = event.getItem()) {
        item->setResolvedData(event);
    }
    // Skip() lets further handlers of this event run too.
    event.Skip();
}

// An unreadable picture ends in one of two ways. An item that is kept stays in the row and its
// file is recorded as missing; any other is taken out and its file recorded as failed.
void CTrackListBox::onLoadFailed(CTrackListBoxLoadFailedEvent& event)
{
    const orvo::P<CTrackListBoxPictureItem>& item = event.getItem();
    if (!item) {
        return;
    }
    if (item->isKeptWhenUnreadable()) {
        // Missing files are recorded with their full path, failed ones further down by name alone.
        m_resolver->addMissingFile(item->getFileName().GetFullPath());
        // The cached drawing has to go before the repaint, or the item would keep its old look.
        item->invalidateCache();
        Refresh();
        return;
    }
    m_resolver->addFailedFile(item->getFileName().GetFullName());
    // The row list box's own removal: no relayout of the show.
    CDynamicRowListBox::removeItem(item.get());
    // Judged by the item row alone. With its last item gone, the empty-list hint and the click on
    // an empty list become active again.
    if (m_itemRow->getItemCount() == 0) {
        m_hasItems = false;
    }
}

void CTrackListBox::onCopyMenu(wxCommandEvent&)
{
    // The menu acts on the item remembered in m_contextItem; without one the command does nothing.
    if (m_contextItem) {
        copyItem(m_contextItem.get());
    }
}

void CTrackListBox::onPasteMenu(wxCommandEvent&)
{
    if (m_contextItem) {
        pasteOnto(m_contextItem.get());
    }
}

// Overrides of the row list box.

void CTrackListBox::syncRulerLength()
{
    // The ruler has no length of its own, so this has to run whenever the item row may have become
    // longer or shorter.
    m_rulerRow->setLength(m_itemRow->getLength());
}

void CTrackListBox::updateScrollbar()
{
    // The ruler is brought up to date first, so that the base class does not work with a stale
    // length.
    syncRulerLength();
    CDynamicRowListBox::updateScrollbar();
}

void CTrackListBox::onResize(wxSizeEvent& event)
{
    // Between beginUpdate() and endUpdate() a resize changes nothing, not even the place of the
    // buttons.
    if (isUpdating()) {
        return;
    }
    syncRulerLength();
    CDynamicRowListBox::onResize(event);
    // The buttons are laid out in the area the scroll bar leaves free. A wrapped list loses width
    // to it, an unwrapped one height: 800 by 200 with a bar 17 high leaves 800 by 183.
    wxSize size = GetClientSize();
    if (wxScrollBar* bar = getScrollBar()) {
        if (isWrapped()) {
            size.x -= bar->GetSize().x;
        } else {
            size.y -= bar->GetSize().y;
        }
    }
    m_buttons->layout(size);
}

void CTrackListBox::endUpdate()
{
    CDynamicRowListBox::endUpdate();
    // Updates can be nested, so the flag is worked out again when the outermost one ends and the
    // row is complete.
    if (!isUpdating()) {
        m_hasItems = m_itemRow->getItemCount() > 0;
    }
}

void CTrackListBox::selectAll()
{
    // Takes the item row only; subtitles do not become part of the selection.
    setSelection(m_itemRow->items());
    Refresh();
}

double CTrackListBox::getTotalLength()
{
    return m_itemRow->getLength();
}

void CTrackListBox::getTimeRange(double from, double to, double& first, double& last)
{
    m_itemRow->getTimeRange(from, to, first, last);
}

// Own operations.

orvo::P<CDynamicRowListBoxRowItem> CTrackListBox::insertItemAt(orvo::IBase* object, double length)
{
    auto* credits = orvo::dynamicCast<CCreditsWizardResult>(object);
    // The object has to be a credits result. Writing the length test as a negation also turns away
    // a NaN, which a test for <= 0 would let through.
    if (!credits || !(length > 0)) {
        return nullptr;
    }
    // Placed by the layout; until then at the end of the row.
    const double start =
        credits->getPosition() == CCreditsWizardResult::kBegin ? 0.0 : m_itemRow->getLength();
    // In a row 60 long, closing credits with a length of 5 run from 60 to 65; opening ones run
    // from 0 to 5.
    const auto item =
        orvo::createObject<CTrackListBoxCreditsItem>(m_itemRow.get(), credits, start, start + length);
    m_itemRow->addItem(item.get());
    // Sorting comes before the lines are rebuilt, because opening credits start at 0 wherever
    // addItem() has put them.
    m_itemRow->sortItems();
    setHasItems(true);
    rebuildLines();
    Refresh();
    return item;
}

// Both ends of an item count. At time 5, an item from 0 to 5 and its neighbour from 5 to 9 are
// both returned, so callers must be ready for more than one.
CTrackListBox::VideoItemList CTrackListBox::getItemsAtTime(double time)
{
    VideoItemList found;
    for (const auto& item : m_itemRow->items()) {
        auto* video = orvo::dynamicCast<CTrackListBoxVideoItem>(item.get());
        if (video && video->getStart() <= time && time <= video->getEnd()) {
            found.emplace_back(video);
        }
    }
    return found;
}

void CTrackListBox::copyItem(CDynamicRowListBoxRowItem* item)
{
    m_copyBuffer->copyItem(item);
}

bool CTrackListBox::canPasteOnto(CDynamicRowListBoxRowItem* item) const
{
    return m_copyBuffer->canPasteOnto(item);
}

void CTrackListBox::pasteOnto(CDynamicRowListBoxRowItem* item)
{
    // Asked here as well, because onPasteMenu() calls without asking first.
    if (m_copyBuffer->canPasteOnto(item)) {
        m_copyBuffer->pasteOnto(item);
    }
}

void CTrackListBox::setInfoText(const wxString& text)
{
    m_infoText = text;
    Refresh();
}

void CTrackListBox::setInfoTextColour(const wxColour& colour)
{
    m_infoColour = colour;
    Refresh();
}

// Index 0 is the player's marker and 1 the editor's, as drawOverlay() draws them; another index
// stores nothing.
void CTrackListBox::setMarkerTime(int index, double time)
{
    if (index == 0 || index == 1) {
        m_markers[index] = time;
    }
    Refresh();
}

double CTrackListBox::getMarkerTime(int index) const
{
    // An unknown index gives the same answer as a marker that is not set.
    return index == 0 || index == 1 ? m_markers[index] : -1;
}

int CTrackListBox::getDisplayDpi() const
{
    // A pinned value above 0 takes precedence over what the window reports.
    return m_pinnedDpi > 0 ? m_pinnedDpi : GetDPI().x;
}

// Time labels.

wxString CTrackListBox::formatTimeLabel(double time)
{
    // Fractions of a second are cut off, not rounded: 75.5 gives 01:15. As the format has no
    // hours, minutes go on past 59, so 3725 gives 62:05.
    return wxTimeSpan::Milliseconds(wxLongLong(static_cast<long long>(time * 1000))).Format("%M:%S");
}

void CTrackListBox::drawTimeLabel(wxDC& dc, int x, int y, double time, bool centred)
{
    // The caller's font is put back at the end, so labels can be drawn in the middle of other
    // text.
    const wxFont kept = dc.GetFont();
    dc.SetFont(labelFont());
    const wxString text = formatTimeLabel(time);
    if (centred) {
        x -= dc.GetTextExtent(text).x / 2;
    }
    // A label that would begin left of the window is left out rather than cut. Centred on x 10, a
    // text 30 wide would start at -5 and is not drawn.
    if (x >= 0) {
        dc.DrawText(text, x, y);
    }
    dc.SetFont(kept);
}

// The caller owns the bitmap and has to delete it; drawPointerTime() does so through a unique_ptr.
wxBitmap* CTrackListBox::createTimeLabelBitmap(double time)
{
    return new wxBitmap(wxutil::createMultilineTextBitmap(labelFont(), *wxWHITE, 255, formatTimeLabel(time)));
}

// Subtitles.

orvo::P<CTrackListBoxSubtitleItem>
CTrackListBox::addSubtitle(const std::vector<orvo::P<graphics::CGraphicElement>>& elements, double start,
                           double length)
{
    // Remembered before the item goes in, because adding a subtitle can change the height of the
    // row.
    const int height = m_subtitleRow->getHeight();
    const orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    document->setContentBox(getApp()->getPreviewRectangle());
    for (const auto& element : elements) {
        document->addElement(element);
    }
    const auto item = orvo::createObject<CTrackListBoxSubtitleItem>(this, m_subtitleRow.get(), document.get(),
                                                                    start, start + length);
    m_subtitleRow->addItem(item.get());
    m_hasItems = true;
    Refresh();
    // The empty update pair is there for the work done when an update ends. It runs only if the
    // height has changed, as an ordinary Refresh() covers the other case.
    if (m_subtitleRow->getHeight() != height) {
        beginUpdate();
        endUpdate();
    }
    return item;
}

orvo::P<CTrackListBoxSubtitleItem> CTrackListBox::addSubtitleFromDocument(graphics::CGraphicElement* element,
                                                                          double start, double length)
{
    const orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    document->setContentBox(getApp()->getPreviewRectangle());
    document->addElement(element);
    const auto item = orvo::createObject<CTrackListBoxSubtitleItem>(this, m_subtitleRow.get(), document.get(),
                                                                    start, start + length);
    m_subtitleRow->addItem(item.get());
    m_hasItems = true;
    Refresh();
    return item;
}

void CTrackListBox::addSubtitleItem(CTrackListBoxSubtitleItem* item)
{
    m_hasItems = true;
    m_subtitleRow->addItem(item);
    Refresh();
}

// Removes the subtitle from its row and repaints; m_hasItems is left as it is.
void CTrackListBox::removeSubtitleItem(CTrackListBoxSubtitleItem* item)
{
    m_subtitleRow->removeItem(item);
    Refresh();
}

void CTrackListBox::moveSubtitleToFront(CTrackListBoxSubtitleItem* item)
{
    m_subtitleRow->moveItemToFront(item);
}

void CTrackListBox::moveSubtitleToBack(CTrackListBoxSubtitleItem* item)
{
    m_subtitleRow->moveItemToBack(item);
}

void CTrackListBox::refreshSubtitles()
{
    // Comes down to clearing the editor marks of the row; nothing is reloaded from here.
    m_subtitleRow->clearEditorMarks();
}

void CTrackListBox::removeAllItems()
{
    m_hasItems = false;
    // Both rows have to be empty before the lines are rebuilt, and the scroll bar comes after
    // that, since it takes the ruler's length from the item row.
    m_itemRow->clear();
    m_subtitleRow->clear();
    rebuildLines();
    updateScrollbar();
    Refresh();
}

// Queries.

CTrackListBox::SubtitleList CTrackListBox::getSubtitlesAt(double time)
{
    SubtitleList found;
    for (const auto& item : m_subtitleRow->items()) {
        auto* subtitle = orvo::dynamicCast<CTrackListBoxSubtitleItem>(item.get());
        // Inclusive at both ends, like getItemsAtTime(), so subtitles that overlap or merely touch
        // at this time are all found.
        if (subtitle && subtitle->getStart() <= time && time <= subtitle->getEnd()) {
            found.emplace_back(subtitle);
        }
    }
    return found;
}

orvo::P<CTrackListBoxVideoTransitionItem> CTrackListBox::getTransitionItemAt(double time)
{
    // The first match in row order wins; a time outside every transition gives null.
    for (const auto& item : m_itemRow->items()) {
        auto* transition = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(item.get());
        if (transition && transition->getStart() <= time && time <= transition->getEnd()) {
            return transition;
        }
    }
    return nullptr;
}

int CTrackListBox::getPictureCount()
{
    return int(std::count_if(m_itemRow->items().begin(), m_itemRow->items().end(), [](const auto& item) {
        return orvo::dynamicCast<CTrackListBoxPictureItem>(item.get()) != nullptr;
    }));
}

int CTrackListBox::getVideoClipCount()
{
    return int(std::count_if(m_itemRow->items().begin(), m_itemRow->items().end(), [](const auto& item) {
        return orvo::dynamicCast<CTrackListBoxVideoClipItem>(item.get()) != nullptr;
    }));
}

namespace {

// True for exactly one selected item of the given kind. The size is tested first because front()
// must not be called on an empty selection.
template <class Kind> bool singleOfKind(const CDynamicRowListBox::ItemList& selection)
{
    return selection.size() == 1 && orvo::dynamicCast<Kind>(selection.front().get()) != nullptr;
}

} // namespace

bool CTrackListBox::isSinglePictureSelected() const
{
    return singleOfKind<CTrackListBoxPictureItem>(getSelection());
}

bool CTrackListBox::isSingleVideoClipSelected() const
{
    return singleOfKind<CTrackListBoxVideoClipItem>(getSelection());
}

bool CTrackListBox::isSingleSubtitleSelected() const
{
    return singleOfKind<CTrackListBoxSubtitleItem>(getSelection());
}

bool CTrackListBox::isMouseOverItemRow()
{
    // Looks at the height of the pointer only, so it is also true beside the items;
    // drawPointerTime() excludes hovered items itself.
    return rowIndexAtY(getMousePosition().y) == kItemRowIndex;
}

// Painting.

int CTrackListBox::rowsHeight() const
{
    return getRowsHeight(int(getRows().size()));
}

void CTrackListBox::paintContent(wxDC& dc)
{
    const wxSize size = GetClientSize();
    // The gradient covers the whole client area, so it has to come before the rows.
    dc.GradientFillLinear(wxRect(size), m_skinManager->getColour(kSkinTrackListTop),
                          m_skinManager->getColour(kSkinTrackListBottom), wxSOUTH);
    CDynamicRowListBox::paintContent(dc);
    drawDropMarkers(dc);
    drawOverlay(dc);
    drawPointerTime(dc);
    drawInfoBar(dc);
    // Uses the same strip at the bottom as the info bar. Drawn later, it covers the info text
    // while a subtitle is dragged or resized.
    drawSnapHintBar(dc);
    m_buttons->draw(dc);
    // Last, so that nothing painted here covers the hint.
    drawHint(dc);
}

void CTrackListBox::drawDropMarkers(wxDC& dc)
{
    if (!isDragging()) {
        return;
    }
    const int row = getSelectionRow();
    const wxMouseState keys = wxGetMouseState();
    const bool modifier = keys.ControlDown() || keys.ShiftDown() || keys.AltDown();
    // Items show their drop place during the whole drag, subtitles only while one of the snap keys
    // is held.
    if (!(row == kItemRowIndex || (row == m_subtitleRowIndex && modifier))) {
        return;
    }
    const wxPoint mouse = getMousePosition();
    // The earliest dragged item, as the drop takes it.
    const ItemList& dragged = getDraggedItems();
    // The result is dereferenced at once, so a drag must have at least one item in its list.
    const CDynamicRowListBoxRowItem& first =
        **std::min_element(dragged.begin(), dragged.end(),
                           [](const auto& a, const auto& b) { return a->getStart() < b->getStart(); });
    const double time = snapTime(timeAtPosition(mouse.x, mouse.y), first.getEnd(), first.getStart(), false);
    const wxBitmap& top = *m_skinManager->getBitmap("strip_movie_marking_top.png")->getBitmap();
    const wxBitmap& bottom = *m_skinManager->getBitmap("strip_movie_marking_bottom.png")->getBitmap();
    const int height = rowsHeight();
    // One time can have several places on screen, and each of them gets its pair of marks, centred
    // on the position by half the picture's width.
    for (const wxPoint& place : getTimePositions(time)) {
        dc.DrawBitmap(top, place.x - top.GetWidth() / 2, place.y + 20, true);
        dc.DrawBitmap(bottom, place.x - bottom.GetWidth() / 2, place.y + height - 20, true);
    }
}

void CTrackListBox::drawOverlay(wxDC& dc)
{
    const int height = rowsHeight();
    // The player's marker is hidden at 0 and shown from the first moment after it. The editor's
    // marker below appears at 0 already, but not in an empty list.
    if (m_markers[0] > 0) {
        for (const wxPoint& place : getTimePositions(m_markers[0])) {
            wxPen pen = dc.GetPen();
            pen.SetColour(m_skinManager->getColour(kSkinPlayerMarker));
            dc.SetPen(pen);
            const int y = place.y + 2;
            dc.DrawLine(place.x, y, place.x, y + height - 2);
            dc.SetTextForeground(*wxRED);
            dc.DrawBitmap(*m_playerMarkerBitmap->getBitmap(), place.x + 1, y + 1, true);
        }
    }
    if (m_markers[1] >= 0 && m_hasItems) {
        for (const wxPoint& place : getTimePositions(m_markers[1])) {
            dc.SetPen(wxPen(m_skinManager->getColour(kSkinEditorMarker), 1, wxPENSTYLE_SOLID));
            const int y = place.y + 1;
            dc.DrawLine(place.x, y, place.x, y + height - 2);
            dc.SetTextForeground(*wxGREEN);
            dc.DrawBitmap(*m_editorMarkerBitmap->getBitmap(), place.x + 1, y + 1, true);
        }
    }
}

void CTrackListBox::drawPointerTime(wxDC& dc)
{
    const wxPoint mouse = getMousePosition();
    // The time is meant for free space in the item row, so a hovered item, a drag or a pointer
    // outside the window suppresses it.
    if (!m_hasItems || !isMouseOverItemRow() || getHover().item || isDragging() || !isMouseInside() ||
        mouse == wxDefaultPosition) {
        return;
    }
    // A pointer left of the beginning would give a negative time; it is shown as 0.
    const double time = std::max(0.0, timeAtPosition(mouse.x, mouse.y));
    const int height = rowsHeight();
    const std::unique_ptr<wxBitmap> label(createTimeLabelBitmap(time));
    const wxSize labelSize = label->GetSize();
    // Leaves room around the text: a label of 40 by 14 asks for a bubble of 48 by 22.
    const wxSize grown(labelSize.x + 8, labelSize.y + 8);
    for (const wxPoint& place : getTimePositions(time)) {
        dc.SetPen(*wxRED_PEN);
        dc.DrawLine(place.x, place.y, place.x, place.y + height - 1);
        // At 96 dpi the picture is used in its own size; at other resolutions it is requested in
        // the size the label needs.
        const orvo::P<CSkinManagerBitmap> bubble =
            getDisplayDpi() == 96
                ? m_skinManager->getBitmap("timeline_marking_select.png")
                : m_skinManager->getBitmap("timeline_marking_select.png", false, false, grown);
        const int left = place.x - bubble->getBitmap()->GetWidth();
        const int y = place.y + 3;
        // The bubble normally hangs to the left of the line. At x 40 a bubble 48 wide would start
        // at -8, so the mirrored picture goes to the right of the line instead.
        if (left < 3) {
            const orvo::P<CSkinManagerBitmap> mirrored =
                m_skinManager->getBitmap("timeline_marking_select.png", false, true, grown);
            dc.DrawBitmap(*mirrored->getBitmap(), place.x, y, true);
            dc.DrawBitmap(*label, place.x + 2, y, true);
        } else {
            dc.DrawBitmap(*bubble->getBitmap(), left, y, true);
            dc.DrawBitmap(*label, left + 4, y, true);
        }
    }
}

int CTrackListBox::bottomBarY() const
{
    int bottom = GetClientSize().y;
    // An unwrapped list has its scroll bar along the bottom, and the strip sits above it while it
    // is shown. A client height of 200, a bar of 17 and a strip of 20 give 163.
    if (!isWrapped() && getScrollBar() && getScrollBar()->IsShown()) {
        bottom -= getScrollBar()->GetSize().y;
    }
    return bottom - kBarHeight;
}

void CTrackListBox::drawBottomBar(wxDC& dc, wxBitmap& bar)
{
    dc.DrawBitmap(bar, 0, bottomBarY(), true);
}

void CTrackListBox::drawInfoBar(wxDC& dc)
{
    if (m_infoText.empty()) {
        return;
    }
    // The bar is built anew on each paint, so it follows the window's width, the text and the
    // colour without a cache to invalidate.
    wxBitmap bar = makeBar(GetClientSize().x, m_infoColour, [&](wxDC& barDc) {
        const int textHeight = barDc.GetTextExtent(m_infoText).y;
        barDc.DrawText(m_infoText, 4, (kBarHeight - textHeight) / 2);
    });
    drawBottomBar(dc, bar);
}

void CTrackListBox::drawSnapHintBar(wxDC& dc)
{
    const bool dragging = isDragging() && getSelectionRow() == m_subtitleRowIndex;
    // Resizing counts only for a subtitle, since the keys explained here are about placing
    // subtitles.
    const bool resizing =
        isResizing() && orvo::dynamicCast<CTrackListBoxSubtitleItem>(getResizing().item.get()) != nullptr;
    if (!dragging && !resizing) {
        return;
    }
    const struct {
        const char* key;
        const char* textKey;
        const char* text;
    } hints[] = {
        {"KEY_CONTROL", "halv.CTrackListBox.hint.snapstartpoint", "Snap to the starttime of an item"},
        {"KEY_SHIFT", "halv.CTrackListBox.hint.snapeditmarking", "Snap to the current frame in editor"},
        {"KEY_ALT", "halv.CTrackListBox.hint.snapsubtitle", "Snap to the startpoint of a subtitle"},
    };
    graphics::CSkinManager& art = *graphics::CSkinManager::getInstance();
    wxBitmap bar = makeBar(GetClientSize().x, *wxRED, [&](wxDC& barDc) {
        int x = 1;
        for (const auto& hint : hints) {
            // If the key's picture is not available, the text alone is shown and moves up to take
            // its place.
            if (const wxBitmap* key = art.getArtBitmap(hint.key, true)) {
                barDc.DrawBitmap(*key, x, (kBarHeight - key->GetHeight()) / 2, true);
                x += key->GetWidth();
            }
            x += 3;
            const wxString text = wxutil::localizeToWxString(hint.textKey, hint.text);
            const wxSize extent = barDc.GetTextExtent(text);
            barDc.DrawText(text, x, (kBarHeight - extent.y) / 2);
            // From x 1, a key 30 wide puts its text at 34; with a text 100 wide, the next hint
            // starts at 144.
            x += extent.x + 10;
        }
    });
    drawBottomBar(dc, bar);
}

void CTrackListBox::drawHint(wxDC& dc)
{
    // The hint is for an empty list: the first item ends it, however it came.
    if (m_hintText.empty() || m_hasItems) {
        return;
    }
    // A copy again, so that the larger size does not reach the shared font.
    wxFont font = *wxNORMAL_FONT;
    font.SetPointSize(20);
    const wxSize size = GetClientSize();
    graphics::CTextWrapper wrapper(font);
    // Wrapping 8 pixels short of the width leaves 4 free on each side once the text is centred.
    const wxString lines = wrapper.wrap(m_hintText, size.x - 8);
    const wxBitmap text = wxutil::createTextBitmap(font, 150, lines);
    dc.DrawBitmap(text, (size.x - text.GetWidth()) / 2, (size.y - text.GetHeight()) / 2, true);
}

void CTrackListBox::drawScrollZones(wxDC& dc)
{
    // Auto-scrolling matters during a drag or a resize, so no arrow is shown at other times.
    if (!isDragging() && !isResizing()) {
        return;
    }
    const wxSize size = GetClientSize();
    const wxPoint mouse = getMousePosition();
    const int zone =
        geometry().autoScrollZone(mouse, isScrollbarEnabled(),
                                  m_skinManager->getBitmap("strip_arrows_left.png")->getBitmap()->GetWidth());
    const char* name = nullptr;
    // The sign gives the direction and the number the axis: 1 for right and -1 for left, 2 for
    // bottom and -2 for top. Other values mean the pointer is in no zone.
    switch (zone) {
    case 1:
        name = "strip_arrows_right.png";
        break;
    case 2:
        name = "strip_arrows_bottom.png";
        break;
    case -2:
        name = "strip_arrows_top.png";
        break;
    case -1:
        name = "strip_arrows_left.png";
        break;
    default:
        return;
    }
    const wxBitmap& arrow = *m_skinManager->getBitmap(name)->getBitmap();
    const int w = arrow.GetWidth();
    const int h = arrow.GetHeight();
    // The arrow keeps one pixel from its edge and is centred along it. In 800 by 200, a right
    // arrow of 20 by 40 is drawn at 779, 80.
    switch (zone) {
    case 1:
        dc.DrawBitmap(arrow, size.x - w - 1, (size.y - h) / 2, true);
        break;
    case 2:
        dc.DrawBitmap(arrow, (size.x - w) / 2, size.y - h - 1, true);
        break;
    case -2:
        dc.DrawBitmap(arrow, (size.x - w) / 2, 1, true);
        break;
    default:
        dc.DrawBitmap(arrow, 1, (size.y - h) / 2, true);
        break;
    }
}

// The mouse.

void CTrackListBox::onMouseMotion(wxMouseEvent& event)
{
    // The buttons are asked first. While the pointer is over one, the base class does not hear of
    // the motion.
    if (m_buttons->onMouseMove(event.GetPosition())) {
        SetCursor(wxCursor(wxCURSOR_HAND));
        return;
    }
    CDynamicRowListBox::onMouseMotion(event);
    // Set after the base class has run, so that its own choice of cursor does not replace the hand
    // that marks an empty list as clickable.
    if (!m_hasItems) {
        SetCursor(wxCursor(wxCURSOR_HAND));
    }
}

void CTrackListBox::onLeftDown(wxMouseEvent& event)
{
    // A press on a button stops here and so cannot change the selection or start a drag
    // underneath.
    if (m_buttons->buttonAt(event.GetPosition())) {
        m_buttons->onClick(event.GetPosition());
        return;
    }
    CDynamicRowListBox::onLeftDown(event);
    // The listener is optional, and it is told after the base class has finished with the click.
    if (m_emptyClickListener && !m_hasItems) {
        m_emptyClickListener->onEmptyClick(this);
    }
}

void CTrackListBox::onLeftDClick(wxMouseEvent& event)
{
    // The second press of a quick pair arrives as a double click. Treating it as another click
    // keeps rapid zooming from losing every other press.
    if (m_buttons->buttonAt(event.GetPosition())) {
        m_buttons->onClick(event.GetPosition());
        return;
    }
    CDynamicRowListBox::onLeftDClick(event);
}

} // namespace halv
