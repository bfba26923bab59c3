#pragma once

// A grey picture tinted with a colour: each pixel is the colour times the
// picture's level (its red channel) / 256. The skins' tinted pictures and
// the credits' gradient backgrounds are made this way. Any thread.

#include <wx/colour.h>
#include <wx/image.h>

namespace graphics {

// Not ok for a picture that is not; `withAlpha` keeps the picture's alpha
// (fully opaque without one).
wxImage tintImage(const wxImage& levels, const wxColour& colour, bool withAlpha);

} // namespace graphics
