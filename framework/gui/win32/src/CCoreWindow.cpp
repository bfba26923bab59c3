/*
 * Binds a native window to an object: a window property holds the object's address, and a replaced
 * window procedure looks it up there. A message goes first to the registered message handlers,
 * then to the method for its kind, and on to the previous procedure if neither claims it. Messages
 * that controls send to their parent are passed back to the core object of the control.
 * Destruction is split: once the property is gone, a per-thread table carries the remaining
 * messages to the previous procedure. For top-level windows a restored rectangle is tracked, so
 * that a placement requested while minimised can be applied later.
 */
#include "orvo/gui/win32/CCoreWindow.h"

#include "orvo/Exceptions.h"
#include "orvo/KeyboardManager.h"
#include "orvo/NumberConversion.h"
#include "orvo/Pathes.h"
#include "orvo/gui/Menu.h"
#include "orvo/gui/NotifySnapshot.h"
#include "orvo/gui/win32/CFont.h"
#include "orvo/gui/win32/IWin32CoreMenu.h"
#include "orvo/win32/CKeyboardManager.h"
#include "orvo/win32/WideText.h"
#include "winapi/gdi32.h"
#include "winapi/kernel32.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace orvo::gui::win32 {

// The property value is a bare address and holds no reference, so it has to be removed before the
// object goes away.
const char16_t* const CCoreWindow::kThisProperty = u"orvo.gui.win32.CCoreWindow.this";

namespace {

// Windows whose property is gone but whose destruction has not ended: the
// procedure that still gets their messages, and the core window that hears
// WM_NCDESTROY (null when it is gone already). Windows belong to the thread
// that made them.
struct AfterDestroy {
    // When this is null, DefWindowProcW answers in its place.
    winapi::WNDPROC previous = nullptr;
    P<CCoreWindow> window;
};
thread_local std::unordered_map<winapi::HWND, AfterDestroy> t_afterDestroy;

// Units beyond ASCII become '?', as the text goes to the narrow debug output. A failed query has
// length 0 and gives an empty name.
std::string windowClassOf(winapi::HWND window)
{
    char16_t name[128] = {};
    int length = winapi::GetClassNameW(window, name, 128);
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += name[i] < 0x80 ? static_cast<char>(name[i]) : '?';
    }
    return text;
}

void logEscapedException(winapi::HWND window, winapi::UINT message, const char* what)
{
    std::string text = "orvo: exception in the window procedure (message " + std::to_string(message) +
                       ", class \"" + windowClassOf(window) + "\"): " + (what ? what : "unknown exception") +
                       "\n";
    winapi::OutputDebugStringA(text.c_str());
}

} // namespace

// The procedure is installed before the state of the portable window is copied, so messages caused
// by the copying already pass through windowProc. Calls such as setFont and setTextImpl run the
// versions of this class here, even for a derived object, because the derived part does not exist
// yet. A derived constructor has to apply its own state afterwards.
CCoreWindow::CCoreWindow(IWindow* portableWindow, IWin32WindowSystem* windowSystem, winapi::HWND window,
                         bool ownsNativeWindow)
    : m_window(window), m_ownsNativeWindow(ownsNativeWindow), m_portableWindow(portableWindow),
      m_windowSystem(windowSystem)
{
    winapi::GetWindowRect(window, &m_restoredRect);
    copyColours();
    // The property goes on before the procedure. A message that reached windowProc without it
    // would miss both lookups and end at DefWindowProcW instead of the control's own procedure.
    winapi::SetPropW(window, kThisProperty, static_cast<winapi::HANDLE>(this));
    m_previousProc = reinterpret_cast<winapi::WNDPROC>(winapi::SetWindowLongPtrW(
        window, winapi::GWLP_WNDPROC, reinterpret_cast<winapi::LONG_PTR>(&windowProc)));
    winapi::SendMessageW(window, winapi::WM_SETFONT,
                         reinterpret_cast<winapi::WPARAM>(winapi::GetStockObject(winapi::DEFAULT_GUI_FONT)),
                         0);
    loadTouchFunctions();
    // Without a portable window the object is a plain subclass with the stock font; there is no
    // state or listener to copy.
    if (!portableWindow) {
        return;
    }
    setFont(portableWindow->getFont().get());
    setVisibleImpl(portableWindow->isVisible());
    winapi::EnableWindow(window, portableWindow->isEnabled());
    setTextImpl(portableWindow->getText());
    setParentWindow(portableWindow->getParentObject().get());
    if (portableWindow->hasFocus()) {
        winapi::SetFocus(window);
    }
    setCursor(portableWindow->getCursor().get());
    copyListeners(m_mouseCrossListeners, portableWindow->enumMouseCrossListeners());
    // Registration with the window system waits until there is a listener to tell.
    if (m_mouseCrossListeners.getCount() > 0) {
        startMouseTracking();
    }
    copyListeners(m_mouseMoveListeners, portableWindow->enumMouseMoveListeners());
    copyListeners(m_mouseDragListeners, portableWindow->enumMouseDragListeners());
    copyListeners(m_mouseButtonListeners, portableWindow->enumMouseButtonListeners());
    copyListeners(m_touchListeners, portableWindow->enumTouchListeners());
    copyListeners(m_windowRectListeners, portableWindow->enumWindowRectListeners());
    copyListeners(m_focusListeners, portableWindow->enumFocusListeners());
    copyListeners(m_fileDropListeners, portableWindow->enumFileDropListeners());
    setAcceptFiles(portableWindow->getAcceptFiles());
    // The kind of reference is carried over: a strong one registers the listener as owned, any
    // other as not owned.
    PFrail<IBase> dropTarget = portableWindow->getDropTarget();
    if (auto* listener = dropTarget ? dynamicCast<IDropTargetListener>(dropTarget.get()) : nullptr) {
        if (dropTarget.isStrong()) {
            setDropTargetListener(listener);
        } else {
            setDropTarget(listener);
        }
    }
    P<IBase> menu = portableWindow->getMenu();
    // setMenu with null merely forgets the menu, so a menu bar already on the native window has to
    // be taken off here.
    if (!menu) {
        winapi::SetMenu(window, nullptr);
    }
    setMenu(menu.get());
    setToolTip(portableWindow->getToolTip());
    // onMove stays silent while this is set, so it is cleared once the state above is in place.
    m_movingByProgram = false;
    if (P<IEnum> triggers = portableWindow->enumKeyTriggers()) {
        while (triggers->hasNext()) {
            P<IBase> trigger = triggers->nextMutable();
            if (auto* keyTrigger = dynamicCast<IKeyTrigger>(trigger.get())) {
                addKeyTrigger(keyTrigger);
            }
        }
    }
    registerTouchWindow();
}

// Takes note of a window without touching its procedure or setting the property, so fromHandle
// does not find this object until installProcedure runs. The native window is not owned, and the
// destructor leaves it alone.
CCoreWindow::CCoreWindow(Light, IWindow* portableWindow, winapi::HWND window)
    : m_window(window), m_ownsNativeWindow(false), m_portableWindow(portableWindow), m_subclassed(false)
{
    winapi::GetWindowRect(window, &m_restoredRect);
    copyColours();
    loadTouchFunctions();
}

// A colour that the portable window does not report leaves the matching "no colour" flag as it
// was.
void CCoreWindow::copyColours()
{
    std::uint32_t colour = 0;
    if (m_portableWindow && m_portableWindow->getTextColour(&colour)) {
        m_textColour = colour;
        m_noTextColour = false;
    }
    if (m_portableWindow && m_portableWindow->getBackgroundColour(&colour)) {
        m_backgroundColour = colour;
        m_noBackgroundColour = false;
    }
}

// A second call does nothing. Installing twice would store windowProc as its own predecessor, and
// forwarding a message would then recurse without end.
void CCoreWindow::installProcedure()
{
    if (m_subclassed || !m_window) {
        return;
    }
    winapi::SetPropW(m_window, kThisProperty, static_cast<winapi::HANDLE>(this));
    m_previousProc = reinterpret_cast<winapi::WNDPROC>(winapi::SetWindowLongPtrW(
        m_window, winapi::GWLP_WNDPROC, reinterpret_cast<winapi::LONG_PTR>(&windowProc)));
    m_subclassed = true;
}

// Acts only while windowProc is still the installed procedure. If another subclass has been put on
// top, restoring the old procedure would cut that one out of the chain, so everything stays as it
// is, m_subclassed included.
void CCoreWindow::removeProcedure()
{
    if (!m_subclassed || !m_window ||
        reinterpret_cast<winapi::WNDPROC>(winapi::GetWindowLongPtrW(m_window, winapi::GWLP_WNDPROC)) !=
            &windowProc) {
        return;
    }
    winapi::SetWindowLongPtrW(m_window, winapi::GWLP_WNDPROC,
                              reinterpret_cast<winapi::LONG_PTR>(m_previousProc));
    winapi::RemovePropW(m_window, kThisProperty);
    m_previousProc = nullptr;
    m_subclassed = false;
}

// Tracking and the drop target go first, while the handle is still valid. A window that is not
// subclassed is simply forgotten, an owned one is destroyed, and a borrowed one gets its old
// procedure back.
CCoreWindow::~CCoreWindow()
{
    m_destroying = true;
    stopMouseTracking();
    revokeDropTarget();
    if (m_window && !m_subclassed) {
        m_window = nullptr;
    }
    if (m_window) {
        if (m_ownsNativeWindow) {
            // With the property gone, the messages sent by DestroyWindow no longer find this
            // half-destroyed object. The table entry has a null window for the same reason: a
            // counted reference must not be taken to an object whose destructor is running.
            winapi::RemovePropW(m_window, kThisProperty);
            // WM_DESTROY and WM_NCDESTROY still reach the previous procedure.
            t_afterDestroy[m_window] = AfterDestroy{m_previousProc, nullptr};
            winapi::DestroyWindow(m_window);
        } else {
            unsubclass();
        }
    }
    m_destroying = false;
    dropBackgroundBrush();
}

// Leaves a borrowed window alive. If windowProc is on top, the old procedure is put back and
// nothing of this object remains. Otherwise windowProc stays in the chain and forwards through the
// table entry until WM_NCDESTROY removes it.
void CCoreWindow::unsubclass()
{
    winapi::RemovePropW(m_window, kThisProperty);
    auto installed =
        reinterpret_cast<winapi::WNDPROC>(winapi::GetWindowLongPtrW(m_window, winapi::GWLP_WNDPROC));
    if (installed == &windowProc) {
        winapi::SetWindowLongPtrW(m_window, winapi::GWLP_WNDPROC,
                                  reinterpret_cast<winapi::LONG_PTR>(m_previousProc));
    } else {
        // Another subclass sits on top and calls us: forward from now on.
        t_afterDestroy[m_window] = AfterDestroy{m_previousProc, nullptr};
    }
    m_window = nullptr;
}

// Null means that the handle is null or carries no core window. The pointer is borrowed; callers
// that go on to run handlers wrap it in a P first.
CCoreWindow* CCoreWindow::fromHandle(winapi::HWND window)
{
    return window ? static_cast<CCoreWindow*>(winapi::GetPropW(window, kThisProperty)) : nullptr;
}

// Three routes: a live core window gets the message; a window in the table is being destroyed or
// was released, so its stored procedure answers; any other window falls to DefWindowProcW.
winapi::LRESULT CCoreWindow::windowProc(winapi::HWND window, winapi::UINT message, winapi::WPARAM wParam,
                                        winapi::LPARAM lParam)
{
    CCoreWindow* core = fromHandle(window);
    if (!core) {
        auto it = t_afterDestroy.find(window);
        if (it == t_afterDestroy.end()) {
            return winapi::CallWindowProcW(&winapi::DefWindowProcW, window, message, wParam, lParam);
        }
        // A copy, because the entry is erased below while its procedure and its reference are
        // still needed.
        AfterDestroy record = it->second;
        if (message == winapi::WM_NCDESTROY) {
            // Erased before the callback runs. WM_NCDESTROY is the last message of a window, and
            // its handle value may later be given to a new one, which must not meet this entry.
            t_afterDestroy.erase(it);
            if (record.window) {
                try {
                    winapi::LRESULT ignored = 0;
                    record.window->onNcDestroy(&ignored, wParam, lParam);
                } catch (const std::exception& error) {
                    logEscapedException(window, message, error.what());
                } catch (...) {
                    logEscapedException(window, message, nullptr);
                }
            }
        }
        return record.previous ? winapi::CallWindowProcW(record.previous, window, message, wParam, lParam)
                               : winapi::DefWindowProcW(window, message, wParam, lParam);
    }
    // A handler may drop the last outside reference.
    P<CCoreWindow> keep(core);
    // Read before the handlers run: one of them may call removeProcedure, which clears the member,
    // and this message must still reach the old procedure.
    winapi::WNDPROC previous = core->m_previousProc;
    try {
        winapi::LRESULT result = 0;
        if (core->dispatchToMessageHandlers(&result, message, wParam, lParam) ||
            core->handleMessage(&result, message, wParam, lParam)) {
            return result;
        }
    } catch (const std::exception& error) {
        logEscapedException(window, message, error.what());
    } catch (...) {
        logEscapedException(window, message, nullptr);
    }
    // No exception crosses into the system's frames: the previous procedure answers.
    return previous ? winapi::CallWindowProcW(previous, window, message, wParam, lParam) : 0;
}

// The first handler that returns true wins. The snapshot still visits the others, but they are not
// called, and handleMessage is skipped as well.
bool CCoreWindow::dispatchToMessageHandlers(winapi::LRESULT* result, winapi::UINT message,
                                            winapi::WPARAM wParam, winapi::LPARAM lParam)
{
    if (m_messageHandlers.getCount() == 0) {
        return false;
    }
    P<ICoreWindow> self(static_cast<ICoreWindow*>(this));
    bool handled = false;
    notifySnapshot(m_messageHandlers, [&](IWin32MessageHandler* handler) {
        if (!handled) {
            handled = handler->handleWin32Message(self.get(), result, message, wParam, lParam);
        }
    });
    return handled;
}

// True means that the message is finished and *result is the answer. False sends it on to the
// previous procedure, so a method can inform its listeners and still leave the native behaviour
// intact.
bool CCoreWindow::handleMessage(winapi::LRESULT* result, winapi::UINT message, winapi::WPARAM wParam,
                                winapi::LPARAM lParam)
{
    using namespace winapi;
    switch (message) {
    case WM_DESTROY:
        return onDestroy(result);
    case WM_MOVE:
        return onMove(result);
    case WM_SIZE:
        return onSize(result, wParam);
    case WM_SETFOCUS:
        return onSetFocus(result);
    case WM_KILLFOCUS:
        return onKillFocus(result);
    case WM_ERASEBKGND:
        return eraseBackground(result, reinterpret_cast<HDC>(wParam));
    case WM_SETCURSOR:
        return onSetCursor(result, reinterpret_cast<HWND>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)),
                           HIWORD(static_cast<DWORD_PTR>(lParam)));
    case WM_GETMINMAXINFO:
        return onGetMinMaxInfo(result, lParam);
    case WM_DRAWITEM:
        return onDrawItem(result, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    case WM_WINDOWPOSCHANGING:
        return onWindowPosChanging(result, reinterpret_cast<WINDOWPOS*>(lParam));
    case WM_WINDOWPOSCHANGED:
        return onWindowPosChanged(result, lParam);
    case winapi::WM_NOTIFY:
        return onNotify(result, wParam, reinterpret_cast<winapi::NMHDR*>(lParam));
    case WM_NCDESTROY:
        return onNcDestroy(result, wParam, lParam);
    case WM_COMMAND:
        return onCommand(result, HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_HSCROLL:
    case WM_VSCROLL:
        return reflectScroll(result, message, LOWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_INITMENU:
        return onInitMenu(result, reinterpret_cast<HMENU>(wParam));
    case winapi::WM_EXITMENULOOP:
        // A choice is posted after the loop: look once it is in the queue.
        if (m_openMenu) {
            winapi::PostMessageW(m_window, WM_CORE_MENU_LOOP_ENDED, 0, 0);
        }
        return false;
    case WM_CORE_MENU_LOOP_ENDED:
        forgetOpenMenuWithoutChoice();
        *result = 0;
        return true;
    case WM_MOUSEMOVE: {
        std::int32_t x = 0;
        std::int32_t y = 0;
        pointFromMessage(lParam, &x, &y);
        return onMouseMove(result, wParam, x, y);
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
        return onKey(result, wParam, message == WM_KEYDOWN, LOWORD(static_cast<DWORD_PTR>(lParam)));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_XBUTTONDBLCLK: {
        std::int32_t x = 0;
        std::int32_t y = 0;
        pointFromMessage(lParam, &x, &y);
        return onMouseButton(result, message, wParam, x, y);
    }
    // The casts to 16 bits restore the sign: a high word of 65416 is a delta of -120, and
    // positions left of or above the primary monitor come out negative.
    case WM_MOUSEWHEEL:
        return onMouseWheel(result, LOWORD(static_cast<DWORD_PTR>(wParam)),
                            static_cast<std::int16_t>(HIWORD(static_cast<DWORD_PTR>(wParam))),
                            static_cast<std::int16_t>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                            static_cast<std::int16_t>(HIWORD(static_cast<DWORD_PTR>(lParam))));
    case WM_CAPTURECHANGED:
        return onCaptureChanged(result, reinterpret_cast<HWND>(lParam));
    case WM_SIZING:
        return onSizing(result, wParam, lParam);
    case WM_ENTERSIZEMOVE:
        return onEnterSizeMove(result);
    case WM_EXITSIZEMOVE:
        return onExitSizeMove(result);
    case WM_MOUSELEAVE:
        return onMouseLeave(result);
    case WM_DROPFILES:
        return onDropFiles(result, reinterpret_cast<HDROP>(wParam));
    case WM_TOUCH:
        return onTouch(result, wParam, lParam);
    case WM_GESTURE:
        return onGesture(result, wParam, lParam);
    case WM_GESTURENOTIFY:
        return onGestureNotify(result, wParam, lParam);
    case winapi::WM_THEMECHANGED:
        return onThemeChanged(result);
    case WM_CORE_APPLY_PLACEMENT:
        applyDeferredPlacement();
        return false;
    default:
        // The colour messages are numbered consecutively from edit to static control, so one range
        // covers list boxes, buttons, dialogs and scroll bars too.
        if (message >= WM_CTLCOLOREDIT && message <= WM_CTLCOLORSTATIC) {
            return onCtlColorMessage(result, message, reinterpret_cast<HDC>(wParam),
                                     reinterpret_cast<HWND>(lParam));
        }
        return false;
    }
}

// A message carries just 16 bits per coordinate; the current cursor position supplies the rest.
// With the cursor at 40000 and low bits of 40010, the difference is -10 and the result is 40010,
// where a plain signed cast would give -25526. With the cursor at -3 and low bits of 65531, the
// difference is 2 and the result is -5.
void CCoreWindow::pointFromMessage(winapi::LPARAM lParam, std::int32_t* x, std::int32_t* y)
{
    winapi::POINT cursor{};
    winapi::GetCursorPos(&cursor);
    winapi::ScreenToClient(m_window, &cursor);
    auto widen = [](std::int32_t low16, std::int32_t near) {
        // The value with these low 16 bits that lies within 32768 of `near`.
        std::int32_t value = near - static_cast<std::int16_t>(static_cast<std::uint16_t>(near - low16));
        return value;
    };
    *x = widen(static_cast<std::int32_t>(lParam & 0xFFFF), cursor.x);
    *y = widen(static_cast<std::int32_t>((lParam >> 16) & 0xFFFF), cursor.y);
}

// After onDestroy the handle is already null and only the tracking is left to end. The property is
// removed here when WM_DESTROY did not get that far, for example because a message handler claimed
// it.
bool CCoreWindow::onNcDestroy(winapi::LRESULT*, winapi::WPARAM, winapi::LPARAM)
{
    if (m_window) {
        winapi::RemovePropW(m_window, kThisProperty);
    }
    stopMouseTracking();
    return false;
}

// The portable window is told first and may drop its reference to this object, hence the local
// one. The drop target has to be revoked before m_window is cleared, because revokeDropTarget
// needs the handle. After that, messages for this window travel through the table.
bool CCoreWindow::onDestroy(winapi::LRESULT*)
{
    P<CCoreWindow> keep(this);
    winapi::HWND window = m_window;
    if (!m_destroying && m_portableWindow) {
        m_portableWindow->nativeWindowDestroyed();
    }
    revokeDropTarget();
    // Windows destroys a menu that is still attached to a window along with it. Detaching it first
    // keeps the menu object's handle valid.
    if (m_menu) {
        winapi::SetMenu(window, nullptr);
    }
    if (m_toolTipWindow) {
        winapi::DestroyWindow(m_toolTipWindow);
        m_toolTipWindow = nullptr;
    }
    winapi::RemovePropW(window, kThisProperty);
    // The window's own procedure still sees the rest of its destruction, and
    // this object its WM_NCDESTROY.
    t_afterDestroy[window] = AfterDestroy{m_previousProc, m_destroying ? P<CCoreWindow>() : keep};
    m_window = nullptr;
    return false;
}

// Windows asks the parent to draw an owner-drawn control; the request goes back to the control
// itself. The reference holds that object until its drawing returns.
bool CCoreWindow::onDrawItem(winapi::LRESULT* result, winapi::DRAWITEMSTRUCT* item)
{
    CCoreWindow* control = item ? fromHandle(item->hwndItem) : nullptr;
    if (!control) {
        return false;
    }
    P<CCoreWindow> keep(control);
    return control->drawItem(result, item);
}

// A notification from a control has its handle and is passed to that control. Without a handle,
// code 0 is a menu choice, which is dispatched through the menu remembered by onInitMenu because
// the message names just the item.
bool CCoreWindow::onCommand(winapi::LRESULT* result, std::int32_t code, std::int32_t id, winapi::HWND control)
{
    if (control) {
        CCoreWindow* core = fromHandle(control);
        if (!core) {
            return false;
        }
        P<CCoreWindow> keep(core);
        return core->handleCommand(result, code, id);
    }
    // Code 1 is an accelerator: not dispatched.
    if (code != 0 || !m_openMenu) {
        return false;
    }
    winapi::HMENU open = m_openMenu;
    // Cleared before the dispatch. If the command opens another menu, WM_INITMENU stores the new
    // handle here, and clearing afterwards would lose it.
    m_openMenu = nullptr;
    if (!m_windowSystem) {
        return false;
    }
    P<IMenu> menu = m_windowSystem->findMenuRecord(open);
    if (menu) {
        P<IBase> core = menu->getCoreElement();
        if (auto* coreMenu = dynamicCast<IWin32CoreMenu>(core.get())) {
            coreMenu->dispatchCommand(id);
        }
    }
    return false;
}

bool CCoreWindow::onCtlColorMessage(winapi::LRESULT* result, winapi::UINT message, winapi::HDC dc,
                                    winapi::HWND control)
{
    CCoreWindow* core = fromHandle(control);
    if (!core) {
        return false;
    }
    P<CCoreWindow> keep(core);
    return core->onCtlColor(result, message, dc, control);
}

// A background colour sets both the brush and the colour behind the characters. With a text colour
// alone, both fall back to the button face, so that the characters do not stand in boxes of
// another colour. With neither, false leaves the choice to the default.
bool CCoreWindow::onCtlColor(winapi::LRESULT* result, winapi::UINT, winapi::HDC dc, winapi::HWND)
{
    bool handled = false;
    if (!m_noBackgroundColour) {
        winapi::SetBkColor(dc, m_backgroundColour);
        *result = reinterpret_cast<winapi::LRESULT>(ensureBackgroundBrush());
        handled = true;
    }
    if (!m_noTextColour) {
        winapi::SetTextColor(dc, m_textColour);
        if (!handled) {
            *result = reinterpret_cast<winapi::LRESULT>(ensureBackgroundBrush());
            winapi::SetBkColor(dc, winapi::GetSysColor(winapi::COLOR_BTNFACE));
            handled = true;
        }
    }
    return handled;
}

bool CCoreWindow::eraseBackground(winapi::LRESULT* result, winapi::HDC dc)
{
    if (m_noBackgroundColour) {
        return false;
    }
    winapi::RECT client{};
    winapi::GetClientRect(m_window, &client);
    winapi::FillRect(dc, &client, ensureBackgroundBrush());
    *result = 1;
    return true;
}

// The brush is made once and then reused whatever the colour is by that time, so a change of
// background has to go through dropBackgroundBrush. With a window system the brush comes from
// there; without one this object creates it and must delete it.
winapi::HBRUSH CCoreWindow::ensureBackgroundBrush()
{
    std::uint32_t colour =
        m_noBackgroundColour ? (winapi::GetSysColor(winapi::COLOR_BTNFACE) & 0xFFFFFF) : m_backgroundColour;
    if (m_windowSystem) {
        if (!m_backgroundBrush) {
            m_backgroundBrush = m_windowSystem->getBrush(colour);
        }
        return m_backgroundBrush->getHandle();
    }
    if (!m_ownBrush) {
        m_ownBrush = winapi::CreateSolidBrush(colour);
    }
    return m_ownBrush;
}

// Only a brush created here is deleted. The one from the window system is merely released, since
// the brush belongs to that object.
void CCoreWindow::dropBackgroundBrush()
{
    m_backgroundBrush = nullptr;
    if (m_ownBrush) {
        winapi::DeleteObject(m_ownBrush);
        m_ownBrush = nullptr;
    }
}

IBase* CCoreWindow::eventSource() const
{
    return m_portableWindow ? static_cast<IBase*>(m_portableWindow) : nullptr;
}

// The array is indexed with m_dragButton, so its order has to match the kMouseButton values. An
// index outside 0 to 4 counts as held, which keeps a drag from being cancelled on a button that
// cannot be queried. GetKeyState is negative while the key is down.
bool CCoreWindow::dragButtonHeld() const
{
    static const int keys[] = {winapi::VK_LBUTTON, winapi::VK_RBUTTON, winapi::VK_MBUTTON,
                               winapi::VK_XBUTTON1, winapi::VK_XBUTTON2};
    return m_dragButton < 0 || m_dragButton > 4 || winapi::GetKeyState(keys[m_dragButton]) < 0;
}

// Phase 0 starts, 1 moves and anything else ends the drag; cancelled matters for the end alone.
// The event reads the button and start point from the members, so callers must notify before they
// reset m_dragButton.
void CCoreWindow::notifyDragListeners(int phase, CPoint position, bool cancelled)
{
    P<CMouseDragEvent> event =
        createObject<CMouseDragEvent>(eventSource(), m_dragStart, position, m_dragButton);
    notifySnapshot(m_mouseDragListeners, [&](IMouseDragListener* listener) {
        if (phase == 0) {
            listener->dragStarted(event.get());
        } else if (phase == 1) {
            listener->dragMoved(event.get());
        } else {
            listener->dragEnded(event.get(), cancelled);
        }
    });
}

// The height of the strip at the top that moves the window when pressed. A value of "30" makes y
// from 0 to 29 part of it. A missing or empty value means no strip, and so does one that is no
// number, which is logged once per window rather than at each press.
std::int32_t CCoreWindow::captionHeight()
{
    if (!m_portableWindow) {
        return 0;
    }
    String value = m_portableWindow->getObservableProperties()->getString("window-caption", "");
    if (value->isNull() || value->isEmpty()) {
        return 0;
    }
    try {
        return parseInt(value, 10);
    } catch (const CParseError&) {
        if (!m_badCaptionLogged) {
            m_badCaptionLogged = true;
            String line = String("orvo: the window-caption value \"") + value +
                          "\" is no number; the window has no caption strip\n";
            String utf8 = line.toUTF8();
            winapi::OutputDebugStringA(static_cast<const char*>(utf8->getData()));
        }
        return 0;
    }
}

// Climbs to the outermost window, as that is the one to move. Adding HTCAPTION to SC_MOVE starts
// the move with the mouse, as if the title bar had been pressed. SendMessageW returns when the
// move is over, and the press is then still reported to the listeners.
void CCoreWindow::startCaptionMove()
{
    P<IWindow> top(m_portableWindow);
    while (P<IWindow> parent = top->getParentWindow()) {
        top = parent;
    }
    P<ICoreWindow> core = top->getWin32Window();
    auto* frame = checkedCast<IWin32CoreWindow>(core.get());
    winapi::SendMessageW(frame->getHandle(), winapi::WM_SYSCOMMAND, winapi::SC_MOVE | winapi::HTCAPTION, 0);
}

bool CCoreWindow::onMouseButton(winapi::LRESULT*, winapi::UINT message, winapi::WPARAM wParam, std::int32_t x,
                                std::int32_t y)
{
    using namespace winapi;
    if (message == WM_LBUTTONDOWN && y < captionHeight()) {
        startCaptionMove();
    }
    std::int32_t button = 0;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        button = kMouseButtonLeft;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        button = kMouseButtonRight;
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        button = kMouseButtonMiddle;
        break;
    default: {
        // The X buttons share their messages, and the high word of wParam tells them apart. An
        // unknown value is left to the default before any event is made.
        WORD extra = HIWORD(static_cast<DWORD_PTR>(wParam));
        if (extra == XBUTTON1) {
            button = kMouseButtonExtra1;
        } else if (extra == XBUTTON2) {
            button = kMouseButtonExtra2;
        } else {
            return false;
        }
    }
    }
    // Up to two events follow from one message. Windows sends a double click as down, up, double
    // click, up, which becomes pressed, released, clicked, pressed, double-clicked, released,
    // clicked. A second value of -1 means that there is no further event.
    std::int32_t first = IMouseButtonEvent::kPressed;
    std::int32_t second = -1;
    if (message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK ||
        message == WM_XBUTTONDBLCLK) {
        second = IMouseButtonEvent::kDoubleClicked;
    } else if (message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP ||
               message == WM_XBUTTONUP) {
        first = IMouseButtonEvent::kReleased;
        second = IMouseButtonEvent::kClicked;
    }
    const CPoint position{x, y};
    for (std::int32_t kind : {first, second}) {
        if (kind < 0) {
            continue;
        }
        P<CMouseButtonEvent> event = createObject<CMouseButtonEvent>(eventSource(), kind, button, position);
        notifySnapshot(m_mouseButtonListeners,
                       [&](IMouseButtonListener* listener) { listener->mouseButton(event.get()); });
    }
    // A press arms a drag without reporting it; the first move does that. While one button drags,
    // presses of the others do not start a second drag.
    if (m_dragButton < 0 && first == IMouseButtonEvent::kPressed && m_mouseDragListeners.getCount() > 0) {
        m_dragButton = button;
        m_dragStart = position;
        m_dragLast = position;
        m_dragPending = true;
    } else if (m_dragButton >= 0 && first == IMouseButtonEvent::kReleased && button == m_dragButton) {
        // Without a move no start was reported, so no end is reported either.
        if (!m_dragPending) {
            notifyDragListeners(2, position, false);
        }
        // Reset before ReleaseCapture, which sends WM_CAPTURECHANGED at once. onCaptureChanged
        // would otherwise see a running drag and report a second, cancelled end.
        m_dragButton = -1;
        winapi::ReleaseCapture();
        // A leave during the drag was held back.
        winapi::RECT client{};
        winapi::GetClientRect(m_window, &client);
        if (x < client.left || y < client.top || x >= client.right || y >= client.bottom) {
            setMouseInside(false);
        }
    }
    return false;
}

// A running drag is served first, then the crossing state, then the move listeners. The first move
// of an armed drag is reported as its start, later ones as moves. Outside the client area, which a
// captured pointer can reach, the drag listeners alone are told.
bool CCoreWindow::onMouseMove(winapi::LRESULT*, winapi::WPARAM, std::int32_t x, std::int32_t y)
{
    winapi::RECT client{};
    winapi::GetClientRect(m_window, &client);
    const bool inside = x >= client.left && x < client.right && y >= client.top && y < client.bottom;
    if (m_dragButton >= 0) {
        const bool pending = m_dragPending;
        m_dragLast = {x, y};
        notifyDragListeners(pending ? 0 : 1, {x, y}, false);
        // The button is tested again because the listener may have ended the drag meanwhile, for
        // example by losing the capture.
        if (m_dragButton >= 0 && !dragButtonHeld()) {
            // A listener's own loop (a drag and drop) took the release: the
            // drag ends there, without the capture.
            notifyDragListeners(2, m_dragLast, true);
            m_dragButton = -1;
            m_dragPending = false;
            // The capture may belong to another window by now, and ReleaseCapture would take it
            // from that one.
            if (m_window && winapi::GetCapture() == m_window) {
                winapi::ReleaseCapture();
            }
            return false;
        }
        // Taken on the first move; a loss ends the drag (onCaptureChanged).
        if (pending && m_window) {
            winapi::SetCapture(m_window);
        }
        m_dragPending = false;
        if (!inside) {
            return false;
        }
    }
    if (inside) {
        // A request for WM_MOUSELEAVE is used up when that message arrives, so moves inside the
        // client area ask for it again.
        if (m_mouseCrossListeners.getCount() > 0) {
            // WM_MOUSELEAVE ends it; without a window system the system call itself.
            if (m_windowSystem) {
                m_windowSystem->trackMouseLeave(m_window);
            } else {
                winapi::TRACKMOUSEEVENT track{sizeof(winapi::TRACKMOUSEEVENT), winapi::TME_LEAVE, m_window,
                                              winapi::HOVER_DEFAULT};
                winapi::TrackMouseEvent(&track);
            }
        }
        setMouseInside(true);
    }
    if (m_mouseMoveListeners.getCount() > 0) {
        P<CMouseMoveEvent> event = createObject<CMouseMoveEvent>(eventSource(), CPoint{x, y});
        notifySnapshot(m_mouseMoveListeners,
                       [&](IMouseMoveListener* listener) { listener->mouseMoved(event.get()); });
    }
    return false;
}

// The message has no position, so the end is reported at the last point seen and marked as
// cancelled. An armed drag that has not started is dropped silently. Gaining the capture oneself
// is no loss.
bool CCoreWindow::onCaptureChanged(winapi::LRESULT*, winapi::HWND gaining)
{
    if (m_dragButton >= 0 && gaining != m_window) {
        if (!m_dragPending) {
            notifyDragListeners(2, m_dragLast, true);
        }
        m_dragButton = -1;
    }
    return false;
}

// One notch of a wheel is 120, so a delta of -120 gives -1.0. The floating-point division keeps
// the smaller steps of fine wheels: 60 gives 0.5.
bool CCoreWindow::onMouseWheel(winapi::LRESULT*, std::int32_t, std::int32_t delta, std::int32_t x,
                               std::int32_t y)
{
    if (!m_portableWindow) {
        return false;
    }
    P<CMouseWheelEvent> event = createObject<CMouseWheelEvent>(eventSource(), delta / 120.0, 0, CPoint{x, y});
    m_portableWindow->getCallbackListA()->callAll(event.get());
    return false;
}

// The key goes to this window's triggers, then up through the parents, then to the callbacks of
// the portable window. Messages with a repeat count other than 1 and keys without a portable code
// are passed over.
bool CCoreWindow::onKey(winapi::LRESULT*, winapi::WPARAM virtualKey, bool down, std::int32_t repeat)
{
    if (repeat != 1) {
        return false;
    }
    auto* keyboard = checkedCast<orvo::win32::IWin32KeyboardManager>(getKeyboardManager().get());
    std::int32_t code = keyboard->keyFromVirtualKey(static_cast<std::int32_t>(virtualKey));
    if (code == 0) {
        return false;
    }
    if (m_keyTriggers) {
        if (down) {
            m_keyTriggers->keyDown(code);
        } else {
            m_keyTriggers->keyUp(code);
        }
    }
    P<CKeyEvent> event =
        createObject<CKeyEvent>(eventSource(), down ? IKeyEvent::kDown : IKeyEvent::kUp, code);
    if (m_portableWindow) {
        if (P<IWindow> parent = m_portableWindow->getParentWindow()) {
            parent->passKeyToTriggers(event.get());
        }
    }
    // The focus moves before the callbacks below run, so they may find it in another window
    // already. Shift reverses the direction.
    if (down && code == 9) {
        if (winapi::GetKeyState(winapi::VK_SHIFT) < 0) {
            focusPreviousWindow();
        } else {
            focusNextWindow();
        }
    }
    if (m_portableWindow) {
        m_portableWindow->getCallbackListB()->callAll(event.get());
    }
    return false;
}

bool CCoreWindow::focusNextWindow()
{
    return focusNeighbour(true);
}

bool CCoreWindow::focusPreviousWindow()
{
    return focusNeighbour(false);
}

// Asks the parent for one neighbour after another and takes the first that is enabled and shown.
// It gives up when the order ends or returns to the start. The step limit is for a cycle that does
// not contain the start: from A to B, to C and back to B would go on forever.
bool CCoreWindow::focusNeighbour(bool forward)
{
    auto* parent = dynamicCast<ITabParentObject>(m_parentObject.get());
    if (!parent || !m_portableWindow) {
        return false;
    }
    P<IWindow> start(checkedCast<IWindow>(static_cast<IBase*>(m_portableWindow)));
    P<IWindow> candidate = start;
    // A cyclic order of windows that all refuse the focus ends at the start.
    for (int steps = 0; steps < 100000; ++steps) {
        candidate =
            forward ? parent->getNextWindow(candidate.get()) : parent->getPreviousWindow(candidate.get());
        if (!candidate || candidate.get() == start.get()) {
            return false;
        }
        if (candidate->isEnabled() && candidate->isShownOnScreen()) {
            candidate->setFocus();
            return true;
        }
    }
    return false;
}

bool CCoreWindow::onMouseLeave(winapi::LRESULT*)
{
    // A drag keeps the pointer to this window until it ends.
    if (m_dragButton >= 0 && !m_dragPending) {
        return false;
    }
    setMouseInside(false);
    return false;
}

// Reports changes only; onMouseMove calls it for each move inside, and the early return keeps the
// listeners quiet. The event's flag is the opposite of inside, so it is true for leaving. The
// state is stored before the listeners run, so a nested call compares with the new value.
void CCoreWindow::setMouseInside(bool inside)
{
    if (inside == m_mouseInside) {
        return;
    }
    m_mouseInside = inside;
    P<CMouseCrossEvent> event = createObject<CMouseCrossEvent>(eventSource(), !inside);
    notifySnapshot(m_mouseCrossListeners,
                   [&](IMouseCrossListener* listener) { listener->mouseCrossed(event.get()); });
}

bool CCoreWindow::onNotify(winapi::LRESULT* result, winapi::WPARAM wParam, winapi::NMHDR* header)
{
    CCoreWindow* core = header ? fromHandle(header->hwndFrom) : nullptr;
    if (!core) {
        return false;
    }
    P<CCoreWindow> keep(core);
    return core->handleNotify(result, wParam, header);
}

// A key held while the focus changes sends its release to another window. Letting go of all keys
// on gain and loss keeps the triggers from treating it as still down. The portable window is
// updated before the listeners, so they read the new state.
bool CCoreWindow::onSetFocus(winapi::LRESULT*)
{
    if (m_keyTriggers) {
        m_keyTriggers->releaseAllKeys();
    }
    if (m_portableWindow) {
        m_portableWindow->setFocused(true);
    }
    notifyFocusListeners();
    return false;
}

bool CCoreWindow::onKillFocus(winapi::LRESULT*)
{
    if (m_keyTriggers) {
        m_keyTriggers->releaseAllKeys();
    }
    if (m_portableWindow) {
        m_portableWindow->setFocused(false);
    }
    notifyFocusListeners();
    return false;
}

void CCoreWindow::notifyFocusListeners()
{
    notifySnapshot(m_focusListeners, [this](IWindowFocusListener* listener) {
        listener->windowFocusChanged(m_portableWindow);
    });
}

void CCoreWindow::notifyWindowRectListeners()
{
    notifySnapshot(m_windowRectListeners,
                   [this](IWindowRectListener* listener) { listener->windowRectChanged(m_portableWindow); });
}

// Kept for onCommand, since a menu choice arrives as an item number without its menu.
bool CCoreWindow::onInitMenu(winapi::LRESULT*, winapi::HMENU menu)
{
    m_openMenu = menu;
    return false;
}

// Looks at the queue without taking anything out. A menu choice waiting there has code 0 and no
// control handle, and onCommand still needs m_openMenu for it. In any other case the menu was
// closed without a choice and is forgotten.
void CCoreWindow::forgetOpenMenuWithoutChoice()
{
    winapi::MSG queued{};
    if (!winapi::PeekMessageW(&queued, m_window, winapi::WM_COMMAND, winapi::WM_COMMAND,
                              winapi::PM_NOREMOVE) ||
        winapi::HIWORD(queued.wParam) != 0 || queued.lParam != 0) {
        m_openMenu = nullptr;
    }
}

// Silent while the program itself places the window, and during a move by the user if
// notifications are deferred. onSize ends here too, so moving and sizing obey the same rule.
bool CCoreWindow::onMove(winapi::LRESULT*)
{
    if (!m_movingByProgram && !(m_inSizeMove && m_deferRectNotifications)) {
        notifyWindowRectListeners();
    }
    return false;
}

// When a placement is waiting, a restore posts a message, so that the window is placed after this
// WM_SIZE has finished and not within it. Without one, the restored rectangle follows a top-level
// window, except when it is minimised, where the rectangle must keep its earlier value.
bool CCoreWindow::onSize(winapi::LRESULT* result, winapi::WPARAM type)
{
    if (m_placementPending && type != winapi::SIZE_MINIMIZED) {
        if (type == winapi::SIZE_RESTORED) {
            winapi::PostMessageW(m_window, WM_CORE_APPLY_PLACEMENT, 0, 0);
        } else {
            // Maximised: the pending placement is dropped.
            m_placementPending = false;
            winapi::GetWindowRect(m_window, &m_restoredRect);
        }
    } else if (isTopLevel() && !isMinimised()) {
        winapi::GetWindowRect(m_window, &m_restoredRect);
    }
    return onMove(result);
}

bool CCoreWindow::onEnterSizeMove(winapi::LRESULT*)
{
    m_inSizeMove = true;
    return false;
}

// The single notification that stands for the moves held back by onMove.
bool CCoreWindow::onExitSizeMove(winapi::LRESULT*)
{
    m_inSizeMove = false;
    if (m_deferRectNotifications) {
        notifyWindowRectListeners();
    }
    return false;
}

// Answering 1 and true keeps the previous procedure from putting the class cursor back. Without a
// cursor of its own the window leaves the choice to it.
bool CCoreWindow::onSetCursor(winapi::LRESULT* result, winapi::HWND, std::int32_t, std::int32_t)
{
    if (!m_cursor) {
        return false;
    }
    winapi::SetCursor(m_cursor->getHandle());
    *result = 1;
    return true;
}

// The scroll bars of the window itself come without a control handle and are not passed back. A
// handle equal to this window is left out too, since it would lead to this same object.
bool CCoreWindow::reflectScroll(winapi::LRESULT* result, winapi::UINT message, std::int32_t code,
                                winapi::HWND control)
{
    CCoreWindow* core = control && control != m_window ? fromHandle(control) : nullptr;
    if (!core) {
        return false;
    }
    P<CCoreWindow> keep(core);
    return core->handleScroll(result, message, code, control);
}

// No brush depends on the text colour, so none is dropped. The colour is applied when the control
// next asks for its colours.
void CCoreWindow::setTextColour(std::uint32_t colour)
{
    m_textColour = colour;
    m_noTextColour = false;
}

void CCoreWindow::resetTextColour()
{
    m_noTextColour = true;
}

// When false is returned, *colour is left untouched.
bool CCoreWindow::getTextColour(std::uint32_t* colour)
{
    if (m_noTextColour) {
        return false;
    }
    *colour = m_textColour;
    return true;
}

// The cached brush has the old colour and would be reused, so it has to go.
void CCoreWindow::setBackgroundColour(std::uint32_t colour)
{
    m_backgroundColour = colour;
    m_noBackgroundColour = false;
    dropBackgroundBrush();
}

void CCoreWindow::resetBackgroundColour()
{
    m_noBackgroundColour = true;
    dropBackgroundBrush();
}

bool CCoreWindow::getBackgroundColour(std::uint32_t* colour)
{
    if (m_noBackgroundColour) {
        return false;
    }
    *colour = m_backgroundColour;
    return true;
}

// Reads the window's own style bit. A visible control in a hidden parent still counts as visible
// here; isShownOnScreen takes the parents into account.
bool CCoreWindow::isVisible()
{
    return (winapi::GetWindowLongW(m_window, winapi::GWL_STYLE) & winapi::WS_VISIBLE) != 0;
}

void CCoreWindow::setEnabled(bool enabled)
{
    winapi::EnableWindow(m_window, enabled);
}

bool CCoreWindow::isEnabled()
{
    return winapi::IsWindowEnabled(m_window) != 0;
}

void CCoreWindow::setFocus()
{
    winapi::SetFocus(m_window);
}

void CCoreWindow::setCursor(IMouseCursor* cursor)
{
    m_cursor = cursor ? checkedCast<IWin32MouseCursor>(cursor) : nullptr;
}

// A null font selects the stock font in the window while m_font stays null. WM_SETFONT hands over
// no ownership, so the font has to live as long as the window uses its handle. The final 0 asks
// for no immediate redraw.
void CCoreWindow::setFont(IFont* font)
{
    winapi::HGDIOBJ handle =
        font ? checkedCast<IWin32Font>(font)->getHandle() : winapi::GetStockObject(winapi::DEFAULT_GUI_FONT);
    winapi::SendMessageW(m_window, winapi::WM_SETFONT, reinterpret_cast<winapi::WPARAM>(handle), 0);
    m_font = font;
}

void CCoreWindow::setTextImpl(const String& text)
{
    orvo::win32::WideText wide(text);
    winapi::SetWindowTextW(m_window, wide.get() ? wide.get() : u"");
}

// The size passed to GetWindowTextW includes the terminator, hence length + 1. The reported length
// may exceed the real one, so the string is built from the count actually copied, and a failure
// gives an empty string.
String CCoreWindow::getTextImpl()
{
    int length = winapi::GetWindowTextLengthW(m_window);
    std::vector<char16_t> buffer(static_cast<std::size_t>(length) + 2, u'\0');
    int copied = winapi::GetWindowTextW(m_window, buffer.data(), length + 1);
    return String::fromUTF16(buffer.data(), copied > 0 ? copied : 0);
}

void CCoreWindow::setVisibleImpl(bool visible)
{
    winapi::ShowWindow(m_window, visible ? winapi::SW_SHOW : winapi::SW_HIDE);
}

void CCoreWindow::addMouseCrossListener(IMouseCrossListener* listener)
{
    m_mouseCrossListeners.addWeak(listener);
    startMouseTracking();
}

void CCoreWindow::addOwnedMouseCrossListener(IMouseCrossListener* listener)
{
    m_mouseCrossListeners.addStrong(listener);
    startMouseTracking();
}

bool CCoreWindow::removeMouseCrossListener(IMouseCrossListener* listener)
{
    bool removed = m_mouseCrossListeners.removeListener(listener);
    if (m_mouseCrossListeners.getCount() == 0) {
        stopMouseTracking();
    }
    return removed;
}

// The flag lets repeated calls register once. Without a window system nothing is registered, and
// onMouseMove asks the system for the leave message itself.
void CCoreWindow::startMouseTracking()
{
    if (!m_trackingMouse && m_windowSystem) {
        m_windowSystem->addCoreWindow(this);
        m_trackingMouse = true;
    }
}

// The flag is set only where a window system exists, so the pointer needs no test here. The
// destructor has to come through here, because the registration passed out the address of this
// object.
void CCoreWindow::stopMouseTracking()
{
    if (m_trackingMouse) {
        m_trackingMouse = false;
        m_windowSystem->removeCoreWindow(this);
    }
}

bool CCoreWindow::isTopLevel()
{
    return (winapi::GetWindowLongW(m_window, winapi::GWL_STYLE) & winapi::WS_CHILD) == 0;
}

bool CCoreWindow::isMinimised()
{
    winapi::WINDOWPLACEMENT placement{};
    // GetWindowPlacement requires the structure's size to be filled in beforehand.
    placement.length = sizeof(placement);
    winapi::GetWindowPlacement(m_window, &placement);
    return placement.showCmd == winapi::SW_SHOWMINIMIZED || placement.showCmd == winapi::SW_MINIMIZE;
}

// Windows parks a minimised window far off the screen, and GetWindowRect would report that place.
// For a minimised top-level window the last restored rectangle is returned instead; in the other
// cases the rectangle is fresh.
winapi::RECT CCoreWindow::getWindowRectTracked()
{
    if (!isTopLevel()) {
        winapi::RECT rect{};
        winapi::GetWindowRect(m_window, &rect);
        return rect;
    }
    if (!isMinimised()) {
        winapi::GetWindowRect(m_window, &m_restoredRect);
    }
    return m_restoredRect;
}

// The one path by which this class places its window. For a top-level window the request is first
// recorded in m_restoredRect, size before position, since the move reuses the recorded size. From
// {10, 10, 110, 60}, a request for (20, 30) with 200 by 80 gives {10, 10, 210, 90} and then {20,
// 30, 220, 110}.
winapi::BOOL CCoreWindow::setWindowPos(winapi::HWND after, int x, int y, int width, int height,
                                       winapi::UINT flags)
{
    if (isTopLevel()) {
        if (!(flags & winapi::SWP_NOSIZE)) {
            m_restoredRect.right = m_restoredRect.left + width;
            m_restoredRect.bottom = m_restoredRect.top + height;
        }
        if (!(flags & winapi::SWP_NOMOVE)) {
            int w = m_restoredRect.right - m_restoredRect.left;
            int h = m_restoredRect.bottom - m_restoredRect.top;
            m_restoredRect = {x, y, x + w, y + h};
        }
        if (isMinimised()) {
            // Applied when the window is restored.
            m_placementPending = true;
            // The minimised window is not moved or sized now; the request lives on in
            // m_restoredRect.
            flags |= winapi::SWP_NOSIZE | winapi::SWP_NOMOVE;
        }
    }
    if (!(flags & winapi::SWP_NOSIZE)) {
        // Larger sizes are also put into the request members, and onWindowPosChanging writes them
        // back into the structure while SetWindowPos is running.
        if (width > 32766) {
            m_requestedWidth = true;
            m_width = width;
        }
        if (height > 32766) {
            m_requestedHeight = true;
            m_height = height;
        }
    }
    if (!(flags & winapi::SWP_NOMOVE)) {
        m_requestedPosition = true;
        m_x = x;
        m_y = y;
    }
    winapi::BOOL done = winapi::SetWindowPos(m_window, after, x, y, width, height, flags);
    // WM_WINDOWPOSCHANGING has been sent by the time SetWindowPos returns. A request left standing
    // would override the next move or resize, even one made by the user.
    m_requestedWidth = false;
    m_requestedHeight = false;
    m_requestedPosition = false;
    return done;
}

// Writes the requested values over those the system proposes. Even a plain move counts as a
// request, so the message is then kept from the previous procedure. Changes that did not come from
// setWindowPos pass through unchanged.
bool CCoreWindow::onWindowPosChanging(winapi::LRESULT* result, winapi::WINDOWPOS* position)
{
    bool applied = false;
    if (m_requestedWidth) {
        position->cx = m_width;
        applied = true;
    }
    if (m_requestedHeight) {
        position->cy = m_height;
        applied = true;
    }
    if (m_requestedPosition) {
        position->x = m_x;
        position->y = m_y;
        applied = true;
    }
    if (applied) {
        // Consumed: the default would clamp the size to the tracking size.
        *result = 0;
    }
    return applied;
}

// Runs from a posted message, so the window may have been minimised again meanwhile; the placement
// then keeps waiting. The flag is cleared before setWindowPos, which sets it again if it has to
// defer once more.
void CCoreWindow::applyDeferredPlacement()
{
    if (!m_placementPending || isMinimised()) {
        return;
    }
    m_placementPending = false;
    setWindowPos(nullptr, m_restoredRect.left, m_restoredRect.top, m_restoredRect.right - m_restoredRect.left,
                 m_restoredRect.bottom - m_restoredRect.top, winapi::SWP_NOZORDER | winapi::SWP_NOACTIVATE);
}

// WM_MOVE arrives while SetWindowPos is still running, so the flag around the call is enough to
// silence onMove. The flags contain the no-size bit (1), so the zero width and height are ignored.
// setSize has the no-move bit (2) in its place, and setBounds has neither.
void CCoreWindow::setPosition(CPoint position)
{
    m_movingByProgram = true;
    setWindowPos(nullptr, position.x, position.y, 0, 0, 0x215);
    m_movingByProgram = false;
}

void CCoreWindow::setSize(CSize size)
{
    m_movingByProgram = true;
    setWindowPos(nullptr, 0, 0, size.width, size.height, 0x216);
    m_movingByProgram = false;
}

void CCoreWindow::setBounds(const CRect& bounds)
{
    m_movingByProgram = true;
    setWindowPos(nullptr, bounds.x, bounds.y, bounds.width, bounds.height, 0x214);
    m_movingByProgram = false;
}

void CCoreWindow::bringToFrontImpl()
{
    // Both the no-size and the no-move bit are set, so the zeros do not count and just the
    // stacking order changes.
    setWindowPos(winapi::HWND_TOP, 0, 0, 0, 0, 0x213);
}

CPoint CCoreWindow::getPositionImpl()
{
    // The rectangle is in screen coordinates, while a child's position is counted from the client
    // area of its parent.
    winapi::RECT rect = getWindowRectTracked();
    winapi::POINT point{rect.left, rect.top};
    if (winapi::HWND parent = winapi::GetParent(m_window)) {
        winapi::ScreenToClient(parent, &point);
    }
    return {point.x, point.y};
}

CSize CCoreWindow::getSizeImpl()
{
    winapi::RECT rect = getWindowRectTracked();
    return {rect.right - rect.left, rect.bottom - rect.top};
}

CRect CCoreWindow::getBoundsImpl()
{
    winapi::RECT rect = getWindowRectTracked();
    winapi::POINT point{rect.left, rect.top};
    if (!isTopLevel()) {
        winapi::ScreenToClient(winapi::GetParent(m_window), &point);
    }
    return {point.x, point.y, rect.right - rect.left, rect.bottom - rect.top};
}

CRect CCoreWindow::getClientRect()
{
    winapi::RECT client{};
    winapi::GetClientRect(m_window, &client);
    return {0, 0, client.right - client.left, client.bottom - client.top};
}

// The distance from the window's outer corner to its client area. A window at (100, 100) with its
// client origin at (108, 131) gives {8, 31}.
CPoint CCoreWindow::getClientOffset()
{
    winapi::POINT origin{0, 0};
    winapi::ClientToScreen(m_window, &origin);
    winapi::RECT rect = getWindowRectTracked();
    return {origin.x - rect.left, origin.y - rect.top};
}

// Each window up to the first without WS_CHILD has to be visible. The walk stops there because
// GetParent would return the owner of a top-level window, which does not contain it.
bool CCoreWindow::isShownOnScreen()
{
    for (winapi::HWND window = m_window; window; window = winapi::GetParent(window)) {
        if (!winapi::IsWindowVisible(window)) {
            return false;
        }
        if (!(winapi::GetWindowLongW(window, winapi::GWL_STYLE) & winapi::WS_CHILD)) {
            break;
        }
    }
    return true;
}

// Windows with a caption or similar frame are left to AdjustWindowRectEx, which also allows for a
// menu bar. For the rest, one kind of border is chosen and added on both sides: a border of 1
// turns 100 by 50 into 102 by 52.
CSize CCoreWindow::clientToWindowSizeImpl(CSize size)
{
    auto style = static_cast<winapi::DWORD>(winapi::GetWindowLongW(m_window, winapi::GWL_STYLE));
    auto exStyle = static_cast<winapi::DWORD>(winapi::GetWindowLongW(m_window, winapi::GWL_EXSTYLE));
    // WS_CAPTION combines two style bits, one of which is WS_BORDER. Comparing with the full value
    // keeps a window with a mere border out of this branch.
    if ((style & winapi::WS_CAPTION) == winapi::WS_CAPTION || (exStyle & winapi::WS_EX_TOOLWINDOW) ||
        (style & 0x70000)) {
        winapi::RECT rect{0, 0, size.width, size.height};
        winapi::AdjustWindowRectEx(&rect, style, winapi::GetMenu(m_window) != nullptr, exStyle);
        return {rect.right - rect.left, rect.bottom - rect.top};
    }
    int bx = 0;
    int by = 0;
    if (exStyle & 0x20300) {
        bx = winapi::GetSystemMetrics(winapi::SM_CXEDGE);
        by = winapi::GetSystemMetrics(winapi::SM_CYEDGE);
    } else if ((exStyle & winapi::WS_EX_DLGMODALFRAME) || (style & winapi::WS_DLGFRAME)) {
        bx = winapi::GetSystemMetrics(winapi::SM_CXFIXEDFRAME);
        by = winapi::GetSystemMetrics(winapi::SM_CYFIXEDFRAME);
    } else if (style & winapi::WS_BORDER) {
        bx = winapi::GetSystemMetrics(winapi::SM_CXBORDER);
        by = winapi::GetSystemMetrics(winapi::SM_CYBORDER);
    }
    return {size.width + 2 * bx, size.height + 2 * by};
}

// The frame is found by converting a sample of 100 by 100. If that gives 116 by 139, the frame
// takes 16 by 39, and a window of 400 by 300 has a client area of 384 by 261. A window smaller
// than its frame yields negative values.
CSize CCoreWindow::windowToClientSizeImpl(CSize size)
{
    CSize frame = clientToWindowSize({100, 100});
    return {size.width - (frame.width - 100), size.height - (frame.height - 100)};
}

void CCoreWindow::setMenu(IBase* menu)
{
    if (menu) {
        P<IBase> core = checkedCast<IMenuElement>(menu)->getCoreElement();
        winapi::SetMenu(m_window, checkedCast<IWin32CoreMenu>(core.get())->getHandle());
    }
    m_menu = menu;
}

void CCoreWindow::setMenuShown(bool shown)
{
    if (!shown) {
        winapi::SetMenu(m_window, nullptr);
    }
}

// Marks the area as invalid, children included, and does not wait for the painting. A null
// rectangle stands for the whole client area. The system wants right and bottom edges, hence the
// sums.
void CCoreWindow::redraw(const CRect* rect, bool)
{
    winapi::RECT area{};
    if (rect) {
        area = {rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
    }
    winapi::RedrawWindow(m_window, rect ? &area : nullptr, nullptr,
                         winapi::RDW_INVALIDATE | winapi::RDW_ALLCHILDREN);
}

// Paints at once what is already marked as invalid, and does nothing when no area is. redrawNow
// depends on this and invalidates first.
void CCoreWindow::update()
{
    winapi::RECT area{};
    if (winapi::GetUpdateRect(m_window, &area, winapi::FALSE)) {
        winapi::RedrawWindow(m_window, &area, nullptr, winapi::RDW_UPDATENOW | winapi::RDW_ALLCHILDREN);
    }
}

void CCoreWindow::redrawNow(const CRect* rect, bool flag)
{
    redraw(rect, flag);
    update();
}

P<IFont> CCoreWindow::getDefaultFont()
{
    // The stock font is the system's: never deleted.
    return createObject<CFont>(static_cast<winapi::HFONT>(winapi::GetStockObject(winapi::DEFAULT_GUI_FONT)),
                               nullptr, false);
}

// Null means that the control uses the system font. The measuring methods then select nothing and
// work with the font already in the device context.
winapi::HFONT CCoreWindow::getFontHandle()
{
    return reinterpret_cast<winapi::HFONT>(winapi::SendMessageW(m_window, winapi::WM_GETFONT, 0, 0));
}

// A device context passed in is borrowed and goes back with its former font selected. With null,
// one is obtained and released here, and 0 is returned if that fails. The height covers ascent and
// descent without the extra space between lines.
std::int32_t CCoreWindow::getFontHeight(winapi::HFONT font, winapi::HDC dc)
{
    winapi::HDC own = nullptr;
    if (!dc) {
        own = winapi::GetWindowDC(m_window);
        if (!own) {
            return 0;
        }
        dc = own;
    }
    winapi::HGDIOBJ previous = font ? winapi::SelectObject(dc, font) : nullptr;
    winapi::TEXTMETRICW metrics{};
    winapi::GetTextMetricsW(dc, &metrics);
    if (font) {
        winapi::SelectObject(dc, previous);
    }
    if (own) {
        winapi::ReleaseDC(m_window, own);
    }
    return metrics.tmHeight;
}

// The count is in UTF-16 units. With useFontHeight the height comes from the font's metrics, so
// that texts in one font are equally high. A failure to get the context or to measure gives {0,
// 0}.
CSize CCoreWindow::measureText(winapi::HFONT font, const char16_t* text, int count, bool useFontHeight)
{
    winapi::HDC dc = winapi::GetWindowDC(m_window);
    if (!dc) {
        return {0, 0};
    }
    winapi::HGDIOBJ previous = font ? winapi::SelectObject(dc, font) : nullptr;
    winapi::SIZE extent{};
    CSize size{0, 0};
    if (winapi::GetTextExtentPoint32W(dc, text, count, &extent)) {
        size = {extent.cx, useFontHeight ? getFontHeight(font, dc) : extent.cy};
    }
    if (font) {
        winapi::SelectObject(dc, previous);
    }
    winapi::ReleaseDC(m_window, dc);
    return size;
}

CSize CCoreWindow::measureString(winapi::HFONT font, const String& text)
{
    // Held in a local so that the pointer taken from it stays valid during the measuring.
    String wide = text.toUTF16();
    return measureText(font, static_cast<const char16_t*>(wide->getData()), wide->getLength(), true);
}

CSize CCoreWindow::measureTextInWindowFont(const String& text)
{
    return measureString(getFontHandle(), text);
}

CSize CCoreWindow::measureTextWithFont(const String& text, IFont* font, bool)
{
    return measureString(font ? checkedCast<IWin32Font>(font)->getHandle() : getFontHandle(), text);
}

P<ICoreWindow> CCoreWindow::getWin32WindowImpl()
{
    return checkedCast<IWin32CoreWindow>(static_cast<ICoreWindow*>(this));
}

void CCoreWindow::resetLayoutFlags()
{
    m_layoutHints.horizontalFlag = false;
    m_layoutHints.verticalFlag = false;
}

// The size comes from the layout hints and the position from the caller. Comparing first spares
// the native window a placement, with its messages, when layout has changed nothing.
void CCoreWindow::setBoundsIfChanged(CPoint position)
{
    CRect wanted{position.x, position.y, m_layoutHints.width, m_layoutHints.height};
    if (!(wanted == getBounds())) {
        setBounds(wanted);
    }
}

// The manager is made with the first trigger. Elsewhere a null manager means that this window has
// no triggers.
void CCoreWindow::addKeyTrigger(IKeyTrigger* trigger)
{
    if (!m_keyTriggers) {
        m_keyTriggers = createObject<CKeyTriggerManager>(false);
    }
    m_keyTriggers->addTrigger(trigger);
}

void CCoreWindow::removeKeyTrigger(IKeyTrigger* trigger)
{
    if (m_keyTriggers) {
        m_keyTriggers->removeTrigger(trigger);
    }
}

// Feeds the key to this window's triggers and climbs on through the parents. onKey enters at the
// parent, as it has served its own triggers already. An event that is neither down nor up is not
// fed but still passed on.
void CCoreWindow::passKeyToTriggers(IKeyEvent* event)
{
    if (m_keyTriggers) {
        if (event->getKind() == IKeyEvent::kDown) {
            m_keyTriggers->keyDown(event->getKeyCode());
        } else if (event->getKind() == IKeyEvent::kUp) {
            m_keyTriggers->keyUp(event->getKeyCode());
        }
    }
    if (m_portableWindow) {
        if (P<IWindow> parent = m_portableWindow->getParentWindow()) {
            parent->passKeyToTriggers(event);
        }
    }
}

bool CCoreWindow::setAcceptFiles(bool accept)
{
    // WM_DROPFILES reaches the file-drop listeners only while this is set.
    m_acceptsFiles = accept;
    winapi::DragAcceptFiles(m_window, accept ? winapi::TRUE : winapi::FALSE);
    return accept;
}

void CCoreWindow::setDropTarget(IDropTargetListener* listener)
{
    revokeDropTarget();
    registerDropTarget(listener, false);
}

void CCoreWindow::setDropTargetListener(IDropTargetListener* listener)
{
    revokeDropTarget();
    registerDropTarget(listener, true);
}

// An earlier target must have been revoked, because a window accepts one registration at a time.
// If registering fails, the target is detached and forgotten, so revokeDropTarget will not try to
// undo a registration that was not made.
void CCoreWindow::registerDropTarget(IDropTargetListener* listener, bool owned)
{
    if (!listener || !m_window) {
        return;
    }
    m_dropTarget = createObject<CDropTarget>(eventSource(), m_window, listener, owned);
    if (winapi::FAILED(winapi::RegisterDragDrop(m_window, m_dropTarget.get()))) {
        m_dropTarget->detach();
        m_dropTarget = nullptr;
    }
}

void CCoreWindow::revokeDropTarget()
{
    if (!m_dropTarget) {
        return;
    }
    // The local reference keeps the target alive until detach, after the system has given up its
    // own reference in RevokeDragDrop.
    P<CDropTarget> target = std::move(m_dropTarget);
    if (m_window) {
        winapi::RevokeDragDrop(m_window);
    }
    target->detach();
}

bool CCoreWindow::onDropFiles(winapi::LRESULT* result, winapi::HDROP drop)
{
    // The drop is the receiver's to free, also when a listener throws.
    struct Finish {
        winapi::HDROP drop;
        ~Finish() { winapi::DragFinish(drop); }
    } finish{drop};
    *result = 0;
    if (!m_acceptsFiles) {
        return true;
    }
    winapi::POINT point{};
    // Fails when the drop landed outside the client area; the event then carries (-1, -1).
    if (!winapi::DragQueryPoint(drop, &point)) {
        point = {-1, -1};
    }
    P<CFileDropEvent> event = createObject<CFileDropEvent>(eventSource(), CPoint{point.x, point.y});
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const winapi::UINT count = winapi::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (winapi::UINT i = 0; i < count; ++i) {
        const winapi::UINT length = winapi::DragQueryFileW(drop, i, nullptr, 0);
        // The length leaves out the terminator: a path of 12 units needs a buffer of 13.
        std::vector<char16_t> path(static_cast<std::size_t>(length) + 1);
        const winapi::UINT copied = winapi::DragQueryFileW(drop, i, path.data(), length + 1);
        try {
            P<IURI> uri = pathToURI(String::fromUTF16(path.data(), static_cast<int>(copied)));
            event->addFile(uri.get());
        } catch (const CException& error) {
            // One name that is no path costs only that file.
            String line = String("orvo: a dropped file was left out: ") + error.getText() + "\n";
            String utf8 = line.toUTF8();
            winapi::OutputDebugStringA(static_cast<const char*>(utf8->getData()));
        }
    }
    notifySnapshot(m_fileDropListeners,
                   [&](IFileDropListener* listener) { listener->filesDropped(event.get()); });
    return true;
}

// An empty text removes the tip window, a first text creates it, and a later one replaces the text
// in the existing window. Bare line feeds become CR LF for the control.
void CCoreWindow::setToolTip(const String& text)
{
    if (text->isNull() || text->isEmpty()) {
        if (m_toolTipWindow) {
            winapi::DestroyWindow(m_toolTipWindow);
            m_toolTipWindow = nullptr;
        }
        return;
    }
    if (!m_window) {
        return;
    }
    orvo::win32::WideText wide(text.replace("\n", "\r\n"));
    winapi::HINSTANCE module = winapi::GetModuleHandleW(nullptr);
    winapi::TOOLINFOW info{};
    info.cbSize = sizeof(info);
    // The tool is identified by the window handle, and the tip control watches that window's mouse
    // messages itself. hwnd and uId must be the same when the text is updated as when the tool was
    // added, or the control does not find it.
    info.uFlags = winapi::TTF_IDISHWND | winapi::TTF_SUBCLASS;
    info.hwnd = m_window;
    info.uId = reinterpret_cast<winapi::UINT_PTR>(m_window);
    info.hinst = module;
    info.lpszText = const_cast<char16_t*>(wide.get());
    auto record = reinterpret_cast<winapi::LPARAM>(&info);
    if (m_toolTipWindow) {
        winapi::SendMessageW(m_toolTipWindow, winapi::TTM_UPDATETIPTEXTW, 0, record);
        return;
    }
    m_toolTipWindow = winapi::CreateWindowExW(winapi::WS_EX_TOPMOST, u"tooltips_class32", nullptr,
                                              winapi::TTS_ALWAYSTIP | winapi::TTS_NOPREFIX, 0, 0, 0, 0,
                                              m_window, nullptr, module, nullptr);
    if (m_toolTipWindow) {
        winapi::SendMessageW(m_toolTipWindow, winapi::TTM_ADDTOOLW, 0, record);
        // A tip without a maximum width shows its text on one line. The large value makes the
        // control honour the line breaks in the text without adding many of its own.
        winapi::SendMessageW(m_toolTipWindow, winapi::TTM_SETMAXTIPWIDTH, 0, 10000);
    }
}

// Goes up through the parents like passKeyToTriggers, so that a key fed to their triggers on the
// way down is let go there too. The argument is handed on unread.
void CCoreWindow::releaseAllKeys(std::int32_t argument)
{
    if (m_keyTriggers) {
        m_keyTriggers->releaseAllKeys();
    }
    if (m_portableWindow) {
        if (P<IWindow> parent = m_portableWindow->getParentWindow()) {
            parent->releaseAllKeys(argument);
        }
    }
}

} // namespace orvo::gui::win32
