#pragma once

// The track items' common base and the seams through which items reach their
// list box and the list box's background reader. GUI thread only unless a
// declaration says otherwise.

#include "halv/DynamicRowListBoxRowItem.h"

#include <vector>

class wxWindow;

namespace halv {

class CTrackListBoxVideoItem;

// Items that keep a drawing of themselves.
class ITrackListBoxCachedItem : public virtual orvo::IBase {
public:
    // Drops the kept drawing; the next drawing composes it again.
    virtual void invalidateCache() = 0;
};

// What items ask of the list box's background reader of thumbnails, dates
// and clip frames. Implemented by the resolver.
class ITrackListBoxVideoItemResolver : public virtual orvo::IBase {
public:
    // Queues (or re-queues with the new times) the item; the request holds
    // the item.
    virtual void requestItem(CTrackListBoxVideoItem* item, const std::vector<double>& times) = 0;
    // Drops the item's request when it is the first of the queue. Also
    // called from the item's destructor: compare the address only, never
    // take a reference.
    virtual void removeItem(CTrackListBoxVideoItem* item) = 0;
    // Moves the item's waiting request right behind the first one.
    virtual void promote(CTrackListBoxVideoItem* item) = 0;
};

// The list box as its items see it. Implemented by the track list box.
class ITrackListBoxItemOwner {
public:
    // Refreshed when thumbnails arrive; receives the unreadable-picture event.
    virtual wxWindow* getItemWindow() = 0;
    virtual orvo::P<ITrackListBoxVideoItemResolver> getVideoItemResolver() = 0;

protected:
    ~ITrackListBoxItemOwner() = default;
};

class CTrackListBoxCommonItem : public CDynamicRowListBoxRowItem {
public:
    CTrackListBoxCommonItem(IDynamicRowListBoxRow* row, double start, double end);

    virtual void invalidateCache() {}

    // The length follows the show's default lengths; a length set by the
    // user clears it.
    bool isAutoResizable() const { return m_autoResizable; }
    void setAutoResizable(bool on) { m_autoResizable = on; }

private:
    bool m_autoResizable = true;
};

} // namespace halv
