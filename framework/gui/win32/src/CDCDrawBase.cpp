/*
 * Paints shapes, text, icons and images on a GDI device context and keeps its own record of
 * colour, opacity, origin and clip beside the context's. attachDC must come first, as it fills
 * that record from the context. The shape and text methods draw nothing at opacity level 0, use
 * GDI when beginDirectDraw allows it, and otherwise hand over to a blend method of the subclass.
 * Images are cut to the visible part, read as rows of 32-bit pixels and put on the context by
 * drawScanToDC. Callers use logical coordinates moved by the origin, while the clip stack holds
 * device rectangles.
 */
#include "orvo/gui/win32/CDCDrawBase.h"

#include "orvo/Localize.h"
#include "orvo/gui/CRGBAPixelFormat.h"
#include "orvo/gui/CScalingImageScan.h"
#include "orvo/gui/win32/CFont.h"
#include "orvo/gui/win32/ImageBlend.h"
#include "winapi/kernel32.h"
#include "winapi/user32.h"

#include <algorithm>
#include <mutex>

namespace orvo::gui::win32 {

namespace wa = winapi;

namespace {

double clampUnit(double value)
{
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

CRect moved(const CRect& rect, CPoint by)
{
    return CRect(rect.x + by.x, rect.y + by.y, rect.width, rect.height);
}

// Right and bottom are exclusive, as GDI expects: x 10 with width 5 gives right 15, and the last
// column covered is 14.
wa::RECT toRECT(const CRect& rect)
{
    return wa::RECT{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

// The mutex guards the other fields. With done set, a null function means that the lookup failed,
// not that it is still to come.
struct AlphaBlendLookup {
    std::mutex mutex;
    bool done = false;
    wa::HMODULE module = nullptr;
    decltype(&wa::AlphaBlend) function = nullptr;
};

AlphaBlendLookup& alphaBlendLookup()
{
    // Never deleted, so the mutex stays usable for drawings made or destroyed while static objects
    // are being torn down.
    static AlphaBlendLookup* lookup = new AlphaBlendLookup;
    return *lookup;
}

// The module stays loaded for the process: one lookup, not one per drawing.
decltype(&wa::AlphaBlend) findAlphaBlend()
{
    AlphaBlendLookup& lookup = alphaBlendLookup();
    std::lock_guard lock(lookup.mutex);
    if (!lookup.done) {
        // Set before the attempt, so that a failure is remembered too and not repeated for each
        // drawing.
        lookup.done = true;
        // After forgetAlphaBlend the module may already be loaded; loading it again would only add
        // another reference to it.
        if (!lookup.module) {
            lookup.module = wa::LoadLibraryW(u"msimg32.dll");
        }
        lookup.function =
            lookup.module
                ? reinterpret_cast<decltype(&wa::AlphaBlend)>(wa::GetProcAddress(lookup.module, "AlphaBlend"))
                : nullptr;
    }
    return lookup.function;
}

// A 32-bit format whose colour channels lie where a DIB has them: GDI reads
// its rows as they are and ignores the fourth byte.
bool hasDIBColourLayout(IPixelFormat* format)
{
    auto* rgba = dynamicCast<IRGBAPixelFormat>(format);
    return rgba && rgba->getBitsPerPixel() == 32 && rgba->getRedBits() == 8 && rgba->getRedOffset() == 16 &&
           rgba->getGreenBits() == 8 && rgba->getGreenOffset() == 8 && rgba->getBlueBits() == 8 &&
           rgba->getBlueOffset() == 0;
}

} // namespace

// The negative height makes the rows run from top to bottom, so row 0 in memory is the top one. At
// 32 bits a row takes exactly width * 4 bytes, since DIB rows are padded to multiples of four.
wa::BITMAPINFO dibHeader(std::int32_t width, std::int32_t height)
{
    wa::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(wa::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = wa::BI_RGB;
    return info;
}

void throwGDIObjectError(const char* type)
{
    throw CError(localizeText(String("orvo.gui.win32.ErrorCreateGDIObject"),
                              String("Error creating a GDI object of type '%TYPE%'."))
                     .replace(String("%TYPE%"), String(type)));
}

// Returns a memory context and a bitmap of the given size, with bits pointing at its pixels. The
// bitmap is not yet selected into the context; the caller does that, and later has to deselect it
// and delete both. On failure the function frees what it made and throws.
wa::HDC createDIBContext(wa::HDC compatible, CSize size, wa::HBITMAP& section, void*& bits)
{
    wa::HDC memory = wa::CreateCompatibleDC(compatible);
    if (!memory) {
        throwGDIObjectError("Memory Device Context");
    }
    const wa::BITMAPINFO info = dibHeader(size.width, size.height);
    bits = nullptr;
    section = wa::CreateDIBSection(memory, &info, wa::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) {
        if (section) {
            wa::DeleteObject(section);
        }
        wa::DeleteDC(memory);
        throwGDIObjectError("DIBSection");
    }
    return memory;
}

CDCDrawBase::CDCDrawBaseState::CDCDrawBaseState(std::uint32_t colour, double opacityFactor, double opacity,
                                                IFont* font, CPoint origin, std::vector<CRect> clipRects)
    : m_colour(colour), m_opacityFactor(opacityFactor), m_opacity(opacity), m_font(font), m_origin(origin),
      m_clipRects(std::move(clipRects))
{
}

// Clears only the mark, so the next attachDC looks the function up again. Drawings already
// attached keep the pointer they copied.
void CDCDrawBase::forgetAlphaBlend()
{
    AlphaBlendLookup& lookup = alphaBlendLookup();
    std::lock_guard lock(lookup.mutex);
    lookup.done = false;
}

CDCDrawBase::~CDCDrawBase()
{
    if (m_dc) {
        // The pen and brush are taken out of the context while it is still valid; GDI objects
        // should not be deleted while selected. This is also done for a context that is not owned,
        // which gets its earlier pen and brush back.
        dropPenAndBrush();
        if (m_ownsDC) {
            if (m_windowDC) {
                wa::ReleaseDC(m_window, m_dc);
            } else {
                wa::DeleteDC(m_dc);
            }
        }
    }
    if (m_baseRegion) {
        wa::DeleteObject(m_baseRegion);
    }
}

// Takes over the context's present clip, text colour and font as the starting state, and sets the
// modes the drawing methods rely on. With ownsDC the destructor gives up the context, in the way
// that window decides.
void CDCDrawBase::attachDC(wa::HDC dc, wa::HWND window, bool ownsDC)
{
    wa::RECT box{};
    const int kind = wa::GetClipBox(dc, &box);
    m_clipRect = kind == wa::NULLREGION || kind == 0
                     ? CRect()
                     : CRect(box.left, box.top, box.right - box.left, box.bottom - box.top);

    // The context's own clip, kept so that popping a clip can start again from
    // it; the clip box stands in when the context has none.
    m_baseRegion = wa::CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only when the context has a clip region; 0 for none and -1 for an error
    // both lead to the clip box below.
    if (m_baseRegion && wa::GetClipRgn(dc, m_baseRegion) == 1) {
        wa::HRGN meta = wa::CreateRectRgn(0, 0, 0, 0);
        wa::RECT metaBox{};
        if (meta && wa::GetMetaRgn(dc, meta) && wa::GetRgnBox(meta, &metaBox) != wa::NULLREGION) {
            // GDI confines drawing to the overlap of the clip region and the meta region, but
            // GetClipRgn reports only the first.
            wa::CombineRgn(m_baseRegion, m_baseRegion, meta, wa::RGN_AND);
        }
        if (meta) {
            wa::DeleteObject(meta);
        }
    } else if (m_baseRegion) {
        wa::SetRectRgn(m_baseRegion, m_clipRect.x, m_clipRect.y, m_clipRect.x + m_clipRect.width,
                       m_clipRect.y + m_clipRect.height);
    }
    wa::RECT baseBox{};
    // If the region has come out empty, the clip box replaces it.
    if (m_baseRegion && wa::GetRgnBox(m_baseRegion, &baseBox) == wa::NULLREGION) {
        wa::SetRectRgn(m_baseRegion, m_clipRect.x, m_clipRect.y, m_clipRect.x + m_clipRect.width,
                       m_clipRect.y + m_clipRect.height);
    }
    // The bottom entry is the context's own clip. It is never popped, so m_clipStack.back() is
    // valid from here on.
    m_clipStack.assign(1, m_clipRect);

    m_window = window;
    // Stored before the font object is created: if that throws, the base destructor already knows
    // the context and how to give it up.
    m_dc = dc;
    m_windowDC = window != nullptr;
    m_ownsDC = ownsDC;

    wa::SetBkMode(dc, wa::TRANSPARENT);
    // One logical unit is one pixel with y pointing down, which the bounds and the image
    // arithmetic depend on.
    wa::SetMapMode(dc, wa::MM_TEXT);
    // m_colour has to match the context from the start, because setColour does nothing when the
    // colour is unchanged.
    m_colour = wa::GetTextColor(dc) & 0xFFFFFF;
    auto font = static_cast<wa::HFONT>(wa::GetCurrentObject(dc, wa::OBJ_FONT));
    m_font = font ? P<IFont>(createObject<CFont>(font, dc, false)) : P<IFont>();

    m_opacityFactor = 1.0;
    m_opacity = 1.0;
    m_effectiveOpacity = 1.0;
    m_effectiveComplement = 0.0;
    m_opacityLevel = 255;
    // No pen exists yet; selectPen makes one on first use.
    m_penWidth = -1;
    m_alphaBlend = findAlphaBlend();
}

void CDCDrawBase::dropPenAndBrush()
{
    if (m_pen) {
        wa::SelectObject(m_dc, m_previousPen);
        wa::DeleteObject(m_pen);
        m_pen = nullptr;
        m_penWidth = -1;
    }
    if (m_brush) {
        wa::SelectObject(m_dc, m_previousBrush);
        wa::DeleteObject(m_brush);
        m_brush = nullptr;
    }
}

// Keeps one pen and makes a new one only when the width changes. The colour needs no test, because
// setColour drops the pen. If creation fails, m_pen stays null and the next call tries again.
void CDCDrawBase::selectPen(std::int32_t width)
{
    if (m_pen && width == m_penWidth) {
        return;
    }
    if (m_pen) {
        // The context's own pen goes back in first, so that the SelectObject below returns that
        // one as m_previousPen and not the pen deleted here.
        wa::SelectObject(m_dc, m_previousPen);
        wa::DeleteObject(m_pen);
        m_pen = nullptr;
    }
    m_pen = wa::CreatePen(wa::PS_SOLID, width, m_colour);
    m_penWidth = m_pen ? width : -1;
    if (m_pen) {
        m_previousPen = wa::SelectObject(m_dc, m_pen);
    }
}

void CDCDrawBase::selectBrush()
{
    if (!m_brush) {
        m_brush = wa::CreateSolidBrush(m_colour);
        if (m_brush) {
            m_previousBrush = wa::SelectObject(m_dc, m_brush);
        }
    }
}

void CDCDrawBase::setColour(std::uint32_t colour)
{
    colour &= 0xFFFFFF;
    if (colour == m_colour) {
        return;
    }
    m_colour = colour;
    // Both were made in the old colour; the next shape creates what it needs. Text takes its
    // colour from the context instead, hence the call below.
    dropPenAndBrush();
    wa::SetTextColor(m_dc, colour);
}

void CDCDrawBase::setOpacity(double opacity)
{
    m_opacity = clampUnit(opacity);
    setEffectiveOpacity(m_opacity * m_opacityFactor);
}

// The factor is clamped after each step, so an excess is lost: 0.5 times 4 becomes 1.0, and a
// further 0.25 gives 0.25, not 0.5.
void CDCDrawBase::multiplyOpacityFactor(double factor)
{
    m_opacityFactor = clampUnit(m_opacityFactor * factor);
    setEffectiveOpacity(m_opacity * m_opacityFactor);
}

void CDCDrawBase::setOpacityFactor(double factor)
{
    m_opacityFactor = clampUnit(factor);
    setEffectiveOpacity(m_opacity * m_opacityFactor);
}

// Takes the product of opacity and factor. The level is truncated, so 255 is reached only at full
// opacity: 0.999 gives 254 and is blended, 0.5 times 0.5 gives 63, and 0.003 gives 0, which draws
// nothing.
void CDCDrawBase::setEffectiveOpacity(double opacity)
{
    m_effectiveOpacity = opacity;
    m_effectiveComplement = 1.0 - opacity;
    m_opacityLevel = std::int32_t(opacity * 255.0);
}

void CDCDrawBase::setFont(IFont* font)
{
    auto* win32Font = checkedCast<IWin32Font>(font);
    if (!win32Font) {
        return;
    }
    // The new font is selected before m_font lets go of the old one, whose handle is in the
    // context until then. m_font then holds the new one while it is selected.
    wa::SelectObject(m_dc, win32Font->getHandle());
    m_font = font;
}

void CDCDrawBase::translate(CPoint offset)
{
    m_origin.x += offset.x;
    m_origin.y += offset.y;
    // The window origin is subtracted from logical coordinates, hence the minus: after a
    // translation by 10, logical 5 lands on device 15. The clip rectangles are in device
    // coordinates and stay where they are.
    wa::OffsetWindowOrgEx(m_dc, -offset.x, -offset.y, nullptr);
}

// The record is kept in device coordinates, whereas GDI takes the logical rectangle and applies
// the origin itself. An entry is pushed even when the intersection is empty, so that each call can
// be paired with one popClipRect.
void CDCDrawBase::intersectClipRect(const CRect& rect)
{
    m_clipRect = m_clipRect.intersection(moved(rect, m_origin));
    m_clipStack.push_back(m_clipRect);
    wa::IntersectClipRect(m_dc, rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
}

void CDCDrawBase::popClipRect()
{
    if (m_clipStack.size() < 2) {
        return;
    }
    m_clipStack.pop_back();
    // Intersecting can only narrow GDI's clip, so going back to a wider one means building it anew
    // from the base region.
    applyClipRect(m_clipStack.back());
}

void CDCDrawBase::setClipRect(const CRect& rect)
{
    if (m_clipStack.size() < 2) {
        intersectClipRect(rect);
        return;
    }
    m_clipStack.back() = m_clipStack[m_clipStack.size() - 2].intersection(moved(rect, m_origin));
    applyClipRect(m_clipStack.back());
}

// The result is in logical coordinates at the present origin, so it can be passed back to
// setClipRect or intersectClipRect as it is.
CRect CDCDrawBase::getClipRect()
{
    const CRect& top = m_clipStack.back();
    return CRect(top.x - m_origin.x, top.y - m_origin.y, top.width, top.height);
}

// Takes a device rectangle and changes the context's clip and m_clipRect, but not the stack, so
// that a caller can switch the clip for a while and put it back.
void CDCDrawBase::applyClipRect(const CRect& rect)
{
    if (rect == m_clipRect) {
        return;
    }
    m_clipRect = rect;
    // IntersectClipRect takes logical coordinates and rect is in device ones, so the translation
    // is undone around the call. With an origin of 10, a left edge of 50 would otherwise end up at
    // 60.
    wa::OffsetWindowOrgEx(m_dc, m_origin.x, m_origin.y, nullptr);
    wa::SelectClipRgn(m_dc, m_baseRegion);
    wa::IntersectClipRect(m_dc, rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
    wa::OffsetWindowOrgEx(m_dc, -m_origin.x, -m_origin.y, nullptr);
}

P<IDrawState> CDCDrawBase::saveState()
{
    return createObject<CDCDrawBaseState>(m_colour, m_opacityFactor, m_opacity, m_font.get(), m_origin,
                                          m_clipStack);
}

// Each value goes through its setter, so the context and the cached pen and brush follow. If the
// state holds no font, the present one stays.
void CDCDrawBase::restoreState(IDrawState* state)
{
    auto* saved = checkedCast<IDCDrawBaseState>(state);
    if (!saved) {
        return;
    }
    setColour(saved->getColour());
    setOpacityFactor(saved->getOpacityFactor());
    setOpacity(saved->getOpacity());
    if (P<IFont> font = saved->getFont()) {
        setFont(font.get());
    }
    const CPoint origin = saved->getOrigin();
    if (origin.x != m_origin.x || origin.y != m_origin.y) {
        // translate takes a distance, not a position: from origin 25 back to 10 it is -15.
        translate(CPoint{origin.x - m_origin.x, origin.y - m_origin.y});
    }
    restoreClipStack(saved->getClipRects());
}

void CDCDrawBase::restoreClipStack(const std::vector<CRect>& clipRects)
{
    // An empty list is ignored, because the stack must keep at least its bottom entry.
    if (clipRects.empty()) {
        return;
    }
    m_clipStack = clipRects;
    m_clipStack.shrink_to_fit();
    applyClipRect(m_clipStack.back());
}

// Tells whether GDI can draw the shape as it is; GDI's shape calls know no opacity, so only full
// opacity passes. After true the caller draws and calls endDirectDraw with the same bounds; after
// false it uses the blend method. The bounds play no part here.
bool CDCDrawBase::beginDirectDraw(const CRect&)
{
    return m_opacityLevel == 255;
}

void CDCDrawBase::endDirectDraw(const CRect&) {}

CSize CDCDrawBase::getTextExtent(const String& text)
{
    const String wide = text.toUTF16();
    wa::SIZE size{};
    if (!wa::GetTextExtentPoint32W(m_dc, static_cast<const char16_t*>(wide->getData()), wide->getLength(),
                                   &size)) {
        return CSize{};
    }
    return CSize{size.cx, size.cy};
}

std::int32_t CDCDrawBase::getTextWidth(const String& text)
{
    return getTextExtent(text).width;
}

void CDCDrawBase::drawPixel(CPoint point)
{
    // Tested before beginDirectDraw, so that an invisible shape does not reach the blend method
    // and set up a buffer for nothing.
    if (m_opacityLevel == 0) {
        return;
    }
    const CRect bounds(point.x, point.y, 1, 1);
    if (beginDirectDraw(bounds)) {
        wa::SetPixel(m_dc, point.x, point.y, m_colour);
        endDirectDraw(bounds);
    } else {
        blendPixel(point);
    }
}

void CDCDrawBase::drawLine(CPoint from, CPoint to)
{
    if (m_opacityLevel == 0) {
        return;
    }
    // Both ends belong to the line, hence the + 1: from x 3 to x 7 is 5 pixels wide.
    const CRect bounds(std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x) + 1,
                       std::abs(to.y - from.y) + 1);
    if (beginDirectDraw(bounds)) {
        selectPen(1);
        wa::MoveToEx(m_dc, from.x, from.y, nullptr);
        wa::LineTo(m_dc, to.x, to.y);
        // LineTo leaves out the end point, so it is set separately. For a line with equal ends
        // this is the one pixel drawn.
        wa::SetPixel(m_dc, to.x, to.y, m_colour);
        endDirectDraw(bounds);
    } else {
        blendLine(from, to);
    }
}

void CDCDrawBase::drawRectangle(const CRect& rect)
{
    if (m_opacityLevel == 0) {
        return;
    }
    if (beginDirectDraw(rect)) {
        selectBrush();
        const wa::RECT r = toRECT(rect);
        // FrameRect draws the border with a brush, one unit thick and inside the rectangle, so no
        // pen is needed.
        wa::FrameRect(m_dc, &r, m_brush);
        endDirectDraw(rect);
    } else {
        blendRectangle(rect);
    }
}

void CDCDrawBase::fillRectangle(const CRect& rect)
{
    if (m_opacityLevel == 0) {
        return;
    }
    if (beginDirectDraw(rect)) {
        selectBrush();
        const wa::RECT r = toRECT(rect);
        wa::FillRect(m_dc, &r, m_brush);
        endDirectDraw(rect);
    } else {
        blendFillRectangle(rect);
    }
}

void CDCDrawBase::drawEllipse(const CRect& bounds, std::int32_t penWidth)
{
    if (m_opacityLevel == 0) {
        return;
    }
    if (beginDirectDraw(bounds)) {
        selectPen(penWidth);
        // Ellipse fills with whatever brush is selected, so an empty one keeps the interior
        // untouched. The earlier brush must go back afterwards, because selectBrush takes m_brush
        // to be still selected and does not select it again.
        wa::HGDIOBJ previous = wa::SelectObject(m_dc, wa::GetStockObject(wa::NULL_BRUSH));
        wa::Ellipse(m_dc, bounds.x, bounds.y, bounds.x + bounds.width, bounds.y + bounds.height);
        wa::SelectObject(m_dc, previous);
        endDirectDraw(bounds);
    } else {
        blendEllipse(bounds, penWidth);
    }
}

void CDCDrawBase::fillEllipse(const CRect& bounds)
{
    if (m_opacityLevel == 0) {
        return;
    }
    if (beginDirectDraw(bounds)) {
        // Ellipse also draws an outline with the current pen; this makes it one pixel in the same
        // colour, not a wider pen left by drawEllipse.
        selectPen(1);
        selectBrush();
        wa::Ellipse(m_dc, bounds.x, bounds.y, bounds.x + bounds.width, bounds.y + bounds.height);
        endDirectDraw(bounds);
    } else {
        blendFillEllipse(bounds);
    }
}

void CDCDrawBase::drawText(CPoint topLeft, const String& text)
{
    if (m_opacityLevel == 0) {
        return;
    }
    const CSize extent = getTextExtent(text);
    const CRect bounds(topLeft.x, topLeft.y, extent.width, extent.height);
    if (beginDirectDraw(bounds)) {
        const String wide = text.toUTF16();
        wa::TextOutW(m_dc, topLeft.x, topLeft.y, static_cast<const char16_t*>(wide->getData()),
                     wide->getLength());
        endDirectDraw(bounds);
    } else {
        blendText(topLeft, text);
    }
}

// The two fractions share out the space left over: 0 is left or top, 0.5 centred, 1 right or
// bottom. Text 40 wide in a rectangle 100 wide starts 30 in at 0.5. If the text is wider than the
// rectangle, the space is negative and the text starts before its edge.
void CDCDrawBase::drawTextInRect(const CRect& rect, const String& text, double horizontal, double vertical,
                                 bool clip)
{
    const CSize extent = getTextExtent(text);
    const CPoint at{rect.x + std::int32_t(double(rect.width - extent.width) * horizontal),
                    rect.y + std::int32_t(double(rect.height - extent.height) * vertical)};
    if (!clip) {
        drawText(at, text);
        return;
    }
    intersectClipRect(rect);
    try {
        drawText(at, text);
    } catch (...) {
        // The clip is popped on this way out as well, or the rectangle would go on confining later
        // drawing.
        popClipRect();
        throw;
    }
    popClipRect();
}

void CDCDrawBase::drawIconDirect(CPoint point, IWin32Icon* icon)
{
    // With both sizes 0 and no DI_DEFAULTSIZE, the icon is drawn at its own size.
    wa::DrawIconEx(m_dc, point.x, point.y, icon->getHandle(), 0, 0, 0, nullptr, wa::DI_NORMAL);
}

void CDCDrawBase::drawIcon(CPoint topLeft, IIcon* icon)
{
    auto* win32Icon = checkedCast<IWin32Icon>(icon);
    if (m_opacityLevel == 0 || !win32Icon) {
        return;
    }
    const CSize size = win32Icon->getSize();
    const CRect bounds(topLeft.x, topLeft.y, size.width, size.height);
    if (beginDirectDraw(bounds)) {
        drawIconDirect(topLeft, win32Icon);
        endDirectDraw(bounds);
    } else {
        drawIconDirect(topLeft, win32Icon);
    }
}

// Brings the clip into logical coordinates and cuts destination to it. The result is meaningful
// only when true is returned. It uses just the clip's rectangle; a clip region of another shape is
// still applied by GDI.
bool CDCDrawBase::visiblePart(const CRect& destination, CRect& visible) const
{
    if (m_clipRect.isEmpty() || destination.isEmpty()) {
        return false;
    }
    const CRect clip(m_clipRect.x - m_origin.x, m_clipRect.y - m_origin.y, m_clipRect.width,
                     m_clipRect.height);
    visible = destination.intersection(clip);
    return !visible.isEmpty();
}

// Limits the requested part to pixels the image has; a null source means the whole image. shift,
// which may be null, receives how far the corner moved: x -5 with width 20 on an image 10 wide
// gives a cut of 0..10 and a shift of 5. False means nothing is left.
bool cutSourceToImage(IImage* image, const CRect* source, CRect& cut, CPoint* shift)
{
    const CSize size = image->getSize();
    const CRect whole(0, 0, size.width, size.height);
    const CRect wanted = source ? *source : whole;
    cut = wanted.intersection(whole);
    if (shift) {
        *shift = CPoint{cut.x - wanted.x, cut.y - wanted.y};
    }
    return !cut.isEmpty();
}

void CDCDrawBase::drawImage(CPoint topLeft, IImage* image, const CRect* source, bool)
{
    CRect cut;
    CPoint shift;
    if (m_opacityLevel == 0 || !image || !cutSourceToImage(image, source, cut, &shift)) {
        return;
    }
    // The shift keeps the remaining pixels in place: with a shift of 5, an image meant for x 100
    // starts at 105.
    const CRect destination(topLeft.x + shift.x, topLeft.y + shift.y, cut.width, cut.height);
    CRect visible;
    if (!visiblePart(destination, visible)) {
        return;
    }
    // The same amount is cut from the source as the clip takes from the destination: if it starts
    // at 105 and is visible from 110, reading begins 5 columns further in.
    const CRect part(cut.x + visible.x - destination.x, cut.y + visible.y - destination.y, visible.width,
                     visible.height);
    const bool opaque = image->isOpaque() && m_opacityLevel == 255;
    P<IPixelFormat> own = image->getPixelFormat();
    CRGBAPixelFormat format = opaque ? bgrxPixelFormat() : bgraPixelFormat();
    // Opaque rows that already have the DIB's channel layout are requested in the image's own
    // format. With transparency this is not done, because the fourth byte then counts as alpha.
    IPixelFormat* wanted = opaque && hasDIBColourLayout(own.get()) ? own.get() : &format;
    P<IImageScan> scan = image->createScan(wanted, &part, false, nullptr);
    drawScanToDC(scan.get(), 0, visible, opaque);
}

void CDCDrawBase::drawImageScaled(const CRect& destination, IImage* image, const CRect* source, bool flag)
{
    CRect cut;
    if (m_opacityLevel == 0 || !image || !cutSourceToImage(image, source, cut, nullptr)) {
        return;
    }
    if (destination.width == cut.width && destination.height == cut.height) {
        drawImage(CPoint{destination.x, destination.y}, image, &cut, flag);
        return;
    }
    CRect visible;
    if (!visiblePart(destination, visible)) {
        return;
    }
    const bool opaque = image->isOpaque() && m_opacityLevel == 255;
    P<IPixelFormat> own = image->getPixelFormat();
    CRGBAPixelFormat format = opaque ? bgrxPixelFormat() : bgraPixelFormat();
    IPixelFormat* wanted = opaque && hasDIBColourLayout(own.get()) ? own.get() : &format;
    // The whole cut is scanned, not just the visible part, because the scaling relates it to the
    // full destination. Hidden rows are then skipped, and hidden columns are passed over through
    // firstColumn: a destination at y 0 visible from 30 skips 30 rows.
    P<IImageScan> scan = image->createScan(wanted, &cut, false, nullptr);
    P<IImageScan> scaled =
        createObject<CScalingImageScan>(scan.get(), CSize{destination.width, destination.height});
    scaled->skipRows(visible.y - destination.y);
    drawScanToDC(scaled.get(), visible.x - destination.x, visible, opaque);
}

// Puts rows of four-byte pixels at destination, starting firstColumn pixels into each row. Opaque
// rows go to the context one at a time; others are collected in a memory bitmap and blended.
void CDCDrawBase::drawScanToDC(IImageScan* scan, std::int32_t firstColumn, const CRect& destination,
                               bool opaque)
{
    const std::int32_t width = destination.width;
    const std::int32_t height = destination.height;
    if (opaque) {
        wa::BITMAPINFO info = dibHeader(width, 1);
        for (std::int32_t row = 0; row < height && scan->nextRow(); ++row) {
            const std::uint8_t* bits = scan->getRowData(0);
            // A row must reach the last column used: column 10 with width 20 needs 120 bytes. The
            // sum is done in 64 bits so that it cannot overflow.
            if (!bits || std::int64_t(scan->getRowBytes(0)) < (std::int64_t(firstColumn) + width) * 4) {
                throw CInvalidArgError(String("scan"), String(null), nullptr, nullptr);
            }
            wa::SetDIBitsToDevice(m_dc, destination.x, destination.y + row, wa::DWORD(width), 1, 0, 0, 0, 1,
                                  bits + std::ptrdiff_t(firstColumn) * 4, &info, wa::DIB_RGB_COLORS);
        }
        return;
    }
    void* bits = nullptr;
    wa::HBITMAP section = nullptr;
    wa::HDC memory = createDIBContext(m_dc, CSize{width, height}, section, bits);
    wa::HGDIOBJ previous = wa::SelectObject(memory, section);
    auto cleanUp = [&] {
        // The bitmap is deselected before it is deleted, and the context goes last.
        wa::SelectObject(memory, previous);
        wa::DeleteObject(section);
        wa::DeleteDC(memory);
    };
    try {
        auto* pixels = static_cast<std::uint8_t*>(bits);
        if (m_alphaBlend) {
            // AlphaBlend with AC_SRC_ALPHA expects colours already multiplied by their alpha. The
            // opacity is passed in here as well, so the constant alpha below stays at 255.
            premultiplyScanRows(pixels, width * 4, scan, firstColumn, width, height,
                                m_opacityLevel == 255 ? 1.0 : m_effectiveOpacity);
            const wa::BLENDFUNCTION blend{wa::AC_SRC_OVER, 0, 255, wa::AC_SRC_ALPHA};
            m_alphaBlend(m_dc, destination.x, destination.y, width, height, memory, 0, 0, width, height,
                         blend);
        } else {
            // Without AlphaBlend the mixing is done in memory: the present pixels are fetched
            // first, the image is blended onto them, and the result is copied back.
            wa::BitBlt(memory, 0, 0, width, height, m_dc, destination.x, destination.y, wa::SRCCOPY);
            blendOntoOpaque(pixels, width * 4, scan, firstColumn, width, height, m_effectiveOpacity);
            wa::BitBlt(m_dc, destination.x, destination.y, width, height, memory, 0, 0, wa::SRCCOPY);
        }
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

} // namespace orvo::gui::win32
