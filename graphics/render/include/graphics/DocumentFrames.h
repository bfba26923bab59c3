#pragma once

// Graphic documents turned into bitmaps of a frame's size for the show-frame
// renderer: a document region scaled into a bitmap, a scrolling document
// through a tile cache (credits) and pages shown one after another with
// fades. GUI thread only (wx bitmaps and DCs).

#include "graphics/Geometry.h"
#include "graphics/GraphicContainer.h"
#include "orvo/SmartPointers.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxBitmap;
class wxDC;

// A document region rendered through a cache of equal tiles on a grid
// anchored at the document origin: tile (c, r) covers (c * tile width,
// r * tile height, tile width, tile height), c and r from 0.
class CGraphicBitmapTiling {
public:
    // Holds a reference to the document. No tiles yet. Tiles are painted in
    // the credits pages' unit mode.
    CGraphicBitmapTiling(const orvo::P<graphics::CGraphicContainer>& document, const wxSize& tilePixelSize,
                         const graphics::CDoubleSize& tileSize, std::int32_t cacheLimit);
    ~CGraphicBitmapTiling();
    CGraphicBitmapTiling(const CGraphicBitmapTiling&) = delete;
    CGraphicBitmapTiling& operator=(const CGraphicBitmapTiling&) = delete;

    // buildTiles, draw, then trim.
    void update(wxDC& dc, const graphics::CDoubleRect& view);
    // Renders, column by column and top to bottom, every grid cell meeting
    // the view that has no tile yet, appending it. Throws orvo::CError for
    // a tile size of 0 or less, and "Cache size exceeded for
    // CGraphicBitmapTiling" instead of making a 41st tile (the tiles made so
    // far stay).
    void buildTiles(const graphics::CDoubleRect& view);
    // Every tile meeting the view, at its offset from the view's corner
    // scaled by tile pixel width / tile width (one factor for both axes).
    void draw(wxDC& dc, const graphics::CDoubleRect& view);
    // Drops the oldest tiles down to the cache limit.
    void trim();
    void clear();

    std::size_t getTileCount() const { return m_tiles.size(); }
    const graphics::CDoubleRect& getTileRect(std::size_t index) const { return m_tiles[index].rect; }
    const wxBitmap& getTileBitmap(std::size_t index) const { return *m_tiles[index].bitmap; }

    static constexpr std::size_t kMaxTiles = 40;

private:
    struct Tile {
        std::unique_ptr<wxBitmap> bitmap;
        graphics::CDoubleRect rect;
    };

    std::vector<Tile> m_tiles;
    orvo::P<graphics::CGraphicContainer> m_document;
    wxSize m_tilePixelSize;
    std::int32_t m_cacheLimit;
    graphics::CDoubleSize m_tileSize;
};

namespace graphics {

// Paints the viewport of the container into the bitmap, scaled uniformly by
// min(width / viewport width, height / viewport height), through an effect
// DC over a memory DC on the bitmap (logical function OR), in the unit mode
// the document was edited in: texts come out as the editor shows them.
void renderContainerScaled(wxBitmap& bitmap, CGraphicContainer* container, double width, double height,
                           const CDoubleRect& viewport,
                           std::int32_t unitMode = CPaintContext::kUnitModePixels);

// A transparent 32-bit bitmap with alpha in use.
wxBitmap makeTransparentBitmap(int width, int height);

// The frame of a document scrolling upward over the duration: at time 0
// the view (view size) lies just above the document rectangle, at the
// duration just below it. The background is drawn first; the tiling (may
// be null) draws the view.
std::unique_ptr<wxBitmap> renderScrollingFrame(CGraphicBitmapTiling* tiling, int frameWidth, int frameHeight,
                                               double duration, const wxBitmap* background,
                                               const CDoubleRect& documentRect, const CDoubleSize& viewSize,
                                               double time);
// The view rectangle of renderScrollingFrame.
CDoubleRect scrollingView(double duration, const CDoubleRect& documentRect, const CDoubleSize& viewSize,
                          double time);

struct SlideBitmapInfo {
    std::vector<orvo::P<CGraphicContainer>> pages;
    const wxBitmap* background = nullptr;
    wxString backgroundType;
    double totalDuration = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    double time = 0;
    // Its low byte caps the alpha over "bt_transparent" backgrounds.
    int maxAlpha = 120;
};

// The page shown at the info's time and its envelope alpha for a maximum;
// false (page and alpha untouched) when the time lies past the last page,
// there are no pages or the total duration is not above 0.
bool slidePageAt(const SlideBitmapInfo& info, int maximum, int& page, int& alpha);

// The page at the time, fading in and out over a tenth of its duration,
// framed by the first page's content box: capped by the maximum alpha for
// "bt_transparent", else blended over the background. Null where
// slidePageAt is false.
std::unique_ptr<wxBitmap> renderSlideBitmap(SlideBitmapInfo info);

} // namespace graphics
