#pragma once

// A wx image filled from a 32-bit GDI bitmap (blue, green, red, unused per
// pixel), as the disc-authoring plug-in hands out thumbnails.

#include "winapi/gdi32.h"

#include <wx/image.h>

namespace halv {

class CWXVantelImage : public wxImage {
public:
    // width x height, black; with a readable bitmap its pixels in row order.
    // A missing or unreadable bitmap leaves the image black.
    CWXVantelImage(winapi::HBITMAP bitmap, int width, int height);
};

} // namespace halv
