// The private dialog class "#32770" and the modal run of its windows.

#include "user32/dialogs/DialogWindow.h"

#include "user32/MessageQueue.h"
#include "user32/WindowManager.h"
#include "user32/controls/Control.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace winapi::detail {

namespace {

// Carries a dialog's procedure, default button and outcome between the window and its modal run.
// createDialogWindow attaches it to the new window, dialogWindowProcedure consults it for each
// message, and endDialog records the result that ends the loop in runModalDialog. It is shared, so
// the run can still read the result after the window has been destroyed.
struct DialogState {
    DialogProcedure procedure;
    int defaultId = IDOK;
    bool ended = false;
    INT_PTR result = 0;
};

// Null when the window has no state, which the callers check. The cast is unchecked, so it suits
// windows of the dialog class alone.
std::shared_ptr<DialogState> stateOf(HWND dialog)
{
    return std::static_pointer_cast<DialogState>(controlState(dialog));
}

// Windows that are already disabled are left out, so the run doesn't enable them when it ends.
// Returning TRUE keeps the enumeration going.
BOOL collectEnabled(HWND window, LPARAM data)
{
    if (IsWindowEnabled(window) && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

// Puts back what the run disabled, whatever way it ends.
class DisabledWindows {
public:
    DisabledWindows(HWND dialog, HWND owner, bool taskModal) : m_owner(owner)
    {
        std::vector<HWND> candidates;
        // With an owner just that window is disabled, and taskModal has no effect. Without one, a
        // task-modal dialog disables the thread's enabled, visible top-level windows.
        if (owner) {
            if (IsWindowEnabled(owner))
                candidates.push_back(owner);
        } else if (taskModal) {
            EnumThreadWindows(GetWindowThreadProcessId(dialog, nullptr), collectEnabled,
                              reinterpret_cast<LPARAM>(&candidates));
        }
        for (HWND w : candidates)
            if (w != dialog) {
                EnableWindow(w, FALSE);
                m_windows.push_back(w);
            }
    }
    // Windows may have been destroyed during the run, hence the IsWindow tests. The owner is
    // enabled before it is activated.
    ~DisabledWindows()
    {
        for (HWND w : m_windows)
            if (IsWindow(w))
                EnableWindow(w, TRUE);
        if (m_owner && IsWindow(m_owner))
            SetActiveWindow(m_owner);
    }
    // A copy would enable the windows again when it is destroyed, possibly while the dialog is
    // still up.
    DisabledWindows(const DisabledWindows&) = delete;
    DisabledWindows& operator=(const DisabledWindows&) = delete;

private:
    HWND m_owner;
    std::vector<HWND> m_windows;
};

void focusFirstControl(HWND dialog, int id)
{
    HWND target = GetDlgItem(dialog, id);
    // A missing or disabled control gives way to the dialog's first tab stop.
    if (!target || !IsWindowEnabled(target))
        target = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (target)
        SetFocus(target);
}

} // namespace

LRESULT dialogWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state is attached after CreateWindowExW returns, so creation messages find none and the
    // dialog's procedure doesn't see them.
    std::shared_ptr<DialogState> state = stateOf(window);
    if (state && state->procedure) {
        LRESULT result = 0;
        DialogProcedure procedure = state->procedure; // may end or destroy the dialog
        if (procedure(window, message, wParam, lParam, result))
            return result;
    }
    switch (message) {
    case DM_GETDEFID:
        // The high word says that there is a default button; the low word holds its id, cut to 16
        // bits.
        return state ? static_cast<LRESULT>(MAKELONG(static_cast<WORD>(state->defaultId), DC_HASDEFID)) : 0;
    case DM_SETDEFID:
        if (state)
            state->defaultId = static_cast<int>(wParam);
        return TRUE;
    case WM_CLOSE:
        // Closing acts as a click on Cancel and destroys nothing itself: the dialog stays until
        // its procedure answers the command. The lParam is null if there is no such button.
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND createDialogWindow(HWND owner, std::u16string_view title, SIZE client, DialogProcedure procedure,
                        DWORD exStyle)
{
    ensureControlClasses();
    // Top-level windows can be owned by top-level windows only, so a child passed as owner is
    // replaced by its root.
    if (owner)
        owner = GetAncestor(owner, GA_ROOT);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    exStyle |= WS_EX_DLGMODALFRAME;
    RECT frame{0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT around = work;
    // A hidden or minimized owner gives no useful place, so the dialog is then centred in the work
    // area.
    if (owner && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &around);
    LONG x = around.left + (around.right - around.left - width) / 2;
    LONG y = around.top + (around.bottom - around.top - height) / 2;
    // Kept inside the work area.
    x = std::max(work.left, std::min(x, work.right - width));
    // The outer max wins when the dialog is larger than the work area: in 0 to 1040 a height of
    // 1200 gives -160, raised to 0, which keeps the caption in view.
    y = std::max(work.top, std::min(y, work.bottom - height));
    const std::u16string text(title);
    // Created without WS_VISIBLE, so the caller can add controls before runModalDialog shows it.
    HWND dialog = CreateWindowExW(exStyle, u"#32770", text.c_str(), style, x, y, width, height, owner,
                                  nullptr, nullptr, nullptr);
    if (!dialog)
        return nullptr;
    auto state = std::make_shared<DialogState>();
    state->procedure = std::move(procedure);
    setControlState(dialog, state);
    return dialog;
}

void setDialogDefaultId(HWND dialog, int id)
{
    if (auto state = stateOf(dialog))
        state->defaultId = id;
}

// Doesn't destroy the window; it sets the flag that the modal loop tests after each message. A
// second call before the loop ends replaces the result.
void endDialog(HWND dialog, INT_PTR result)
{
    if (auto state = stateOf(dialog)) {
        state->ended = true;
        state->result = result;
        PostMessageW(dialog, WM_NULL, 0, 0); // wakes the loop
    }
}

// Returns the result given to endDialog, or whenDestroyed if the window has no state, is destroyed
// without endDialog, or the loop stops on WM_QUIT or an error.
INT_PTR runModalDialog(HWND dialog, bool taskModal, INT_PTR whenDestroyed, int focusId)
{
    std::shared_ptr<DialogState> state = stateOf(dialog);
    if (!state)
        return whenDestroyed;
    HWND owner = GetWindow(dialog, GW_OWNER);
    LoopName name("dialog loop");
    INT_PTR result = whenDestroyed;
    // The dialog goes after the owner is enabled again, so that the owner
    // becomes active, however the run ends.
    struct Destroying {
        HWND dialog;
        ~Destroying()
        {
            if (IsWindow(dialog))
                DestroyWindow(dialog);
        }
    } destroying{dialog};
    {
        DisabledWindows disabled(dialog, owner, taskModal);
        // Declared after disabled and so destroyed before it: the dialog lets go of the capture
        // and hides first, then the owner is enabled and activated, and last the dialog is
        // destroyed.
        struct Ending {
            HWND dialog;
            ~Ending()
            {
                if (IsWindow(dialog)) {
                    // A capture held outside the dialog is left alone.
                    if (GetCapture() && (GetCapture() == dialog || IsChild(dialog, GetCapture())))
                        ReleaseCapture();
                    ShowWindow(dialog, SW_HIDE);
                }
            }
        } ending{dialog};
        ShowWindow(dialog, SW_SHOW);
        SetActiveWindow(dialog);
        focusFirstControl(dialog, focusId ? focusId : state->defaultId);
        while (!state->ended && IsWindow(dialog)) {
            MSG msg{};
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got <= 0) {
                // WM_QUIT is posted again for the outer loop; an error of -1 just ends the run.
                if (got == 0)
                    PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            // Handles Tab, Enter, Escape and the like; a message it takes must not be dispatched
            // again.
            if (!IsDialogMessageW(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (state->ended)
            result = state->result;
    }
    return result;
}

HWND dialogControl(HWND dialog, const char16_t* className, std::u16string_view text, DWORD style, RECT rect,
                   int id, DWORD exStyle)
{
    // A string_view need not end in a null character, so the text is copied into a string that
    // does.
    const std::u16string label(text);
    HWND control =
        CreateWindowExW(exStyle, className, label.c_str(), WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, dialog,
                        reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
    // A new control doesn't take over the dialog's font, so it is given one here. On failure the
    // null handle goes back to the caller.
    if (control)
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return control;
}

} // namespace winapi::detail
