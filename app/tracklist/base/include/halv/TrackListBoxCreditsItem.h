#pragma once

// A credits entry of the item row: one credits description shown at the
// beginning of the show, at its end or inside the sequence for the
// description's duration. Entries over a transparent background lie over
// the pictures and take no time of their own; they are drawn in the lower
// third of the row so that the pictures under them stay visible.

#include "halv/TrackListBoxItem.h"

#include <wx/bitmap.h>

#include <cstdint>
#include <memory>

namespace halv {

class CCreditsWizardResult;

class CTrackListBoxCreditsItem : public CTrackListBoxCommonItem, public ITrackListBoxCachedItem {
public:
    // The longest entry an edge drag makes, seconds.
    static constexpr double kLongestLength = 300.0;

    // Keeps a reference to the description; its duration follows the
    // entry's length from now on.
    CTrackListBoxCreditsItem(IDynamicRowListBoxRow* row, CCreditsWizardResult* credits, double start,
                             double end);
    ~CTrackListBoxCreditsItem() override;

    CCreditsWizardResult* peekCredits() const { return m_credits.get(); }
    // The description's position (0 beginning, 1 end, 2 inside).
    std::int32_t getPosition() const;
    // Transparent background: over the pictures.
    bool isOverlay() const;

    void setStart(double time) override;
    void setEnd(double time) override;
    bool hitTest(int x, int y, const CDynamicRowListBoxPaintContext& context) override;
    int hitTestEdge(int x, int y, int margin, const CDynamicRowListBoxPaintContext& context) override;
    void draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context) override;
    void drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context) override;
    void invalidateCache() override;

    // The pixel rectangle: the item's, or its lower third for an overlay.
    wxRect getItemRect(const CDynamicRowListBoxPaintContext& context) const;

private:
    void syncDuration();

    orvo::P<CCreditsWizardResult> m_credits;
    std::unique_ptr<wxBitmap> m_composed;
};

} // namespace halv
