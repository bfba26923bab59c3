#pragma once

// A still picture on the timeline.

#include "halv/TrackListBoxVideoItem.h"

#include <wx/colour.h>
#include <wx/datetime.h>

#include <atomic>

class wxEvtHandler;

namespace halv {

class CKenBurnsParams;

class CTrackListBoxPictureItem : public CTrackListBoxVideoItem {
public:
    // Caption: the file's name without folder and extension; only the right
    // edge resizes. The list box's window becomes the event target.
    CTrackListBoxPictureItem(ITrackListBoxItemOwner* listBox, IDynamicRowListBoxRow* row,
                             const wxFileName& file, double start, double end);
    ~CTrackListBoxPictureItem() override;

    void draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context) override;
    void drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context) override;
    bool acceptsItem(CDynamicRowListBoxRowItem* other) const override;
    // From another picture: its length (this start kept) and its
    // auto-resize flag; nothing from other kinds.
    void assign(CDynamicRowListBoxRowItem* other) override;
    // Date and caption, then from the first image its average colour and
    // size, then as the video item.
    void setResolvedData(CTrackListBoxItemResolverCommandEvent& event) override;

    wxSize getPictureSize() const { return m_pictureSize; }
    wxColour getBackgroundColour() const { return m_backgroundColour; }
    wxDateTime getDate() const { return m_date; }
    // Any thread.
    bool isLoadFailed() const { return m_loadFailed.load(); }
    // Any thread: sets the flag and queues the unreadable-picture event
    // (holding this item) to the event target. The caller keeps the target
    // alive for the call (the resolver calls it under its queue lock while
    // it has an owner).
    void setLoadFailed();
    // Null stops the events.
    void setEventTarget(wxEvtHandler* target) { m_eventTarget.store(target); }
    // A picture of a loaded project: when it cannot be read it stays in the
    // list with its settings, drawn as a missing picture, and the list
    // records its file as missing instead of removing it. GUI thread.
    void setKeptWhenUnreadable(bool kept) { m_keptWhenUnreadable = kept; }
    bool isKeptWhenUnreadable() const { return m_keptWhenUnreadable; }

    // May be null: the show's default motion applies.
    orvo::P<CKenBurnsParams> getKenBurnsParams() const;
    void setKenBurnsParams(CKenBurnsParams* params);

private:
    std::atomic<bool> m_loadFailed{false};
    bool m_keptWhenUnreadable = false;
    wxDateTime m_date;
    wxColour m_backgroundColour;
    wxSize m_pictureSize{512, 512};
    orvo::P<CKenBurnsParams> m_kenBurns;
    std::atomic<wxEvtHandler*> m_eventTarget{nullptr};
};

} // namespace halv
