#pragma once

// Mask documents and rendering documents into bitmaps. A mask document is a
// stencil: a container painted through it shows only where the mask
// document draws something that is not black. GUI thread only.

#include "graphics/GraphicContainer.h"

#include <memory>

class wxBitmap;
class wxImage;

namespace graphics {

class CGraphicDocumentMask : public CGraphicContainer {
public:
    CGraphicDocumentMask();
    ~CGraphicDocumentMask() override;
    static orvo::P<CGraphicDocumentMask> create();

    // Discards the rendered mask; the bounding box stays as it was.
    void onElementChanged(CGraphicBase* element) override;

    // The mask for the context's target size and matrix, rendered again
    // only when either changed (by 0.1 pixel or more) or an element changed.
    // A 24-bit bitmap whose black pixels stand for transparent; owned by the
    // mask document and valid until its next change or rendering.
    const wxBitmap* renderMask(CPaintContext& context);

private:
    std::unique_ptr<wxBitmap> m_maskBitmap;
    CDoubleRect m_maskArea;
};

// Bitmap sides above this are refused (null result).
constexpr int kMaxRenderSide = 8192;

// Renders the containers (each through its mask, when given) into a new
// W x H bitmap with alpha: the area (x0, y0, AW, AH) scaled by
// min((W - 2) / AW, (H - 2) / AH), placed at `origin`, centred when `centre`.
// What nothing drew is fully transparent. Null for sizes below 1 or above
// kMaxRenderSide.
std::unique_ptr<wxBitmap> renderToBitmap(double width, double height, double x0, double y0, double areaWidth,
                                         double areaHeight, int count, CGraphicContainer* const* containers,
                                         CGraphicDocumentMask* const* masks, bool centre,
                                         const CDoublePoint& origin, std::int32_t unitMode);
std::unique_ptr<wxBitmap> renderToBitmap(double width, double height, const CDoubleRect& area,
                                         CGraphicContainer* container, CGraphicDocumentMask* mask,
                                         bool centre, const CDoublePoint& origin, std::int32_t unitMode);
// The same picture as an image with alpha; invalid where the bitmap is null.
wxImage renderToImage(double width, double height, double x0, double y0, double areaWidth, double areaHeight,
                      int count, CGraphicContainer* const* containers, CGraphicDocumentMask* const* masks,
                      bool centre, const CDoublePoint& origin, std::int32_t unitMode);
wxImage renderToImage(double width, double height, const CDoubleRect& area, CGraphicContainer* container,
                      CGraphicDocumentMask* mask, bool centre, const CDoublePoint& origin,
                      std::int32_t unitMode);
// The containers drawn straight over a copy of the opaque `background`, fitted
// into its size as renderToImage fits them: no mask pass, so antialiased
// edges blend with the background. Opaque (no alpha); invalid for a
// background side below 1 or above kMaxRenderSide.
wxImage renderOverBackground(const wxBitmap& background, double x0, double y0, double areaWidth,
                             double areaHeight, int count, CGraphicContainer* const* containers,
                             CGraphicDocumentMask* const* masks, bool centre, const CDoublePoint& origin,
                             std::int32_t unitMode);
wxImage renderOverBackground(const wxBitmap& background, const CDoubleRect& area,
                             CGraphicContainer* container, CGraphicDocumentMask* mask, bool centre,
                             const CDoublePoint& origin, std::int32_t unitMode);
// The container drawn straight onto the canvas's own pixels, fitted into its
// size as renderToImage fits it. False (the canvas untouched) for a side
// below 1 or above kMaxRenderSide.
bool renderOnto(wxBitmap& canvas, const CDoubleRect& area, CGraphicContainer* container, bool centre,
                const CDoublePoint& origin, std::int32_t unitMode);
// The area is the container's content box.
std::unique_ptr<wxBitmap> renderToBitmap(double width, double height, CGraphicContainer* container,
                                         CGraphicDocumentMask* mask, bool centre, const CDoublePoint& origin,
                                         std::int32_t unitMode);

} // namespace graphics
