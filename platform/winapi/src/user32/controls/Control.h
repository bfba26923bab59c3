#pragma once
// Internal: what the built-in controls share. Each control's state derives
// from ControlState and lives behind its window (setControlState) from
// WM_NCCREATE until the window manager frees it after WM_NCDESTROY.

#include "user32/WindowManager.h"
#include "winapi/user32.h"
#include "winapi/user32/controls.h"

#include <memory>
#include <vector>

namespace winapi::detail {

struct ControlState {
    virtual ~ControlState() = default;
    HFONT font = nullptr; // WM_SETFONT; null draws with DEFAULT_GUI_FONT
    bool focused = false;
};

template <class State> std::shared_ptr<State> stateOf(HWND window)
{
    return std::static_pointer_cast<State>(controlState(window));
}

// The messages every control answers alike (WM_SETFONT, WM_GETFONT, the text
// messages with a repaint, WM_ENABLE); false for the others.
bool commonControlMessage(HWND window, ControlState& state, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT& result);

// WM_PAINT: `draw` gets the context of wParam, else BeginPaint's.
template <class Draw> void paintWith(HWND window, WPARAM context, Draw draw)
{
    if (context) {
        draw(reinterpret_cast<HDC>(context));
        return;
    }
    PAINTSTRUCT ps{};
    if (HDC dc = BeginPaint(window, &ps)) {
        draw(dc);
        EndPaint(window, &ps);
    }
}

// The font to draw with.
HFONT drawingFont(const ControlState& state);

// Sends the parent `message` (a WM_CTLCOLOR*) for the context and answers the
// brush to fill with; a zero answer, or no parent, leaves the default
// colours of that message in the context and answers their brush.
HBRUSH controlColors(HWND window, HDC dc, UINT message);

// WM_COMMAND with MAKEWPARAM(id, code) and the control to its parent.
void notifyParent(HWND window, WORD code);

// The child windows of `parent` in creation order (the reverse of the
// z-order: new children go on top).
std::vector<HWND> childrenInOrder(HWND parent);

// The style bits of a window.
DWORD styleOf(HWND window);

// The built-in classes, registered on the first use of a class name.
void ensureControlClasses();
LRESULT buttonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT staticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT editProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT comboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT comboListProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace winapi::detail
