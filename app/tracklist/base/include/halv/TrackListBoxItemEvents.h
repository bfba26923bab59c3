#pragma once

// The events between the resolver's worker and the GUI thread: a resolved
// thumbnail set (id 6469) and an unreadable picture (6477), both to the
// track list box, and the worker's stop (6478) to the idle target. Posted
// with wxQueueEvent from any thread; handled on the GUI thread. They carry
// pictures as wxImage: bitmaps are made only on the GUI thread.

#include "orvo/SmartPointers.h"

#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/image.h>

#include <vector>

namespace halv {

class CTrackListBoxVideoItem;
class CTrackListBoxPictureItem;
class CTrackListBoxItemResolverCommandEvent;
class CTrackListBoxLoadFailedEvent;

inline constexpr int kResolvedEventId = 6469;
inline constexpr int kLoadFailedEventId = 6477;
inline constexpr int kResolverIdleEventId = 6478;

wxDECLARE_EVENT(HALV_EVT_TRACKLIST_RESOLVED, CTrackListBoxItemResolverCommandEvent);
wxDECLARE_EVENT(HALV_EVT_TRACKLIST_LOAD_FAILED, CTrackListBoxLoadFailedEvent);
wxDECLARE_EVENT(HALV_EVT_TRACKLIST_RESOLVER_IDLE, wxCommandEvent);

class CTrackListBoxItemResolverCommandEvent : public wxCommandEvent {
public:
    // Holds the item.
    explicit CTrackListBoxItemResolverCommandEvent(CTrackListBoxVideoItem* item);
    CTrackListBoxItemResolverCommandEvent(const CTrackListBoxItemResolverCommandEvent& other);
    ~CTrackListBoxItemResolverCommandEvent() override;

    // A deep copy: every image copied, the item shared.
    wxEvent* Clone() const override;

    // An invalid image stands for none.
    void addEntry(double time, const wxImage& image);
    int getCount() const { return int(m_times.size()); }
    double getTime(int index) const { return m_times[std::size_t(index)]; }
    const wxImage& getImage(int index) const { return m_images[std::size_t(index)]; }
    // Invalid for clips and unreadable pictures.
    void setDate(const wxDateTime& date) { m_date = date; }
    wxDateTime getDate() const { return m_date; }
    const orvo::P<CTrackListBoxVideoItem>& getItem() const { return m_item; }

private:
    std::vector<double> m_times;
    std::vector<wxImage> m_images;
    wxDateTime m_date;
    orvo::P<CTrackListBoxVideoItem> m_item;
};

class CTrackListBoxLoadFailedEvent : public wxCommandEvent {
public:
    // Holds the item, so a handler never meets a freed one.
    explicit CTrackListBoxLoadFailedEvent(CTrackListBoxPictureItem* item);
    CTrackListBoxLoadFailedEvent(const CTrackListBoxLoadFailedEvent& other);
    ~CTrackListBoxLoadFailedEvent() override;

    wxEvent* Clone() const override;
    const orvo::P<CTrackListBoxPictureItem>& getItem() const { return m_item; }

private:
    orvo::P<CTrackListBoxPictureItem> m_item;
};

} // namespace halv
