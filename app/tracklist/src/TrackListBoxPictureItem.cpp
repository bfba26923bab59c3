/*
 * Keeps a picture's place on the track and what is learned of it after loading. The constructor
 * captions the item with the file name; setResolvedData later adds the date, mean colour and size,
 * while setLoadFailed records a failure and queues an event to the item window. The destructor
 * withdraws the item from its resolver.
 */
#include "halv/TrackListBoxPictureItem.h"

#include "halv/KenBurnsParams.h"
#include "halv/TrackListBoxItemEvents.h"

#include <wx/window.h>

namespace halv {

namespace {

// The mean red, green and blue over every pixel.
wxColour meanColour(const wxImage& image)
{
    const unsigned char* data = image.GetData();
    // Widening before the multiplication keeps the product out of int arithmetic.
    const long count = long(image.GetWidth()) * image.GetHeight();
    // Also keeps the divisions below from dividing by zero.
    if (!data || count <= 0) {
        return *wxBLACK;
    }
    // 20 million white pixels add up to 5.1 billion per channel, too much for 32 bits.
    unsigned long long sums[3] = {0, 0, 0};
    for (long i = 0; i < count; ++i) {
        sums[0] += data[3 * i];
        sums[1] += data[3 * i + 1];
        sums[2] += data[3 * i + 2];
    }
    // Division drops the fraction, so 10 and 11 give 10; a mean of bytes is at most 255, so the
    // casts lose nothing.
    return wxColour(static_cast<unsigned char>(sums[0] / count), static_cast<unsigned char>(sums[1] / count),
                    static_cast<unsigned char>(sums[2] / count));
}

} // namespace

CTrackListBoxPictureItem::CTrackListBoxPictureItem(ITrackListBoxItemOwner* listBox,
                                                   IDynamicRowListBoxRow* row, const wxFileName& file,
                                                   double start, double end)
    : CTrackListBoxVideoItem(listBox, row, file, start, end), m_backgroundColour(*wxBLACK)
{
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

// Takes over the length and the auto-resize flag but keeps its own start and file: an item at 10
// given a 5 second picture ends at 15. Other kinds of item change nothing.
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
    // Without a usable first image the earlier colour and size stay.
    if (event.getCount() > 0 && event.getImage(0).IsOk()) {
        const wxImage& first = event.getImage(0);
        m_backgroundColour = meanColour(first);
        m_pictureSize = first.GetSize();
    }
    CTrackListBoxVideoItem::setResolvedData(event);
}

void CTrackListBoxPictureItem::setLoadFailed()
{
    // Set before the event is queued, so its handler already sees the failure. wxQueueEvent may be
    // called from a worker thread and takes ownership of the event; without a target only the flag
    // is set.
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
