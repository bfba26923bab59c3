#pragma once

// A picture drawn turned, mirrored or scaled through a graphics context, kept
// as the transformed pixels: a repaint under the same transform (up to a
// shift by whole pixels) copies them, and a new transform filters the
// picture once, in one pass over the pixels it covers. Through cairo where
// the context draws with cairo (GTK); elsewhere through the context's own
// bitmap drawing. GUI thread only.

#include <wx/bitmap.h>

#include <memory>

class wxGraphicsContext;

namespace graphics {

class CTurnedPicture {
public:
    CTurnedPicture();
    ~CTurnedPicture();
    CTurnedPicture(const CTurnedPicture&) = delete;
    CTurnedPicture& operator=(const CTurnedPicture&) = delete;

    // Draws the bitmap over (x, y, w, h) of the context's user space, with
    // the context's interpolation quality. The bitmap is known by its shared
    // pixel data: a changed copy is a new picture.
    void draw(wxGraphicsContext& context, const wxBitmap& bitmap, double x, double y, double w, double h);
    // Forgets the picture and its transformed pixels.
    void clear();
    // How often the transformed pixels were made (for tests and benchmarks).
    int getTurnCount() const { return m_turns; }

private:
    struct Surfaces;
    std::unique_ptr<Surfaces> m_surfaces;
    int m_turns = 0;
};

} // namespace graphics
