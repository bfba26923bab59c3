// MessageBoxW: the icon, the wrapped text and the button row in a modal
// "#32770" window.

#include "winapi/user32/messagebox.h"

#include "base/FailureSwitches.h"
#include "user32/Icons.h"
#include "user32/dialogs/DialogWindow.h"

#include <algorithm>
#include <string>
#include <vector>

namespace winapi {

using namespace detail;

namespace {

// Turns the type bits into a button row, an icon and a default button, measures the wrapped text,
// and computes the window's size from these before any control is made. Clicks reach a procedure
// that ends the modal run with the button's id, and that id becomes the return value. Refused
// arguments and a window that could not be made return 0 before a message loop starts. The
// constants are the layout's distances in pixels.
constexpr LONG kMargin = 12;
constexpr LONG kButtonWidth = 75;
constexpr LONG kButtonHeight = 23;
constexpr LONG kButtonGap = 6;
constexpr LONG kIconSize = 32;

struct BoxButton {
    int id;
    const char16_t* label;
};

// The order is both the order on screen and the one the default-button bits count in. An empty
// list marks an unknown set, which MessageBoxW answers with ERROR_INVALID_PARAMETER.
std::vector<BoxButton> buttonsOf(UINT set)
{
    switch (set) {
    case MB_OK:
        return {{IDOK, u"OK"}};
    case MB_OKCANCEL:
        return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO:
        return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    case MB_CANCELTRYCONTINUE:
        return {{IDCANCEL, u"Cancel"}, {IDTRYAGAIN, u"&Try Again"}, {IDCONTINUE, u"&Continue"}};
    default:
        return {};
    }
}

LPCWSTR iconOf(UINT icon)
{
    switch (icon) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    default:
        return nullptr;
    }
}

// The text's size wrapped at `width` in the dialog font.
SIZE measureText(const std::u16string& text, LONG width)
{
    // The screen's DC serves only for measuring: DT_CALCRECT draws nothing and sets the box to the
    // text's extent. The old font is selected back before the DC is released.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT box{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{box.right - box.left, box.bottom - box.top};
}

} // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    if (const DWORD code = requestedFailure("MessageBoxW")) {
        SetLastError(code);
        return 0;
    }
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::vector<BoxButton> buttons = buttonsOf(type & MB_TYPEMASK);
    const UINT icon = type & MB_ICONMASK;
    if (buttons.empty() || icon > MB_ICONASTERISK) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Help joins the row before the default is picked, so the default bits can name it: MB_OK with
    // MB_HELP and MB_DEFBUTTON2 makes Help the default.
    if (type & MB_HELP)
        buttons.push_back({IDHELP, u"Help"});
    // MB_DEFBUTTON2 is 0x100, so the shift gives index 1. An index past the row falls back to the
    // first button: MB_DEFBUTTON3 on an OK/Cancel box gives 2, and OK becomes the default.
    const std::size_t defaultIndex = (type & MB_DEFMASK) >> 8;
    const int defaultId = buttons[defaultIndex < buttons.size() ? defaultIndex : 0].id;
    const bool hasCancel =
        std::any_of(buttons.begin(), buttons.end(), [](const BoxButton& b) { return b.id == IDCANCEL; });
    // What Escape or closing yields: Cancel where the row has it, OK for the MB_OK set, else 0,
    // with which the procedure ignores IDCANCEL and a Yes/No box stays open.
    const int escapeResult = hasCancel ? IDCANCEL : ((type & MB_TYPEMASK) == MB_OK ? IDOK : 0);

    const std::u16string message = text ? std::u16string(text) : std::u16string();
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Wraps at two thirds of the work area, 1280 for a width of 1920; the floor of 100 also covers
    // a rectangle still at zero.
    const SIZE textSize = measureText(message, std::max<LONG>((work.right - work.left) * 2 / 3, 100));
    HICON image = iconOf(icon) ? systemIcon(iconOf(icon), kIconSize) : nullptr;
    const LONG textLeft = kMargin + (image ? kIconSize + kMargin : 0);
    const LONG contentHeight = std::max(textSize.cy, image ? kIconSize : 0);
    // Centres the text beside a taller icon: 16 pixels of text next to the 32 pixel icon start at
    // 12 + 8 = 20.
    const LONG textTop = kMargin + (contentHeight - textSize.cy) / 2;
    const auto count = static_cast<LONG>(buttons.size());
    const LONG rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    // Three buttons take 3 * 75 + 2 * 6 = 237, or 261 with both margins; wider text wins over
    // that.
    const LONG width = std::max({textLeft + textSize.cx + kMargin, rowWidth + 2 * kMargin, LONG{160}});
    const LONG rowTop = kMargin + contentHeight + 2 * kMargin;
    const LONG height = rowTop + kButtonHeight + kMargin;

    HWND ownerTop = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    // Captures by value, so the procedure holds its own copy of the buttons and the results.
    auto procedure = [=](HWND dialog, UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
        if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
            return false;
        const int id = LOWORD(wParam);
        result = 0;
        if (id == IDHELP) {
            // The owner may be destroyed while the box is open, so it is checked at each click.
            // Help does not end the run.
            if (ownerTop && IsWindow(ownerTop)) {
                HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, IDHELP, GetDlgItem(dialog, IDHELP), 0, {}};
                GetCursorPos(&info.MousePos);
                SendMessageW(ownerTop, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
            }
            return true;
        }
        if (std::any_of(buttons.begin(), buttons.end(), [id](const BoxButton& b) { return b.id == id; }))
            endDialog(dialog, id);
        else if (id == IDCANCEL && escapeResult)
            endDialog(dialog, escapeResult);
        return true;
    };
    const DWORD exStyle = (type & (MB_TOPMOST | MB_SYSTEMMODAL)) ? WS_EX_TOPMOST : 0;
    HWND dialog = createDialogWindow(owner, caption ? std::u16string_view(caption) : u"Error",
                                     SIZE{width, height}, procedure, exStyle);
    if (!dialog)
        return 0;
    if (image) {
        HWND picture = dialogControl(dialog, u"STATIC", u"", SS_ICON,
                                     RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize}, -1);
        SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(image), 0);
    }
    dialogControl(dialog, u"STATIC", message, SS_LEFT | SS_NOPREFIX,
                  RECT{textLeft, textTop, textLeft + textSize.cx, textTop + textSize.cy}, 0xFFFF);
    LONG x = (width - rowWidth) / 2;
    for (const BoxButton& b : buttons) {
        // The first button alone opens a group, so the arrow keys move within the whole row.
        const DWORD style = WS_TABSTOP | (b.id == defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                            (&b == &buttons.front() ? WS_GROUP : 0);
        dialogControl(dialog, u"BUTTON", b.label, style,
                      RECT{x, rowTop, x + kButtonWidth, rowTop + kButtonHeight}, b.id);
        x += kButtonWidth + kButtonGap;
    }
    setDialogDefaultId(dialog, defaultId);
    if (type & MB_SETFOREGROUND)
        SetForegroundWindow(dialog);
    // A dialog destroyed without endDialog returns `escapeResult`, the same value as closing it.
    return static_cast<int>(runModalDialog(dialog, (type & MB_TASKMODAL) != 0, escapeResult));
}

} // namespace winapi
