/*
 * Renders documents into bitmaps for two kinds of moving picture: a document scrolled through a
 * view, and a series of pages that fade in and out. For scrolling, scrollingView turns a time into
 * a view rectangle, and the tiling draws that view from cached tiles after rendering those it
 * lacks. For slides, slidePageAt turns a time into a page and an alpha, and renderSlideBitmap
 * draws that page and caps its alpha. Both paths draw through renderContainerScaled onto bitmaps
 * from makeTransparentBitmap.
 */
#include "graphics/DocumentFrames.h"

#include "graphics/EffectDC.h"
#include "graphics/GraphicContainer.h"
#include "graphics/TransformMatrix.h"
#include "orvo/Exceptions.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/rawbmp.h>

#include <algorithm>
#include <cmath>
#include <numbers>

CGraphicBitmapTiling::CGraphicBitmapTiling(const orvo::P<graphics::CGraphicContainer>& document,
                                           const wxSize& tilePixelSize, const graphics::CDoubleSize& tileSize,
                                           std::int32_t cacheLimit)
    : m_document(document), m_tilePixelSize(tilePixelSize), m_cacheLimit(cacheLimit), m_tileSize(tileSize)
{
}

CGraphicBitmapTiling::~CGraphicBitmapTiling()
{
    clear();
}

void CGraphicBitmapTiling::clear()
{
    m_tiles.clear();
}

void CGraphicBitmapTiling::update(wxDC& dc, const graphics::CDoubleRect& view)
{
    // Trimming comes last: a view may need more tiles than the cache limit, and they must all
    // exist while it is drawn.
    buildTiles(view);
    draw(dc, view);
    trim();
}

void CGraphicBitmapTiling::buildTiles(const graphics::CDoubleRect& view)
{
    const double tw = m_tileSize.width;
    const double th = m_tileSize.height;
    // Written as negations so that NaN is refused too.
    if (!(tw > 0) || !(th > 0)) {
        throw orvo::CError("Tile size must be above 0 for CGraphicBitmapTiling");
    }
    const double right = view.x + view.width;
    const double bottom = view.y + view.height;
    // A zero duration in scrollingView can give such a view, which would leave the loops below
    // without a usable bound.
    if (!std::isfinite(view.x) || !std::isfinite(view.y) || !std::isfinite(right) || !std::isfinite(bottom)) {
        return;
    }
    // Cells that end before the view's left or top edge never meet it, so
    // the walk starts at the first one that may.
    const double firstColumn = std::max(0.0, std::floor(view.x / tw) - 1);
    // As with the columns: with tiles 100 high and a view from y = 250, the walk starts at row 1,
    // whose cell ends at 200 and is skipped. Indexes below 0 are not built, so nothing above or
    // left of the origin gets a tile.
    const double firstRow = std::max(0.0, std::floor(view.y / th) - 1);
    for (double c = firstColumn; c * tw <= right; ++c) {
        for (double r = firstRow; r * th <= bottom; ++r) {
            const graphics::CDoubleRect cell(c * tw, r * th, tw, th);
            if (!cell.intersects(view)) {
                continue;
            }
            const bool cached = std::any_of(m_tiles.begin(), m_tiles.end(),
                                            [&](const Tile& tile) { return tile.rect.isNearDefault(cell); });
            if (cached) {
                continue;
            }
            if (m_tiles.size() >= kMaxTiles) {
                throw orvo::CError("Cache size exceeded for CGraphicBitmapTiling");
            }
            auto bitmap = std::make_unique<wxBitmap>(
                graphics::makeTransparentBitmap(m_tilePixelSize.GetWidth(), m_tilePixelSize.GetHeight()));
            graphics::renderContainerScaled(*bitmap, m_document.get(), m_tilePixelSize.GetWidth(),
                                            m_tilePixelSize.GetHeight(), cell,
                                            graphics::CPaintContext::kUnitModeCredits);
            m_tiles.push_back({std::move(bitmap), cell});
        }
    }
}

void CGraphicBitmapTiling::draw(wxDC& dc, const graphics::CDoubleRect& view)
{
    // Pixels per document unit, taken from the width and used for both axes, so a tile's pixel
    // size and document size need the same proportions. With 256 pixels for 128 units k is 2, and
    // a tile at x = 128 in a view from 100 goes to pixel 56.
    const double k = m_tilePixelSize.GetWidth() / m_tileSize.width;
    for (const Tile& tile : m_tiles) {
        if (tile.rect.intersects(view)) {
            dc.DrawBitmap(*tile.bitmap, int((tile.rect.x - view.x) * k), int((tile.rect.y - view.y) * k),
                          false);
        }
    }
}

void CGraphicBitmapTiling::trim()
{
    const std::size_t limit = std::size_t(std::max(m_cacheLimit, 0));
    // Tiles lie in the order they were built, so the oldest go first, however recently they were
    // drawn: a limit of 4 with 6 tiles drops the first 2.
    if (m_tiles.size() > limit) {
        m_tiles.erase(m_tiles.begin(), m_tiles.begin() + std::ptrdiff_t(m_tiles.size() - limit));
    }
}

namespace graphics {

namespace {

// The bitmap with every alpha lowered to the cap, at the screen's depth.
wxBitmap capAlpha(const wxBitmap& bitmap, int cap)
{
    wxImage image = bitmap.ConvertToImage();
    if (!image.HasAlpha()) {
        image.InitAlpha();
    }
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    unsigned char* alpha = image.GetAlpha();
    const auto limit = static_cast<unsigned char>(cap);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            unsigned char& a = alpha[std::size_t(y) * width + x];
            // A cap of 128 turns 255 into 128 and leaves 40 as it is, so transparent pixels stay
            // transparent.
            a = std::min(a, limit);
        }
    }
    return wxBitmap(image);
}

} // namespace

void renderContainerScaled(wxBitmap& bitmap, CGraphicContainer* container, double width, double height,
                           const CDoubleRect& viewport, std::int32_t unitMode)
{
    if (!container) {
        return;
    }
    // The smaller ratio fits the whole viewport in without distortion: 200 x 100 into 400 x 300
    // gives 2 and leaves 100 pixels of the height over. Both viewport sides must be above 0.
    const double scale = std::min(width / viewport.width, height / viewport.height);
    CMatrixStack stack;
    stack.push(CTransformMatrix::scaling(scale, scale));
    stack.push(CTransformMatrix::translation(-viewport.x, -viewport.y));

    CMemoryEffectDC dc(bitmap);
    dc.SetLogicalFunction(wxOR);
    CPaintContext context(&dc, container);
    context.matrix = stack.getMatrix();
    context.targetRect = CDoubleRect(0, 0, width, height);
    context.visibleRect = CDoubleRect(0, 0, width, height);
    context.unitMode = unitMode;
    container->paintInRect(context, viewport);
}

wxBitmap makeTransparentBitmap(int width, int height)
{
    wxBitmap bitmap(width, height, 32);
    bitmap.UseAlpha();
    // The pixels of a new bitmap are undefined, so they are cleared one by one.
    wxAlphaPixelData data(bitmap);
    if (data) {
        wxAlphaPixelData::Iterator row(data);
        for (int y = 0; y < height; ++y) {
            wxAlphaPixelData::Iterator pixel = row;
            for (int x = 0; x < width; ++x, ++pixel) {
                pixel.Red() = pixel.Green() = pixel.Blue() = 0;
                pixel.Alpha() = 0;
            }
            row.OffsetY(data, 1);
        }
    }
    return bitmap;
}

// Runs from just above the document to just below it. For a document 1000 high at y = 0, a view
// 200 high and a duration of 10, y is -200 at time 0, 400 at 5 and 1000 at 10.
CDoubleRect scrollingView(double duration, const CDoubleRect& documentRect, const CDoubleSize& viewSize,
                          double time)
{
    return {documentRect.x,
            (documentRect.height + viewSize.height) * (time / duration) + (documentRect.y - viewSize.height),
            viewSize.width, viewSize.height};
}

std::unique_ptr<wxBitmap> renderScrollingFrame(CGraphicBitmapTiling* tiling, int frameWidth, int frameHeight,
                                               double duration, const wxBitmap* background,
                                               const CDoubleRect& documentRect, const CDoubleSize& viewSize,
                                               double time)
{
    const CDoubleRect view = scrollingView(duration, documentRect, viewSize, time);
    auto frame = std::make_unique<wxBitmap>(makeTransparentBitmap(frameWidth, frameHeight));
    wxMemoryDC dc(*frame);
    if (background) {
        dc.DrawBitmap(*background, 0, 0, false);
    }
    if (tiling) {
        tiling->update(dc, view);
    }
    // Releases the bitmap from the DC before it is handed on.
    dc.SelectObject(wxNullBitmap);
    return frame;
}

// Returns false without pages, without a duration, or for a time past the last page. With 4 pages
// over 20, a page lasts 5 and each of its fades 0.5: time 12 gives page 2 at the maximum, while 20
// still gives page 3, faded out to 0.
bool slidePageAt(const SlideBitmapInfo& info, int maximum, int& page, int& alpha)
{
    const int n = int(info.pages.size());
    if (n == 0 || !(info.totalDuration > 0)) {
        return false;
    }
    const double pageDuration = info.totalDuration / n;
    const double fade = pageDuration / 5 * 0.5;
    double u = info.time;
    int i = 0;
    // Past the last page the result is none, so the walk stops there.
    while (pageDuration < u && i < n) {
        u -= pageDuration;
        ++i;
    }
    if (i >= n) {
        return false;
    }
    double a = maximum;
    // The sine would peak at 270, so a maximum of 255 is reached before the fade ends; halfway
    // through, 270 x sin(45 degrees) gives 190.
    if (u <= fade) {
        a = std::min(270 * std::sin((u / fade) * (std::numbers::pi / 2)), double(maximum));
    } else if (pageDuration - u <= fade) {
        a = std::min(270 * std::sin(((pageDuration - u) / fade) * (std::numbers::pi / 2)), double(maximum));
    }
    page = i;
    alpha = int(a) & 0xFF;
    return true;
}

std::unique_ptr<wxBitmap> renderSlideBitmap(SlideBitmapInfo info)
{
    const bool transparent = info.backgroundType == "bt_transparent";
    const int maximum = transparent ? (info.maxAlpha & 0xFF) : 255;
    int page = 0;
    int alpha = 0;
    if (!slidePageAt(info, maximum, page, alpha)) {
        return nullptr;
    }
    wxBitmap frame = makeTransparentBitmap(info.frameWidth, info.frameHeight);
    // The first page's content box frames all pages, so they share one scale and position. The
    // list cannot be empty here, as slidePageAt has refused that.
    renderContainerScaled(frame, info.pages[std::size_t(page)].get(), info.frameWidth, info.frameHeight,
                          info.pages.front()->getContentBox(), CPaintContext::kUnitModeCredits);
    if (transparent) {
        return std::make_unique<wxBitmap>(capAlpha(frame, alpha));
    }
    auto result = std::make_unique<wxBitmap>(info.frameWidth, info.frameHeight, 32);
    {
        // The inner scope destroys the DC, which releases the bitmap before it is returned.
        wxMemoryDC dc(*result);
        if (info.background) {
            dc.DrawBitmap(*info.background, 0, 0, false);
        }
        dc.DrawBitmap(capAlpha(frame, alpha), 0, 0, false);
    }
    return result;
}

} // namespace graphics
