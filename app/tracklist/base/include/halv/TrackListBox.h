#pragma once

// The timeline window of the main frame: a row list box with a fixed row set
// for one show (ruler, the item row of pictures, clips and transitions, the
// subtitle row), two zoom buttons, the player and editor markers, the
// pointer's time read-out, an information bar, a centred hint and the snap
// hint bar. It owns the background thumbnail resolver and the copy buffer.
// The slideshow variant lays the item row out and writes the show. GUI
// thread only.

#include "halv/DynamicRowListBox.h"
#include "halv/TrackListBoxItem.h"
#include "halv/TrackListBoxListeners.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace graphics {
class CGraphicElement;
}

namespace halv {

class CSubtitlePosition;
class CTrackListBoxButtonControls;
class CTrackListBoxItemResolverCommandEvent;
class CTrackListBoxLoadFailedEvent;
class CTrackListBoxSubtitleItem;
class CTrackListBoxSubtitleRow;
class CTrackListBoxTimelineRow;
class CTrackListBoxVideoItem;
class CTrackListBoxVideoItemResolver;
class CTrackListBoxVideoTransitionItem;
class CTracklistBoxCopyPaste;
class CSkinManager;
class CSkinManagerBitmap;
class ITracklistWriter;

class CTrackListBox : public CDynamicRowListBox, public ITrackListBoxItemOwner {
public:
    static constexpr int kZoomInId = 6481;
    static constexpr int kZoomOutId = 6482;
    static constexpr int kCopyMenuId = 6262;
    static constexpr int kPasteMenuId = 6263;
    static constexpr int kItemRowIndex = 2;
    static constexpr int kItemRowHeight = 65;
    static constexpr int kBarHeight = 20;

    using VideoItemList = std::vector<orvo::P<CTrackListBoxVideoItem>>;
    using SubtitleList = std::vector<orvo::P<CTrackListBoxSubtitleItem>>;

    // The zoom buttons post their commands to the parent; the menu listener
    // is not owned.
    CTrackListBox(wxWindow* parent, ITracklistBoxMenuListener* menuListener);
    ~CTrackListBox() override;

    void updateScrollbar() override;
    void onResize(wxSizeEvent& event) override;
    void endUpdate() override;
    // Every item of the item row; subtitles are not selected.
    void selectAll() override;
    double getTotalLength() override;
    void getTimeRange(double from, double to, double& first, double& last) override;
    void paintContent(wxDC& dc) override;
    void drawScrollZones(wxDC& dc) override;
    void onMouseMotion(wxMouseEvent& event) override;
    void onLeftDown(wxMouseEvent& event) override;
    void onLeftDClick(wxMouseEvent& event) override;

    // The editing rules (TrackListBoxEditing.cpp). Transitions stay selected
    // but are never deleted.
    void deleteSelection() override;
    // Equal zooms change nothing; items drop their cached drawings.
    void setZoom(double zoom) override;
    void removeItemAt(int row, int index) override;
    void removeItem(CDynamicRowListBoxRowItem* item) override;
    // Pictures and clips re-order in the item row, subtitles move within the
    // show's length.
    void endDrag(bool cancelled) override;
    // Captures the subtitle positions until the edge drag ends.
    void beginResize() override;
    // 1 s shortest, 30 s longest in the item row, later items ripple.
    void updateResize() override;
    void endResize(bool cancelled) override;

    // A credits description (halv::CCreditsWizardResult) makes a credits
    // entry of the length, placed by the layout; anything else: none.
    virtual orvo::P<CDynamicRowListBoxRowItem> insertItemAt(orvo::IBase* object, double length);
    // Pictures and clips of the item row with start <= time <= end, in row order.
    virtual VideoItemList getItemsAtTime(double time);
    virtual void writeTo(ITracklistWriter* writer) = 0;
    virtual double getTimeOffset() { return 0.0; }
    virtual void copyItem(CDynamicRowListBoxRowItem* item);
    // Only when the copy buffer accepts the target.
    virtual void pasteOnto(CDynamicRowListBoxRowItem* item);
    bool canPasteOnto(CDynamicRowListBoxRowItem* item) const;
    // The player marker (0, drawn above 0 s) and the editor marker (1, drawn
    // from 0 s on while the list has items).
    virtual void drawOverlay(wxDC& dc);

    void setInfoText(const wxString& text);
    void setInfoTextColour(const wxColour& colour);
    // No refresh; an empty text hides the hint.
    void setEmptyHint(const wxString& text) { m_hintText = text; }
    // Index 0 or 1 stores the time; any index refreshes.
    void setMarkerTime(int index, double time);
    // -1 for another index.
    double getMarkerTime(int index) const;
    bool hasItems() const { return m_hasItems; }
    void setEmptyClickListener(ITrackListBoxEmptyClickListener* listener) { m_emptyClickListener = listener; }
    // The list box itself.
    wxWindow* getItemWindow() override { return this; }
    orvo::P<ITrackListBoxVideoItemResolver> getVideoItemResolver() override;
    orvo::P<CTrackListBoxVideoItemResolver> getResolver() const;

    // "%M:%S" of the time truncated to milliseconds; the minutes count the
    // whole span.
    static wxString formatTimeLabel(double time);
    // In the normal font at 10 points; drawn only when x (after centring)
    // is 0 or more. The DC's font is kept.
    static void drawTimeLabel(wxDC& dc, int x, int y, double time, bool centred);
    // White text on transparent; owned by the caller.
    static wxBitmap* createTimeLabelBitmap(double time);

    // A new subtitle over a document of the elements in the application's
    // preview rectangle; the scroll bar follows when a lane was added.
    orvo::P<CTrackListBoxSubtitleItem>
    addSubtitle(const std::vector<orvo::P<graphics::CGraphicElement>>& elements, double start, double length);
    orvo::P<CTrackListBoxSubtitleItem> addSubtitleFromDocument(graphics::CGraphicElement* element,
                                                               double start, double length);
    void addSubtitleItem(CTrackListBoxSubtitleItem* item);
    void removeSubtitleItem(CTrackListBoxSubtitleItem* item);
    void moveSubtitleToFront(CTrackListBoxSubtitleItem* item);
    void moveSubtitleToBack(CTrackListBoxSubtitleItem* item);
    void refreshSubtitles();
    void removeAllItems();

    // Subtitles with start <= time <= end, in row order.
    SubtitleList getSubtitlesAt(double time);
    // The first in row order with start <= time <= end, or null.
    orvo::P<CTrackListBoxVideoTransitionItem> getTransitionItemAt(double time);
    int getPictureCount();
    int getVideoClipCount();
    bool isSinglePictureSelected() const;
    bool isSingleVideoClipSelected() const;
    bool isSingleSubtitleSelected() const;
    bool isMouseOverItemRow();

    CTrackListBoxTimelineRow* getTimelineRow() const { return m_rulerRow.get(); }
    CDynamicRowListBoxRowImpl* getItemRow() const { return m_itemRow.get(); }
    CTrackListBoxSubtitleRow* getSubtitleRow() const { return m_subtitleRow.get(); }
    std::int32_t getSubtitleRowIndex() const { return m_subtitleRowIndex; }
    CTrackListBoxButtonControls* getButtons() const { return m_buttons.get(); }
    orvo::P<CDynamicRowListBoxRowItem> getContextItem() const { return m_contextItem; }

    // The time at which a dragged item or edge lands; Ctrl, Alt and Shift
    // (read from the mouse state at each call) choose what it snaps to.
    double snapTime(double time, double fallback, double excluded, bool forward);
    // The start nearest to time on the chosen side, or the end of the row's
    // last item when the time lies beyond it and that is nearer; fallback
    // without a candidate. Transitions do not count.
    double snapToNearestStart(CDynamicRowListBoxRowImpl* row, double time, double fallback, double excluded,
                              bool forward);
    // Every subtitle anchored to the items under its start and end.
    std::vector<orvo::P<CSubtitlePosition>> getSubtitlePositions();
    void applySubtitlePositions(const std::vector<orvo::P<CSubtitlePosition>>& positions, bool keepLength);
    // Subtitles starting at or after the time go, those crossing it end there.
    void truncateAt(double time);

    // The display's horizontal dots per inch: the pinned value when one is
    // set (above 0), else the window's.
    int getDisplayDpi() const;
    void pinDisplayDpi(int dpi) { m_pinnedDpi = dpi; }

protected:
    void setHasItems(bool on) { m_hasItems = on; }
    void setContextItem(CDynamicRowListBoxRowItem* item) { m_contextItem = item; }
    std::vector<orvo::P<CSubtitlePosition>>& subtitlePositions() { return m_subtitlePositions; }

private:
    // A resolved thumbnail set goes to its item (and on to others); an
    // unreadable picture is recorded at the resolver and leaves its row
    // without a relayout.
    void onResolved(CTrackListBoxItemResolverCommandEvent& event);
    void onLoadFailed(CTrackListBoxLoadFailedEvent& event);
    void onCopyMenu(wxCommandEvent& event);
    void onPasteMenu(wxCommandEvent& event);
    void drawDropMarkers(wxDC& dc);
    void drawPointerTime(wxDC& dc);
    void drawInfoBar(wxDC& dc);
    void drawSnapHintBar(wxDC& dc);
    void drawHint(wxDC& dc);
    // A bar as wide as the window at the window's bottom, above the scroll
    // bar in the normal layout.
    void drawBottomBar(wxDC& dc, wxBitmap& bar);
    int bottomBarY() const;
    // The sum of the heights of all rows.
    int rowsHeight() const;
    // Ruler length := item row length.
    void syncRulerLength();

    bool m_hasItems = false;
    orvo::P<CDynamicRowListBoxRowItem> m_contextItem;
    ITracklistBoxMenuListener* m_menuListener;
    double m_markers[2] = {-1, -1};
    orvo::P<CTrackListBoxTimelineRow> m_rulerRow;
    orvo::P<CDynamicRowListBoxRowImpl> m_itemRow;
    orvo::P<CTrackListBoxSubtitleRow> m_subtitleRow;
    std::int32_t m_subtitleRowIndex = 4;
    orvo::P<CTracklistBoxCopyPaste> m_copyBuffer;
    orvo::P<CTrackListBoxVideoItemResolver> m_resolver;
    orvo::P<CSkinManagerBitmap> m_editorMarkerBitmap;
    orvo::P<CSkinManagerBitmap> m_playerMarkerBitmap;
    orvo::P<CTrackListBoxButtonControls> m_buttons;
    wxString m_infoText;
    wxColour m_infoColour;
    orvo::P<CSkinManager> m_skinManager;
    wxString m_hintText;
    ITrackListBoxEmptyClickListener* m_emptyClickListener = nullptr;
    std::vector<orvo::P<CSubtitlePosition>> m_subtitlePositions;
    int m_pinnedDpi = 0;
};

} // namespace halv
