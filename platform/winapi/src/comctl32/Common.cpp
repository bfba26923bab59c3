/*
 * Gives the common controls their shared helpers: notifications to the parent, text copies, class
 * registration and font measuring. notifyCode makes a bare header for notifyParent, which
 * completes and sends it; both copyText overloads end in copyUnits. The control classes are
 * registered by registerCommonControlClasses, not by InitCommonControlsEx, which just reports
 * success.
 */
#include "comctl32/Common.h"
#include "comctl32/DateTime.h"

#include <algorithm>

namespace winapi {

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*)
{
    return TRUE;
}

} // namespace winapi

namespace winapi::detail {

LRESULT notifyParent(HWND window, NMHDR& header, UINT code)
{
    header.hwndFrom = window;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
    header.code = code;
    HWND parent = GetParent(window);
    if (!parent)
        return 0;
    // Sent, not posted: the header may live on the caller's stack and may head a larger structure
    // such as NMDATETIMECHANGE, which the parent reads before this returns.
    return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT notifyCode(HWND window, UINT code)
{
    NMHDR header{};
    return notifyParent(window, header, code);
}

std::u16string fromLatin1(const char* text)
{
    std::u16string result;
    // Without the step through unsigned char, byte 0xE9 would become U+FFE9 where char is signed.
    if (text)
        for (; *text; ++text)
            result.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return result;
}

std::string toLatin1(const std::u16string& text)
{
    std::string result;
    result.reserve(text.size());
    for (char16_t c : text)
        result.push_back(c > 0xFF ? '?' : static_cast<char>(c));
    return result;
}

namespace {

template <class Unit, class Text> int copyUnits(const Text& text, Unit* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // One unit is held back for the terminator: "Monday" into 5 units gives "Mond" and returns 4.
    const int length = std::min<int>(static_cast<int>(text.size()), size - 1);
    for (int i = 0; i < length; ++i)
        buffer[i] = static_cast<Unit>(text[static_cast<std::size_t>(i)]);
    buffer[length] = 0;
    return length;
}

} // namespace

int copyText(const std::u16string& text, char16_t* buffer, int size)
{
    return copyUnits(text, buffer, size);
}

int copyText(const std::u16string& text, char* buffer, int size)
{
    return copyUnits(toLatin1(text), buffer, size);
}

void registerCommonControlClasses()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Without CS_DBLCLKS the procedures would get no WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    const struct {
        const char16_t* name;
        WNDPROC procedure;
    } classes[] = {
        {PROGRESS_CLASSW, progressProcedure},      {TRACKBAR_CLASSW, trackbarProcedure},
        {WC_TABCONTROLW, tabControlProcedure},     {WC_HEADERW, headerProcedure},
        {WC_LISTVIEWW, listViewProcedure},         {DATETIMEPICK_CLASSW, dateTimePickerProcedure},
        {MONTHCAL_CLASSW, monthCalendarProcedure}, {TOOLTIPS_CLASSW, toolTipsProcedure},
    };
    for (const auto& c : classes) {
        wc.lpfnWndProc = c.procedure;
        wc.lpszClassName = c.name;
        registerSystemClass(wc);
    }
}

int fontHeight(HWND window, const ControlState& state)
{
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, drawingFont(state));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The old font goes back before the release, so the device context does not keep the control's
    // font selected.
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return metrics.tmHeight;
}

} // namespace winapi::detail
