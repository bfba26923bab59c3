#pragma once

// Inserts line breaks into a plain text so that each line fits a pixel
// width in a font. Breaks fall only after one of " ,:-?."; existing line
// breaks stay. Needs a display (it measures on a memory DC).

#include "orvo/Object.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/string.h>

#include <functional>

namespace graphics {

// The wrapping itself over a measure of a piece's width in pixels; any thread
// may call it with a measure that is safe there.
wxString wrapText(const wxString& text, int maximumWidth,
                  const std::function<int(const wxString&)>& textWidth);

class CTextWrapper : public orvo::CObject {
public:
    explicit CTextWrapper(const wxFont& font);
    ~CTextWrapper() override;

    // A piece wider than the width at the start of a line still gets a break
    // before it (an empty line); pieces are never split.
    wxString wrap(const wxString& text, int maximumWidth);
    // The measuring DC, carrying the font.
    wxMemoryDC& getDC() { return m_dc; }

private:
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
};

} // namespace graphics
