#pragma once

// An item made from a file: a picture or a video clip, with its rotation and
// the thumbnails the resolver delivered.

#include "halv/TrackListBoxItem.h"

#include <wx/bitmap.h>
#include <wx/filename.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace halv {

class CTrackListBoxItemResolverCommandEvent;

class CTrackListBoxVideoItem : public CTrackListBoxCommonItem, public ITrackListBoxCachedItem {
public:
    struct Thumbnail {
        double time;
        wxBitmap bitmap;
    };

    // The list box may be null (no resolver, nothing refreshed); its
    // resolver is held from here on.
    CTrackListBoxVideoItem(ITrackListBoxItemOwner* listBox, IDynamicRowListBoxRow* row,
                           const wxFileName& file, double start, double end);
    ~CTrackListBoxVideoItem() override;

    void drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context) override;
    // Drops the composed bitmap.
    void invalidateCache() override;
    // Frees the thumbnails and drops the item's request at the resolver.
    virtual void clearThumbnails();
    // GUI thread: appends a bitmap of every entry (also for times already
    // present), drops the composed bitmap and refreshes the list box.
    virtual void setResolvedData(CTrackListBoxItemResolverCommandEvent& event);

    // Any thread (the resolver's worker reads both).
    wxFileName getFileName() const { return m_file; }
    double getRotation() const { return m_rotation.load(); }
    // Only stores; callers drop the thumbnails and ask again.
    void setRotation(double radians) { m_rotation.store(radians); }

    // The bitmap of the first thumbnail within 0.1 s of the time (null when
    // that entry came without a picture), or null; stays the item's.
    const wxBitmap* findThumbnail(double time) const;
    const std::vector<Thumbnail>& getThumbnails() const { return m_thumbnails; }
    // One thumbnail at time 0.
    void requestThumbnail();

    // May be null.
    const orvo::P<ITrackListBoxVideoItemResolver>& getResolver() const { return m_resolver; }
    ITrackListBoxItemOwner* getListBox() const { return m_listBox; }

    // The last drawing, or null.
    const wxBitmap* getComposedBitmap() const { return m_composed.get(); }
    void setComposedBitmap(std::unique_ptr<wxBitmap> bitmap) { m_composed = std::move(bitmap); }

private:
    wxFileName m_file;
    std::atomic<double> m_rotation{0.0};
    std::vector<Thumbnail> m_thumbnails;
    std::unique_ptr<wxBitmap> m_composed;
    orvo::P<ITrackListBoxVideoItemResolver> m_resolver;
    ITrackListBoxItemOwner* m_listBox;
};

} // namespace halv
