#pragma once

// The transition between two neighbouring items.

#include "halv/TrackListBoxItem.h"

#include <wx/bitmap.h>
#include <wx/thread.h>

#include <memory>

namespace halv {

class CAnimationItem;

class CTrackListBoxVideoTransitionItem : public CTrackListBoxCommonItem, public ITrackListBoxCachedItem {
public:
    // No effect, not manual; only the right edge resizes; not draggable;
    // hit priority -10, so a picture or clip under it wins.
    CTrackListBoxVideoTransitionItem(IDynamicRowListBoxRow* row, double start, double end);
    ~CTrackListBoxVideoTransitionItem() override;

    void draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context) override;
    void drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context) override;
    bool acceptsItem(CDynamicRowListBoxRowItem* other) const override;
    // From another transition: its effect, flags and length (this start
    // kept); nothing from other kinds.
    void assign(CDynamicRowListBoxRowItem* other) override;
    // Under the cache lock.
    void invalidateCache() override;

    // May be null.
    orvo::P<CAnimationItem> getTransition() const;
    // Also drops the composed bitmap.
    void setTransition(CAnimationItem* transition);
    bool isManualTransition() const { return m_manual; }
    void setManualTransition(bool on) { m_manual = on; }

    // The composed bitmap is made, drawn and dropped only under this lock.
    wxCriticalSection& getCacheLock() const { return m_cacheLock; }
    const wxBitmap* getComposedBitmap() const { return m_composed.get(); }
    void setComposedBitmap(std::unique_ptr<wxBitmap> bitmap) { m_composed = std::move(bitmap); }

private:
    orvo::P<CAnimationItem> m_transition;
    bool m_manual = false;
    mutable wxCriticalSection m_cacheLock;
    std::unique_ptr<wxBitmap> m_composed;
};

} // namespace halv
