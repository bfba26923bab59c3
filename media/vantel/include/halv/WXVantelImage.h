#pragma once

// A wx image made from a picture of the disc-authoring plug-in: either its
// picture record (32-bit pixels, B, G, R, A in memory) or a 32-bit GDI
// bitmap (B, G, R, unused). Made on any thread; wx images are plain memory.

#include <wx/image.h>

struct VantelImage;

namespace winapi {
struct HBITMAP__;
}

namespace halv {

class CWXVantelImage : public wxImage {
public:
    // `width` × `height`, filled from the picture (scaled when its size
    // differs); black when the picture is null or its pixels cannot be read.
    CWXVantelImage(const VantelImage* picture, int width, int height);

    // `width` × `height`, black; with a readable bitmap its pixels in row
    // order. Pixels beyond what the bitmap holds stay black.
    CWXVantelImage(winapi::HBITMAP__* bitmap, int width, int height);
};

} // namespace halv
