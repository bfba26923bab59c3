// The default WM_NCPAINT: frames, the caption with its small icon, title
// and buttons, WS_BORDER, the menu bar and scroll bars (through the
// controls' painters) and the client and static edges, in the classic palette.

#include "user32/Draw.h"
#include "user32/WindowManager.h"

#include "winapi/user32.h"

#include <algorithm>

namespace winapi::detail {
namespace {

// Paints what surrounds a window's client area, in coordinates counted from the window's top left
// corner. paintNonClient copies the window's state under the lock, then draws the frame, caption,
// menu bar and scroll bars, and last the sunken edges round the client. The menu bar and scroll
// bars go to the painters installed through setNonClientPainters, or to paintMenuBar and
// paintScrollBars where none is set. Each part starts from the space the parts before it used up,
// so the insets and the order of steps must agree.
HFONT captionFont()
{
    // Created on first use and shared by later paints, so it must not be deleted after drawing.
    static HFONT font =
        CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY, 0, u"");
    return font;
}

HookSlot<NonClientPainters>& paintersSlot()
{
    static auto* slot = new HookSlot<NonClientPainters>;
    return *slot;
}

// Runs a painter clipped to its part, or fills the part with a system colour.
template <class Paint> void paintPart(HDC dc, const RECT& part, bool hooked, int color, const Paint& paint)
{
    // Scroll bars the window does not have arrive here as empty rectangles.
    if (IsRectEmpty(&part))
        return;
    if (!hooked) {
        FillRect(dc, &part, GetSysColorBrush(color));
        return;
    }
    // Saving and restoring the DC undoes the clip as well as any pen, font or colour the painter
    // left selected, so that the next part starts from a known state.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, part.left, part.top, part.right, part.bottom);
    paint(part);
    RestoreDC(dc, saved);
}

} // namespace

void setNonClientPainters(NonClientPainters painters)
{
    paintersSlot().set(std::move(painters));
}

NonClientPainters nonClientPainters()
{
    return paintersSlot().get();
}

void paintNonClient(HWND window)
{
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT windowRect{};
    RECT client{};
    std::u16string title;
    bool active = false;
    HICON classIcon = nullptr;
    int menuRows = 0;
    {
        // Everything needed is copied within this block, so the drawing and the installed painters
        // run after the LockedWindow is gone.
        LockedWindow w(window, Roots::Refused);
        if (!w)
            return;
        style = w->style;
        exStyle = w->exStyle;
        windowRect = RECT{0, 0, w->window.right - w->window.left, w->window.bottom - w->window.top};
        // From screen to window coordinates: with the window at x = 100, a client starting at 104
        // starts at 4.
        client = rectOffset(w->client, -w->window.left, -w->window.top);
        title = w->text;
        active = w.state().input.active == window;
        // An icon set on the window itself wins over that of its class.
        classIcon = w->smallIcon ? w->smallIcon : w->windowClass->smallIcon;
        menuRows = menuRowsOf(*w);
    }
    HDC dc = GetWindowDC(window);
    if (!dc)
        return;
    // Leave the client alone.
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);

    const LONG frame = frameThickness(style, exStyle);
    RECT r = windowRect;
    if (frame > 0) {
        if (frame == 1) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        } else {
            RECT edge = r;
            DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_ADJUST);
            const int border = (style & WS_THICKFRAME) ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                                       : COLOR_BTNFACE;
            // The raised edge has already used two pixels and shrunk `edge` by them, so a frame of
            // 4 gets two more rings in the border colour and a frame of 2 gets none.
            for (LONG i = 2; i < frame; ++i) {
                FrameRect(dc, &edge, GetSysColorBrush(border));
                InflateRect(&edge, -1, -1);
            }
        }
        InflateRect(&r, -frame, -frame);
    }
    // Insets without the client and static edges: the top less the frame is the caption height,
    // and the left is compared further down to find the width of those edges.
    const Insets plain = frameInsets(style, exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), 0, false);
    const LONG captionHeight = plain.top - frame;
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so both must be set; a mere border is
    // no caption.
    if (captionHeight > 0 && (style & WS_CAPTION) == WS_CAPTION) {
        RECT caption{r.left, r.top, r.right, r.top + captionHeight};
        FillRect(dc, &caption, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        const COLORREF text = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
        LONG left = caption.left + 4;
        if (classIcon && (style & WS_SYSMENU) && !(exStyle & WS_EX_TOOLWINDOW)) {
            const LONG size = fixedMetric(SM_CXSMICON);
            // Centred in the caption: with a height of 23 and an icon of 16 it starts (23 - 16) /
            // 2 = 3 pixels down.
            DrawIconEx(dc, left, caption.top + (captionHeight - size) / 2, classIcon, size, size, 0, nullptr,
                       DI_NORMAL);
            left += size + 4;
        }
        // Buttons from the right: close, maximise or restore, minimise.
        LONG right = caption.right - 2;
        // A caption of 23 gives buttons 19 high and, with the 4 added below, 23 wide.
        const LONG button = std::max<LONG>(captionHeight - 4, 8);
        // Each call moves `right` past the button it drew, so the order of calls sets the places
        // from right to left. With `right` at 298 the box spans 275 to 298 and the next one ends
        // at 273.
        auto placeButton = [&](UINT kind) {
            RECT box{right - button - 4, caption.top + 2, right, caption.top + 2 + button};
            FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
            RECT edge = box;
            DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
            drawCaptionGlyph(dc, box, kind, GetSysColor(COLOR_BTNTEXT));
            right = box.left - 2;
        };
        if (style & WS_SYSMENU) {
            placeButton(DFCS_CAPTIONCLOSE);
            // Either style brings both buttons.
            if (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
                placeButton((style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX);
                placeButton(DFCS_CAPTIONMIN);
            }
        }
        HGDIOBJ oldFont = SelectObject(dc, captionFont());
        const COLORREF oldColor = SetTextColor(dc, text);
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        // The title gets what is left between the icon and the leftmost button, so it has to come
        // after both. DT_NOPREFIX shows an ampersand as it is, and a title too long ends in an
        // ellipsis.
        RECT titleBox{left, caption.top, right, caption.bottom};
        DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &titleBox,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SetBkMode(dc, oldMode);
        SetTextColor(dc, oldColor);
        SelectObject(dc, oldFont);
    }
    // One copy serves the whole paint, so replacing the painters meanwhile does not mix two sets.
    const NonClientPainters painters = nonClientPainters();
    if (menuRows > 0) {
        // The menu follows directly below the caption, or the frame if there is no caption; two
        // rows of 20 make a band 40 high.
        const LONG top = r.top + std::max<LONG>(captionHeight, 0);
        const RECT band{r.left, top, r.right, top + menuRows * fixedMetric(SM_CYMENU)};
        if (painters.menuBar)
            paintPart(dc, band, true, COLOR_MENUBAR,
                      [&](const RECT& bar) { painters.menuBar(window, dc, bar); });
        else
            paintMenuBar(window, dc, band);
    }
    // The scroll bars and their corner, right of and below the client.
    RECT inside = client;
    // Both stay empty without their style. `inside` grows to the client plus its bars, for the
    // corner and the edges below.
    RECT vertical{};
    RECT horizontal{};
    if (style & WS_VSCROLL) {
        inside.right += fixedMetric(SM_CXVSCROLL);
        vertical = RECT{client.right, client.top, inside.right, client.bottom};
    }
    if (style & WS_HSCROLL) {
        inside.bottom += fixedMetric(SM_CYHSCROLL);
        horizontal = RECT{client.left, client.bottom, client.right, inside.bottom};
    }
    if (painters.scrollBar) {
        paintPart(dc, vertical, true, COLOR_SCROLLBAR,
                  [&](const RECT& bar) { painters.scrollBar(window, dc, true, bar); });
        paintPart(dc, horizontal, true, COLOR_SCROLLBAR,
                  [&](const RECT& bar) { painters.scrollBar(window, dc, false, bar); });
        // Only with both bars is there a square that belongs to neither.
        if (!IsRectEmpty(&vertical) && !IsRectEmpty(&horizontal)) {
            const RECT corner{client.right, client.bottom, inside.right, inside.bottom};
            FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
        }
    } else {
        // The window's own scroll bars, with their corner.
        paintScrollBars(window, dc);
    }
    // The client and static edges sit right round the client and its scroll bars.
    const Insets all = frameInsets(style, exStyle, 0, false);
    // The width the two edge styles add on each side; 0 when the window has neither.
    const LONG edge = all.left - plain.left;
    if (edge > 0) {
        // The box grows outwards from the client and its bars, so the edges fall outside them. If
        // both styles are set, BF_ADJUST shrinks the box past the client edge and the static edge
        // is drawn within it.
        RECT box = inside;
        InflateRect(&box, edge, edge);
        if (exStyle & WS_EX_CLIENTEDGE)
            DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        if (exStyle & WS_EX_STATICEDGE)
            DrawEdge(dc, &box, BDR_SUNKENOUTER, BF_RECT);
    }
    ReleaseDC(window, dc);
}

} // namespace winapi::detail
