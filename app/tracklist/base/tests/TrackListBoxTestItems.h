#pragma once

// Track items for tests and benches without a list box window: an item owner
// that hands out a given resolver and no window.

#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"

#include <wx/event.h>
#include <wx/filename.h>

namespace tracklisttest {

class ItemOwner : public halv::ITrackListBoxItemOwner {
public:
    explicit ItemOwner(orvo::P<halv::CTrackListBoxVideoItemResolver> resolver)
        : m_resolver(std::move(resolver))
    {
    }
    virtual ~ItemOwner() = default;

    wxWindow* getItemWindow() override { return nullptr; }
    orvo::P<halv::ITrackListBoxVideoItemResolver> getVideoItemResolver() override { return m_resolver; }

private:
    orvo::P<halv::CTrackListBoxVideoItemResolver> m_resolver;
};

// A picture of 0 to 5 s whose unreadable-picture event goes to the target.
inline orvo::P<halv::CTrackListBoxVideoItem> makePictureItem(ItemOwner& owner, const wxFileName& file,
                                                             wxEvtHandler* eventTarget = nullptr)
{
    auto item = orvo::createObject<halv::CTrackListBoxPictureItem>(&owner, nullptr, file, 0.0, 5.0);
    item->setEventTarget(eventTarget);
    return item;
}

// A video item that is no picture: the resolver reads it as a clip.
inline orvo::P<halv::CTrackListBoxVideoItem> makeClipLikeItem(ItemOwner& owner, const wxFileName& file)
{
    return orvo::createObject<halv::CTrackListBoxVideoItem>(&owner, nullptr, file, 0.0, 5.0);
}

inline bool isLoadFailed(const orvo::P<halv::CTrackListBoxVideoItem>& item)
{
    auto* picture = orvo::dynamicCast<halv::CTrackListBoxPictureItem>(item.get());
    return picture && picture->isLoadFailed();
}

} // namespace tracklisttest
