/*
 * Supplies the behaviour that the built-in controls share and registers their window classes. A
 * control procedure offers a message to commonControlMessage first and handles it itself when the
 * answer is false. While painting, controlColors lets the parent choose colours and brush before
 * drawingFont picks the font, and notifyParent reports events back to that parent through a
 * synchronous WM_COMMAND. Class registration runs once per process, however many threads ask for
 * it.
 */
#include "user32/controls/Control.h"

#include "user32/WindowManager.h"
#include "user32/dialogs/DialogWindow.h"
#include "user32/menus/Menu.h"

#include <mutex>

namespace winapi::detail {

// When this answers true, `result` is the message's final answer and the caller returns it. When
// it answers false, `result` is left untouched.
bool commonControlMessage(HWND window, ControlState& state, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT& result)
{
    switch (message) {
    case WM_SETFONT:
        state.font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam is the sender's redraw flag; without it the new font shows at the
        // next repaint.
        if (LOWORD(static_cast<DWORD_PTR>(lParam)))
            InvalidateRect(window, nullptr, TRUE);
        result = 0;
        return true;
    case WM_GETFONT:
        result = reinterpret_cast<LRESULT>(state.font);
        return true;
    case WM_SETTEXT:
        // The default procedure stores the text first, so that the repaint requested next draws
        // the new text.
        result = DefWindowProcW(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, TRUE);
        return true;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, TRUE);
        result = 0;
        return true;
    default:
        return false;
    }
}

HFONT drawingFont(const ControlState& state)
{
    return state.font ? state.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HBRUSH controlColors(HWND window, HDC dc, UINT message)
{
    // For a window without WS_CHILD, GetParent can answer the owner. The style test keeps an owner
    // from being asked for colours.
    HWND parent = (styleOf(window) & WS_CHILD) ? GetParent(window) : nullptr;
    if (parent) {
        const LRESULT brush =
            SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
        if (brush)
            return reinterpret_cast<HBRUSH>(brush);
    }
    // Reached without a parent or when the parent answers 0. The default procedure sets up the
    // same context, so the caller can read its text colour afterwards in both cases.
    return reinterpret_cast<HBRUSH>(
        DefWindowProcW(window, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
}

// SendMessageW returns after the parent's handler has run, so that handler may already have
// changed or destroyed the control when this returns.
void notifyParent(HWND window, WORD code)
{
    HWND parent = GetParent(window);
    if (!parent)
        return;
    const int id = GetDlgCtrlID(window);
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                 reinterpret_cast<LPARAM>(window));
}

std::vector<HWND> childrenInOrder(HWND parent)
{
    std::vector<HWND> children;
    // GW_CHILD gives the topmost child. The walk starts at the bottom one and goes upwards, which
    // turns the z-order into creation order; no children gives an empty vector.
    HWND first = GetWindow(parent, GW_CHILD);
    for (HWND h = first ? GetWindow(first, GW_HWNDLAST) : nullptr; h; h = GetWindow(h, GW_HWNDPREV))
        children.push_back(h);
    return children;
}

DWORD styleOf(HWND window)
{
    return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
}

void ensureControlClasses()
{
    static std::once_flag once;
    // One structure is reused for the whole series, so a field that is not assigned again carries
    // over. The arrow cursor set before COMBOBOX also serves the classes after it, and the
    // background brush is set last so that the earlier classes have none. Moving a block can
    // change its class.
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = buttonProcedure;
        wc.lpszClassName = u"BUTTON";
        registerSystemClass(wc);
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = staticProcedure;
        wc.lpszClassName = u"STATIC";
        registerSystemClass(wc);
        wc.style = CS_DBLCLKS;
        wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
        wc.lpfnWndProc = editProcedure;
        wc.lpszClassName = u"EDIT";
        registerSystemClass(wc);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = comboBoxProcedure;
        wc.lpszClassName = u"COMBOBOX";
        registerSystemClass(wc);
        wc.style = 0;
        wc.lpfnWndProc = comboListProcedure;
        wc.lpszClassName = u"ComboLBox";
        registerSystemClass(wc);
        wc.lpfnWndProc = popupMenuProcedure;
        wc.lpszClassName = u"#32768";
        registerSystemClass(wc);
        wc.lpfnWndProc = dialogWindowProcedure;
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = u"#32770";
        registerSystemClass(wc);
        // These run inside the same call_once, after the built-in classes exist. A registrar must
        // not call ensureControlClasses itself, since that would wait on the flag being held here.
        setMenuHook(trackMenuBar);
        runClassRegistrars();
    });
}

} // namespace winapi::detail
