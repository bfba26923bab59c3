// Dialog navigation: IsDialogMessageW and the dialog-item helpers.

#include "user32/WindowManager.h"
#include "user32/controls/Control.h"

#include <algorithm>
#include <string>
#include <vector>

namespace winapi {

using namespace detail;

namespace {

// Navigation and mnemonics skip hidden and disabled controls through this one test.
bool reachable(HWND control)
{
    return IsWindowVisible(control) && IsWindowEnabled(control);
}

// With a message, the control can answer for that particular key, as a multi-line edit field does
// for Tab and Escape. With null it describes itself in general.
LRESULT dialogCodeOf(HWND control, const MSG* message)
{
    return SendMessageW(control, WM_GETDLGCODE, message ? message->wParam : 0,
                        reinterpret_cast<LPARAM>(message));
}

// The dialog's direct child holding `window` (itself or an ancestor).
HWND dialogChildOf(HWND dialog, HWND window)
{
    // Focus may sit deeper than the dialog's own children, such as in the field inside a combo
    // box; the climb then answers the combo box. It ends with null at a window that is not a
    // child, so an owner is not mistaken for a parent.
    while (window && GetParent(window) != dialog) {
        if (!(styleOf(window) & WS_CHILD))
            return nullptr;
        window = GetParent(window);
    }
    return window;
}

char16_t foldLetter(char16_t c)
{
    // Folds ASCII letters only: 'a' (97) becomes 'A' (65). Other characters compare as they are.
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// The letter after a single "&" of the text, or 0.
char16_t mnemonicOf(const std::u16string& text)
{
    // The bound leaves a trailing "&" without a letter out of account.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'&') {
            if (text[i + 1] != u'&')
                return foldLetter(text[i + 1]);
            // Skips the second half of "&&", which stands for a literal ampersand. "Save &&
            // &Close" therefore gives 'C', not a space.
            ++i;
        }
    return 0;
}

bool isLabel(HWND control)
{
    // A button may also report DLGC_STATIC, so the second test keeps buttons out of the labels.
    return (dialogCodeOf(control, nullptr) & DLGC_STATIC) != 0 &&
           !(dialogCodeOf(control, nullptr) & DLGC_BUTTON);
}

// Alt+letter or a plain letter: the control whose "&" mnemonic it is.
bool goToMnemonic(HWND dialog, char16_t letter)
{
    letter = foldLetter(letter);
    // mnemonicOf answers 0 for a text without a mnemonic, so a zero letter would match such
    // controls.
    if (!letter)
        return false;
    const std::vector<HWND> controls = childrenInOrder(dialog);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        HWND control = controls[i];
        if (!reachable(control) || mnemonicOf(windowText(control)) != letter)
            continue;
        // The SS_NOPREFIX bit has this meaning for static controls alone; other classes use the
        // same bit for their own styles, hence the label test beside it.
        if ((styleOf(control) & SS_NOPREFIX) && isLabel(control))
            continue;
        if (isLabel(control)) {
            // A label hands the focus to the next control that takes it.
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                if (reachable(controls[j]) && !isLabel(controls[j])) {
                    SetFocus(controls[j]);
                    return true;
                }
            // A label with no usable control after it ends the search, even if a later control has
            // the same letter.
            return false;
        }
        const LRESULT code = dialogCodeOf(control, nullptr);
        if (code & DLGC_BUTTON) {
            // Push buttons are clicked without receiving the focus here; other buttons, such as
            // check boxes and radio buttons, get it before the click.
            if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                SetFocus(control);
            SendMessageW(control, BM_CLICK, 0, 0);
        } else {
            SetFocus(control);
        }
        // The first match in creation order wins when several controls share a letter.
        return true;
    }
    return false;
}

void pressButton(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    // A disabled button swallows the key. A missing one does not: the command still goes out with
    // a null lParam, so Escape sends IDCANCEL to a dialog that has no such button.
    if (button && !IsWindowEnabled(button))
        return;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

int defaultButtonId(HWND dialog)
{
    const LRESULT answer = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    // The high word says whether the low word holds an identifier. A dialog that sets no default
    // answers 0 and gets IDOK.
    if (HIWORD(static_cast<DWORD_PTR>(answer)) == DC_HASDEFID)
        return LOWORD(static_cast<DWORD_PTR>(answer));
    return IDOK;
}

// The arrow keys inside a group; an automatic radio button reached is checked.
void moveInGroup(HWND dialog, HWND focus, bool previous)
{
    HWND next = GetNextDlgGroupItem(dialog, focus, previous);
    // GetNextDlgGroupItem hands the control itself back when the group has no other reachable
    // member.
    if (!next || next == focus)
        return;
    SetFocus(next);
    // The button type bits mean something else in other classes, so the dialog code is tested
    // first.
    if ((dialogCodeOf(next, nullptr) & DLGC_RADIOBUTTON) &&
        (styleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessageW(next, BM_CLICK, 0, 0);
}

// Answers true when the key was used up. False lets IsDialogMessageW pass it on to the focused
// window.
bool handleKey(HWND dialog, MSG* message)
{
    // Two windows are involved: the dialog's direct child is the starting point for navigation,
    // while the dialog code comes from the window that really has the focus. Without a focus in
    // the dialog the code is 0 and the keys still work.
    HWND focus = dialogChildOf(dialog, GetFocus());
    const LRESULT code = focus ? dialogCodeOf(GetFocus(), message) : 0;
    if (code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS))
        return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (static_cast<int>(message->wParam)) {
    case VK_TAB:
        if (code & DLGC_WANTTAB)
            return false;
        if (HWND next = GetNextDlgTabItem(dialog, focus, shift))
            SetFocus(next);
        // Tab is used up even when there is nowhere to go, so the control does not receive it.
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (code & DLGC_WANTARROWS)
            return false;
        if (focus)
            moveInGroup(dialog, focus,
                        message->wParam == static_cast<WPARAM>(VK_LEFT) ||
                            message->wParam == static_cast<WPARAM>(VK_UP));
        return true;
    case VK_RETURN:
        // Enter on a focused push button presses that button; anywhere else it presses the
        // dialog's default.
        if (focus && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            pressButton(dialog, GetDlgCtrlID(focus));
        else
            pressButton(dialog, defaultButtonId(dialog));
        return true;
    case VK_ESCAPE:
        pressButton(dialog, IDCANCEL);
        return true;
    default:
        return false;
    }
}

} // namespace

BOOL IsDialogMessageW(HWND dialog, LPMSG message)
{
    if (!message || !IsWindow(dialog))
        return FALSE;
    // FALSE tells the message loop to translate and dispatch the message itself.
    if (message->hwnd != dialog && !IsChild(dialog, message->hwnd))
        return FALSE;
    switch (message->message) {
    case WM_KEYDOWN:
        if (handleKey(dialog, message))
            return TRUE;
        break;
    // With Alt held the focused control is not asked whether it wants characters, so mnemonics
    // also work from a text field.
    case WM_SYSCHAR:
        if (goToMnemonic(dialog, static_cast<char16_t>(message->wParam)))
            return TRUE;
        break;
    case WM_CHAR: {
        HWND focus = GetFocus();
        const LRESULT code = (focus && IsChild(dialog, focus)) ? dialogCodeOf(focus, message) : 0;
        // A plain letter is a mnemonic only while the focused control does not claim characters.
        // Space and control characters are left to that control.
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) && message->wParam > u' ' &&
            goToMnemonic(dialog, static_cast<char16_t>(message->wParam)))
            return TRUE;
        break;
    }
    default:
        break;
    }
    // A message that was not used up is translated and dispatched here. TRUE therefore also means
    // that the caller must not dispatch it again.
    TranslateMessage(message);
    DispatchMessageW(message);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> controls = childrenInOrder(dialog);
    // Going backwards is the same forward search over the reversed list.
    if (previous)
        std::reverse(controls.begin(), controls.end());
    control = dialogChildOf(dialog, control);
    // A null or foreign control leaves the start at 0, which is the first child, or the last when
    // going backwards.
    std::size_t start = 0;
    if (control)
        for (std::size_t i = 0; i < controls.size(); ++i)
            if (controls[i] == control)
                start = i + 1;
    for (std::size_t n = 0; n < controls.size(); ++n) {
        // The search wraps. For A, B, C and control B, start is 2 and the order is C, A, B, so the
        // control itself is tried last.
        HWND h = controls[(start + n) % controls.size()];
        if ((styleOf(h) & WS_TABSTOP) && reachable(h))
            return h;
    }
    // Without a tab stop the answer is the starting child, which may be null.
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    const std::vector<HWND> controls = childrenInOrder(dialog);
    control = dialogChildOf(dialog, control);
    std::size_t at = 0;
    while (at < controls.size() && controls[at] != control)
        ++at;
    // A control that is not in the dialog has no group, so the first tab stop in the wanted
    // direction is answered.
    if (at == controls.size())
        return GetNextDlgTabItem(dialog, nullptr, previous);
    // A group runs from the nearest WS_GROUP control at or before this one up to, but not
    // including, the next one. The ends of the child list close it too.
    std::size_t first = at;
    while (first > 0 && !(styleOf(controls[first]) & WS_GROUP))
        --first;
    std::size_t end = at + 1;
    while (end < controls.size() && !(styleOf(controls[end]) & WS_GROUP))
        ++end;
    const std::size_t size = end - first;
    for (std::size_t n = 1; n < size; ++n) {
        // Offsets wrap inside the group, and adding size keeps the unsigned subtraction from going
        // below zero. In a group of 3, going back from offset 0 gives (0 + 3 - 1) % 3 = 2, its
        // last member.
        const std::size_t offset = previous ? (at - first + size - n) % size : (at - first + n) % size;
        HWND h = controls[first + offset];
        if (reachable(h))
            return h;
    }
    return control;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    if (!IsWindow(dialog))
        return FALSE;
    for (HWND h : childrenInOrder(dialog)) {
        const int id = GetDlgCtrlID(h);
        // Goes by identifier range without checking the class. A `check` outside the range
        // therefore clears the whole range.
        if (id >= first && id <= last)
            SendMessageW(h, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    // A missing button reads as 0, the same value as BST_UNCHECKED.
    return button ? static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0)) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing item leaves an empty string, so the caller does not read an unset buffer.
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, buffer, size));
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

} // namespace winapi
