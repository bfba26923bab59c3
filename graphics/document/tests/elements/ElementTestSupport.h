#pragma once

// What the element tests share: painting an element onto a white bitmap,
// counting and locating pixels, and an XML round trip through the base64
// store.

#include "RenderTestSupport.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicContainer.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/xml/xml.h>

#include <functional>

namespace elementtest {

// A 32-bit picture filled by the function of (x, y).
inline wxBitmap picture(int w, int h, const std::function<wxColour(int, int)>& colourAt)
{
    wxImage image(w, h);
    image.InitAlpha();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const wxColour c = colourAt(x, y);
            image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
            image.SetAlpha(x, y, c.Alpha());
        }
    }
    return wxBitmap(image, 32);
}

// Paints the elements (one pixel per document unit unless the context is
// changed by `tune`) onto a white 24-bit bitmap of the size.
inline wxImage paintOnWhite(int w, int h, graphics::CGraphicContainer& container, int mode,
                            const std::function<void(graphics::CPaintContext&)>& tune = {})
{
    wxBitmap bitmap(w, h, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        graphics::CPaintContext context(&dc, &container);
        context.matrix.setIdentity();
        context.mode = mode;
        context.unitMode = 2;
        context.quality = true;
        if (tune) {
            tune(context);
        }
        for (std::int32_t i = 0; i < container.getElementCount(); ++i) {
            container.getElement(i)->paint(context);
        }
        dc.SelectObject(wxNullBitmap);
    }
    return bitmap.ConvertToImage();
}

struct PixelStats {
    int count = 0;
    double cx = 0;
    double cy = 0;
};

// The pixels inside the rectangle that the predicate picks, and their centroid.
inline PixelStats find(const wxImage& image, const wxRect& area,
                       const std::function<bool(const wxColour&)>& pick)
{
    PixelStats s;
    for (int y = area.y; y < area.GetBottom() + 1; ++y) {
        for (int x = area.x; x < area.GetRight() + 1; ++x) {
            if (pick(rendertest::pixel(image, x, y))) {
                ++s.count;
                s.cx += x;
                s.cy += y;
            }
        }
    }
    if (s.count) {
        s.cx /= s.count;
        s.cy /= s.count;
    }
    return s;
}

inline bool isDark(const wxColour& c)
{
    return c.Red() < 128 && c.Green() < 128 && c.Blue() < 128;
}

inline bool isNotWhite(const wxColour& c)
{
    return c.Red() < 250 || c.Green() < 250 || c.Blue() < 250;
}

// The document written and read back through fresh base64 stores.
inline orvo::P<graphics::CGraphicDocument> roundTrip(graphics::CGraphicContainer& document,
                                                     wxXmlNode** written = nullptr)
{
    static wxXmlDocument keep;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "graphic-document");
    document.writeXml(root, graphics::CBase64Resources::create().get());
    keep.SetRoot(root);
    if (written) {
        *written = root;
    }
    orvo::P<graphics::CGraphicDocument> back = graphics::CGraphicDocument::create();
    back->readXml(root, graphics::CBase64Resources::create().get());
    return back;
}

} // namespace elementtest
