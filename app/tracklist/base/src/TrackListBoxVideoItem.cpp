/*
 * The common base of picture and clip items: it holds the file, asks the resolver for thumbnails
 * and stores what comes back. Requests go out through the resolver, and results return as an event
 * passed to setResolvedData.
 */
#include "halv/TrackListBoxVideoItem.h"

#include "halv/TrackListBoxItemEvents.h"

#include <wx/window.h>

#include <cmath>

namespace halv {

CTrackListBoxVideoItem::CTrackListBoxVideoItem(ITrackListBoxItemOwner* listBox, IDynamicRowListBoxRow* row,
                                               const wxFileName& file, double start, double end)
    : CTrackListBoxCommonItem(row, start, end), m_file(file), m_listBox(listBox)
{
    // An item without a list box has no resolver, and its requests do nothing.
    if (m_listBox) {
        m_resolver = m_listBox->getVideoItemResolver();
    }
}

CTrackListBoxVideoItem::~CTrackListBoxVideoItem()
{
    clearThumbnails();
    if (m_resolver) {
        m_resolver->removeItem(this);
    }
}

void CTrackListBoxVideoItem::invalidateCache()
{
    m_composed.reset();
}

void CTrackListBoxVideoItem::clearThumbnails()
{
    m_thumbnails.clear();
    if (m_resolver) {
        m_resolver->removeItem(this);
    }
}

void CTrackListBoxVideoItem::setResolvedData(CTrackListBoxItemResolverCommandEvent& event)
{
    // Appends to the thumbnails already stored, so frames of one clip can arrive one event at a
    // time.
    for (int i = 0; i < event.getCount(); ++i) {
        const wxImage& image = event.getImage(i);
        m_thumbnails.push_back(Thumbnail{event.getTime(i), image.IsOk() ? wxBitmap(image) : wxBitmap()});
    }
    invalidateCache();
    if (m_listBox && m_listBox->getItemWindow()) {
        m_listBox->getItemWindow()->Refresh(true);
    }
}

const wxBitmap* CTrackListBoxVideoItem::findThumbnail(double time) const
{
    for (const Thumbnail& thumbnail : m_thumbnails) {
        // The first entry less than 0.1 seconds away wins: a search for 2.05 finds the entry at
        // 2.0.
        if (std::fabs(thumbnail.time - time) < 0.1) {
            // An entry without a picture answers for its time too.
            return thumbnail.bitmap.IsOk() ? &thumbnail.bitmap : nullptr;
        }
    }
    return nullptr;
}

void CTrackListBoxVideoItem::requestThumbnail()
{
    if (m_resolver) {
        // Asks for the single time 0.0, which is the start of a clip.
        m_resolver->requestItem(this, {0.0});
    }
}

} // namespace halv
