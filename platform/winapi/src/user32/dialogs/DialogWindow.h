#pragma once
// Internal: the private dialog class "#32770" and modal runs of its windows,
// shared by the message box, the file and folder dialogs. A dialog's
// procedure answers first; the class's defaults: the face colour, DM_GETDEFID
// from the default id, WM_CLOSE as IDCANCEL.

#include "winapi/user32.h"

#include <functional>
#include <string_view>

namespace winapi::detail {

// True with `result` set when it answered the message.
using DialogProcedure = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)>;

LRESULT dialogWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A hidden popup of class "#32770" with a caption, owned by `owner`'s
// top-level window, of that client size, centred on the owner (or on the
// work area); null when it could not be made.
HWND createDialogWindow(HWND owner, std::u16string_view title, SIZE client, DialogProcedure procedure,
                        DWORD exStyle = 0);

// The default button's id (DM_GETDEFID).
void setDialogDefaultId(HWND dialog, int id);

// Shows the dialog and runs its GetMessageW loop with IsDialogMessageW until
// endDialog or the window's destruction by any path. The owner (without one
// and with `taskModal`, every other window of the thread) is disabled for the
// run and enabled again on every way out, exceptions included; the dialog is
// destroyed and the owner activated afterwards. The focus starts on the
// control `focusId`, else the default button. The value given to
// endDialog, else `whenDestroyed`.
INT_PTR runModalDialog(HWND dialog, bool taskModal, INT_PTR whenDestroyed, int focusId = 0);
void endDialog(HWND dialog, INT_PTR result);

// A child control of the dialog in the default GUI font.
HWND dialogControl(HWND dialog, const char16_t* className, std::u16string_view text, DWORD style, RECT rect,
                   int id, DWORD exStyle = 0);

} // namespace winapi::detail
