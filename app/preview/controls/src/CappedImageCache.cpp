/*
 * Draws bitmaps with their alpha capped and keeps the converted picture, so that an unchanged
 * repaint needs no new conversion. A source has one entry, which a call with another alpha or size
 * overwrites.
 */
#include "vantel/wx/preview/CappedImageCache.h"

#include "vantel/wx/preview/PreviewHelpers.h"

#include <wx/dc.h>
#include <wx/image.h>

#include <algorithm>
#include <cstring>

namespace vantel::wx::preview {

// The returned reference is to source itself or to a cache entry; use it before the next call,
// which can overwrite that entry.
const wxBitmap& CCappedImageCache::capped(const wxBitmap& source, std::uint8_t alpha, const wxSize& size)
{
    // A size without positive width and height means the source's own.
    const bool rescale = size.x > 0 && size.y > 0 && size != source.GetSize();
    // At full strength the cap changes nothing, and a picture without alpha
    // is drawn opaque as it is.
    if (alpha == 255 && !rescale)
        return source;
    const wxSize wanted = rescale ? size : source.GetSize();
    // Copies of a wxBitmap share this data, so they find the same entry.
    const void* key = source.GetRefData();
    auto entry =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.key == key; });
    if (entry != m_entries.end() && entry->alpha == alpha && entry->size == wanted)
        return entry->result;

    wxImage image = source.ConvertToImage();
    if (rescale)
        image.Rescale(size.x, size.y, wxIMAGE_QUALITY_NORMAL);
    if (!image.HasAlpha()) {
        image.SetAlpha();
        std::memset(image.GetAlpha(), 255, static_cast<std::size_t>(image.GetWidth()) * image.GetHeight());
    }
    capAlpha(image.GetAlpha(), image.GetWidth() * image.GetHeight(), alpha);
    ++m_conversions;
    if (entry == m_entries.end()) {
        m_entries.push_back(Entry{key, source, wanted, alpha, wxBitmap(image, 32)});
        return m_entries.back().result;
    }
    entry->size = wanted;
    entry->alpha = alpha;
    entry->result = wxBitmap(image, 32);
    return entry->result;
}

void CCappedImageCache::draw(wxDC& dc, const wxBitmap& source, const wxPoint& point, std::uint8_t alpha,
                             const wxSize& size, bool useMask)
{
    if (!source.IsOk())
        return;
    dc.DrawBitmap(capped(source, alpha, size), point, useMask);
}

} // namespace vantel::wx::preview
