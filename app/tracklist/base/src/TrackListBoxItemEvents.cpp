/*
 * Carries resolver results and load failures to event handlers as wxWidgets command events. The
 * resolved event gathers pairs of time and image through addEntry, plus an optional date, while
 * the load-failed event names just its picture item. Clone copies the whole event, so a handler
 * that receives a queued copy has its own list of images.
 */
#include "halv/TrackListBoxItemEvents.h"

#include "halv/TrackListBoxPictureItem.h"

namespace halv {

wxDEFINE_EVENT(HALV_EVT_TRACKLIST_RESOLVED, CTrackListBoxItemResolverCommandEvent);
wxDEFINE_EVENT(HALV_EVT_TRACKLIST_LOAD_FAILED, CTrackListBoxLoadFailedEvent);
wxDEFINE_EVENT(HALV_EVT_TRACKLIST_RESOLVER_IDLE, wxCommandEvent);

CTrackListBoxItemResolverCommandEvent::CTrackListBoxItemResolverCommandEvent(CTrackListBoxVideoItem* item)
    : wxCommandEvent(HALV_EVT_TRACKLIST_RESOLVED, kResolvedEventId), m_item(item)
{
}

CTrackListBoxItemResolverCommandEvent::CTrackListBoxItemResolverCommandEvent(
    const CTrackListBoxItemResolverCommandEvent& other)
    : wxCommandEvent(other), m_times(other.m_times), m_date(other.m_date), m_item(other.m_item)
{
    // wxImage shares its data with a reference count that is not atomic, so
    // a copy that crosses threads owns its pixels.
    m_images.reserve(other.m_images.size());
    // An image that is not OK becomes an empty wxImage instead of being skipped, so index i still
    // means the same entry in m_times and m_images.
    for (const wxImage& image : other.m_images) {
        m_images.push_back(image.IsOk() ? image.Copy() : wxImage());
    }
}

CTrackListBoxItemResolverCommandEvent::~CTrackListBoxItemResolverCommandEvent() = default;

wxEvent* CTrackListBoxItemResolverCommandEvent::Clone() const
{
    return new CTrackListBoxItemResolverCommandEvent(*this);
}

// Appends to both vectors together; that keeps them the same length. The pixels are copied, so the
// caller may change its image afterwards.
void CTrackListBoxItemResolverCommandEvent::addEntry(double time, const wxImage& image)
{
    m_times.push_back(time);
    m_images.push_back(image.IsOk() ? image.Copy() : wxImage());
}

CTrackListBoxLoadFailedEvent::CTrackListBoxLoadFailedEvent(CTrackListBoxPictureItem* item)
    : wxCommandEvent(HALV_EVT_TRACKLIST_LOAD_FAILED, kLoadFailedEventId), m_item(item)
{
}

CTrackListBoxLoadFailedEvent::CTrackListBoxLoadFailedEvent(const CTrackListBoxLoadFailedEvent& other) =
    default;

CTrackListBoxLoadFailedEvent::~CTrackListBoxLoadFailedEvent() = default;

wxEvent* CTrackListBoxLoadFailedEvent::Clone() const
{
    return new CTrackListBoxLoadFailedEvent(*this);
}

} // namespace halv
