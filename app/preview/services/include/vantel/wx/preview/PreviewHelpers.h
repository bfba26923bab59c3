#pragma once

// The small helpers the preview's controls, panels and analyzer share: the
// two time texts, the alpha cap and the cover scaling of a picture.

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstdint>

namespace vantel::wx::preview {

// "hh:mm:ss" of the seconds truncated toward zero: 3599.9 gives 00:59:59.
// Any thread.
wxString formatTimeHMS(double seconds);
// "mm:ss" without wrapping the minutes into hours: 3725 gives 62:05. Any
// thread.
wxString formatTimeMS(double seconds);

// Limits each of `count` alpha bytes to `level` (a cap, never a factor),
// eight bytes at a time, then the rest one by one; a count below 1 changes
// nothing. Any thread.
void capAlpha(std::uint8_t* plane, int count, std::uint8_t level);

// The picture scaled by the larger of the two factors to cover `size`,
// centred and cut off at the edges (normal quality, alpha kept; what the
// scaled picture leaves uncovered stays transparent black). A picture or a
// size that is empty gives a transparent image of the size (or an empty
// one). Any thread.
wxImage scaleImageToSize(const wxImage& image, const wxSize& size);
// The same for a bitmap, as a new 32-bit bitmap of exactly `size`. GUI
// thread only.
wxBitmap scaleBitmapToSize(const wxBitmap& bitmap, const wxSize& size);

} // namespace vantel::wx::preview
