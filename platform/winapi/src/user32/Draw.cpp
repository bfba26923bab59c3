// USER32 drawing helpers over our GDI, and the system colours.

#include "user32/Draw.h"
#include "gdi32/Objects.h"
#include "gdi32/Pixels.h"

#include "winapi/user32.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace winapi {
namespace detail {
namespace {

// The classic palette, by COLOR_ index.
constexpr std::array<COLORREF, 31> kPalette = {
    RGB(200, 200, 200), // COLOR_SCROLLBAR
    RGB(58, 110, 165),  // COLOR_BACKGROUND
    RGB(0, 84, 153),    // COLOR_ACTIVECAPTION
    RGB(191, 205, 219), // COLOR_INACTIVECAPTION
    RGB(240, 240, 240), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(100, 100, 100), // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(180, 180, 180), // COLOR_ACTIVEBORDER
    RGB(244, 247, 252), // COLOR_INACTIVEBORDER
    RGB(171, 171, 171), // COLOR_APPWORKSPACE
    RGB(0, 120, 215),   // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240), // COLOR_BTNFACE
    RGB(160, 160, 160), // COLOR_BTNSHADOW
    RGB(109, 109, 109), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105), // COLOR_3DDKSHADOW
    RGB(227, 227, 227), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(181, 181, 181), // 25, unused
    RGB(0, 102, 204),   // COLOR_HOTLIGHT
    RGB(185, 209, 234), // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242), // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 120, 215),   // COLOR_MENUHILIGHT
    RGB(240, 240, 240), // COLOR_MENUBAR
};

// An empty or inverted rectangle counts as done, so callers may pass strips that have shrunk to
// nothing; false can come only from fillWithBrush.
bool fillWith(HDC dc, const RECT& rect, HBRUSH brush)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return true;
    return fillWithBrush(dc, rect, brush);
}

// Fills through the stock DC_BRUSH, so no brush has to be created or freed. The DC's previous
// brush colour is put back afterwards, because the caller may be using DC_BRUSH itself. The result
// of the fill is dropped.
void fillColor(HDC dc, const RECT& rect, COLORREF color)
{
    const COLORREF old = SetDCBrushColor(dc, color);
    fillWith(dc, rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(dc, old);
}

} // namespace

// Values 1 to 31 are taken as a colour index plus one: 6 gives index 5, the COLOR_WINDOW brush.
// Null is outside that range and comes back unchanged, so callers have to deal with it themselves.
HBRUSH resolveBrush(HBRUSH brush)
{
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    if (value >= 1 && value <= kPalette.size())
        return GetSysColorBrush(static_cast<int>(value - 1));
    return brush;
}

void fillSolid(HDC dc, const RECT& rect, COLORREF color)
{
    fillColor(dc, rect, color);
}

void drawCaptionGlyph(HDC dc, const RECT& box, UINT kind, COLORREF color)
{
    const LONG cx = (box.left + box.right) / 2;
    const LONG cy = (box.top + box.bottom) / 2;
    // Half the glyph's size: a quarter of the box's shorter side, but at least 3. A 16 by 16 box
    // at the origin gives centre 8 and s = 4, so the glyph runs from 4 to 12.
    const LONG s = std::max<LONG>(3, std::min(box.right - box.left, box.bottom - box.top) / 4);
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    // With the null brush Rectangle draws an outline only, and the button face stays visible
    // inside it.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    switch (kind) {
    case DFCS_CAPTIONCLOSE:
        // Both diagonals are set pixel by pixel with the two ends included, so the cross is
        // symmetric about the centre and 2 * s + 1 pixels wide.
        for (LONG i = -s; i <= s; ++i) {
            SetPixelV(dc, cx + i, cy + i, color);
            SetPixelV(dc, cx + i, cy - i, color);
        }
        break;
    case DFCS_CAPTIONMAX:
        // Rectangle leaves out its right and bottom coordinates; the + 1 brings the outline out to
        // cx + s and cy + s.
        Rectangle(dc, cx - s, cy - s, cx + s + 1, cy + s + 1);
        break;
    case DFCS_CAPTIONRESTORE:
        // Two outlines, each two pixels smaller than the maximise box: one pushed to the top
        // right, the other to the bottom left. Together they cover the same square as the maximise
        // glyph.
        Rectangle(dc, cx - s + 2, cy - s, cx + s + 1, cy + s - 1);
        Rectangle(dc, cx - s, cy - s + 2, cx + s - 1, cy + s + 1);
        break;
    default: // minimise: a bar
        // LineTo does not draw its end point, so the line is taken one pixel past cx + s.
        MoveToEx(dc, cx - s, cy + s, nullptr);
        LineTo(dc, cx + s + 1, cy + s);
        break;
    }
    // The old objects go back in first, because a pen must not be selected in a DC when it is
    // deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, old);
    DeleteObject(pen);
}

} // namespace detail

using namespace detail;

DWORD GetSysColor(int index)
{
    // An index out of range gives 0, which a caller cannot tell from a black palette entry.
    if (index < 0 || index >= static_cast<int>(kPalette.size()))
        return 0;
    return kPalette[static_cast<std::size_t>(index)];
}

// The first call with a valid index makes the brushes for the whole palette, and call_once holds
// back other threads until the array is filled. Later calls hand out the same handles again, so
// they are shared between callers.
HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= static_cast<int>(kPalette.size()))
        return nullptr;
    static std::once_flag made;
    static std::array<HBRUSH, kPalette.size()> brushes{};
    std::call_once(made, [] {
        for (std::size_t i = 0; i < kPalette.size(); ++i)
            brushes[i] = makeImmortalBrush(kPalette[i]);
    });
    return brushes[static_cast<std::size_t>(index)];
}

// The brush may also be a COLOR_ index plus one. Null is refused before resolveBrush, which would
// pass it through. An empty rectangle returns 1 without drawing.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect || !brush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return fillWith(dc, *rect, resolveBrush(brush)) ? 1 : 0;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect || !brush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const RECT& r = *rect;
    // This test cannot be left to fillWith: the strips below are built from one edge plus or minus
    // a pixel, so a rectangle of zero height would still get a top strip one pixel high.
    if (r.right <= r.left || r.bottom <= r.top)
        return 1;
    brush = resolveBrush(brush);
    // Top, bottom, left and right strips, each one pixel thick and inside the rectangle. The first
    // one that fails stops the rest, and strips already drawn stay.
    const bool done = fillWith(dc, RECT{r.left, r.top, r.right, r.top + 1}, brush) &&
                      fillWith(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, brush) &&
                      fillWith(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, brush) &&
                      fillWith(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, brush);
    return done ? 1 : 0;
}

// DSTINVERT flips the pixels already there, so a second call with the same rectangle restores
// them.
BOOL InvertRect(HDC dc, const RECT* rect)
{
    if (!rect)
        return FALSE;
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return TRUE;
    return PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

// The dots are inverted rather than painted, so drawing the same rectangle again takes the focus
// mark away. The code below therefore has to touch each border pixel at most once.
BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    if (!rect)
        return FALSE;
    const RECT& r = *rect;
    if (r.right <= r.left || r.bottom <= r.top)
        return TRUE;
    // Every other pixel of the border, counted round from the top left.
    auto dot = [&](LONG x, LONG y) {
        // Counting from the rectangle's own corner keeps the pattern the same wherever it stands.
        // In a 3 by 3 rectangle the four corners have the sums 0, 2, 2 and 4 and are inverted; the
        // pixels between them have odd sums and are left.
        if (((x - r.left) + (y - r.top)) % 2 == 0)
            PatBlt(dc, x, y, 1, 1, DSTINVERT);
    };
    for (LONG x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high the bottom row is the top row, and a second inversion
        // would wipe out the first.
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    // The corners were done with the rows, so the columns start one pixel below the top and stop
    // one above the bottom. The test on the right column guards a width of one pixel in the same
    // way.
    for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
    return TRUE;
}

// Cuts b from a only where a rectangle is left over, which needs b to span a completely in one
// direction and reach over one of its edges in the other. With a = (0, 0, 10, 10), b = (0, 0, 4,
// 10) leaves (4, 0, 10, 10), while b = (0, 0, 4, 4) leaves a as it was.
BOOL SubtractRect(LPRECT destination, const RECT* a, const RECT* b)
{
    if (!destination || !a || !b)
        return FALSE;
    // The result is built in a copy and stored after the last read of a and b, so destination may
    // point to either of them.
    RECT out = *a;
    if (b->top <= a->top && b->bottom >= a->bottom) {
        // The min keeps the new left edge from passing a's right one. If b covers a entirely, left
        // becomes equal to right and the result counts as empty below.
        if (b->left <= a->left && b->right > a->left)
            out.left = std::min(b->right, a->right);
        else if (b->right >= a->right && b->left < a->right)
            out.right = std::max(b->left, a->left);
    } else if (b->left <= a->left && b->right >= a->right) {
        if (b->top <= a->top && b->bottom > a->top)
            out.top = std::min(b->bottom, a->bottom);
        else if (b->bottom >= a->bottom && b->top < a->bottom)
            out.bottom = std::max(b->top, a->top);
    }
    *destination = out;
    // Nothing left, or an empty a to begin with: destination becomes all zeros and the result is
    // FALSE.
    if (out.right <= out.left || out.bottom <= out.top) {
        *destination = RECT{};
        return FALSE;
    }
    return TRUE;
}

// Draws up to two nested one-pixel borders, the outer first, and moves `r` in after each, so that
// the inner border and the middle land inside. With both borders and BF_RECT, (0, 0, 20, 20) ends
// as (2, 2, 18, 18).
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags)
{
    if (!rect)
        return FALSE;
    // The caller's rectangle is changed only when BF_ADJUST asks for it.
    RECT r = *rect;
    // Each border: top-left colour, bottom-right colour.
    struct Border {
        // The first two members are bits tested against `edge`; the other four are COLOR_ indices
        // for GetSysColor.
        UINT raised;
        UINT sunken;
        int raisedTopLeft;
        int raisedBottomRight;
        int sunkenTopLeft;
        int sunkenBottomRight;
    };
    const Border borders[] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW,
         COLOR_BTNHIGHLIGHT},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW,
         COLOR_3DLIGHT},
    };
    for (const Border& b : borders) {
        // A border that is not asked for also takes no room, so with only one of them the inside
        // moves by a single pixel.
        if (!(edge & (b.raised | b.sunken)))
            continue;
        // If both the raised and the sunken bit of a border are set, raised wins.
        int topLeft = (edge & b.raised) ? b.raisedTopLeft : b.sunkenTopLeft;
        int bottomRight = (edge & b.raised) ? b.raisedBottomRight : b.sunkenBottomRight;
        // Flat and mono edges lose the light and shadow: both colours become the same. Mono takes
        // precedence when both flags are given.
        if (flags & (BF_FLAT | BF_MONO)) {
            topLeft = (flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW;
            bottomRight = topLeft;
        }
        // Top and left come before bottom and right, so the shared pixels at the top right and
        // bottom left corners end up in the bottom-right colour.
        if (flags & BF_TOP)
            fillColor(dc, RECT{r.left, r.top, r.right, r.top + 1}, GetSysColor(topLeft));
        if (flags & BF_LEFT)
            fillColor(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, GetSysColor(topLeft));
        if (flags & BF_BOTTOM)
            fillColor(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, GetSysColor(bottomRight));
        if (flags & BF_RIGHT)
            fillColor(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, GetSysColor(bottomRight));
        // Only sides that were drawn move in. This has to wait until the four strips are done,
        // since they all use the same `r`.
        if (flags & BF_LEFT)
            ++r.left;
        if (flags & BF_TOP)
            ++r.top;
        if (flags & BF_RIGHT)
            --r.right;
        if (flags & BF_BOTTOM)
            --r.bottom;
    }
    // By now `r` is the inside, so the fill does not run over the borders.
    if (flags & BF_MIDDLE)
        fillColor(dc, r, GetSysColor((flags & BF_FLAT) ? COLOR_WINDOW : COLOR_BTNFACE));
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

namespace {

// A filled triangle pointing `direction` (0 up, 1 down, 2 left, 3 right),
// row by row from its tip (1, 3, 5 ... pixels), so that it stays symmetric.
void arrowGlyph(HDC dc, const RECT& box, int direction, COLORREF color)
{
    const LONG cx = (box.left + box.right) / 2;
    const LONG cy = (box.top + box.bottom) / 2;
    // The number of rows is a third of the box's shorter side, at least 2. A 12 by 12 box at the
    // origin has its centre at 6 and gets 4 rows.
    const LONG rows = std::max<LONG>(2, std::min(box.right - box.left, box.bottom - box.top) / 3);
    for (LONG i = 0; i < rows; ++i) {
        switch (direction) {
        case 0:
            // Row i is 2 * i + 1 pixels wide. For that 12 by 12 box the tip is one pixel at (6,
            // 4), and the last row, i = 3, covers x from 3 to 9 at y = 7.
            fillColor(dc, RECT{cx - i, cy - rows / 2 + i, cx + i + 1, cy - rows / 2 + i + 1}, color);
            break;
        case 1:
            // Down starts at the lower end and works upwards, since row 0 is the tip. Right does
            // the same from the right-hand end.
            fillColor(dc, RECT{cx - i, cy + rows / 2 - i, cx + i + 1, cy + rows / 2 - i + 1}, color);
            break;
        case 2:
            fillColor(dc, RECT{cx - rows / 2 + i, cy - i, cx - rows / 2 + i + 1, cy + i + 1}, color);
            break;
        default:
            fillColor(dc, RECT{cx + rows / 2 - i, cy - i, cx + rows / 2 - i + 1, cy + i + 1}, color);
            break;
        }
    }
}

// A check mark of seven pixels' width, three rows thick, in the box's middle.
void checkGlyph(HDC dc, const RECT& box, COLORREF color)
{
    const LONG x = (box.left + box.right) / 2 - 3;
    const LONG y = (box.top + box.bottom) / 2 - 1;
    // How far each column is moved down. Column 2 has the largest drop, 4, and covers y + 2 to y +
    // 4; column 6 has none and covers y - 2 to y. The mark thus spans seven rows, centred like its
    // seven columns.
    const LONG drop[7] = {2, 3, 4, 3, 2, 1, 0};
    for (LONG i = 0; i < 7; ++i)
        for (LONG t = 0; t < 3; ++t)
            SetPixelV(dc, x + i, y + drop[i] - 2 + t, color);
}

// Face and edge; `r` becomes the inside, the box for a glyph is returned
// (one pixel down and right when pushed).
RECT pushFrame(HDC dc, RECT& r, UINT state)
{
    // A checked button is drawn as if held down. The hot face shows only while the button is up.
    const bool down = (state & (DFCS_PUSHED | DFCS_CHECKED)) != 0;
    const int face = (state & DFCS_HOT) && !down ? COLOR_3DLIGHT : COLOR_BTNFACE;
    // The face covers the whole rectangle and has to come before the edge, which is drawn over its
    // rim. DFCS_TRANSPARENT leaves out the face but not the edge.
    if (!(state & DFCS_TRANSPARENT))
        fillColor(dc, r, GetSysColor(face));
    DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED,
             BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0) | ((state & DFCS_MONO) ? BF_MONO : 0));
    // Only the glyph's box is shifted; `r` stays the true inside. A 20 by 20 button at the origin
    // leaves (2, 2, 18, 18), and its glyph box when pushed is (3, 3, 19, 19).
    RECT glyph = r;
    if (down)
        OffsetRect(&glyph, 1, 1);
    return glyph;
}

} // namespace

// The type picks the family and the low byte of the state the control within it, while the higher
// bits of the state say how it looks. Drawing works on a copy of the rectangle.
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state)
{
    if (!rect)
        return FALSE;
    RECT r = *rect;
    const COLORREF ink = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    const UINT kind = state & 0xFF;
    switch (type) {
    case DFC_BUTTON: {
        // Push buttons get the frame alone; the glyph box that pushFrame returns is not needed.
        if (kind & DFCS_BUTTONPUSH) {
            pushFrame(dc, r, state);
            break;
        }
        // The box is at most 13 pixels, at the left edge and centred vertically. A rectangle 100
        // wide and 20 high gives a 13 pixel box starting 3 pixels down.
        const LONG size = std::min<LONG>(13, std::min(r.right - r.left, r.bottom - r.top));
        RECT box{r.left, r.top + (r.bottom - r.top - size) / 2, 0, 0};
        box.right = box.left + size;
        box.bottom = box.top + size;
        // A pushed or inactive box shows the button face instead of the window colour. Only
        // inactive greys the mark as well.
        const bool grey = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
        const COLORREF face = GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW);
        const COLORREF mark = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        if (kind & DFCS_BUTTONRADIO) {
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
            HBRUSH brush = CreateSolidBrush(face);
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush = SelectObject(dc, brush);
            Ellipse(dc, box.left, box.top, box.right, box.bottom);
            if (state & DFCS_CHECKED) {
                HBRUSH dot = CreateSolidBrush(mark);
                HPEN dotPen = CreatePen(PS_SOLID, 1, mark);
                SelectObject(dc, dot);
                SelectObject(dc, dotPen);
                // Four pixels in from each side: in the full 13 pixel circle this leaves a dot 5
                // pixels across.
                Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
                SelectObject(dc, pen);
                SelectObject(dc, brush); // else the dot brush stays selected and is never freed
                DeleteObject(dot);
                DeleteObject(dotPen);
            }
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            DeleteObject(pen);
            DeleteObject(brush);
        } else {
            // DrawEdge shrinks this copy to the part within the border, which is then filled and
            // holds the check mark.
            RECT inside = box;
            DrawEdge(dc, &inside, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
            fillColor(dc, inside, face);
            if (state & DFCS_CHECKED)
                checkGlyph(dc, inside, mark);
        }
        break;
    }
    case DFC_SCROLL: {
        const RECT glyph = pushFrame(dc, r, state);
        // The low two bits of the scroll arrow kinds already match arrowGlyph's directions, 0 up
        // to 3 right. The combo box button gets the down arrow.
        const int direction = kind == DFCS_SCROLLCOMBOBOX ? 1 : static_cast<int>(kind & 3);
        arrowGlyph(dc, glyph, direction, ink);
        break;
    }
    case DFC_CAPTION:
        // pushFrame runs first, as an argument, so the glyph is drawn on top of the face and
        // follows the shift of a pushed button.
        drawCaptionGlyph(dc, pushFrame(dc, r, state), kind, ink);
        break;
    case DFC_MENU:
        // Menu glyphs are black on white whatever the state bits or the system colours say, so
        // `ink` plays no part here.
        fillColor(dc, r, RGB(255, 255, 255));
        if (kind == DFCS_MENUCHECK) {
            checkGlyph(dc, r, RGB(0, 0, 0));
        } else if (kind == DFCS_MENUBULLET) {
            const LONG cx = (r.left + r.right) / 2;
            const LONG cy = (r.top + r.bottom) / 2;
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
            HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
            // Ellipse leaves out the right and bottom coordinates, so -3 and +4 give a bullet
            // seven pixels wide around the centre.
            Ellipse(dc, cx - 3, cy - 3, cx + 4, cy + 4);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
        } else {
            arrowGlyph(dc, r, 3, RGB(0, 0, 0));
        }
        break;
    default:
        // An unknown type fails before anything is drawn and leaves the caller's rectangle alone.
        return FALSE;
    }
    // After pushFrame `r` is the inside of the frame; the radio button, check box and menu
    // branches leave it as it came in.
    if (state & DFCS_ADJUSTRECT)
        *rect = r;
    return TRUE;
}

namespace {

// One line as it will be drawn, with its prefixes already out. Code that cuts `text` has to move
// or clear `underline` too, as DrawTextW does after wrapping and shortening.
struct Line {
    std::u16string text;
    int underline = -1; // index of the prefixed character in `text`
};

// Takes the font's metrics once, when it is built, but measures text with whatever font the DC has
// at that moment. The same font must therefore stay selected for as long as the object is used.
class Measure {
public:
    Measure(HDC dc, UINT format) : m_dc(dc), m_format(format)
    {
        // Zeroed first, so that a failed query leaves the height at 0, which DrawTextW takes as a
        // reason to give up.
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        height = tm.tmHeight;
        ascent = tm.tmAscent;
        // Tab stops are eight average characters apart. The distance must be at least 1 because
        // width() divides by it.
        tab = std::max<LONG>(1, tm.tmAveCharWidth * 8);
    }
    // The width of text[0, n), with tabs expanded when asked.
    LONG width(const std::u16string& text, std::size_t n) const
    {
        LONG x = 0;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= n; ++i) {
            // The end is tested before the character, so text[n] is not read, and reaching it
            // closes the last run.
            if (i == n || ((m_format & DT_EXPANDTABS) && text[i] == u'\t')) {
                x += run(text, start, i);
                if (i < n)
                    x = (x / tab + 1) * tab;
                // A tab moves on to the next stop, even from exactly on one. With stops 40 apart,
                // 25 goes to 40 and 40 goes to 80.
                start = i + 1;
            }
        }
        return x;
    }
    LONG width(const std::u16string& text) const { return width(text, text.size()); }
    LONG run(const std::u16string& text, std::size_t from, std::size_t to) const
    {
        if (to <= from)
            return 0;
        SIZE size{};
        GetTextExtentPoint32W(m_dc, text.data() + from, static_cast<int>(to - from), &size);
        return size.cx;
    }

    LONG height = 0;
    LONG ascent = 0;
    LONG tab = 8;

private:
    HDC m_dc;
    UINT m_format;
};

// Breaks a paragraph into lines no wider than `limit`: at spaces and after
// hyphens, inside a word only when it alone is too wide.
std::vector<std::u16string> wrap(const std::u16string& text, LONG limit, const Measure& measure)
{
    std::vector<std::u16string> lines;
    std::u16string rest = text;
    // Each round takes one line off the front of `rest`. It ends because at least one character is
    // removed every time.
    while (!rest.empty()) {
        if (measure.width(rest) <= limit) {
            lines.push_back(rest);
            break;
        }
        std::size_t fit = 0; // characters that fit
        // Measures the whole beginning of the line each time instead of adding up characters, so
        // tabs count with their expanded width.
        while (fit < rest.size() && measure.width(rest, fit + 1) <= limit)
            ++fit;
        std::size_t cut = 0;
        // Walks back from the last character that fits to the nearest break. If 8 characters of
        // "hello world" fit, the walk stops at 6, just after the space: the line is "hello" and
        // "world" is left.
        for (std::size_t i = fit; i > 0; --i) {
            const char16_t c = rest[i];
            const char16_t before = rest[i - 1];
            if (i <= rest.size() && (c == u' ' || before == u'-' || before == u' ')) {
                cut = i;
                break;
            }
        }
        if (fit < rest.size() && rest[fit] == u' ')
            cut = fit;
        // No break was found, so the word itself is cut. At least one character is taken even if
        // none fits, or the loop would not end.
        if (cut == 0)
            cut = std::max<std::size_t>(fit, 1);
        std::u16string line = rest.substr(0, cut);
        while (!line.empty() && line.back() == u' ')
            line.pop_back();
        lines.push_back(line);
        std::size_t next = cut;
        // Spaces at a break belong to neither line: those before it were trimmed above, those
        // after it are skipped here.
        while (next < rest.size() && rest[next] == u' ')
            ++next;
        rest = rest.substr(next);
    }
    // An empty paragraph still yields one empty line, so blank lines keep their height.
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

// Takes the "&" prefixes out: "&&" is "&", "&x" underlines x.
Line stripPrefixes(const std::u16string& text)
{
    Line line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            // The character is pushed just below, so the current length is the index it will have.
            // Only the first prefix sets the underline: "&File" gives "File" with 0, while "A&&B"
            // gives "A&B" with none.
            if (text[i] != u'&' && line.underline < 0)
                line.underline = static_cast<int>(line.text.size());
        } else if (text[i] == u'&') {
            // A lone "&" at the very end has nothing to mark and is dropped.
            continue;
        }
        line.text.push_back(text[i]);
    }
    return line;
}

// Splits at tabs exactly as Measure::width does and takes each run's x from it, so the drawn text
// agrees with the measured widths. The tabs themselves are not drawn.
void drawRun(HDC dc, LONG x, LONG y, const std::u16string& text, UINT format, const RECT& clip,
             const Measure& m)
{
    const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || ((format & DT_EXPANDTABS) && text[i] == u'\t')) {
            if (i > start)
                ExtTextOutW(dc, x + m.width(text, start), y, options, &clip, text.data() + start,
                            static_cast<UINT>(i - start), nullptr);
            start = i + 1;
        }
    }
}

} // namespace

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format)
{
    // Null text is accepted only with a count of 0. It then counts as empty text, which still
    // makes one line and returns its height.
    if (!rect || (!text && count != 0))
        return 0;
    std::u16string all;
    if (text)
        all = count < 0 ? std::u16string(text) : std::u16string(text, static_cast<std::size_t>(count));
    const Measure measure(dc, format);
    if (measure.height <= 0)
        return 0;
    const LONG limit = rect->right - rect->left;

    // Paragraphs, then lines.
    std::vector<Line> lines;
    std::vector<std::u16string> paragraphs;
    if (format & DT_SINGLELINE) {
        // A single line has its line breaks removed without a space in their place: "a\r\nb"
        // becomes "ab".
        std::u16string one;
        for (char16_t c : all)
            if (c != u'\r' && c != u'\n')
                one.push_back(c);
        paragraphs.push_back(one);
    } else {
        std::u16string current;
        for (std::size_t i = 0; i < all.size(); ++i) {
            // The "\r" of a "\r\n" pair is skipped, so that the pair ends one paragraph and not
            // two. Alone, either character ends one.
            if (all[i] == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n')
                continue;
            if (all[i] == u'\n' || all[i] == u'\r') {
                paragraphs.push_back(current);
                current.clear();
            } else {
                current.push_back(all[i]);
            }
        }
        // Whatever follows the last break is a paragraph even when empty, so "a\n" makes two
        // lines.
        paragraphs.push_back(current);
    }
    for (const std::u16string& p : paragraphs) {
        // Prefixes go before wrapping, so that the widths are those of the text as drawn.
        Line stripped = (format & DT_NOPREFIX) ? Line{p, -1} : stripPrefixes(p);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            std::size_t offset = 0;
            for (std::u16string& piece : wrap(stripped.text, limit, measure)) {
                // wrap() drops spaces at the breaks, so each piece has to be found again in the
                // paragraph. Searching on from the previous piece keeps repeated words apart. In
                // "Open &file", split at the space, the underline 5 becomes 0 in the second line.
                const std::size_t at = stripped.text.find(piece, offset);
                Line line{piece, -1};
                if (stripped.underline >= 0 && at != std::u16string::npos &&
                    static_cast<std::size_t>(stripped.underline) >= at &&
                    static_cast<std::size_t>(stripped.underline) < at + piece.size())
                    line.underline = static_cast<int>(stripped.underline - at);
                if (at != std::u16string::npos)
                    offset = at + piece.size();
                lines.push_back(std::move(line));
            }
        } else {
            lines.push_back(std::move(stripped));
        }
    }
    if (format & DT_END_ELLIPSIS) {
        const std::u16string ellipsis = u"\u2026";
        for (Line& line : lines) {
            if (measure.width(line.text) <= limit)
                continue;
            // Shortens until the text and the ellipsis fit together. If the ellipsis alone is too
            // wide, it is still what remains.
            while (!line.text.empty() && measure.width(line.text + ellipsis) > limit)
                line.text.pop_back();
            line.text += ellipsis;
            // The last index is now the ellipsis, so an underline there or beyond belonged to a
            // character that was cut.
            if (line.underline >= static_cast<int>(line.text.size()) - 1)
                line.underline = -1;
        }
    }

    const LONG total = measure.height * static_cast<LONG>(lines.size());
    // Measuring comes after wrapping and shortening, so the size is that of the lines that would
    // be drawn. Left and top stay, and nothing is drawn.
    if (format & DT_CALCRECT) {
        LONG widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, measure.width(line.text));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    LONG y = rect->top;
    // Vertical placement applies to single-line text only, and DT_VCENTER wins over DT_BOTTOM.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - measure.height) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - measure.height;
    }
    // Makes x and y mean the top left of the text, whatever alignment the DC had; the old one is
    // restored at the end.
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    for (const Line& line : lines) {
        const LONG width = measure.width(line.text);
        LONG x = rect->left;
        // Text wider than the rectangle gives a negative offset and sticks out on both sides by
        // the same amount.
        if (format & DT_CENTER)
            x = rect->left + (limit - width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - width;
        drawRun(dc, x, y, line.text, format, *rect, measure);
        if (line.underline >= 0) {
            const auto at = static_cast<std::size_t>(line.underline);
            // The widths up to and including the character give its two sides, tabs included. The
            // bar is one pixel high, just under the baseline.
            const LONG left = x + measure.width(line.text, at);
            const LONG right = x + measure.width(line.text, at + 1);
            RECT bar{left, y + measure.ascent + 1, right, y + measure.ascent + 2};
            // If the bar lies wholly outside, the intersection is empty and fillColor draws
            // nothing.
            if (!(format & DT_NOCLIP))
                IntersectRect(&bar, &bar, rect);
            fillColor(dc, bar, GetTextColor(dc));
        }
        y += measure.height;
    }
    SetTextAlign(dc, oldAlign);
    return total;
}

} // namespace winapi
