/*
 * A still picture on the track list, built on the video item and filled in later by the resolver.
 * The resolver's event reaches setResolvedData on success, while setLoadFailed records a failure
 * and passes it on as an event. The caption starts as the bare file name and gains the date once
 * that is known.
 */
#include "halv/TrackListBoxPictureItem.h"

#include "halv/KenBurnsParams.h"
#include "halv/PictureThumbnails.h"
#include "halv/TrackListBoxItemEvents.h"

#include <wx/window.h>

namespace halv {

CTrackListBoxPictureItem::CTrackListBoxPictureItem(ITrackListBoxItemOwner* listBox,
                                                   IDynamicRowListBoxRow* row, const wxFileName& file,
                                                   double start, double end)
    : CTrackListBoxVideoItem(listBox, row, file, start, end), m_backgroundColour(*wxBLACK)
{
    // Kept in an atomic because setLoadFailed reads it from the resolver's worker thread.
    if (listBox) {
        m_eventTarget.store(listBox->getItemWindow());
    }
    setCaption(file.GetName());
    setResizable(true);
    setResizeEdges(kRightEdge);
}

CTrackListBoxPictureItem::~CTrackListBoxPictureItem()
{
    if (getResolver()) {
        getResolver()->removeItem(this);
    }
    m_kenBurns = nullptr;
}

bool CTrackListBoxPictureItem::acceptsItem(CDynamicRowListBoxRowItem* other) const
{
    return orvo::dynamicCast<CTrackListBoxPictureItem>(other) != nullptr;
}

// Takes over the length and auto-resize flag, not the picture. With a start of 10 here and a
// duration of 5 there, the new end is 15.
void CTrackListBoxPictureItem::assign(CDynamicRowListBoxRowItem* other)
{
    auto* picture = orvo::dynamicCast<CTrackListBoxPictureItem>(other);
    if (!picture) {
        return;
    }
    setAutoResizable(picture->isAutoResizable());
    setEnd(getStart() + picture->getDuration());
    invalidateCache();
}

void CTrackListBoxPictureItem::setResolvedData(CTrackListBoxItemResolverCommandEvent& event)
{
    m_date = event.getDate();
    wxString caption = getFileName().GetName();
    if (m_date.IsValid()) {
        caption += "\n" + m_date.Format(wxDefaultDateTimeFormat, wxDateTime::Local);
    }
    setCaption(caption);
    // A picture without usable pixels keeps the earlier background colour and size.
    if (event.getCount() > 0 && event.getImage(0).IsOk()) {
        const wxImage& first = event.getImage(0);
        m_backgroundColour = averageImageColour(first);
        m_pictureSize = first.GetSize();
    }
    // The base call comes last because it stores the thumbnail and asks for the repaint, which
    // should already find the new colour and caption.
    CTrackListBoxVideoItem::setResolvedData(event);
}

void CTrackListBoxPictureItem::setLoadFailed()
{
    // The flag is set before the event is queued, so a handler that reacts to the event finds it
    // set.
    m_loadFailed.store(true);
    if (wxEvtHandler* target = m_eventTarget.load()) {
        wxQueueEvent(target, new CTrackListBoxLoadFailedEvent(this));
    }
}

orvo::P<CKenBurnsParams> CTrackListBoxPictureItem::getKenBurnsParams() const
{
    return m_kenBurns;
}

void CTrackListBoxPictureItem::setKenBurnsParams(CKenBurnsParams* params)
{
    m_kenBurns = params;
}

} // namespace halv
