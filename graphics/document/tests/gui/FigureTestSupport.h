#pragma once

// What the figure, mask and package tests share: drawing on a plain bitmap,
// pixel checks and screenshots.

#include "graphics/GraphicContainer.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace figuretests {

// A context with the identity matrix (zoom 1) onto the DC.
inline graphics::CPaintContext identityContext(wxDC* dc, int width, int height)
{
    graphics::CPaintContext context(dc, nullptr);
    context.matrix.setIdentity();
    context.targetRect = graphics::CDoubleRect(0, 0, width, height);
    context.visibleRect = context.targetRect;
    return context;
}

// Paints on a white 24-bit bitmap through a plain memory DC.
template <class Paint> wxImage paintOnWhite(int width, int height, Paint paint)
{
    wxBitmap bitmap(width, height, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        graphics::CPaintContext context = identityContext(&dc, width, height);
        paint(context);
        dc.SelectObject(wxNullBitmap);
    }
    return bitmap.ConvertToImage();
}

inline bool isColour(const wxImage& image, int x, int y, int r, int g, int b, int tolerance = 0)
{
    return std::abs(image.GetRed(x, y) - r) <= tolerance && std::abs(image.GetGreen(x, y) - g) <= tolerance &&
           std::abs(image.GetBlue(x, y) - b) <= tolerance;
}

inline bool isWhite(const wxImage& image, int x, int y)
{
    return isColour(image, x, y, 255, 255, 255);
}

// Saves the picture as <build>/screenshots/<name>.png.
void saveScreenshot(const wxImage& image, const char* name);

} // namespace figuretests
