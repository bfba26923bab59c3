#pragma once

// A wx image made from a picture of the disc-authoring plug-in (32-bit
// pixels, B, G, R, A in memory). Made on any thread; wx images are plain
// memory.

#include <wx/image.h>

struct VantelImage;

namespace halv {

class CWXVantelImage : public wxImage {
public:
    // `width` × `height`, filled from the picture (scaled when its size
    // differs); black when the picture is null or its pixels cannot be read.
    CWXVantelImage(const VantelImage* picture, int width, int height);
};

} // namespace halv
