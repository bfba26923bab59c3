// Our "Button" theme: push-button faces in five states, drawn with GDI.

#include "winapi/uxtheme.h"

#include "threads/BuiltinModules.h"

#include <cctype>
#include <string>

namespace winapi {

// Draws push buttons for callers that hold a theme handle, which is a heap-allocated ThemeRecord.
// OpenThemeData creates one when the class list names the button class, and CloseThemeData deletes
// it. The drawing and measuring functions refuse a part or state outside the supported push-button
// range, then take colours from lookOf or apply a fixed inset. registerThemeModule makes the
// functions available by name as a built-in module.
struct ThemeRecord {
    int classId = 0; // 1: Button
};

namespace {

// Content and extent use the same inset in opposite directions, so each undoes the other.
constexpr int kContentInset = 3;
constexpr int kCornerDiameter = 6; // radius 3

struct Look {
    COLORREF face;
    COLORREF border;
    int borderWidth;
};

// Relies on the state constants being consecutive. Since lookOf has a default case, this check is
// what keeps unknown states from being drawn as normal.
bool validPushState(int part, int state)
{
    return part == BP_PUSHBUTTON && state >= PBS_NORMAL && state <= PBS_DEFAULTED;
}

Look lookOf(int state)
{
    switch (state) {
    case PBS_HOT:
        return {RGB(229, 241, 251), RGB(0, 120, 215), 1};
    case PBS_PRESSED:
        return {RGB(204, 228, 247), RGB(0, 84, 153), 1};
    case PBS_DISABLED:
        return {RGB(204, 204, 204), RGB(191, 191, 191), 1};
    case PBS_DEFAULTED:
        return {RGB(225, 225, 225), RGB(0, 120, 215), 2};
    // PBS_NORMAL, as the drawing function has already checked the state.
    default:
        return {RGB(225, 225, 225), RGB(173, 173, 173), 1};
    }
}

// Splits the list at semicolons, trims spaces and compares without regard to case: "Edit; BUTTON"
// yields "edit", then "button", which matches. A null list names nothing.
bool namesButton(LPCWSTR classList)
{
    if (!classList)
        return false;
    std::u16string list(classList);
    std::size_t start = 0;
    // Ends because start becomes size + 1 after the last name; a start equal to the size is an
    // empty last name.
    while (start <= list.size()) {
        std::size_t end = list.find(u';', start);
        if (end == std::u16string::npos)
            end = list.size();
        std::u16string name = list.substr(start, end - start);
        while (!name.empty() && name.front() == u' ')
            name.erase(name.begin());
        while (!name.empty() && name.back() == u' ')
            name.pop_back();
        // Only ASCII is lowered; the test also keeps the argument within the range tolower
        // accepts.
        for (char16_t& c : name)
            if (c < 0x80)
                c = static_cast<char16_t>(std::tolower(static_cast<int>(c)));
        if (name == u"button")
            return true;
        start = end + 1;
    }
    return false;
}

// A rounded rectangle of the colour, `inset` inside `r`.
void roundedFill(HDC dc, RECT r, int inset, COLORREF colour)
{
    InflateRect(&r, -inset, -inset);
    // The inset can use up a small rectangle: 4 pixels wide with an inset of 2 leaves nothing to
    // fill.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    // The pen has the fill colour, otherwise RoundRect would outline the shape with whatever pen
    // was selected.
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // Corners tighten as the shape shrinks: 6 for no inset, 6 - 2 + 2 = 6 for an inset of 1, 6 - 4
    // + 2 = 4 for 2.
    const int diameter = inset ? kCornerDiameter - 2 * inset + 2 : kCornerDiameter;
    RoundRect(dc, r.left, r.top, r.right, r.bottom, diameter, diameter);
    // The old objects go back first, because a brush or pen must not be deleted while it is
    // selected into a DC.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

} // namespace

// The window is not used. The caller owns the result and gives it back through CloseThemeData;
// null means that no listed class is supported.
HTHEME OpenThemeData(HWND, LPCWSTR classList)
{
    if (!namesButton(classList)) {
        return nullptr;
    }
    auto* theme = new ThemeRecord;
    theme->classId = 1;
    return theme;
}

HRESULT CloseThemeData(HTHEME theme)
{
    if (!theme)
        return E_INVALIDARG;
    delete theme;
    return S_OK;
}

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip)
{
    if (!theme || !dc || !rect || !validPushState(part, state))
        return E_INVALIDARG;
    // Saved so that RestoreDC removes the clipping added below, which would otherwise affect the
    // caller's later drawing.
    const int saved = SaveDC(dc);
    if (clip)
        IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    const Look look = lookOf(state);
    // The border is a full shape in its colour with the face painted over it, so a ring of
    // borderWidth remains: 2 pixels for PBS_DEFAULTED, 1 for the others.
    roundedFill(dc, *rect, 0, look.border);
    roundedFill(dc, *rect, look.borderWidth, look.face);
    RestoreDC(dc, saved);
    return S_OK;
}

HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int count, DWORD textFlags,
                      DWORD, const RECT* rect)
{
    if (!theme || !dc || !rect || !text || !validPushState(part, state))
        return E_INVALIDARG;
    // A copy, because DrawTextW takes a modifiable rectangle and changes it with flags such as
    // DT_CALCRECT.
    RECT target = *rect;
    // Keeps the face visible behind the letters. Mode and colour are both put back afterwards.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour =
        SetTextColor(dc, state == PBS_DISABLED ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, text, count, &target, textFlags);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    return S_OK;
}

HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC, int part, int state, const RECT* bounding,
                                      RECT* content)
{
    if (!theme || !bounding || !content || !validPushState(part, state))
        return E_INVALIDARG;
    *content = *bounding;
    // A bounding rectangle of (0,0,75,23) gives the content (3,3,72,20).
    InflateRect(content, -kContentInset, -kContentInset);
    return S_OK;
}

HRESULT GetThemeBackgroundExtent(HTHEME theme, HDC, int part, int state, const RECT* content, RECT* extent)
{
    if (!theme || !content || !extent || !validPushState(part, state))
        return E_INVALIDARG;
    *extent = *content;
    InflateRect(extent, kContentInset, kContentInset);
    return S_OK;
}

// True for a valid face because its rounded corners leave pixels of the rectangle unpainted; a
// null theme gives FALSE.
BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state)
{
    return theme && validPushState(part, state) ? TRUE : FALSE;
}

namespace detail {

// Runs during static initialisation, called by the initialiser of g_registered in Registrar.cpp.
void registerThemeModule()
{
    static const BuiltinExport exports[] = {
        {"OpenThemeData", exportOf(&OpenThemeData)},
        {"CloseThemeData", exportOf(&CloseThemeData)},
        {"DrawThemeBackground", exportOf(&DrawThemeBackground)},
        {"DrawThemeText", exportOf(&DrawThemeText)},
        {"GetThemeBackgroundContentRect", exportOf(&GetThemeBackgroundContentRect)},
        {"GetThemeBackgroundExtent", exportOf(&GetThemeBackgroundExtent)},
        {"IsThemeBackgroundPartiallyTransparent", exportOf(&IsThemeBackgroundPartiallyTransparent)},
    };
    registerBuiltinModule("uxtheme.dll", exports);
}

} // namespace detail

} // namespace winapi
