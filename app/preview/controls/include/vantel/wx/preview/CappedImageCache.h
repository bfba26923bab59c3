#pragma once

// Skin pictures drawn with their alpha capped. Every paint of a control
// limits each pixel's alpha to the paint's level; the capped picture is
// kept per source bitmap for the last level and size asked, so the usual
// paint at 255 converts nothing and an unchanged fade step nothing again.
// GUI thread only (wx bitmaps).

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <vector>

class wxDC;

namespace vantel::wx::preview {

class CCappedImageCache {
public:
    // The source, rescaled (normal quality) when `size` has both dimensions
    // above 0 and differs from the source's, given a fully opaque alpha
    // channel when it has none, its alpha capped at `alpha`.
    const wxBitmap& capped(const wxBitmap& source, std::uint8_t alpha, const wxSize& size = wxDefaultSize);
    // Draws capped(...) at the point, without mask unless asked.
    void draw(wxDC& dc, const wxBitmap& source, const wxPoint& point, std::uint8_t alpha,
              const wxSize& size = wxDefaultSize, bool useMask = false);

    // Conversions made so far (for the benchmarks and tests).
    int getConversionCount() const { return m_conversions; }

private:
    struct Entry {
        const void* key;
        wxBitmap source; // keeps the key's data alive
        wxSize size;
        std::uint8_t alpha;
        wxBitmap result;
    };
    std::vector<Entry> m_entries;
    int m_conversions = 0;
};

} // namespace vantel::wx::preview
